/*
 * Wraps two ways of saving to the database so that a failure becomes a message box instead of
 * passing on to the caller.
 */
#include "core/WindowSave.h"

#include "core/ErrorReport.h"
#include "core/db/Transaction.h"

TSaveResult UF_SaveWindow(QWidget* AOwner, const QString& ATitle, TDatabase& ADb,
                          const QList<TQuery*>& AQueries, const std::function<void()>& AStamp) {
    QString error;
    const TSaveResult result = UF_SaveCached(ADb, AQueries, AStamp, error);
    // Only Failed is reported; every other result is returned without a message.
    if (result == TSaveResult::Failed) UP_MsgFailure(AOwner, ATitle, TFailure::Save, error);
    return result;
}

bool UF_SaveWrites(QWidget* AOwner, const QString& ATitle, TDatabase& ADb,
                   const std::function<void()>& AWrite, const std::function<void()>& AStamp,
                   TFailure AKind) {
    try {
        TTransaction tx(ADb);
        AWrite();
        // The stamp runs in the same transaction after the writes, and a throw from either one
        // skips Commit.
        if (AStamp) AStamp();
        tx.Commit();
        return true;
    } catch (const std::exception& e) {
        UP_ShowError(AOwner, ATitle, AKind, e);
        return false;
    }
}
