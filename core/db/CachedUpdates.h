#pragma once
#include "core/db/QueryCursor.h"

#include <QHash>
#include <QList>
#include <QStringList>

class TDatabase;

// The changes posted to a query and not yet written: inserts, updates and
// deletes in the order they were made, so a key can be handed from row to row
// (14 to 15, then 13 to 14) under a unique key. They are written by the
// query's InsertSQL/UpdateSQL/DeleteSQL, which may name :Old_ values.
class TCachedUpdates {
public:
    bool Pending() const { return !changes_.isEmpty(); }
    // A posted row: ARow as it was, ANew as posted. Consecutive edits of one
    // row make one change; a new row is written once, with its last values.
    void LogPost(const TQueryRow& ARow, const QVector<QVariant>& ANew, bool AInserting,
                 const QStringList& AUpdateSQL, const TFieldList& AFields);
    void LogDelete(const TQueryRow& ARow); // a stored row, taken out of the query
    void Forget(int ARowId);               // a new row deleted before it was written

    // Runs every change in order; throws at the first that fails, leaving
    // everything pending.
    void Apply(TDatabase* ADatabase, const TFieldList& AFields, const TQueryCursor& AParams,
               const QStringList& AInsertSQL, const QStringList& AUpdateSQL,
               const QStringList& ADeleteSQL) const;
    void Clear();
    QList<TQueryRow> TakeDeleted(); // the deleted rows, to put back; clears the changes

    // Runs one update statement for a row: :Name binds the row's data field
    // Name, :Old_Name that field as stored, any other name the parameters.
    static void WriteRow(TDatabase* ADatabase, const QStringList& ASQL, const TFieldList& AFields,
                         const TQueryCursor& AParams, const QVector<QVariant>& AValues,
                         const QVector<QVariant>& AOld);

private:
    struct TChange {
        enum TKind { Insert, Update, Delete } Kind;
        int Row;                  // TQueryRow::id
        QVector<QVariant> Values; // the row after the change
        QVector<QVariant> Old;    // the row as the database holds it before (Update, Delete)
    };
    QList<TChange> changes_;
    QList<TQueryRow> deleted_;
    QHash<int, int> lastUpdate_; // row id -> its update in changes_, while that is its last change
    QStringList oldKeys_, oldKeysOf_; // fields named by :Old_ in UpdateSQL, and that text
};
