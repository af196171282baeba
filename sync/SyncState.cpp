/*
 * Keeps the sync bookkeeping in five tables of the program's database: item rows by collection and
 * href, each collection's sync token and CTag, properties still to be set again, server passwords,
 * and servers that refused a bulk upload. A TSyncState is bound to one collection name, and each
 * of its queries filters on that name; the static members work per server instead. UP_EnsureTables
 * must have run on the database before the other calls, since none of them creates a table. Of the
 * writes, only UP_SetBulkRefused opens a transaction of its own.
 */
#include "sync/SyncState.h"

#include "core/db/Database.h"
#include "core/db/Statement.h"
#include "core/db/Transaction.h"

#include <QCryptographicHash>
#include <QVariantMap>

namespace {

// Steps through every result row so the statement runs to its end, discarding the rows; a
// parameter missing from params is bound to an invalid QVariant.
void run(TDatabase& db, const QString& sql, const QVariantMap& params) {
    TStatement st(&db, sql);
    st.Bind([&](const QString& n) { return params.value(n); });
    while (st.Step()) {
    }
}

} // namespace

void TSyncState::UP_EnsureTables(TDatabase& ADb) {
    // IF NOT EXISTS makes each call harmless on a database that already has the tables, so callers
    // can run it before every use.
    ADb.ExecSQL(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS sync_coll ( coll VARCHAR(250) NOT NULL PRIMARY KEY, "
        "token TEXT, ctag TEXT )"));
    // Items are keyed by href within a collection, so the same href in two collections is two
    // rows.
    ADb.ExecSQL(QStringLiteral("CREATE TABLE IF NOT EXISTS sync_item ( coll VARCHAR(250) NOT NULL, "
                               "href VARCHAR(250) NOT NULL, etag TEXT, local_key TEXT, hash TEXT, "
                               "PRIMARY KEY ( coll, href ) )"));
    // server passwords when no keyring runs
    ADb.ExecSQL(QStringLiteral("CREATE TABLE IF NOT EXISTS sync_secret ( "
                               "name VARCHAR(250) NOT NULL PRIMARY KEY, value TEXT )"));
    ADb.ExecSQL(QStringLiteral("CREATE TABLE IF NOT EXISTS sync_props ( "
                               "coll VARCHAR(250) NOT NULL PRIMARY KEY, body TEXT )"));
    // servers that refused a whole-collection upload
    ADb.ExecSQL(QStringLiteral("CREATE TABLE IF NOT EXISTS sync_server ( "
                               "server VARCHAR(250) NOT NULL PRIMARY KEY, bulk_refused INTEGER )"));
}

// No row and a stored 0 both mean the server never refused.
bool TSyncState::UF_BulkRefused(TDatabase& ADb, const QString& AServer) {
    TStatement st(&ADb,
                  QStringLiteral("SELECT bulk_refused FROM sync_server WHERE server = :server"));
    st.Bind([&](const QString&) { return QVariant(AServer); });
    return st.Step() && st.Column(0).toInt() != 0;
}

void TSyncState::UP_SetBulkRefused(TDatabase& ADb, const QString& AServer) {
    // Wrapped in a transaction of its own, unlike the instance writes, which run bare statements.
    TTransaction t(ADb);
    run(ADb,
        QStringLiteral("INSERT OR REPLACE INTO sync_server ( server, bulk_refused ) VALUES ( "
                       ":server, 1 )"),
        {{QStringLiteral("server"), AServer}});
    t.Commit();
}

TSyncState::TSyncState(TDatabase& ADb, const QString& ACollection) : db_(ADb), coll_(ACollection) {}

// Keyed by href in a QMap, so the rows come back sorted by href whatever order the query returns.
QMap<QString, TSyncRow> TSyncState::UF_Rows() const {
    QMap<QString, TSyncRow> rows;
    TStatement st(
        &db_,
        QStringLiteral("SELECT href, etag, local_key, hash FROM sync_item WHERE coll = :coll"));
    st.Bind([&](const QString&) { return QVariant(coll_); });
    while (st.Step()) {
        TSyncRow r;
        r.Href = st.Column(0).toString();
        // ETag and hash sit in TEXT columns and round-trip through UTF-8 into TSyncRow's byte
        // arrays; a NULL column yields an empty array.
        r.ETag = st.Column(1).toString().toUtf8();
        r.LocalKey = st.Column(2).toString();
        r.Hash = st.Column(3).toString().toUtf8();
        rows.insert(r.Href, r);
    }
    return rows;
}

// INSERT OR REPLACE on the (coll, href) key makes one call serve for an item's first row and every
// later update of it.
void TSyncState::UP_Put(const TSyncRow& ARow) {
    run(db_,
        QStringLiteral("INSERT OR REPLACE INTO sync_item ( coll, href, etag, local_key, hash ) "
                       "VALUES ( :coll, :href, :etag, :key, :hash )"),
        {{QStringLiteral("coll"), coll_},
         {QStringLiteral("href"), ARow.Href},
         {QStringLiteral("etag"), QString::fromUtf8(ARow.ETag)},
         {QStringLiteral("key"), ARow.LocalKey},
         {QStringLiteral("hash"), QString::fromUtf8(ARow.Hash)}});
}

void TSyncState::UP_Remove(const QString& AHref) {
    run(db_, QStringLiteral("DELETE FROM sync_item WHERE coll = :coll AND href = :href"),
        {{QStringLiteral("coll"), coll_}, {QStringLiteral("href"), AHref}});
}

// No row yields a null string, so before the first UP_SetToken the caller gets an empty token.
QString TSyncState::UF_Token() const {
    TStatement st(&db_, QStringLiteral("SELECT token FROM sync_coll WHERE coll = :coll"));
    st.Bind([&](const QString&) { return QVariant(coll_); });
    return st.Step() ? st.Column(0).toString() : QString();
}

QString TSyncState::UF_CTag() const {
    TStatement st(&db_, QStringLiteral("SELECT ctag FROM sync_coll WHERE coll = :coll"));
    st.Bind([&](const QString&) { return QVariant(coll_); });
    return st.Step() ? st.Column(0).toString() : QString();
}

// Token and CTag are written together; replacing the row overwrites both, so neither can be
// updated alone.
void TSyncState::UP_SetToken(const QString& AToken, const QString& ACTag) {
    run(db_,
        QStringLiteral("INSERT OR REPLACE INTO sync_coll ( coll, token, ctag ) VALUES ( :coll, "
                       ":token, :ctag )"),
        {{QStringLiteral("coll"), coll_},
         {QStringLiteral("token"), AToken},
         {QStringLiteral("ctag"), ACTag}});
}

QByteArray TSyncState::UF_PendingProps() const {
    TStatement st(&db_, QStringLiteral("SELECT body FROM sync_props WHERE coll = :coll"));
    st.Bind([&](const QString&) { return QVariant(coll_); });
    return st.Step() ? st.Column(0).toString().toUtf8() : QByteArray();
}

// An empty body deletes the row instead of storing an empty one; UF_PendingProps returns an empty
// array in both cases.
void TSyncState::UP_SetPendingProps(const QByteArray& ABody) {
    if (ABody.isEmpty())
        run(db_, QStringLiteral("DELETE FROM sync_props WHERE coll = :coll"),
            {{QStringLiteral("coll"), coll_}});
    else
        run(db_,
            QStringLiteral("INSERT OR REPLACE INTO sync_props ( coll, body ) VALUES ( :coll, "
                           ":body )"),
            {{QStringLiteral("coll"), coll_}, {QStringLiteral("body"), QString::fromUtf8(ABody)}});
}

// Forgets the items, token, CTag and pending properties of this collection only; passwords and the
// servers' bulk-refused marks stay.
void TSyncState::UP_Clear() {
    run(db_, QStringLiteral("DELETE FROM sync_item WHERE coll = :coll"),
        {{QStringLiteral("coll"), coll_}});
    run(db_, QStringLiteral("DELETE FROM sync_coll WHERE coll = :coll"),
        {{QStringLiteral("coll"), coll_}});
    UP_SetPendingProps({});
}

// SHA-1 of the content as 40 lowercase hex bytes; compared with TSyncRow::Hash, it tells whether
// local content changed since the last agreement.
QByteArray UF_SyncHash(const QByteArray& AContent) {
    return QCryptographicHash::hash(AContent, QCryptographicHash::Sha1).toHex();
}
