#include "sync/SyncBulk.h"

#include "core/archive/FaultPoint.h"
#include "core/db/Database.h"
#include "core/db/Transaction.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// State rows per transaction: few commits, yet no long write lock.
constexpr int kRowBatch = 100;

// A UID every server keeps as the file name, so a rerun finds the item by it.
bool safeUid(const QString& AUid) {
    static const QRegularExpression kSafe(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._@-]{0,200}$"));
    return kSafe.match(AUid).hasMatch();
}

QString memberName(const QString& AUid, const QString& AExtension) {
    return QString::fromLatin1(QUrl::toPercentEncoding(AUid + AExtension));
}

// A TEXT value of an iCalendar property.
QByteArray icsText(const QString& AText) {
    QString t = AText;
    t.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u';', QStringLiteral("\\;"))
        .replace(u',', QStringLiteral("\\,"))
        .replace(QStringLiteral("\r\n"), QStringLiteral("\\n"))
        .replace(u'\n', QStringLiteral("\\n"));
    return t.toUtf8();
}

// The components of one calendar text, without its VCALENDAR lines; its
// time zones apart (the calendar carries each zone once).
QByteArray componentsOf(const QByteArray& AData, QList<QByteArray>* AZones = nullptr) {
    const qsizetype begin = AData.indexOf("\nBEGIN:", AData.indexOf("BEGIN:VCALENDAR") + 1);
    const qsizetype end = AData.lastIndexOf("END:VCALENDAR");
    if (begin < 0 || end < begin) return {};
    QByteArray out = AData.mid(begin + 1, end - begin - 1);
    for (qsizetype z = out.indexOf("BEGIN:VTIMEZONE"); z >= 0; z = out.indexOf("BEGIN:VTIMEZONE")) {
        qsizetype zEnd = out.indexOf("END:VTIMEZONE", z);
        if (zEnd < 0) return {};
        zEnd = out.indexOf('\n', zEnd);
        zEnd = zEnd < 0 ? out.size() : zEnd + 1;
        const QByteArray zone = out.mid(z, zEnd - z);
        if (AZones && !AZones->contains(zone)) *AZones << zone;
        out.remove(z, zEnd - z);
    }
    return out;
}

} // namespace

QString UF_ItemUid(const QByteArray& AData) {
    QByteArray text = AData;
    text.replace("\r\n ", "").replace("\r\n\t", "").replace("\n ", "").replace("\n\t", "");
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.size() < 4 || qstrnicmp(line.constData(), "UID", 3) != 0) continue;
        if (line[3] != ':' && line[3] != ';') continue;
        const qsizetype colon = line.indexOf(':');
        return colon < 0 ? QString() : QString::fromUtf8(line.mid(colon + 1)).trimmed();
    }
    return {};
}

QString UF_UidOfHref(const QString& AHref, const QString& AExtension) {
    const QString name =
        QUrl::fromPercentEncoding(AHref.section(u'/', -1, -1, QString::SectionSkipEmpty).toUtf8());
    return name.endsWith(AExtension, Qt::CaseInsensitive) ? name.chopped(AExtension.size())
                                                          : QString();
}

TSyncBulk::TSyncBulk(TDatabase& ADb, TDavCollection& ACollection, TSyncKind& AKind,
                     TSyncState& AState, QMap<QString, TSyncRow>& ARows)
    : db_(ADb), coll_(ACollection), kind_(AKind), state_(AState), rows_(ARows) {}

QByteArray TSyncBulk::body(const QList<TSyncKind::TNewItem>& AItems,
                           const TCollectionInfo& AInfo) const {
    QByteArray out;
    if (kind_.CardDav()) {
        for (const TSyncKind::TNewItem& item : AItems) {
            out += item.Data;
            if (!out.endsWith('\n')) out += "\r\n";
        }
        return out;
    }
    // the first item's calendar lines (version, producer), then every component
    const QByteArray& first = AItems.first().Data;
    out = first.left(first.indexOf("\nBEGIN:", first.indexOf("BEGIN:VCALENDAR") + 1) + 1);
    // the name and description in the body too, for servers that take them from there
    for (const auto& p : AInfo.Props) {
        if (p.first == QLatin1String("d:displayname"))
            out += "X-WR-CALNAME:" + icsText(p.second) + "\r\n";
        else if (p.first == QLatin1String("c:calendar-description"))
            out += "X-WR-CALDESC:" + icsText(p.second) + "\r\n";
    }
    QList<QByteArray> zones;
    QByteArray components;
    for (const TSyncKind::TNewItem& item : AItems)
        components += componentsOf(item.Data, &zones);
    for (const QByteArray& zone : std::as_const(zones))
        out += zone;
    out += components;
    out += "END:VCALENDAR\r\n";
    return out;
}

void TSyncBulk::setPendingProps(const QByteArray& ABody) {
    TTransaction t(db_);
    state_.UP_SetPendingProps(ABody);
    t.Commit();
}

bool TSyncBulk::UF_RestoreProps(TSyncResult& AResult) {
    const QByteArray body = state_.UF_PendingProps();
    if (body.isEmpty()) return true;
    const TDavResponse r = coll_.UF_Proppatch(body);
    if (r.Status == 0 && !r.Ok()) {
        AResult.Error = UF_DavErrorText(r);
        return false;
    }
    setPendingProps({});
    return true;
}

void TSyncBulk::writeRows(const QList<TSyncRow>& ARows, const QList<QString>& AOldHrefs,
                          const QString& AToken, const QString& ACTag, bool ASetToken) {
    for (qsizetype i = 0; i < ARows.size() || (i == 0 && ASetToken); i += kRowBatch) {
        {
            TTransaction t(db_);
            for (qsizetype j = i; j < qMin(i + kRowBatch, ARows.size()); ++j) {
                const QString& old = AOldHrefs.value(j);
                if (!old.isEmpty() && old != ARows[j].Href) state_.UP_Remove(old);
                state_.UP_Put(ARows[j]);
            }
            if (ASetToken && i + kRowBatch >= ARows.size()) state_.UP_SetToken(AToken, ACTag);
            t.Commit();
        }
        for (qsizetype j = i; j < qMin(i + kRowBatch, ARows.size()); ++j) {
            if (!AOldHrefs.value(j).isEmpty()) rows_.remove(AOldHrefs[j]);
            rows_.insert(ARows[j].Href, ARows[j]);
        }
        LARK_STEP("sync-bulk-batch");
    }
}

TSyncBulk::TOutcome TSyncBulk::UF_Run(TSyncResult& AResult, bool AKnownEmpty) {
    const QString server = coll_.Client().Base().toString();
    if (TSyncState::UF_BulkRefused(db_, server)) return TOutcome::NotTried;
    for (const TSyncRow& row : std::as_const(rows_))
        if (!row.ETag.isEmpty()) return TOutcome::NotTried;

    // Rows of uploads never confirmed name nothing on an empty server: the
    // local data is sent afresh. Items the bulk cannot carry (no file-safe
    // UID, the same UID twice) go one by one after it. The server keeps each
    // item's time zone (it writes the zone again for each item).
    QList<TSyncKind::TNewItem> items;
    QHash<QString, qsizetype> byUid;
    for (TSyncKind::TNewItem& item : kind_.UF_NewItems({})) {
        const QString uid = UF_ItemUid(item.Data);
        if (!safeUid(uid) || byUid.contains(uid)) continue;
        if (!kind_.CardDav() && componentsOf(item.Data).isEmpty()) continue;
        byUid.insert(uid, items.size());
        items << item;
    }
    if (items.size() < kMinItems) return TOutcome::NotTried;

    TDavResponse r;
    if (!AKnownEmpty) {
        // a sync cut off before its whole upload: the changes since then
        // say nothing of what was there before
        TRemoteChanges listing;
        r = coll_.UF_Changes({}, {}, listing);
        if (r.Status == 0 && !r.Ok()) {
            AResult.Error = UF_DavErrorText(r);
            return TOutcome::Failed;
        }
        if (!r.Ok() || !listing.Full || !listing.Members.isEmpty()) return TOutcome::NotTried;
    }
    TCollectionInfo info;
    r = coll_.UF_Info(info);
    if (r.Status == 0 && !r.Ok()) {
        AResult.Error = UF_DavErrorText(r);
        return TOutcome::Failed;
    }
    if (!r.Ok() || info.ETag.isEmpty()) return TOutcome::NotTried;

    // The rows first, under the names the server gives "<uid>.ics": a sync
    // cut off after the upload finds each item as its own, not as a new one.
    const QString ext = kind_.Extension();
    QList<TSyncRow> pending;
    QList<QString> oldHrefs;
    for (const TSyncKind::TNewItem& item : std::as_const(items)) {
        pending << TSyncRow{coll_.UF_MemberHref(memberName(UF_ItemUid(item.Data), ext)),
                            {},
                            item.LocalKey,
                            item.Hash};
        oldHrefs << QString();
    }
    {
        TTransaction t(db_);
        for (const TSyncRow& row : std::as_const(rows_))
            state_.UP_Remove(row.Href);
        t.Commit();
        rows_.clear();
    }
    writeRows(pending, oldHrefs, {}, {}, false);
    setPendingProps(coll_.UF_PropsBody(info));

    LARK_STEP("sync-before-bulk");
    r = coll_.UF_PutAll(body(items, info), info.ETag, int(items.size()));
    if (!r.Ok()) {
        if (r.Status == 0) {
            AResult.Error = UF_DavErrorText(r);
            return TOutcome::Failed;
        }
        // 412: something came meanwhile, so the collection is no longer empty;
        // anything else: this server takes no whole-collection writes
        if (r.Status != 412) TSyncState::UP_SetBulkRefused(db_, server);
        setPendingProps({});
        return TOutcome::Refused;
    }
    LARK_STEP("sync-after-bulk-put");
    if (!UF_RestoreProps(AResult)) return TOutcome::Failed;

    // Where the server put each item, and its ETag.
    TRemoteChanges listing;
    r = coll_.UF_Changes({}, {}, listing);
    if (!r.Ok()) {
        AResult.Error = UF_DavErrorText(r);
        return TOutcome::Failed;
    }
    QList<TSyncRow> done;
    QStringList unmatched;
    QSet<QString> matchedUids;
    auto match = [&](const QString& AHref, const QString& AUid, const QByteArray& AETag) {
        const auto it = byUid.constFind(AUid);
        if (it == byUid.cend() || matchedUids.contains(AUid)) return false;
        matchedUids << AUid;
        const TSyncRow& p = pending[*it];
        done << TSyncRow{AHref, AETag, p.LocalKey, p.Hash};
        oldHrefs[done.size() - 1] = p.Href;
        return true;
    };
    oldHrefs.clear();
    oldHrefs.resize(listing.Members.size());
    for (auto it = listing.Members.cbegin(); it != listing.Members.cend(); ++it)
        if (!match(it.key(), UF_UidOfHref(it.key(), ext), it.value())) unmatched << it.key();
    bool foreign = false;
    if (!unmatched.isEmpty()) {
        // a server naming items its own way: their UIDs tell
        QMap<QString, TRemoteItem> fetched;
        r = coll_.UF_Fetch(unmatched, fetched);
        if (!r.Ok()) {
            AResult.Error = UF_DavErrorText(r);
            return TOutcome::Failed;
        }
        for (const QString& href : std::as_const(unmatched)) {
            const TRemoteItem item = fetched.value(href);
            if (!match(href, UF_ItemUid(item.Data), listing.Members.value(href))) foreign = true;
        }
    }
    oldHrefs.resize(done.size());
    // a success that made no items: the server took the body for something
    // else; the items go one by one, now and from now on
    if (done.isEmpty()) TSyncState::UP_SetBulkRefused(db_, server);
    // An item someone else added meanwhile keeps the old token, so the next
    // sync takes it in.
    writeRows(done, oldHrefs, listing.Token, listing.CTag, !foreign);
    AResult.Sent += int(done.size());
    if (OnProgress) OnProgress(AResult);
    return TOutcome::Done;
}
