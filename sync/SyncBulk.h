#pragma once
#include "sync/DavCollection.h"
#include "sync/SyncEngine.h"

#include <functional>

// The first upload into an empty collection in one request: a PUT of the
// whole calendar (or of all vCards) onto the collection itself, which the
// server splits into items. One request instead of one per item: a server
// that checks each new item against all others otherwise spends time
// growing with the square of their number. Tried only on an empty
// collection whose ETag the PUT is bound to, so nothing added meanwhile is
// replaced; a server that refuses it is remembered and synced item by item.
class TSyncBulk {
public:
    enum class TOutcome { NotTried, Refused, Done, Failed };
    static constexpr int kMinItems = 50;

    TSyncBulk(TDatabase& ADb, TDavCollection& ACollection, TSyncKind& AKind, TSyncState& AState,
              QMap<QString, TSyncRow>& ARows);
    std::function<void(const TSyncResult&)> OnProgress;
    // Rows of the items it sent in ARows; the rest stays for the item-by-item
    // path. AKnownEmpty: this sync's listing showed the collection empty;
    // otherwise it is listed first.
    TOutcome UF_Run(TSyncResult& AResult, bool AKnownEmpty);
    // Sets the collection's properties again when a sync stopped after its
    // whole upload and before that; false (with the error) when the server
    // could not be reached.
    bool UF_RestoreProps(TSyncResult& AResult);

private:
    QByteArray body(const QList<TSyncKind::TNewItem>& AItems, const TCollectionInfo& AInfo) const;
    void setPendingProps(const QByteArray& ABody);
    void writeRows(const QList<TSyncRow>& ARows, const QList<QString>& AOldHrefs,
                   const QString& AToken, const QString& ACTag, bool ASetToken);
    TDatabase& db_;
    TDavCollection& coll_;
    TSyncKind& kind_;
    TSyncState& state_;
    QMap<QString, TSyncRow>& rows_;
};

// The UID of an iCalendar or vCard text (its first), empty when none.
QString UF_ItemUid(const QByteArray& AData);
// The UID a member's file name stands for ("<uid>.ics"), percent-decoded.
QString UF_UidOfHref(const QString& AHref, const QString& AExtension);
