/*
 * Two classes. TSyncAnnKind syncs anniversaries, each as a calendar holding one event, keyed by
 * UF_AnnivUid and hashed over its line and off-day flag; every store write is followed by a full
 * UP_Load. TSyncCalKind serves one calendar collection through three kinds: lines, anniversaries
 * and tasks. Stored rows are routed by a local key prefix ("a:", "t:" or none), incoming data by
 * its content. The prefix is removed before delegating and added back to the row that comes back.
 */
#include "sync/SyncAnnKind.h"

#include "core/MainDM.h"
#include "core/lib/Clock.h"
#include "interop/InteropFile.h"
#include "interop/InteropStore.h"
#include "sync/SyncState.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

const QString kPrefix = QStringLiteral("a:");

// Every character outside the set becomes '-', e.g. "a b/c" becomes "a-b-c".
QString safeName(const QString& AUid) {
    static const QRegularExpression kOther(QStringLiteral("[^A-Za-z0-9._-]"));
    return QString(AUid).replace(kOther, QStringLiteral("-"));
}

// The anniversaries of a calendar text; false with the reason when it is none.
bool annivsOf(const QByteArray& AData, QList<TAnniv>& AOut, QString& AError) {
    // The text is checked before parsing. Events are expanded from today to one year on, and only
    // those of anniversary kind are kept. The result can be true with an empty list.
    AError = UF_CheckIcsText(AData);
    if (!AError.isEmpty()) return false;
    TIcalComp cal(icalparser_parse_string(AData.constData()));
    if (!cal) {
        AError = QStringLiteral("기념일을 읽을 수 없습니다.");
        return false;
    }
    const QDate today = UF_Now().date();
    const TIcsPeriod period{today, today.addYears(1)};
    for (icalcomponent* c = icalcomponent_get_first_component(cal.get(), ICAL_VEVENT_COMPONENT); c;
         c = icalcomponent_get_next_component(cal.get(), ICAL_VEVENT_COMPONENT)) {
        const TIcsParsed p = UF_ParseVEvent(c, period);
        if (p.kind == TIcsParsed::TKind::Anniversary) AOut << p.Anniv;
    }
    return true;
}

} // namespace

bool UF_IsAnnivCalendar(const QByteArray& AData) {
    return AData.contains(C_XAnniv);
}

void TSyncAnnKind::UP_Load() {
    annivs_.clear();
    for (const TAnniv& a : UF_ReadAnnivs(dm_))
        annivs_.insert(UF_AnnivUid(a), a);
}

// An unknown key hashes a default anniversary.
QByteArray TSyncAnnKind::hashOf(const QString& AKey) const {
    const TAnniv a = annivs_.value(AKey);
    return UF_SyncHash((a.Line + QLatin1Char('\x1f') + (a.OffDay ? u'1' : u'0')).toUtf8());
}

TSyncKind::TLocal TSyncAnnKind::UF_LocalState(const TSyncRow& ARow) const {
    // A row without a local key counts as unchanged, so nothing is pushed for it.
    if (ARow.LocalKey.isEmpty()) return TLocal::Same;
    if (!annivs_.contains(ARow.LocalKey)) return TLocal::Gone;
    return hashOf(ARow.LocalKey) == ARow.Hash ? TLocal::Same : TLocal::Changed;
}

QList<TSyncKind::TNewItem> TSyncAnnKind::UF_NewItems(const QSet<QString>& ACoveredKeys) const {
    QList<TNewItem> out;
    for (auto it = annivs_.cbegin(); it != annivs_.cend(); ++it) {
        if (ACoveredKeys.contains(it.key())) continue;
        TNewItem item;
        item.Name = safeName(it.key());
        item.LocalKey = it.key();
        item.Data = UF_Export(TSyncRow{{}, {}, it.key(), {}}, item.Hash);
        if (!item.Data.isEmpty()) // a lunar day the table never holds
            out << item;
    }
    // QHash order is unspecified, so the items are sorted by name to give a stable order.
    std::sort(out.begin(), out.end(),
              [](const TNewItem& a, const TNewItem& b) { return a.Name < b.Name; });
    return out;
}

QByteArray TSyncAnnKind::UF_Export(const TSyncRow& ARow, QByteArray& AHash) const {
    AHash = hashOf(ARow.LocalKey);
    TIcalComp ev = UF_AnnivToVEvent(annivs_.value(ARow.LocalKey), lunar_, UF_Now().date());
    // Conversion can fail, and the empty result makes UF_NewItems skip the item.
    if (!ev) return {};
    // Servers that check recurrence rules (Radicale) refuse RSCALE: a lunar
    // anniversary goes with its civil days (RDATE) alone.
    if (annivs_.value(ARow.LocalKey).Gbn == QLatin1String("-"))
        while (icalproperty* r = icalcomponent_get_first_property(ev.get(), ICAL_RRULE_PROPERTY)) {
            icalcomponent_remove_property(ev.get(), r);
            icalproperty_free(r);
        }
    TIcalComp cal = UF_NewCalendar(false);
    icalcomponent_add_component(cal.get(), ev.release());
    return UF_CalendarText(cal.get());
}

bool TSyncAnnKind::UF_Apply(const QByteArray& AData, const TSyncRow* AOld, TSyncRow& ARow,
                            QString& AError) {
    QList<TAnniv> list;
    if (!annivsOf(AData, list, AError)) return false;
    if (list.isEmpty()) {
        AError = QStringLiteral("기념일이 아닙니다.");
        return false;
    }
    // Only the first anniversary in the data is applied.
    const TAnniv& a = list.first();
    const QString key = UF_AnnivUid(a);
    // When the key changed, the old anniversary is removed first so it does not remain beside the
    // new one.
    if (AOld && AOld->LocalKey != key && annivs_.contains(AOld->LocalKey))
        UF_RemoveAnniv(dm_, annivs_.value(AOld->LocalKey));
    UF_ApplyAnniv(dm_, a);
    UP_Load();
    // The local key is left empty when the store did not keep the anniversary.
    ARow.LocalKey = annivs_.contains(key) ? key : QString();
    ARow.Hash = hashOf(key);
    return true;
}

void TSyncAnnKind::UP_DeleteLocal(const TSyncRow& ARow) {
    if (!annivs_.contains(ARow.LocalKey)) return;
    UF_RemoveAnniv(dm_, annivs_.value(ARow.LocalKey));
    UP_Load();
}

bool TSyncAnnKind::UF_Merge(const TSyncRow& ARow, const QByteArray& ARemote, TSyncRow& AMerged,
                            QByteArray& AData, bool& ASend, QString& AError) {
    // the server's line joins the anniversary; the local line stays
    QList<TAnniv> list;
    if (!annivsOf(ARemote, list, AError)) return false;
    // Every anniversary in the server's data is applied. ASend stays false and AData is not
    // written.
    for (const TAnniv& a : list)
        UF_ApplyAnniv(dm_, a);
    UP_Load();
    ASend = false;
    // The row keeps its key while that anniversary exists. Otherwise it takes the first remote
    // one's key, or an empty key.
    AMerged.LocalKey = annivs_.contains(ARow.LocalKey)
                           ? ARow.LocalKey
                           : (list.isEmpty() ? QString() : UF_AnnivUid(list.first()));
    AMerged.Hash = hashOf(AMerged.LocalKey);
    Q_UNUSED(AData);
    return true;
}

// ---- the kinds in one calendar ---------------------------------------------

TSyncCalKind::TPart TSyncCalKind::partOf(const TSyncRow& ARow) {
    if (ARow.LocalKey.startsWith(kPrefix)) return TPart::Annivs;
    if (ARow.LocalKey.startsWith(QLatin1String("t:"))) return TPart::Tasks;
    return TPart::Lines;
}

TSyncCalKind::TPart TSyncCalKind::partOf(const QByteArray& AData) {
    // VTODO is checked first, so data holding both tasks and the anniversary marker counts as
    // tasks.
    if (AData.contains("BEGIN:VTODO")) return TPart::Tasks;
    return UF_IsAnnivCalendar(AData) ? TPart::Annivs : TPart::Lines;
}

TSyncKind& TSyncCalKind::kind(TPart APart) const {
    return APart == TPart::Annivs ? annivs_ : APart == TPart::Tasks ? tasks_ : lines_;
}

TSyncRow TSyncCalKind::inner(const TSyncRow& ARow) {
    TSyncRow r = ARow;
    // Drops the two-character prefix: "a:X" becomes "X".
    if (partOf(r) != TPart::Lines) r.LocalKey = r.LocalKey.mid(2);
    return r;
}

void TSyncCalKind::outer(TSyncRow& ARow, TPart APart) {
    if (APart == TPart::Annivs)
        ARow.LocalKey = kPrefix + ARow.LocalKey;
    else if (APart == TPart::Tasks)
        ARow.LocalKey = QStringLiteral("t:") + ARow.LocalKey;
}

void TSyncCalKind::UP_Load() {
    lines_.UP_Load();
    annivs_.UP_Load();
    tasks_.UP_Load();
}

TSyncKind::TLocal TSyncCalKind::UF_LocalState(const TSyncRow& ARow) const {
    return kind(partOf(ARow)).UF_LocalState(inner(ARow));
}

QList<TSyncKind::TNewItem> TSyncCalKind::UF_NewItems(const QSet<QString>& ACoveredKeys) const {
    QSet<QString> keys[3];
    // Covered keys are split by part, with prefixes removed, so each kind sees its own keys.
    for (const QString& k : ACoveredKeys) {
        const TSyncRow r{{}, {}, k, {}};
        keys[int(partOf(r))] << inner(r).LocalKey;
    }
    QList<TNewItem> out;
    // New items come out lines first, then anniversaries, then tasks.
    for (TPart part : {TPart::Lines, TPart::Annivs, TPart::Tasks})
        for (TNewItem item : kind(part).UF_NewItems(keys[int(part)])) {
            TSyncRow r{{}, {}, item.LocalKey, {}};
            outer(r, part);
            item.LocalKey = r.LocalKey;
            out << item;
        }
    return out;
}

QByteArray TSyncCalKind::UF_Export(const TSyncRow& ARow, QByteArray& AHash) const {
    return kind(partOf(ARow)).UF_Export(inner(ARow), AHash);
}

bool TSyncCalKind::UF_Apply(const QByteArray& AData, const TSyncRow* AOld, TSyncRow& ARow,
                            QString& AError) {
    const TPart part = partOf(AData);
    TSyncRow old;
    const TSyncRow* same = nullptr;
    // When the item's kind changed, the old item is deleted from its kind and the new one is
    // applied as new, without an old row.
    if (AOld && partOf(*AOld) == part) {
        old = inner(*AOld);
        same = &old;
    } else if (AOld) {
        // the item changed kind: the old one goes, the new one comes
        kind(partOf(*AOld)).UP_DeleteLocal(inner(*AOld));
    }
    // On failure the row gets no prefix.
    if (!kind(part).UF_Apply(AData, same, ARow, AError)) return false;
    outer(ARow, part);
    return true;
}

void TSyncCalKind::UP_DeleteLocal(const TSyncRow& ARow) {
    kind(partOf(ARow)).UP_DeleteLocal(inner(ARow));
}

bool TSyncCalKind::UF_Merge(const TSyncRow& ARow, const QByteArray& ARemote, TSyncRow& AMerged,
                            QByteArray& AData, bool& ASend, QString& AError) {
    const TPart part = partOf(ARow);
    if (!kind(part).UF_Merge(inner(ARow), ARemote, AMerged, AData, ASend, AError)) return false;
    outer(AMerged, part);
    return true;
}
