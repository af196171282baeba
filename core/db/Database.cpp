#include "core/db/Database.h"

#include "core/db/Statement.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every parameter of the page encryption, so the files keep opening when the
// library's defaults change. The values are SQLCipher 3.4.1's own (the files
// were first written under them) except the cipher and the key derivation.
// The key is a strong built-in text, not a user's passphrase: a long key
// derivation adds no protection and would cost every start (17 ms at the
// library's default). The cipher must come right after the key, or it is
// silently ignored.
const char* const kCipherPragmas[] = {
    "PRAGMA cipher = 'aes-128-cbc';",
    "PRAGMA kdf_iter = 256;",
    "PRAGMA fast_kdf_iter = 2;",
    "PRAGMA cipher_page_size = 1024;",
    "PRAGMA cipher_use_hmac = ON;",
    "PRAGMA cipher_hmac_pgno = le;",
    "PRAGMA cipher_hmac_salt_mask = \"x'3a'\";",
};

} // namespace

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
    // Before the first read: an open while the other program commits (the
    // backup opens the other program's file) waits instead of failing.
    sqlite3_busy_timeout(db, 2000);
    const QByteArray key = AKey.toUtf8();
    QString fail;
    if (sqlite3_key(db, key.constData(), int(key.size())) != SQLITE_OK)
        fail = QStringLiteral("the key could not be set");
    for (const char* pragma : kCipherPragmas) {
        if (!fail.isEmpty()) break;
        if (sqlite3_exec(db, pragma, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail = QStringLiteral("the encryption could not be set up (%1 %2)")
                       .arg(QLatin1String(pragma), QString::fromUtf8(sqlite3_errmsg(db)));
    }
    if (!fail.isEmpty()) {
        sqlite3_close(db);
        throw EDbError(SQLITE_ERROR, QStringLiteral("%1: %2").arg(AFileName, fail));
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
    db_ = db;
    fileName_ = AFileName;
    // SQLite opens a file it may not write read-only without a word; a user
    // who runs as root passes access() even for a 0444 file, SQLite does not.
    // A folder it may not write keeps SQLite from its journal: as good as read-only.
    readOnly_ =
        sqlite3_db_readonly(db, "main") == 1 ||
        ::access(QFile::encodeName(AFileName).constData(), W_OK) != 0 ||
        ::access(QFile::encodeName(QFileInfo(AFileName).absolutePath()).constData(), W_OK) != 0;
}

void TDatabase::Open(const QString& AFileName, const QString& AKey, const TRequiredRow& ARequired,
                     TOpenMode AMode) {
    if (!QFileInfo(AFileName).isFile())
        throw EDbError(SQLITE_CANTOPEN,
                       QStringLiteral("%1: 데이터베이스 파일이 없습니다 (file does not exist)")
                           .arg(AFileName));
    openFile(AFileName, AKey,
             AMode == TOpenMode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
    try {
        checkContent(ARequired);
    } catch (...) {
        Close();
        throw;
    }
}

// SQLCipher takes an empty or zero-byte file for an empty database; it
// would open and fail only at the first window.
void TDatabase::checkContent(const TRequiredRow& ARequired) {
    auto count = [this](const QString& ASQL, const QString& AName = QString()) {
        TStatement st(this, ASQL);
        st.Bind([&](const QString&) { return QVariant(AName); });
        return st.Step() ? st.Column(0).toLongLong() : 0;
    };
    auto refuse = [this](const QString& AWhy) {
        throw EDbError(SQLITE_NOTADB, QStringLiteral("%1: %2").arg(fileName_, AWhy));
    };
    if (count(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'")) == 0)
        refuse(QStringLiteral("데이터베이스에 테이블이 없습니다 "
                              "(the file holds no tables: it is empty or was never set up)"));
    if (ARequired.Table.isEmpty()) return;
    if (count(QStringLiteral(
                  "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = :name"),
              ARequired.Table) == 0)
        refuse(QStringLiteral("필수 테이블이 없습니다 (table %1 is missing)").arg(ARequired.Table));
    if (count(QStringLiteral("SELECT count(*) FROM %1 WHERE %2")
                  .arg(ARequired.Table, ARequired.Where)) == 0)
        refuse(QStringLiteral("필수 자료가 없습니다 (table %1 has no row where %2)")
                   .arg(ARequired.Table, ARequired.Where));
}

void TDatabase::Create(const QString& AFileName, const QString& AKey) {
    // SQLite would create the file readable by everyone (under the usual umask).
    const QByteArray path = QFile::encodeName(AFileName);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 || ::fchmod(fd, 0600) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0) ::close(fd);
        throw EDbError(SQLITE_CANTOPEN, QStringLiteral("%1: %2").arg(AFileName, why));
    }
    ::close(fd);
    openFile(AFileName, AKey, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

void TDatabase::UP_BackupTo(const QString& ATarget, const QString& AKey) const {
    if (!db_) throw EDbError(SQLITE_MISUSE, QStringLiteral("%1: not open").arg(ATarget));
    TDatabase target;
    int rc = SQLITE_OK;
    QString why;
    try {
        target.Create(ATarget, AKey);
        sqlite3_backup* copy = sqlite3_backup_init(target.db_, "main", db_, "main");
        if (!copy) {
            rc = sqlite3_errcode(target.db_);
            why = QString::fromUtf8(sqlite3_errmsg(target.db_));
        } else {
            // All pages in one step, under one read lock: the copy is one
            // consistent state. A writer holding the lock makes it wait.
            for (int waits = 0;;) {
                rc = sqlite3_backup_step(copy, -1);
                if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && ++waits < 200) {
                    sqlite3_sleep(25);
                    continue;
                }
                break;
            }
            const int finish = sqlite3_backup_finish(copy);
            if (rc == SQLITE_DONE) rc = finish;
            if (rc != SQLITE_OK) why = QString::fromUtf8(sqlite3_errstr(rc));
        }
    } catch (const EDbError& e) {
        rc = e.Code;
        why = e.Message;
    }
    target.Close();
    if (rc != SQLITE_OK) {
        QFile::remove(ATarget);
        throw EDbError(rc, QStringLiteral("%1: cannot copy %2: %3").arg(ATarget, fileName_, why));
    }
}

void TDatabase::Close() {
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    readOnly_ = false;
}

bool TDatabase::InTransaction() const {
    return db_ && !sqlite3_get_autocommit(db_);
}

void TDatabase::RaiseError(int ARc) const {
    if (db_ && (ARc & 0xFF) == SQLITE_FULL)
        throw EDbError(ARc, QStringLiteral("디스크 공간이 부족합니다: %1 (%2)")
                                .arg(fileName_, QString::fromUtf8(sqlite3_errmsg(db_))));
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
