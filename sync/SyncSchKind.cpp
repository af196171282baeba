/*
 * Maps day schedule lines onto calendar items. UP_Load caches every line in lines_, keyed by its
 * UID. A row's LocalKey is the space-separated list of UIDs that one server item holds, and its
 * hash covers those lines' text and colour, so UF_LocalState can report Same, Changed or Gone.
 * UF_Apply and UF_Merge write parsed lines to the database and then reread the days they touched,
 * so the hashes taken right after see the stored state.
 */
#include "sync/SyncSchKind.h"

#include "core/MainDM.h"
#include "core/db/Statement.h"
#include "core/db/Transaction.h"
#include "core/lib/Clock.h"
#include "interop/InteropFile.h"
#include "interop/InteropStore.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

QStringList keysOf(const TSyncRow& ARow) {
    // An empty LocalKey gives an empty list.
    return ARow.LocalKey.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// A file name any server keeps as it is.
QString safeName(const QString& AUid) {
    // Every character outside letters, digits, ".", "_" and "-" becomes "-", so "a b@c" gives
    // "a-b-c". Clashing names get a numbered suffix in the engine.
    static const QRegularExpression kOther(QStringLiteral("[^A-Za-z0-9._-]"));
    return QString(AUid).replace(kOther, QStringLiteral("-"));
}

} // namespace

bool UF_SchLinesOfCalendar(const QByteArray& AData, QList<TSchLine>& ALines, QString& AError) {
    AError = UF_CheckIcsText(AData);
    if (!AError.isEmpty()) return false;
    TIcalComp cal(icalparser_parse_string(AData.constData()));
    if (!cal) {
        AError = QStringLiteral("일정을 읽을 수 없습니다.");
        return false;
    }
    const QDate today = UF_Now().date();
    auto take = [&](icalcomponent* AEvent) {
        const bool recurring = icalcomponent_get_first_property(AEvent, ICAL_RRULE_PROPERTY) ||
                               icalcomponent_get_first_property(AEvent, ICAL_RDATE_PROPERTY);
        // A recurring event is expanded only from a year back to two years ahead of today. A
        // single event gets a range wide enough to keep its date.
        const TIcsPeriod period = recurring ? TIcsPeriod{today.addYears(-1), today.addYears(2)}
                                            : TIcsPeriod{QDate(1900, 1, 1), QDate(2199, 12, 31)};
        const TIcsParsed p = UF_ParseVEvent(AEvent, period);
        // Events that do not parse as day lines are dropped, so a readable item can yield no lines
        // and still succeed.
        if (p.kind == TIcsParsed::TKind::DayLines) ALines += p.Lines;
    };
    if (icalcomponent_isa(cal.get()) == ICAL_VEVENT_COMPONENT) {
        take(cal.get());
    } else {
        for (icalcomponent* c = icalcomponent_get_first_component(cal.get(), ICAL_VEVENT_COMPONENT);
             c; c = icalcomponent_get_next_component(cal.get(), ICAL_VEVENT_COMPONENT))
            take(c);
    }
    return true;
}

void TSyncSchKind::UP_Load() {
    lines_.clear();
    for (const TSchLine& l : UF_ReadSchLines(dm_, {}, {}))
        lines_.insert(UF_SchLineUid(l), l);
}

QByteArray TSyncSchKind::textOf(const TSchLine& ALine) const {
    // The colour is part of the text, so a change of the day's colour alone changes the hash.
    return (ALine.Line + QLatin1Char('\x1f') + QString::number(ALine.Color)).toUtf8();
}

QByteArray TSyncSchKind::hashOf(const QStringList& AKeys) const {
    QByteArray all;
    // Appending a separator after each line makes both the order of the keys and where each line
    // ends part of the hash.
    for (const QString& k : AKeys)
        all += textOf(lines_.value(k)) + '\x1e';
    return UF_SyncHash(all);
}

TSyncKind::TLocal TSyncSchKind::UF_LocalState(const TSyncRow& ARow) const {
    const QStringList keys = keysOf(ARow);
    // One missing line makes the whole item Gone, even when its other lines remain.
    for (const QString& k : keys)
        if (!lines_.contains(k)) return TLocal::Gone;
    // only a line of our own can change (its day's colour); others stay as they came
    if (keys.size() != 1) return TLocal::Same;
    return hashOf(keys) == ARow.Hash ? TLocal::Same : TLocal::Changed;
}

// The covered keys may each hold several UIDs, so they are split before lines are matched against
// them.
QList<TSyncKind::TNewItem> TSyncSchKind::UF_NewItems(const QSet<QString>& ACoveredKeys) const {
    QSet<QString> covered;
    for (const QString& k : ACoveredKeys)
        for (const QString& one : k.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            covered << one;
    QList<TNewItem> out;
    for (auto it = lines_.cbegin(); it != lines_.cend(); ++it) {
        if (covered.contains(it.key())) continue;
        TNewItem item;
        item.Name = safeName(it.key());
        item.LocalKey = it.key();
        // Exports through a one-key row so that Data and Hash match what UF_LocalState will
        // compare later.
        item.Data = UF_Export(TSyncRow{{}, {}, it.key(), {}}, item.Hash);
        out << item;
    }
    // Sorted by file name so the upload order does not depend on the map's order.
    std::sort(out.begin(), out.end(),
              [](const TNewItem& a, const TNewItem& b) { return a.Name < b.Name; });
    return out;
}

QByteArray TSyncSchKind::UF_Export(const TSyncRow& ARow, QByteArray& AHash) const {
    const QStringList keys = keysOf(ARow);
    TIcalComp cal = UF_NewCalendar(false);
    for (const QString& k : keys)
        icalcomponent_add_component(cal.get(), UF_SchLineToVEvent(lines_.value(k)).release());
    AHash = hashOf(keys);
    return UF_CalendarText(cal.get());
}

void TSyncSchKind::reloadDays(const QSet<QDate>& ADays) {
    // Drops every cached line on those days, then rereads them, so lines_ matches the database
    // after writes and deletions.
    lines_.removeIf([&](const auto& AItem) { return ADays.contains(AItem.value().Date); });
    for (const QDate& d : ADays)
        for (const TSchLine& l : UF_ReadSchLines(dm_, d, d))
            lines_.insert(UF_SchLineUid(l), l);
}

void TSyncSchKind::removeLines(const QStringList& AKeys) {
    QSet<QDate> days;
    for (const QString& k : AKeys) {
        const auto it = lines_.constFind(k);
        // Unknown keys are skipped; each touched day is collected so it is reread once.
        if (it == lines_.cend()) continue;
        UF_RemoveSchLine(dm_, *it);
        days << it->Date;
    }
    reloadDays(days);
}

void TSyncSchKind::UP_DeleteLocal(const TSyncRow& ARow) {
    removeLines(keysOf(ARow));
}

bool TSyncSchKind::UF_Apply(const QByteArray& AData, const TSyncRow* AOld, TSyncRow& ARow,
                            QString& AError) {
    QList<TSchLine> lines;
    if (!UF_SchLinesOfCalendar(AData, lines, AError)) return false;
    if (AOld) {
        // lines the new version still holds stay where they are on their day
        QStringList gone = keysOf(*AOld);
        for (const TSchLine& l : lines)
            gone.removeAll(UF_SchLineUid(l));
        removeLines(gone);
    }
    UF_ApplySchLines(dm_, lines);
    QSet<QDate> days;
    for (const TSchLine& l : lines) {
        days << l.Date;
        // A known line that changed brings its day's colour; a new line only
        // carries the colour its day had there (new days take it already).
        if (!AOld || l.Color == C_NoColor) continue;
        // Sets the colour on every row of that date that lacks it or differs from it.
        TStatement st(&dm_.dbMain,
                      QStringLiteral("UPDATE pims_sch SET bg_color = :b WHERE sch_date = :d AND "
                                     "( bg_color IS NULL OR bg_color <> :b )"));
        const QString day = l.Date.toString(QStringLiteral("yyyy-MM-dd"));
        st.Bind([&](const QString& n) {
            return n == QLatin1String("b") ? QVariant(l.Color) : QVariant(day);
        });
        st.Step();
    }
    reloadDays(days);
    QStringList keys;
    for (const TSchLine& l : lines) {
        const QString k = UF_SchLineUid(l);
        // Only lines present after the reread enter the row, each UID once, so lines that were not
        // stored do not make the item look changed.
        if (lines_.contains(k) && !keys.contains(k)) keys << k;
    }
    ARow.LocalKey = keys.join(QLatin1Char(' '));
    ARow.Hash = hashOf(keys);
    return true;
}

bool TSyncSchKind::UF_Merge(const TSyncRow& ARow, const QByteArray& ARemote, TSyncRow& AMerged,
                            QByteArray& AData, bool& ASend, QString& AError) {
    // the server's lines join the day; the local line stays as it is
    QList<TSchLine> remote;
    if (!UF_SchLinesOfCalendar(ARemote, remote, AError)) return false;
    UF_ApplySchLines(dm_, remote);
    QSet<QDate> days;
    for (const TSchLine& l : remote)
        days << l.Date;
    reloadDays(days);
    // Keeps the row's lines that still exist locally.
    QStringList keys = keysOf(ARow);
    keys.erase(std::remove_if(keys.begin(), keys.end(),
                              [&](const QString& k) { return !lines_.contains(k); }),
               keys.end());
    ASend = false;
    // When none are left, the row takes on the remote lines that were stored.
    if (keys.isEmpty()) {
        for (const TSchLine& l : remote)
            if (lines_.contains(UF_SchLineUid(l))) keys << UF_SchLineUid(l);
    } else if (keys.size() == 1 && remote.size() == 1) {
        // the same line on both sides: the day's colour here wins
        ASend = UF_SchLineUid(remote.first()) == keys.first() &&
                remote.first().Color != lines_.value(keys.first()).Color;
    }
    AMerged.LocalKey = keys.join(QLatin1Char(' '));
    if (ASend)
        AData = UF_Export(AMerged, AMerged.Hash);
    else
        AMerged.Hash = hashOf(keys);
    return true;
}
