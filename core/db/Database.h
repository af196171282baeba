#pragma once
#include "core/db/DbError.h"

#include <QString>

struct sqlite3;

// A row a program cannot run without; a file that lacks it is not one of
// its databases, however well it opens.
struct TRequiredRow {
    QString Table;
    QString Where; // condition that picks the row
};

// The one connection of a program: an SQLCipher file keyed with a text key,
// AES-128. Open never creates a file.
class TDatabase {
public:
    TDatabase() = default;
    ~TDatabase();
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    enum class TOpenMode { ReadWrite, ReadOnly };
    // Throws EDbError naming the file and the cause: missing file, not a
    // database, a key that does not open it, no tables at all (an empty or
    // zero-byte file), or ARequired missing. ReadWrite falls back to reading
    // only when the file cannot be written; ReadOnly() tells.
    void Open(const QString& AFileName, const QString& AKey, const TRequiredRow& ARequired = {},
              TOpenMode AMode = TOpenMode::ReadWrite);
    // Creates a new, empty encrypted file readable by its owner only (the
    // setup program only).
    void Create(const QString& AFileName, const QString& AKey);
    void Close();
    // Copies this open database as one consistent snapshot into the new file
    // ATarget, encrypted under AKey, while other connections may go on
    // writing. Throws EDbError naming the target; a failed copy is removed.
    void UP_BackupTo(const QString& ATarget, const QString& AKey) const;
    bool Connected() const { return db_ != nullptr; }
    // The open file cannot be written (so every save would fail).
    bool ReadOnly() const { return readOnly_; }
    const QString& FileName() const { return fileName_; }

    bool InTransaction() const;
    void StartTransaction();
    void Commit();
    void Rollback();
    // Rolls back an open transaction on an error path, where a second error must not hide the
    // first.
    void RollbackQuietly() noexcept;

    // Runs statements without parameters; returns the rows changed by the last one.
    int ExecSQL(const QString& ASQL);

    sqlite3* Handle() const { return db_; }
    [[noreturn]] void RaiseError(int ARc) const;

private:
    void openFile(const QString& AFileName, const QString& AKey, int AFlags);
    void checkContent(const TRequiredRow& ARequired);
    sqlite3* db_ = nullptr;
    QString fileName_;
    bool readOnly_ = false;
};
