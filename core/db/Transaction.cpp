#include "core/db/Transaction.h"

#include "core/db/Database.h"

namespace {
// One name for every level: savepoints nest, and the innermost of a name is
// the one released or rolled back to.
const QString kSavepoint = QStringLiteral("lark_unit");
} // namespace

TTransaction::TTransaction(TDatabase& ADb) : db_(ADb), joined_(ADb.InTransaction()) {
    if (joined_)
        db_.ExecSQL(QStringLiteral("SAVEPOINT ") + kSavepoint);
    else
        db_.StartTransaction();
}

TTransaction::~TTransaction() {
    if (done_) return;
    try {
        if (!joined_) db_.Rollback();
        // Some faults end the caller's whole transaction; then there is
        // nothing of ours left to undo.
        else if (db_.InTransaction())
            db_.ExecSQL(QStringLiteral("ROLLBACK TO ") + kSavepoint + QStringLiteral("; RELEASE ") +
                        kSavepoint);
    } catch (...) {
        // an error path: the first error is the one to report
    }
}

void TTransaction::Commit() {
    if (joined_)
        db_.ExecSQL(QStringLiteral("RELEASE ") + kSavepoint);
    else
        db_.Commit();
    done_ = true;
}
