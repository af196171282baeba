#pragma once
#include <QList>
#include <QString>
#include <functional>

class TDatabase;
class TQuery;

enum class TSaveResult { Nothing, Saved, Failed };

// The one save of cached changes. AStamp writes the time of the last change;
// it is part of the save, so its failure fails the save. AAlso, when given,
// writes more in the same transaction after the queries.

// Posts the row each query is editing; true when any query holds a change.
bool UF_PostCached(const QList<TQuery*>& AQueries);

// Writes AStamp, then the cached changes of AQueries in this order, then
// AAlso, in one TTransaction, and marks the changes applied once they are in
// the file. On any failure it rolls back what it began, leaves every change
// of every query pending and rethrows.
void UP_ApplyCached(TDatabase& ADb, const QList<TQuery*>& AQueries,
                    const std::function<void()>& AStamp, const std::function<void()>& AAlso = {});

// UF_PostCached, then UP_ApplyCached when anything is pending: Nothing when
// there was nothing to save, Saved, or Failed with the error's message in AError.
TSaveResult UF_SaveCached(TDatabase& ADb, const QList<TQuery*>& AQueries,
                          const std::function<void()>& AStamp, QString& AError);
