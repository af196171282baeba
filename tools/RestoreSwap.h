#pragma once
// The swap of a restore: the staged files take the place of the files in
// data/, by renames, under a journal, so that a swap cut off at any instant
// (a crash, a power cut) is rolled back or finished by either program before
// it opens a database.
#include <QSet>
#include <QString>
#include <QStringList>

// Holds an exclusive lock on a file or folder while it lives. A restore
// holds one on the installation folder from the journal to its removal; the
// recovery waits for it.
class TFolderLock {
public:
    // ABlocking false: Held() tells whether the lock was free.
    TFolderLock(const QString& APath, bool ABlocking);
    ~TFolderLock();
    TFolderLock(const TFolderLock&) = delete;
    TFolderLock& operator=(const TFolderLock&) = delete;
    bool Held() const { return fd_ >= 0; }
    // The descriptor, handed over to whoever keeps the lock from now on.
    int UF_Release();

private:
    int fd_ = -1;
};

class TRestoreSwap {
public:
    // AAppFolder ends with '/'; AStage and AAside are folders below it (full
    // paths, ending with '/'): the staged new files, and where the old ones go.
    TRestoreSwap(const QString& AAppFolder, const QString& AStage, const QString& AAside);

    // The moves, in order: the journals of both databases first (a journal
    // left beside an old database would be rolled into the new one), then
    // the staged entries: a whole folder where data/ holds no file of it that
    // the archive lacks, else its entries one by one. Linear in the number of
    // files.
    void UP_Plan(const QStringList& AStagedFiles);
    int Count() const { return int(paths_.size()); }

    // Writes the journal (flushed to the disk with its folder), then moves:
    // each old file aside, then the new one in. False with AWhy when a move
    // failed; the moves done are then undone.
    bool UF_Run(QString& AWhy);
    // The new set is in place and opens: flushes the renames, then removes
    // the journal, which is the moment the restore counts as done.
    void UP_Commit();
    // Undoes every move done (also after UF_Run succeeded) and removes the
    // journal; returns the moves that failed (files left in the aside folder).
    QStringList UF_RollBack();

    // The journal's file name beside data/.
    static QString UF_JournalPath(const QString& AAppFolder);

private:
    friend struct TSwapRecovery;
    QString writeJournal() const; // the cause, or empty
    QString app_, stage_, aside_;
    QStringList paths_;
    QSet<QString> new_;
    QString conflict_; // a folder of data/ where a staged file must go
};

// What the start-up check found and did.
struct TSwapRecoveryResult {
    bool Found = false;      // a journal was there
    bool RolledBack = false; // the old set was put back
    QString Problem;         // empty when data/ holds a complete set afterwards
};

// Finishes or rolls back a swap whose journal is left beside data/, waiting
// first for a restore of the other program that is still running. A swap
// marked done whose set opens is kept; any other is rolled back. Then
// removes set-aside and staging folders, but only when data/ holds a
// complete set (both databases open with AKey) and nobody holds them.
TSwapRecoveryResult UF_RecoverSwap(const QString& AAppFolder, const QString& AKey);

// True when both databases below AAppFolder + "data/" open with AKey; AWhy
// names the first that does not.
bool UF_DataSetOpens(const QString& AAppFolder, const QString& AKey, QString& AWhy);

// Removes data.old-* and data.restore-* folders beside data/ that nobody
// holds, only when data/ holds a complete set.
void UP_RemoveRestoreLeftovers(const QString& AAppFolder, const QString& AKey);
