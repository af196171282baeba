/*
 * Maps the local contact table to vCards for the sync. Contacts are cached in contacts_ by seq and
 * exported as vCards, with the card's UID kept in the row's local key, "seq uid". Changes are
 * detected through a hash over the contact's fields. An incoming card updates the contact with the
 * row's seq, or creates one. When both sides changed, the fields merge through UF_MergeFields
 * using the same list that feeds the hash. Each store write here is followed by reload, so the
 * cache shows what was stored.
 */
#include "sync/SyncAddrKind.h"

#include "core/MainDM.h"
#include "interop/InteropStore.h"
#include "sync/SyncMerge.h"
#include "sync/SyncState.h"

#include <QUuid>
#include <algorithm>

namespace {

// "12 addr-…" gives 12. A key without a leading number gives 0.
qint64 seqOf(const TSyncRow& ARow) {
    return ARow.LocalKey.section(QLatin1Char(' '), 0, 0).toLongLong();
}

// The UID is everything after the first space.
QString uidOf(const TSyncRow& ARow) {
    return ARow.LocalKey.section(QLatin1Char(' '), 1);
}

// Gives unpadded "Y-M-D", e.g. 1990-5-3. All-zero parts give an empty string, so a missing
// birthday equals the other side's empty one.
QString birth(const TContact& c) {
    return c.Y || c.M || c.D ? QStringLiteral("%1-%2-%3").arg(c.Y).arg(c.M).arg(c.D) : QString();
}

// The fields of a contact with their labels, the note left out.
QList<TMergeField> fieldsOf(const TContact& l, const TContact& r) {
    // UF_MergeContact reads the merged values back by position, so adding or moving a field here
    // means changing it there too. The note is merged separately.
    return {{QStringLiteral("이름"), l.Nm, r.Nm},
            {QStringLiteral("성별"), l.Sex, r.Sex},
            {QStringLiteral("생일"), birth(l), birth(r)},
            {QStringLiteral("양음"), l.BirthType, r.BirthType},
            {QStringLiteral("분류"), l.Gbn, r.Gbn},
            {QStringLiteral("우편번호(집)"), l.ZipHome, r.ZipHome},
            {QStringLiteral("집주소"), l.AddrHome, r.AddrHome},
            {QStringLiteral("회사"), l.Comp, r.Comp},
            {QStringLiteral("직위"), l.Pos, r.Pos},
            {QStringLiteral("부서"), l.Duty, r.Duty},
            {QStringLiteral("우편번호(회사)"), l.ZipComp, r.ZipComp},
            {QStringLiteral("회사주소"), l.AddrComp, r.AddrComp},
            {QStringLiteral("전화1"), l.Tel[0], r.Tel[0]},
            {QStringLiteral("전화2"), l.Tel[1], r.Tel[1]},
            {QStringLiteral("전화3"), l.Tel[2], r.Tel[2]},
            {QStringLiteral("전화4"), l.Tel[3], r.Tel[3]},
            {QStringLiteral("이메일"), l.Email, r.Email},
            {QStringLiteral("홈페이지"), l.Http, r.Http}};
}

} // namespace

QByteArray UF_ContactHash(const TContact& c) {
    QStringList parts;
    // The same contact is passed twice only to reuse the field list. The photo adds its own hash,
    // and the 0x1F separator keeps "ab"+"c" apart from "a"+"bc".
    for (const TMergeField& f : fieldsOf(c, c))
        parts << f.Local;
    parts << c.Remark << QString::fromLatin1(UF_SyncHash(c.Photo));
    return UF_SyncHash(parts.join(QLatin1Char('\x1f')).toUtf8());
}

TContact UF_MergeContact(const TContact& ALocal, const TContact& ARemote) {
    QString note;
    const QList<QString> v =
        UF_MergeFields(fieldsOf(ALocal, ARemote), ALocal.Remark, ARemote.Remark, note);
    TContact m = ALocal;
    int i = 0;
    m.Nm = v[i++];
    m.Sex = v[i++];
    // The birthday merges as text and is split back here, so an empty result gives 0 for year,
    // month and day.
    const QStringList ymd = v[i++].split(QLatin1Char('-'));
    m.Y = ymd.value(0).toInt();
    m.M = ymd.value(1).toInt();
    m.D = ymd.value(2).toInt();
    m.BirthType = v[i++];
    m.Gbn = v[i++];
    m.ZipHome = v[i++];
    m.AddrHome = v[i++];
    m.Comp = v[i++];
    m.Pos = v[i++];
    m.Duty = v[i++];
    m.ZipComp = v[i++];
    m.AddrComp = v[i++];
    // The four phone numbers follow the order of the four phone fields in fieldsOf.
    for (QString& t : m.Tel)
        t = v[i++];
    m.Email = v[i++];
    m.Http = v[i++];
    m.Remark = note;
    if (m.Photo.isEmpty()) m.Photo = ARemote.Photo;
    return m;
}

void TSyncAddrKind::UP_Load() {
    contacts_.clear();
    for (const TContact& c : UF_ReadContacts(dm_))
        contacts_.insert(c.Seq, c);
}

// A contact read back with Seq 0 is taken as gone and leaves the cache.
void TSyncAddrKind::reload(qint64 ASeq) {
    const TContact c = UF_ReadContact(dm_, ASeq);
    if (c.Seq)
        contacts_.insert(ASeq, c);
    else
        contacts_.remove(ASeq);
}

TSyncKind::TLocal TSyncAddrKind::UF_LocalState(const TSyncRow& ARow) const {
    const auto it = contacts_.constFind(seqOf(ARow));
    if (it == contacts_.cend()) return TLocal::Gone;
    return UF_ContactHash(*it) == ARow.Hash ? TLocal::Same : TLocal::Changed;
}

// Covered keys are reduced to their seqs. The seqs are sorted so new items come out in seq order,
// each with a fresh random name. Its UID is that name with a suffix.
QList<TSyncKind::TNewItem> TSyncAddrKind::UF_NewItems(const QSet<QString>& ACoveredKeys) const {
    QSet<qint64> covered;
    for (const QString& k : ACoveredKeys)
        covered << k.section(QLatin1Char(' '), 0, 0).toLongLong();
    QList<TNewItem> out;
    QList<qint64> seqs = contacts_.keys();
    std::sort(seqs.begin(), seqs.end());
    for (qint64 seq : seqs) {
        if (covered.contains(seq)) continue;
        TNewItem item;
        item.Name = QStringLiteral("addr-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        item.LocalKey =
            QString::number(seq) + QLatin1Char(' ') + item.Name + QStringLiteral("@larkspur8");
        // A row holding only the local key is enough, since UF_Export reads nothing else.
        item.Data = UF_Export(TSyncRow{{}, {}, item.LocalKey, {}}, item.Hash);
        out << item;
    }
    return out;
}

QByteArray TSyncAddrKind::UF_Export(const TSyncRow& ARow, QByteArray& AHash) const {
    // An unknown seq exports a default contact.
    TContact c = contacts_.value(seqOf(ARow));
    c.Uid = uidOf(ARow);
    AHash = UF_ContactHash(c);
    return UF_ContactToVCard(c);
}

void TSyncAddrKind::update(qint64 ASeq, const TContact& AContact) {
    TContact c = AContact;
    c.Seq = ASeq;
    // a photo here is kept when the other side has none
    if (c.Photo == contacts_.value(ASeq).Photo) c.Photo.clear();
    UF_UpdateContact(dm_, c);
    reload(ASeq);
}

bool TSyncAddrKind::UF_Apply(const QByteArray& AData, const TSyncRow* AOld, TSyncRow& ARow,
                             QString& AError) {
    TContact c;
    if (!UF_VCardToContact(AData, c, AError)) return false;
    // The old row's seq is reused only while that contact still exists; otherwise a new contact is
    // made.
    qint64 seq = AOld ? seqOf(*AOld) : 0;
    if (seq && contacts_.contains(seq)) {
        update(seq, c);
    } else {
        seq = 0;
        // A skipped contact, or one given no seq, is refused as a contact without a name.
        if (UF_ApplyContact(dm_, c, &seq) == TApplyResult::Skipped || !seq) {
            AError = QStringLiteral("이름이 없는 연락처입니다.");
            return false;
        }
        reload(seq);
    }
    // The card's UID is used when present, else the old row's UID.
    const QString uid = c.Uid.isEmpty() ? (AOld ? uidOf(*AOld) : QString()) : c.Uid;
    ARow.LocalKey = QString::number(seq) + QLatin1Char(' ') + uid;
    // The hash is taken from the reloaded cache, so later comparisons see the stored form rather
    // than the incoming card.
    ARow.Hash = UF_ContactHash(contacts_.value(seq));
    return true;
}

void TSyncAddrKind::UP_DeleteLocal(const TSyncRow& ARow) {
    const qint64 seq = seqOf(ARow);
    UF_RemoveContact(dm_, seq);
    contacts_.remove(seq);
}

bool TSyncAddrKind::UF_Merge(const TSyncRow& ARow, const QByteArray& ARemote, TSyncRow& AMerged,
                             QByteArray& AData, bool& ASend, QString& AError) {
    TContact remote;
    if (!UF_VCardToContact(ARemote, remote, AError)) return false;
    const qint64 seq = seqOf(ARow);
    const TContact merged = UF_MergeContact(contacts_.value(seq), remote);
    // The store is written only when the merge changed something.
    if (UF_ContactHash(merged) != UF_ContactHash(contacts_.value(seq))) update(seq, merged);
    AMerged.LocalKey = ARow.LocalKey;
    // The data is exported from the stored result, with the row's key.
    AData = UF_Export(AMerged, AMerged.Hash);
    const TContact& local = contacts_.value(seq);
    // a photo is re-encoded when stored: compared by presence only
    if (!remote.Photo.isEmpty() && !local.Photo.isEmpty()) remote.Photo = local.Photo;
    // ASend is true when the stored contact differs from the server's card, so the merged card
    // goes back to the server.
    ASend = UF_ContactHash(local) != UF_ContactHash(remote);
    return true;
}
