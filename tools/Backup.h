#pragma once
#include "core/archive/Archive.h"
#include "tools/RestoreSwap.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <stdexcept>

class TIniFile;

// The file name the dialogs start with when user.ini has none.
extern const QString C_DefaultBackupName;

// What the backup dialog and the settings dialog keep in user.ini.
struct TBackupSettings {
    int AlertID = 0; // duplicate-name rule: 0 ask, 1 replace, 2 keep
    bool AutoFileName = true;
    QString FileName;
    QStringList Folders;

    static TBackupSettings UF_Read(const TIniFile& AIni);
    // AlertID, AutoFileName, FileName and the folder list; false when the
    // file could not be written.
    bool UF_Write(TIniFile& AIni) const;
};

// Section BackupFolder: "Count" and "Folder1" .. "FolderN" (empty values kept).
QStringList UF_ReadBackupFolders(const TIniFile& AIni);
bool UF_WriteBackupFolders(TIniFile& AIni, const QStringList& AFolders);

// "larkspur8data_yyyymmdd_hhnnss.7z" with automatic naming, else the typed
// name as typed (blanks kept) + ".7z". Empty when a typed name is only blanks.
QString UF_BackupFileName(bool AAuto, const QString& ATyped, const QDateTime& ANow);

// A backup of a damaged database is named as such: "..._손상.7z".
extern const QString C_DamagedSuffix;
QString UF_DamagedBackupName(const QString& AFileName);

// A chosen folder as the list keeps it: '/' separators and a trailing '/'.
QString UF_FolderEntry(const QString& AFolder);

// The content of one backup: consistent copies of both databases, made
// through SQLite's online backup into a private temporary folder, and the
// picture folder. Saved to as many targets as wanted.
class TBackupContent {
public:
    // ADataFolder holds Larkspur8.db and Larknote8.db, AImgFolder the
    // pictures; both end with '/'. Throws EDbError or EArchiveError naming
    // the file when a database cannot be copied.
    // Each copy is checked (PRAGMA quick_check); Damaged() names those that
    // failed, and the caller decides whether to write such a backup.
    TBackupContent(const QString& ADataFolder, const QString& AImgFolder, const QString& AKey);
    ~TBackupContent();
    // Writes the archive; nothing appears under ATarget unless it is complete.
    void UP_SaveTo(const QString& ATarget) const;
    const QStringList& Damaged() const { return damaged_; }

private:
    QTemporaryDir snapshot_;            // owner only, below the temporary folder
    std::unique_ptr<TFolderLock> lock_; // marks the snapshots as in use
    TArchiveWriter writer_;
    QStringList damaged_;
};

// Removes what a backup killed before its end left behind: temporary
// archives ("*.7z.XXXXXX") in AFolders and database snapshots in the
// temporary folder, when older than this process and locked by nobody.
void UP_RemoveStaleBackupFiles(const QStringList& AFolders);

struct TBackupOutcome {
    QStringList Written;                   // targets written
    QStringList Skipped;                   // targets kept by the duplicate-name rule
    QList<QPair<QString, QString>> Failed; // folder, cause
};

// Writes the content into every folder in turn as AFileName. An existing
// target follows ARule (0: AAskReplace decides, 1: replace, 2: keep). A
// failing folder is noted and the next one is still written.
TBackupOutcome UF_WriteBackups(const TBackupContent& AContent, const QStringList& AFolders,
                               const QString& AFileName, int ARule,
                               const std::function<bool(const QString&)>& AAskReplace);

// A restore that did not happen; the data are as they were. Text is the
// message for the user, Detail the cause.
class ERestoreError : public std::runtime_error {
public:
    ERestoreError(const QString& AText, const QString& ADetail)
        : std::runtime_error(AText.toStdString()), Text(AText), Detail(ADetail) {}
    QString Text;
    QString Detail;
};

// Where and how a program restores.
struct TRestoreTarget {
    QString AppFolder;              // the installation folder, ends with '/'; data/ is below it
    QString Key;                    // the database key
    QString OtherGuard;             // single-instance guard name of the other program
    QString OtherTitle;             // its name for the message
    std::function<void()> CloseDb;  // closes this program's connection
    std::function<void()> ReopenDb; // opens it again; throws on failure
};

// Finishes the clean-up of an earlier restore or backup cut off in the
// middle (see UF_RecoverSwap), before a program opens its database. Returns
// what the user must be told, or an empty text.
QString UF_PrepareDataFolder(const QString& AAppFolder, const QString& AKey);

// Checks the whole archive in a temporary folder beside data/ (sizes
// against free space, both databases open and pass quick_check), then swaps
// the restored files in by journalled renames and reopens the connection.
// On any failure the old files are put back (and the connection reopened on
// them) and ERestoreError says what went wrong. Files below data/img/ that
// the archive lacks stay.
void UP_RestoreBackup(const QString& AArchive, const TRestoreTarget& ATarget);

// After a restore the replaced files are removed by a helper thread: on a
// disk that discards freed blocks at once, removing a gigabyte takes many
// seconds the user need not wait for. Leftovers of an interrupted removal
// go with the next start or restore. Waits until every removal has ended
// (also done when the program ends).
void UP_WaitBackgroundRemovals();

// The guard name and title of the other program of this installation.
QString UF_OtherProgramGuard(bool ANotesProgram);
QString UF_OtherProgramTitle(bool ANotesProgram);
