/*
 * Keeps the backup settings in the ini file, writes 7z backups of the two databases and the
 * pictures, and restores such a backup by a journaled swap of the files in data/. TBackupContent
 * copies each database through its own connection into a locked temporary snapshot folder, checks
 * each copy and queues it with the img folder in one writer. UF_WriteBackups then saves that
 * writer once per target folder, after clearing stale left-overs. UP_RestoreBackup refuses while
 * the other program runs, rolls back any interrupted swap, then unpacks and checks the archive
 * beside data/. It closes the database, runs the swap under a folder lock, and reopens and
 * commits, or rolls back on any error. Replaced and staged folders are removed on background
 * threads, which UP_WaitBackgroundRemovals joins; UF_PrepareDataFolder does the same recovery and
 * clean-up at start-up.
 */
#include "tools/Backup.h"

#include "core/archive/FaultPoint.h"
#include "core/archive/SysFile.h"
#include "core/db/Database.h"
#include "core/db/DbError.h"
#include "core/db/Statement.h"
#include "core/lib/IniFile.h"
#include "core/platform/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sqlite3.h>
#include <strings.h>
#include <thread>
#include <unistd.h>
#include <vector>

const QString C_DefaultBackupName = QStringLiteral("Larkspur Diary8 자료백업");

namespace {

const QString kSpurDb = QStringLiteral("Larkspur8.db");
const QString kNoteDb = QStringLiteral("Larknote8.db");

} // namespace

// ---- settings ---------------------------------------------------------------

QStringList UF_ReadBackupFolders(const TIniFile& AIni) {
    // The keys are 1-based, Folder1 to FolderCount. A missing key reads as an empty string and is
    // kept, so the list always has Count entries; an absent or zero Count gives an empty list.
    const QString section = QStringLiteral("BackupFolder");
    QStringList folders;
    const int count = AIni.ReadInteger(section, QStringLiteral("Count"), 0);
    for (int i = 1; i <= count; ++i)
        folders << AIni.ReadString(section, QStringLiteral("Folder%1").arg(i), QString());
    return folders;
}

// The section is erased first so that no entries remain beyond the new count: three stored folders
// rewritten as two leave no Folder3. The result is that of EndUpdate.
bool UF_WriteBackupFolders(TIniFile& AIni, const QStringList& AFolders) {
    const QString section = QStringLiteral("BackupFolder");
    AIni.BeginUpdate();
    AIni.EraseSection(section);
    AIni.WriteInteger(section, QStringLiteral("Count"), int(AFolders.size()));
    for (int i = 0; i < AFolders.size(); ++i)
        AIni.WriteString(section, QStringLiteral("Folder%1").arg(i + 1), AFolders.at(i));
    return AIni.EndUpdate();
}

TBackupSettings TBackupSettings::UF_Read(const TIniFile& AIni) {
    TBackupSettings s;
    // Out-of-range values are pulled back to 0..2, so a stored 5 reads as 2 and -1 reads as 0.
    s.AlertID = std::clamp(
        AIni.ReadInteger(QStringLiteral("TdlgBackup"), QStringLiteral("AlertID"), 0), 0, 2);
    s.AutoFileName = AIni.ReadBool(QStringLiteral("Backup"), QStringLiteral("AutoFileName"), true);
    s.FileName =
        AIni.ReadString(QStringLiteral("Backup"), QStringLiteral("FileName"), C_DefaultBackupName);
    s.Folders = UF_ReadBackupFolders(AIni);
    return s;
}

bool TBackupSettings::UF_Write(TIniFile& AIni) const {
    AIni.BeginUpdate();
    AIni.WriteInteger(QStringLiteral("TdlgBackup"), QStringLiteral("AlertID"), AlertID);
    AIni.WriteBool(QStringLiteral("Backup"), QStringLiteral("AutoFileName"), AutoFileName);
    AIni.WriteString(QStringLiteral("Backup"), QStringLiteral("FileName"), FileName);
    const bool ok = AIni.EndUpdate();
    // The folders call comes first in the expression, so the folders are written even when the
    // first update failed; true only if both updates succeed.
    return UF_WriteBackupFolders(AIni, Folders) && ok;
}

QString UF_BackupFileName(bool AAuto, const QString& ATyped, const QDateTime& ANow) {
    // The automatic name carries a timestamp to the second, so two backups in the same second get
    // the same name. A blank or all-whitespace typed name gives an empty result; otherwise ".7z"
    // is appended to the untrimmed text.
    if (AAuto)
        return QStringLiteral("larkspur8data_") + ANow.toString(QStringLiteral("yyyyMMdd_HHmmss")) +
               QStringLiteral(".7z");
    if (ATyped.trimmed().isEmpty()) return {};
    return ATyped + QStringLiteral(".7z");
}

const QString C_DamagedSuffix = QStringLiteral("_손상");

QString UF_DamagedBackupName(const QString& AFileName) {
    const QString ext = QStringLiteral(".7z");
    // "a.7z" becomes "a" + C_DamagedSuffix + ".7z"; a name without that extension gets the suffix
    // at its very end.
    return AFileName.endsWith(ext) ? AFileName.chopped(ext.size()) + C_DamagedSuffix + ext
                                   : AFileName + C_DamagedSuffix;
}

QString UF_FolderEntry(const QString& AFolder) {
    // Forward slashes and a trailing '/', so a file name can be appended directly.
    QString f = QDir::fromNativeSeparators(AFolder);
    if (!f.endsWith(u'/')) f += u'/';
    return f;
}

// ---- backup -----------------------------------------------------------------

namespace {

const QString kSnapshotPrefix = QStringLiteral("larkspur8-backup-");

// The start of this process: left-overs older than it belong to an earlier
// run. Its age comes from the kernel's start time (clock ticks since boot,
// on the boot clock), so that it is exact to a tick and not only to the
// second the boot time is given in.
QDateTime processStart() {
    // Computed once per process. Index 19 of the fields after the name is the start time in clock
    // ticks since boot. For example, with 100 ticks per second, a start at 5000 ticks (50000 ms)
    // and a boot clock of 80000 ms give an age of 30000 ms, so start = now − 30 s. If anything
    // fails, the start is taken as now.
    static const QDateTime start = [] {
        QFile stat(QStringLiteral("/proc/self/stat"));
        timespec boot{};
        const long ticks = ::sysconf(_SC_CLK_TCK);
        if (stat.open(QIODevice::ReadOnly) && ::clock_gettime(CLOCK_BOOTTIME, &boot) == 0 &&
            ticks > 0) {
            // the fields after the command name, which may hold blanks
            const QByteArray self = stat.readAll();
            // +2 skips the closing parenthesis and the blank after it.
            const QList<QByteArray> fields = self.mid(self.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 19) {
                const qint64 bootMs = qint64(boot.tv_sec) * 1000 + boot.tv_nsec / 1000000;
                const qint64 ageMs = bootMs - fields.at(19).toLongLong() * 1000 / ticks;
                return QDateTime::currentDateTime().addMSecs(-ageMs);
            }
        }
        return QDateTime::currentDateTime();
    }();
    return start;
}

// Left over by a run that ended before it was done: older than this process
// and locked by nobody (a running backup holds a lock on what it writes).
bool isStale(const QString& APath) {
    // Anything modified at or after this process started may belong to a live run and is never
    // stale. Otherwise it is stale only when this process can take the lock itself.
    if (QFileInfo(APath).lastModified() >= processStart()) return false;
    const TFolderLock lock(APath, false);
    return lock.Held();
}

// "name.7z" + "." + six characters: the temporary file of an archive
bool isArchiveTemp(const QString& AName) {
    const qsizetype dot = AName.lastIndexOf(u'.');
    // Example: "b.7z.Ab12Cd" has its last dot at 4 and length 11, so 11 − 4 = 7, and "b.7z" ends
    // with ".7z".
    return dot >= 0 && AName.size() - dot == 7 && AName.left(dot).endsWith(QLatin1String(".7z"));
}

// At most ten result rows are gathered. The result is empty only when the sole row is "ok";
// otherwise it is "file: row; row…".
QString quickCheck(const QString& AFile, const QString& AKey) {
    TDatabase db;
    db.Open(AFile, AKey);
    TStatement st(&db, QStringLiteral("PRAGMA quick_check"));
    QStringList rows;
    while (st.Step() && rows.size() < 10)
        rows << st.Column(0).toString();
    if (rows == QStringList{QStringLiteral("ok")}) return {};
    return QStringLiteral("%1: %2").arg(QFileInfo(AFile).fileName(),
                                        rows.join(QStringLiteral("; ")));
}

} // namespace

// Removes stale archive temporaries from each backup folder, then stale snapshot folders from the
// temporary folder. An empty list clears only the snapshots.
void UP_RemoveStaleBackupFiles(const QStringList& AFolders) {
    for (const QString& folder : AFolders) {
        const QDir dir(folder);
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
            if (isArchiveTemp(name) && isStale(dir.filePath(name)))
                QFile::remove(dir.filePath(name));
    }
    // by the names alone first: the temporary folder may hold hundreds of
    // entries, and Qt's listing builds a file record for each of them
    QStringList snapshots;
    const QString temp = QDir::tempPath();
    const QByteArray prefix = QFile::encodeName(kSnapshotPrefix);
    // Names are matched case-insensitively against the prefix. DT_UNKNOWN, for file systems that
    // do not report the type, falls back to a stat.
    if (DIR* d = ::opendir(QFile::encodeName(temp).constData())) {
        while (const dirent* e = ::readdir(d))
            if (::strncasecmp(e->d_name, prefix.constData(), size_t(prefix.size())) == 0) {
                const QString path = temp + u'/' + QFile::decodeName(e->d_name);
                if (e->d_type == DT_DIR || (e->d_type == DT_UNKNOWN && QFileInfo(path).isDir()))
                    snapshots << path;
            }
        ::closedir(d);
    }
    for (const QString& path : snapshots)
        if (isStale(path)) QDir(path).removeRecursively();
}

// Stale snapshots are cleared before this one is made. The new snapshot is locked for this
// object's life, so another process's clean-up treats it as in use.
TBackupContent::TBackupContent(const QString& ADataFolder, const QString& AImgFolder,
                               const QString& AKey)
    : snapshot_(QDir::tempPath() + u'/' + kSnapshotPrefix + QStringLiteral("XXXXXX")),
      writer_(TArchiveFormat::SevenZip) {
    UP_RemoveStaleBackupFiles({});
    if (!snapshot_.isValid())
        throw EArchiveError(QStringLiteral("%1: cannot create a temporary folder: %2")
                                .arg(QDir::tempPath(), snapshot_.errorString()));
    lock_ = std::make_unique<TFolderLock>(snapshot_.path(), false);
    // A fresh connection reads a committed state of each file, also of the
    // one the other program may be writing at this moment.
    for (const QString& name : {kNoteDb, kSpurDb}) {
        const QString copy = snapshot_.filePath(name);
        try {
            TDatabase source;
            source.Open(ADataFolder + name, AKey);
            source.UP_BackupTo(copy, AKey);
            source.Close();
        } catch (const EDbError& e) {
            // Extended result codes are masked to the primary code, so any out-of-space variant
            // becomes a disk-full archive error. Other database errors propagate unchanged.
            if ((e.Code & 0xFF) == SQLITE_FULL)
                throw EArchiveError(UF_IoErrorText(ENOSPC, copy) + QStringLiteral(" (") +
                                    e.Message + u')');
            throw;
        }
        // A fault point reached once per database copy, before the copy is checked.
        LARK_STEP("backup");
        const QString problem = quickCheck(copy, AKey);
        // A damaged copy is still archived; only its description is recorded.
        if (!problem.isEmpty()) damaged_ << problem;
        writer_.AddFile(copy, name);
    }
    // The pictures are added only if the folder exists, stored under "img".
    if (QFileInfo(AImgFolder).isDir())
        writer_.AddFolder(AImgFolder, QStringLiteral("*.*"), QStringLiteral("img"));
    // Encrypted pages and picture archives do not compress: stored entries
    // make the backup run at the speed of the disk.
    writer_.SetLevel(0);
}

TBackupContent::~TBackupContent() = default;

void TBackupContent::UP_SaveTo(const QString& ATarget) const {
    // The same queued content is saved each time, so one TBackupContent serves every target
    // folder.
    writer_.SaveToFile(ATarget);
}

// ARule 1 always replaces an existing file, 0 asks AAskReplace, and any other value skips it. A
// failure in one folder, including a missing folder, is recorded in Failed and the next folder is
// still tried.
TBackupOutcome UF_WriteBackups(const TBackupContent& AContent, const QStringList& AFolders,
                               const QString& AFileName, int ARule,
                               const std::function<bool(const QString&)>& AAskReplace) {
    TBackupOutcome out;
    UP_RemoveStaleBackupFiles(AFolders);
    for (const QString& folder : AFolders) {
        const QString target = UF_FolderEntry(folder) + AFileName;
        if (QFileInfo::exists(target)) {
            const bool replace = ARule == 1 || (ARule == 0 && AAskReplace(target));
            if (!replace) {
                out.Skipped << target;
                continue;
            }
        }
        try {
            if (!QFileInfo(folder).isDir())
                throw EArchiveError(
                    QStringLiteral("%1: 폴더가 없습니다 (the folder does not exist)")
                        .arg(QDir::toNativeSeparators(folder)));
            // The new archive takes the old one's place only once complete.
            AContent.UP_SaveTo(target);
            out.Written << target;
        } catch (const EArchiveError& e) {
            out.Failed.append({folder, e.Message});
        }
    }
    return out;
}

// ---- restore ----------------------------------------------------------------

QString UF_OtherProgramGuard(bool ANotesProgram) {
    // The guard names the other program, looked up beside this executable. The notes program
    // checks Larkspur8, the other checks Larknote8 with an extra argument.
    const QString folder = QCoreApplication::applicationDirPath() + u'/';
    return ANotesProgram ? TSingleInstance::UF_GuardName(folder + QStringLiteral("Larkspur8"))
                         : TSingleInstance::UF_GuardName(folder + QStringLiteral("Larknote8"),
                                                         QStringLiteral("_VudiZiva"));
}

QString UF_OtherProgramTitle(bool ANotesProgram) {
    return ANotesProgram ? QStringLiteral("Larkspur Diary 8")
                         : QStringLiteral("정보관리 < Larkspur Diary 8 >");
}

namespace {

// The text for every refusal that leaves data/ untouched.
const QString kCheckFailed =
    QStringLiteral("백업 파일을 복구할 수 없습니다! 기존 자료는 그대로 유지됩니다.");

// Folders of replaced files being removed, each under the lock taken while
// it was filled; joined at the latest when the program ends.
class TRemovals {
public:
    // Joins on destruction, so removals still running finish before the object goes.
    ~TRemovals() { UP_Wait(); }
    // Each folder gets its own thread. The lock descriptor closes only after the removal, so
    // clean-up elsewhere sees the folder as locked until it is gone; a negative descriptor is not
    // closed.
    void UP_Start(const QString& AFolder, int ALockFd) {
        std::lock_guard<std::mutex> lock(mutex_);
        threads_.emplace_back([AFolder, ALockFd] {
            QDir(AFolder).removeRecursively();
            if (ALockFd >= 0) ::close(ALockFd);
        });
    }
    void UP_Wait() {
        std::vector<std::thread> running;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The list is taken under the mutex and joined outside it, so UP_Start is not blocked
            // meanwhile; threads started after this swap are not joined by this call.
            running.swap(threads_);
        }
        for (std::thread& t : running)
            t.join();
    }

private:
    std::mutex mutex_;
    std::vector<std::thread> threads_;
};

TRemovals& removals() {
    static TRemovals r;
    return r;
}

// One flush of the whole file system that holds AFolder.
void syncFolder(const QString& AFolder) {
    // syncfs flushes the whole file system; if the folder cannot be opened, nothing is flushed and
    // no error is raised.
    const int fd =
        ::open(QFile::encodeName(AFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::syncfs(fd);
    ::close(fd);
}

void checkStagedDb(const QString& AFile, const QString& AKey, const TRequiredRow& ARequired) {
    TDatabase check;
    // Opening with ARequired checks the database; quick_check then runs on a second connection,
    // and damage is raised as SQLITE_CORRUPT.
    check.Open(AFile, AKey, ARequired);
    check.Close();
    const QString problem = quickCheck(AFile, AKey);
    if (!problem.isEmpty())
        throw EDbError(SQLITE_CORRUPT,
                       QStringLiteral("백업 파일의 데이터베이스가 손상되었습니다 (the database in "
                                      "the archive is damaged): %1")
                           .arg(problem));
}

// Unpacks and checks the archive; returns the relative paths of its files.
QStringList stageArchive(const QString& AArchive, const QString& AStage, const QString& AKey) {
    TArchiveReader reader(TArchiveFormat::SevenZip);
    reader.Open(AArchive);
    QSet<QString> names;
    for (int i = 0; i < reader.Count(); ++i)
        if (!reader.IsFolder(i)) names.insert(QDir::fromNativeSeparators(reader.EntryName(i)));
    // Both databases must be listed before anything is extracted, so an archive lacking either is
    // refused without writing files.
    for (const QString& db : {kSpurDb, kNoteDb})
        if (!names.contains(db))
            throw EArchiveError(QStringLiteral("%1: %2 이(가) 없습니다 (the archive holds no %2)")
                                    .arg(AArchive, db));
    reader.ExtractAll(AStage, true);

    checkStagedDb(AStage + kSpurDb, AKey,
                  {QStringLiteral("pims_env"), QStringLiteral("gbn = 0 AND base_code = 0")});
    checkStagedDb(AStage + kNoteDb, AKey, {QStringLiteral("info_env"), QStringLiteral("gbn = 0")});
    // The staged files are flushed before the swap's renames depend on them.
    syncFolder(AStage);

    QStringList files;
    const QDir stage(AStage);
    QDirIterator it(AStage, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << stage.relativeFilePath(it.next());
    return files;
}

// A private folder beside data/ that stays when this object goes; locked
// while it lives, so that no clean-up takes it away meanwhile.
struct TSideFolder {
    // Auto-removal is off, so the folder survives a crash for recovery to find; the lock is taken
    // only if the folder was created.
    explicit TSideFolder(const QString& ATemplate) : dir(ATemplate) {
        dir.setAutoRemove(false);
        if (dir.isValid()) lock = std::make_unique<TFolderLock>(dir.path(), false);
    }
    QString path() const { return dir.path() + u'/'; }
    QTemporaryDir dir;
    std::unique_ptr<TFolderLock> lock;
};

} // namespace

void UP_WaitBackgroundRemovals() {
    removals().UP_Wait();
}

QString UF_PrepareDataFolder(const QString& AAppFolder, const QString& AKey) {
    // The stale clean-up runs even when the rollback failed; an empty result means success.
    const TSwapRecoveryResult r = UF_RecoverSwap(AAppFolder, AKey);
    UP_RemoveStaleBackupFiles(
        UF_ReadBackupFolders(TIniFile(AAppFolder + QStringLiteral("user.ini"))));
    if (r.Problem.isEmpty()) return {};
    return QStringLiteral("중단된 자료 복구를 되돌리지 못했습니다! (an interrupted restore could "
                          "not be rolled back)\r\n") +
           r.Problem;
}

void UP_RestoreBackup(const QString& AArchive, const TRestoreTarget& ATarget) {
    // The other program would keep writing to the replaced file, so the restore is refused while
    // its guard is held.
    if (TSingleInstance::UF_IsHeld(ATarget.OtherGuard))
        throw ERestoreError(
            QStringLiteral("%1 프로그램이 실행 중입니다!\r\n그 프로그램을 종료한 후에 복구하세요.")
                .arg(ATarget.OtherTitle),
            QStringLiteral("The other program holds its database open and would go on writing "
                           "to the replaced file."));

    // what an earlier restore left behind when a program ended in the middle
    UP_WaitBackgroundRemovals();
    {
        // Earlier removals are joined first, then any interrupted swap is undone; if that fails,
        // nothing new starts.
        const TSwapRecoveryResult r = UF_RecoverSwap(ATarget.AppFolder, ATarget.Key);
        if (!r.Problem.isEmpty())
            throw ERestoreError(kCheckFailed,
                                QStringLiteral("an interrupted restore could not be rolled "
                                               "back:\r\n") +
                                    r.Problem);
    }
    TSideFolder stageDir(ATarget.AppFolder + QStringLiteral("data.restore-XXXXXX"));
    if (!stageDir.dir.isValid())
        throw ERestoreError(kCheckFailed, QStringLiteral("%1: %2").arg(ATarget.AppFolder,
                                                                       stageDir.dir.errorString()));
    const QString stage = stageDir.path();
    QStringList files;
    try {
        // Staging errors are reported by their own message: archive and database errors by
        // Message, others by what(). The staging folder is removed, and data/ is not touched.
        files = stageArchive(AArchive, stage, ATarget.Key);
    } catch (const std::runtime_error& e) {
        QDir(stage).removeRecursively();
        const auto* arc = dynamic_cast<const EArchiveError*>(&e);
        const auto* db = dynamic_cast<const EDbError*>(&e);
        throw ERestoreError(kCheckFailed, arc  ? arc->Message
                                          : db ? db->Message
                                               : QString::fromStdString(e.what()));
    }

    TSideFolder asideDir(ATarget.AppFolder + QStringLiteral("data.old-XXXXXX"));
    if (!asideDir.dir.isValid()) {
        QDir(stage).removeRecursively();
        throw ERestoreError(kCheckFailed, QStringLiteral("%1: %2").arg(ATarget.AppFolder,
                                                                       asideDir.dir.errorString()));
    }
    const QString aside = asideDir.path();
    // The plan is made while the database is still open; nothing in data/ moves until UF_Run.
    TRestoreSwap swap(ATarget.AppFolder, stage, aside);
    swap.UP_Plan(files);

    // The connection is closed so that nothing holds the old files while they are renamed.
    ATarget.CloseDb();
    QString failure;
    QStringList lost;
    {
        // the other program's start waits for the swap instead of undoing it
        TFolderLock busy(ATarget.AppFolder, true);
        // If UF_Run returns false, failure holds its text and no reopen or commit is tried here.
        if (swap.UF_Run(failure)) {
            try {
                // The swap commits only after this connection reopens and UF_DataSetOpens
                // succeeds. Any exception closes the connection and rolls back; lost lists files
                // the rollback could not return.
                ATarget.ReopenDb();
                QString why;
                if (!UF_DataSetOpens(ATarget.AppFolder, ATarget.Key, why))
                    throw EDbError(SQLITE_CANTOPEN, why);
                swap.UP_Commit();
            } catch (const std::exception& e) {
                const auto* db = dynamic_cast<const EDbError*>(&e);
                failure = db ? db->Message : QString::fromStdString(e.what());
                ATarget.CloseDb();
                lost = swap.UF_RollBack();
            }
        }
    }
    if (failure.isEmpty()) {
        // the commit flushed the renames already
        removals().UP_Start(asideDir.dir.path(), asideDir.lock->UF_Release());
        removals().UP_Start(stageDir.dir.path(), stageDir.lock->UF_Release());
        return;
    }
    QString detail = failure;
    // A failed reopen is added to the detail and does not replace the error being raised.
    try {
        ATarget.ReopenDb();
    } catch (const std::exception& e) {
        detail += QStringLiteral("\r\n") + QString::fromStdString(e.what());
    }
    // the user's files are back in data/: what is beside it can go
    QString why;
    // The side folders are removed only if nothing was lost and the data set opens. Otherwise the
    // set-aside folder stays, and its path and the lost files are listed in the message.
    if (lost.isEmpty() && UF_DataSetOpens(ATarget.AppFolder, ATarget.Key, why)) {
        QDir(stage).removeRecursively();
        QDir(aside).removeRecursively();
    }
    if (!lost.isEmpty())
        detail += QStringLiteral("\r\n기존 파일의 보관 위치 (old files kept in): ") + aside +
                  QStringLiteral("\r\n") + lost.join(QStringLiteral("\r\n"));
    throw ERestoreError(QStringLiteral("복구 도중 오류가 발생하여 기존 자료로 되돌렸습니다!"),
                        detail);
}
