#pragma once
#include "sync/SyncState.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

// One kind of local data kept in one collection (day lines in a calendar,
// contacts in an address book): how its items are read, written out and
// taken in. The engine decides what happens; the kind only does it.
class TSyncKind {
public:
    virtual ~TSyncKind() = default;
    virtual bool CardDav() const = 0;
    virtual QString Extension() const = 0; // ".ics", ".vcf"

    enum class TLocal { Same, Changed, Gone };
    // Reads the local data once, at the start of each sync.
    virtual void UP_Load() = 0;
    // The local side of a synced item against its row.
    virtual TLocal UF_LocalState(const TSyncRow& ARow) const = 0;
    struct TNewItem {
        QString Name; // file name on the server, without extension
        QString LocalKey;
        QByteArray Data;
        QByteArray Hash;
    };
    // Local items no row covers (ACoveredKeys: keys of all rows).
    virtual QList<TNewItem> UF_NewItems(const QSet<QString>& ACoveredKeys) const = 0;
    // The current text of a changed item, and its hash.
    virtual QByteArray UF_Export(const TSyncRow& ARow, QByteArray& AHash) const = 0;

    // Takes the server's text in, replacing AOld's local item when given;
    // runs in the engine's transaction and throws EDbError when refused.
    // The new local key and hash in ARow. False with a Korean reason when the
    // text cannot be read (the item is passed over).
    virtual bool UF_Apply(const QByteArray& AData, const TSyncRow* AOld, TSyncRow& ARow,
                          QString& AError) = 0;
    virtual void UP_DeleteLocal(const TSyncRow& ARow) = 0;
    // Both sides changed: merges the server's text into the local item, keeping
    // every text of both (in the engine's transaction). The new local key and
    // hash in AMerged; ASend and the text in AData when the merge differs
    // from the server's. False with a reason when the server's text is unreadable.
    virtual bool UF_Merge(const TSyncRow& ARow, const QByteArray& ARemote, TSyncRow& AMerged,
                          QByteArray& AData, bool& ASend, QString& AError) = 0;
};
