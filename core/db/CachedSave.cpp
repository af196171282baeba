/*
 * Saves the cached edits of several queries as one unit. Each active query's row is posted first.
 * Only when a query then holds changes do the stamp, each active query's changes and the extra
 * writes run in one TTransaction. The changes are marked applied after the commit, and exceptions
 * become Failed with their text.
 */
#include "core/db/CachedSave.h"

#include "core/db/Query.h"
#include "core/db/Transaction.h"

bool UF_PostCached(const QList<TQuery*>& AQueries) {
    bool pending = false;
    for (TQuery* q : AQueries) {
        if (!q->Active()) continue;
        q->Post();
        // Post still runs for every active query once pending is true; the || skips only the later
        // UpdatesPending calls.
        pending = pending || q->UpdatesPending();
    }
    return pending;
}

void UP_ApplyCached(TDatabase& ADb, const QList<TQuery*>& AQueries,
                    const std::function<void()>& AStamp, const std::function<void()>& AAlso) {
    TTransaction tx(ADb);
    if (AStamp) AStamp();
    for (TQuery* q : AQueries)
        if (q->Active()) q->ApplyUpdates();
    if (AAlso) AAlso();
    tx.Commit();
    // only now: a failure above leaves every change for the next try
    for (TQuery* q : AQueries)
        if (q->Active()) q->CommitUpdates();
}

TSaveResult UF_SaveCached(TDatabase& ADb, const QList<TQuery*>& AQueries,
                          const std::function<void()>& AStamp, QString& AError) {
    try {
        if (!UF_PostCached(AQueries)) return TSaveResult::Nothing;
        UP_ApplyCached(ADb, AQueries, AStamp);
        return TSaveResult::Saved;
    } catch (const std::exception& e) {
        AError = QString::fromUtf8(e.what());
        return TSaveResult::Failed;
    }
}
