#include "core/db/Database.h"

#include <QFileInfo>
#include <sqlite3.h>

TDatabase::~TDatabase() {
    Close();
}

void TDatabase::openFile(const QString& AFileName, const QString& AKey, int AFlags) {
    Close();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(AFileName.toUtf8().constData(), &db, AFlags, nullptr);
    if (rc != SQLITE_OK) {
        QString why = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close(db);
        throw EDbError(rc, QStringLiteral("%1: %2").arg(AFileName, why));
    }
    const QByteArray key = AKey.toUtf8();
    const char* fail = nullptr;
    if (sqlite3_key(db, key.constData(), int(key.size())) != SQLITE_OK)
        fail = "the key could not be set";
    // The cipher must be chosen after the key, or it is silently ignored.
    else if (sqlite3_exec(db, "PRAGMA cipher = 'aes-128-cbc';", nullptr, nullptr, nullptr) !=
             SQLITE_OK)
        fail = "the cipher could not be set";
    // The key is a strong built-in text, not a user's passphrase: a long key
    // derivation adds no protection and would cost every start (17 ms at the
    // library's default).
    else if (sqlite3_exec(db, "PRAGMA kdf_iter = 256;", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail = "the key derivation could not be set";
    if (fail) {
        sqlite3_close(db);
        throw EDbError(SQLITE_ERROR, QStringLiteral("%1: %2").arg(AFileName, QLatin1String(fail)));
    }
    // A wrong key or a file that is not a database shows only at the first read.
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        QString why =
            rc == SQLITE_NOTADB
                ? QStringLiteral(
                      "이 프로그램의 데이터베이스 파일이 아니거나, 암호 키가 맞지 않습니다 "
                      "(file is not a database or the key is wrong)")
                : QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        throw EDbError(rc, QStringLiteral("%1: %2").arg(AFileName, why));
    }
    sqlite3_busy_timeout(db, 2000);
    db_ = db;
    fileName_ = AFileName;
}

void TDatabase::Open(const QString& AFileName, const QString& AKey) {
    if (!QFileInfo(AFileName).isFile())
        throw EDbError(SQLITE_CANTOPEN,
                       QStringLiteral("%1: 데이터베이스 파일이 없습니다 (file does not exist)")
                           .arg(AFileName));
    openFile(AFileName, AKey, SQLITE_OPEN_READWRITE);
}

void TDatabase::Create(const QString& AFileName, const QString& AKey) {
    openFile(AFileName, AKey, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

void TDatabase::Close() {
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

bool TDatabase::InTransaction() const {
    return db_ && !sqlite3_get_autocommit(db_);
}

void TDatabase::RaiseError(int ARc) const {
    throw EDbError(ARc, db_ ? QString::fromUtf8(sqlite3_errmsg(db_))
                            : QStringLiteral("the database is not connected"));
}

int TDatabase::ExecSQL(const QString& ASQL) {
    if (!db_) RaiseError(SQLITE_MISUSE);
    int rc = sqlite3_exec(db_, ASQL.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) RaiseError(rc);
    return sqlite3_changes(db_);
}

void TDatabase::StartTransaction() {
    ExecSQL(QStringLiteral("BEGIN"));
}
void TDatabase::Commit() {
    ExecSQL(QStringLiteral("COMMIT"));
}
void TDatabase::Rollback() {
    if (InTransaction()) ExecSQL(QStringLiteral("ROLLBACK"));
}

void TDatabase::RollbackQuietly() noexcept {
    try {
        Rollback();
    } catch (...) {
    }
}
