/*
 * Wraps one prepared SQLite statement on a connected TDatabase. The constructor prepares the text
 * and refuses it when a second statement follows. Bind fills named parameters from a lookup, Step
 * walks the rows, Column and ColumnInt read the current row, and Reset lets it run again. Failing
 * SQLite codes go to the database's RaiseError, and the destructor finalizes the handle.
 */
#include "core/db/Statement.h"

#include "core/db/Database.h"
#include "core/db/Query.h"

#include <QDateTime>
#include <sqlite3.h>

TStatement::TStatement(TDatabase* ADatabase, const QString& ASQL) : db_(ADatabase) {
    if (!db_ || !db_->Connected())
        throw EDbError(SQLITE_MISUSE, QStringLiteral("the database is not connected"));
    const QByteArray sql = ASQL.toUtf8();
    const char* tail = nullptr;
    // Passing the byte length lets SQLite stop at the end of the buffer; tail is left pointing
    // just past the first statement.
    int rc = sqlite3_prepare_v2(db_->Handle(), sql.constData(), int(sql.size()), &st_, &tail);
    if (rc != SQLITE_OK) db_->RaiseError(rc);
    // SQLite reports success with no handle when the text holds only whitespace or comments.
    if (!st_) throw EDbError(SQLITE_MISUSE, QStringLiteral("the statement is empty"));
    if (!onlyCommentsFollow(tail, sql.constData() + sql.size())) {
        // The handle is finalized here because a throwing constructor never runs the destructor.
        sqlite3_finalize(st_);
        st_ = nullptr;
        throw EDbError(SQLITE_MISUSE,
                       QStringLiteral("the SQL text holds more than one statement: %1").arg(ASQL));
    }
}

// Running only the first statement of several would silently drop the rest.
bool TStatement::onlyCommentsFollow(const char* ATail, const char* AEnd) const {
    if (!ATail || ATail >= AEnd) return true;
    sqlite3_stmt* next = nullptr;
    // A remainder that compiles to no statement held only whitespace or comments: "SELECT 1; --
    // done" passes, while "SELECT 1; SELECT 2" yields a second handle and fails.
    const int rc = sqlite3_prepare_v2(db_->Handle(), ATail, int(AEnd - ATail), &next, nullptr);
    sqlite3_finalize(next);
    return rc == SQLITE_OK && !next;
}

TStatement::~TStatement() {
    sqlite3_finalize(st_);
}

void TStatement::Bind(const std::function<QVariant(const QString&)>& ALookup) {
    const int n = sqlite3_bind_parameter_count(st_);
    // Parameters are numbered from 1; unnamed "?" parameters have no name, are skipped, and stay
    // NULL.
    for (int i = 1; i <= n; ++i) {
        const char* raw = sqlite3_bind_parameter_name(st_, i);
        if (!raw) continue;
        // raw + 1 drops the prefix character, so ":id" is looked up as "id".
        const QVariant v = UF_DbValue(ALookup(QString::fromUtf8(raw + 1)));
        int rc;
        if (v.isNull()) {
            rc = sqlite3_bind_null(st_, i);
        } else {
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Long:
            // Booleans are stored as the integers 0 and 1.
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(st_, i, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(st_, i, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, because b is destroyed at the end
                // of this block.
                rc = sqlite3_bind_blob(st_, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                // Every other type, dates included, is bound as the UTF-8 text of
                // QVariant::toString.
                const QByteArray t = v.toString().toUtf8();
                rc = sqlite3_bind_text(st_, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
            }
        }
        if (rc != SQLITE_OK) db_->RaiseError(rc);
    }
}

bool TStatement::Step() {
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return true;
    // SQLITE_DONE ends the rows; any other code is an error and goes to RaiseError.
    if (rc == SQLITE_DONE) return false;
    db_->RaiseError(rc);
}

void TStatement::Reset() {
    sqlite3_reset(st_);
}

int TStatement::ColumnCount() const {
    return sqlite3_column_count(st_);
}
QString TStatement::ColumnName(int i) const {
    return QString::fromUtf8(sqlite3_column_name(st_, i));
}
QString TStatement::ColumnDeclType(int i) const {
    const char* t = sqlite3_column_decltype(st_, i);
    return t ? QString::fromUtf8(t) : QString();
}

QVariant TStatement::Column(int i) const {
    // The result follows the storage type of this row's value, not the declared column type; NULL
    // gives an invalid QVariant.
    switch (sqlite3_column_type(st_, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(st_, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st_, i));
    case SQLITE_TEXT:
        return QVariant(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st_, i)),
                              sqlite3_column_bytes(st_, i)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st_, i)),
                                   sqlite3_column_bytes(st_, i)));
    default:
        return QVariant();
    }
}

qint64 TStatement::ColumnInt(int i) const {
    return sqlite3_column_int64(st_, i);
}

int TStatement::Changes() const {
    // The count is per connection: it reports the last finished INSERT, UPDATE or DELETE on the
    // database, whichever statement ran it.
    return sqlite3_changes(db_->Handle());
}
