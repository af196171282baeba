#pragma once
#include <QByteArray>
#include <QMap>
#include <QString>

class TDatabase;

// What was last agreed with the server about one item: its href in the
// collection, the ETag the server gave, the local key it maps to and a hash
// of its local content then. An empty ETag marks an item whose first upload
// may not have arrived (written before the upload, so a cut-off sync finds it).
struct TSyncRow {
    QString Href;
    QByteArray ETag;
    QString LocalKey;
    QByteArray Hash;
};

// The rows of one collection and its sync token, in the program's database.
// Every write runs in the caller's transaction when one is open.
class TSyncState {
public:
    TSyncState(TDatabase& ADb, const QString& ACollection);
    // Creates the tables in a database made before synchronisation existed.
    static void UP_EnsureTables(TDatabase& ADb);
    // Servers that refused a whole-collection upload get items one by one.
    static bool UF_BulkRefused(TDatabase& ADb, const QString& AServer);
    static void UP_SetBulkRefused(TDatabase& ADb, const QString& AServer);

    QMap<QString, TSyncRow> UF_Rows() const; // by href
    void UP_Put(const TSyncRow& ARow);
    void UP_Remove(const QString& AHref);
    QString UF_Token() const;
    QString UF_CTag() const;
    void UP_SetToken(const QString& AToken, const QString& ACTag);
    // Properties to set again on the collection after a whole-content write
    // (kept until the server took them, should the sync stop in between).
    QByteArray UF_PendingProps() const;
    void UP_SetPendingProps(const QByteArray& ABody);
    // Forgets the collection (another one chosen in the account settings).
    void UP_Clear();

private:
    TDatabase& db_;
    QString coll_;
};

QByteArray UF_SyncHash(const QByteArray& AContent);
