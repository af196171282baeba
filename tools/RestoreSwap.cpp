/*
 * Moves a staged restore into data/ through renames recorded in a journal, and undoes them when
 * needed. UP_Plan chooses the relative paths to move. UF_Run writes the journal, moves each live
 * path into the aside folder and each staged path into data/, and rolls back on the first failure.
 * UP_Commit flushes the renames and deletes the journal. UF_RecoverSwap runs before the database
 * opens: it reads a journal left by an interrupted run, rolls back, checks that both databases
 * open, and removes unlocked data.old- and data.restore- folders. TFolderLock, an flock on a
 * folder, keeps recovery and clean-up away from a restore that is still running.
 */
#include "tools/RestoreSwap.h"

#include "core/archive/FaultPoint.h"
#include "core/archive/SysFile.h"
#include "core/db/Database.h"
#include "core/db/DbError.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kSpurDb = QStringLiteral("Larkspur8.db");
const QString kNoteDb = QStringLiteral("Larknote8.db");
// A journal whose first line differs from this is treated as unreadable.
const QByteArray kMagic = "larkspur-swap 1";

QByteArray path8(const QString& APath) {
    return QFile::encodeName(APath);
}

// lstat does not follow links, so a dangling link still counts as existing.
bool exists(const QString& APath) {
    struct stat st {};
    return ::lstat(path8(APath).constData(), &st) == 0;
}

// fsync on a folder makes the renames inside it durable. Open failures are ignored.
void syncPath(const QString& APath) {
    const int fd = ::open(path8(APath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// One flush of the whole file system that holds AFolder.
void syncFileSystem(const QString& AFolder) {
    // A single syncfs replaces an fsync for every moved file and folder.
    const int fd = ::open(path8(AFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::syncfs(fd);
    ::close(fd);
}

// A rename that creates the target's folder (0700) when it is missing.
// Returns 0 or the errno; ENOENT when there is no source.
int moveInto(const QString& AFrom, const QString& ATo, QSet<QString>& AMade) {
    // Only ENOENT while the source still exists means the target's folder is missing. A missing
    // source returns ENOENT, which callers read as nothing to move.
    if (std::rename(path8(AFrom).constData(), path8(ATo).constData()) == 0) return 0;
    if (errno != ENOENT || !exists(AFrom)) return errno;
    const QString parent = QFileInfo(ATo).path();
    int err = 0;
    // AMade records the folders made during one run, so each is created at most once.
    if (!AMade.contains(parent)) {
        if (!UF_MakePrivatePath(parent, err)) return err;
        AMade.insert(parent);
    }
    return std::rename(path8(AFrom).constData(), path8(ATo).constData()) == 0 ? 0 : errno;
}

// Every entry below AFolder + ARel, by relative path; folders (not links to
// them) are entered. Straight from readdir, without a stat per entry where
// the file system tells the kind.
void walkTree(const QString& AFolder, const QString& ARel,
              const std::function<void(const QString&, bool)>& AVisit) {
    // A folder that cannot be opened yields no entries.
    DIR* dir = ::opendir(path8(ARel.isEmpty() ? AFolder : AFolder + ARel).constData());
    if (!dir) return;
    while (const dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        const QString name = QFile::decodeName(e->d_name);
        const QString rel = ARel.isEmpty() ? name : ARel + u'/' + name;
        // DT_UNKNOWN falls back to lstat. A link to a folder reports DT_LNK and is not entered.
        bool isDir = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN) {
            struct stat st {};
            isDir = ::lstat(path8(AFolder + rel).constData(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        AVisit(rel, isDir);
        // Depth first: the visitor sees a folder before its contents.
        if (isDir) walkTree(AFolder, rel, AVisit);
    }
    ::closedir(dir);
}

// For example "a -> b: " followed by the error text for b.
QString moveText(const QString& AFrom, const QString& ATo, int AErr) {
    return QStringLiteral("%1 -> %2: %3").arg(AFrom, UF_IoErrorText(AErr, ATo));
}

} // namespace

// ---- lock -------------------------------------------------------------------

TFolderLock::TFolderLock(const QString& APath, bool ABlocking) {
    // The descriptor is opened read-only so that folders can be locked too. The lock lasts while
    // fd_ stays open; fd_ is -1 when the open or the lock fails.
    fd_ = ::open(path8(APath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return;
    int rc;
    // Retries after a signal. Without ABlocking, the call fails at once if someone else holds the
    // lock.
    do
        rc = ::flock(fd_, LOCK_EX | (ABlocking ? 0 : LOCK_NB));
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

TFolderLock::~TFolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

// Hands the descriptor, and with it the lock, to the caller; the destructor then has nothing to
// close.
int TFolderLock::UF_Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

// ---- swap -------------------------------------------------------------------

TRestoreSwap::TRestoreSwap(const QString& AAppFolder, const QString& AStage, const QString& AAside)
    : app_(AAppFolder), stage_(AStage), aside_(AAside) {}

// The journal sits beside data/, not inside it, because data/ itself is what gets swapped.
QString TRestoreSwap::UF_JournalPath(const QString& AAppFolder) {
    return AAppFolder + QStringLiteral("data-swap.journal");
}

void TRestoreSwap::UP_Plan(const QStringList& AStagedFiles) {
    paths_.clear();
    new_.clear();
    conflict_.clear();
    const QString data = app_ + QStringLiteral("data/");
    // Side files of the live databases that exist now are listed as well, so they are moved aside
    // with the old databases.
    for (const QString& db : {kSpurDb, kNoteDb})
        for (const char* tail : {"-journal", "-wal", "-shm"}) {
            const QString rel = db + QLatin1String(tail);
            if (exists(data + rel)) paths_ << rel;
        }

    // The staged tree: the entries of each folder ("" is the top).
    const QSet<QString> staged(AStagedFiles.cbegin(), AStagedFiles.cend());
    QHash<QString, QSet<QString>> children;
    QSet<QString> stagedDirs;
    // The loop climbs from each file towards the top, adding each name to its parent's set. It
    // stops when the name was already there or the parent is already known. For "img/a/x.png" it
    // adds x.png to "img/a", a to "img" and img to "". For a later "img/a/y.png" it adds y.png,
    // then stops because "img/a" is known.
    for (const QString& rel : AStagedFiles) {
        qsizetype end = rel.size();
        for (;;) {
            const qsizetype slash = rel.lastIndexOf(u'/', end - 1);
            const QString parent = slash < 0 ? QString() : rel.left(slash);
            QSet<QString>& entries = children[parent];
            const qsizetype before = entries.size();
            entries.insert(rel.mid(slash + 1, end - slash - 1));
            if (slash < 0 || entries.size() == before) break;
            if (stagedDirs.contains(parent)) break;
            stagedDirs.insert(parent);
            end = slash;
        }
    }
    // Folders of data/ that hold a file the archive lacks must stay: their
    // files are moved one by one. Every other folder goes as a whole, which
    // makes a restore over a large picture folder a handful of renames.
    QSet<QString> oldDirs, keep;
    walkTree(data, QString(), [&](const QString& ARel, bool AIsDir) {
        if (AIsDir) {
            oldDirs.insert(ARel);
            // A staged file whose path is a folder in data/ is a conflict. Only the first one is
            // recorded.
            if (staged.contains(ARel) && conflict_.isEmpty()) conflict_ = data + ARel;
            return;
        }
        // An old file that the archive also holds will be replaced, so it does not force its
        // folder to stay.
        if (staged.contains(ARel)) return;
        // Marks every ancestor folder of an old file that the archive lacks. It stops at the first
        // one already marked, since that one's ancestors are marked too. For "img/a/old.png" it
        // marks "img/a" and "img". Files at the top mark nothing.
        for (qsizetype slash = ARel.lastIndexOf(u'/'); slash > 0;
             slash = ARel.lastIndexOf(u'/', slash - 1)) {
            const qsizetype before = keep.size();
            keep.insert(ARel.left(slash));
            if (keep.size() == before) break;
        }
    });
    // From the top, in name order, so that the plan is the same each time.
    const std::function<void(const QString&)> visit = [&](const QString& ADir) {
        const QSet<QString> entries = children.value(ADir);
        QStringList names(entries.cbegin(), entries.cend());
        std::sort(names.begin(), names.end());
        for (const QString& name : std::as_const(names)) {
            const QString rel = ADir.isEmpty() ? name : ADir + u'/' + name;
            // Only a folder that exists in both trees and must stay is entered. For example, with
            // "img" kept, "img/b" that is missing from data/ moves as a single rename.
            if (stagedDirs.contains(rel) && oldDirs.contains(rel) && keep.contains(rel)) {
                visit(rel);
                continue;
            }
            // new_ marks the paths that have a staged counterpart, written as N in the journal.
            paths_ << rel;
            new_.insert(rel);
        }
    };
    visit(QString());
}

// Lines are percent-encoded, with '/' left readable, so blanks or line breaks in names cannot
// split a line. The text is written to ".new", fsynced, renamed over the journal and then the
// folder is synced, so the journal is either the old one or the whole new one. Returns an empty
// text on success, else the error.
QString TRestoreSwap::writeJournal() const {
    QByteArray text = kMagic + '\n';
    const QDir app(app_);
    text += "stage " + app.relativeFilePath(stage_).toUtf8().toPercentEncoding() + '\n';
    text += "aside " + app.relativeFilePath(aside_).toUtf8().toPercentEncoding() + '\n';
    for (const QString& rel : paths_)
        text += (new_.contains(rel) ? "N " : "O ") + rel.toUtf8().toPercentEncoding("/") + '\n';
    text += "end\n";
    const QString journal = UF_JournalPath(app_);
    const QString temp = journal + QStringLiteral(".new");
    const int fd = ::open(path8(temp).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return UF_IoErrorText(errno, temp);
    int err = 0;
    bool ok = UF_WriteAll(fd, text.constData(), text.size(), err);
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        err = errno;
    }
    ::close(fd);
    if (ok && std::rename(path8(temp).constData(), path8(journal).constData()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(path8(temp).constData());
        return UF_IoErrorText(err, journal);
    }
    syncPath(app_);
    return {};
}

// A conflict refuses the run before anything is written or moved.
bool TRestoreSwap::UF_Run(QString& AWhy) {
    if (!conflict_.isEmpty()) {
        AWhy = QStringLiteral("%1: a folder of this name is in the way").arg(conflict_);
        return false;
    }
    AWhy = writeJournal();
    if (!AWhy.isEmpty()) return false;
    LARK_STEP("swap");
    const QString data = app_ + QStringLiteral("data/");
    QSet<QString> made;
    for (const QString& rel : std::as_const(paths_)) {
        const QString live = data + rel;
        // The live path goes aside first. ENOENT means nothing was there, as for a file new to
        // data/.
        int err = moveInto(live, aside_ + rel, made);
        if (err != 0 && err != ENOENT) {
            AWhy = moveText(live, aside_ + rel, err);
            break;
        }
        if (err == 0) LARK_STEP("swap");
        // The staged copy is moved only after its live counterpart is out of the way. Any failure
        // stops the loop, and the rollback starts.
        if (new_.contains(rel)) {
            err = moveInto(stage_ + rel, live, made);
            if (err != 0) {
                AWhy = moveText(stage_ + rel, live, err);
                break;
            }
            LARK_STEP("swap");
        }
    }
    if (AWhy.isEmpty()) return true;
    // Paths the rollback could not put back are appended to the cause.
    const QStringList lost = UF_RollBack();
    if (!lost.isEmpty()) AWhy += QStringLiteral("\r\n") + lost.join(QStringLiteral("\r\n"));
    return false;
}

// Until the journal is deleted, a crash leaves the swap to be rolled back at the next start.
void TRestoreSwap::UP_Commit() {
    // The renames reach the disk before the journal goes: without it nothing
    // could tell a half-done swap after a power cut.
    syncFileSystem(app_ + QStringLiteral("data/"));
    LARK_STEP("swap");
    ::unlink(path8(UF_JournalPath(app_)).constData());
    syncPath(app_);
    LARK_STEP("swap");
}

QStringList TRestoreSwap::UF_RollBack() {
    // Decided by where each file is, so that running it again after a crash
    // in the middle of it is harmless.
    const QString data = app_ + QStringLiteral("data/");
    QStringList lost;
    QSet<QString> made;
    // Reverse order undoes the later moves first.
    for (auto it = paths_.crbegin(); it != paths_.crend(); ++it) {
        const QString& rel = *it;
        const QString live = data + rel;
        // A new file is returned to the stage only when it is in data/ and no longer in the stage.
        // If that move fails, the aside copy stays where it is, so no two files compete for the
        // path.
        if (new_.contains(rel) && !exists(stage_ + rel) && exists(live))
            if (const int err = moveInto(live, stage_ + rel, made)) {
                lost << moveText(live, stage_ + rel, err);
                continue;
            }
        // Whatever copy sits aside goes back to its live place.
        if (exists(aside_ + rel))
            if (const int err = moveInto(aside_ + rel, live, made))
                lost << moveText(aside_ + rel, live, err);
    }
    syncFileSystem(data);
    // The journal goes only when everything is back, so a partial rollback is retried at the next
    // start.
    if (lost.isEmpty()) {
        ::unlink(path8(UF_JournalPath(app_)).constData());
        syncPath(app_);
    }
    return lost;
}

// ---- recovery ---------------------------------------------------------------

bool UF_DataSetOpens(const QString& AAppFolder, const QString& AKey, QString& AWhy) {
    // Both databases are opened in turn with the key. The first failure's message goes to AWhy;
    // the result is true only when both open.
    const QString data = AAppFolder + QStringLiteral("data/");
    try {
        TDatabase db;
        db.Open(data + kSpurDb, AKey,
                {QStringLiteral("pims_env"), QStringLiteral("gbn = 0 AND base_code = 0")});
        db.Open(data + kNoteDb, AKey, {QStringLiteral("info_env"), QStringLiteral("gbn = 0")});
        return true;
    } catch (const EDbError& e) {
        AWhy = e.Message;
        return false;
    }
}

void UP_RemoveRestoreLeftovers(const QString& AAppFolder, const QString& AKey) {
    // A journal left in place means a rollback is still due and may need these folders.
    if (QFileInfo::exists(TRestoreSwap::UF_JournalPath(AAppFolder))) return;
    // by the names' start, not name filters: those are compiled as patterns
    QStringList left;
    for (QDirIterator it(AAppFolder, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
         it.hasNext();) {
        const QString name = it.nextFileInfo().fileName();
        if (name.startsWith(u"data.old-", Qt::CaseInsensitive) ||
            name.startsWith(u"data.restore-", Qt::CaseInsensitive))
            left << name;
    }
    if (left.isEmpty()) return;
    QString why;
    // Leftovers are removed only when the current data set opens, so they survive while it is
    // broken.
    if (!UF_DataSetOpens(AAppFolder, AKey, why)) return;
    for (const QString& name : left) {
        const QString folder = AAppFolder + name;
        // a restore or a removal of this or the other program is at work on it
        TFolderLock lock(folder, false);
        // The non-blocking lock skips a folder that is in use; it is left for a later start.
        if (lock.Held()) QDir(folder).removeRecursively();
    }
}

struct TSwapRecovery {
    // The blocking lock on the application folder waits until a restore that is still running has
    // finished.
    static TSwapRecoveryResult UF_Run(const QString& AAppFolder, const QString& AKey) {
        TSwapRecoveryResult result;
        const QString journal = TRestoreSwap::UF_JournalPath(AAppFolder);
        {
            // a restore still running holds this lock until its journal is gone
            TFolderLock lock(AAppFolder, true);
            QFile f(journal);
            if (f.open(QIODevice::ReadOnly)) {
                result.Found = true;
                const QList<QByteArray> lines = f.readAll().split('\n');
                f.close();
                QString stage, aside;
                QStringList paths;
                QSet<QString> fresh;
                // The journal is accepted only when the magic line comes first and every line up
                // to "end" is a known kind or blank. Lines after "end" are ignored.
                bool complete = !lines.isEmpty() && lines.first() == kMagic;
                for (qsizetype i = 1; complete && i < lines.size(); ++i) {
                    const QByteArray& line = lines.at(i);
                    // The value is the percent-decoded text after the first blank.
                    const QString value = QString::fromUtf8(
                        QByteArray::fromPercentEncoding(line.mid(line.indexOf(' ') + 1)));
                    if (line == "end") break;
                    if (line.startsWith("stage "))
                        stage = AAppFolder + value + u'/';
                    else if (line.startsWith("aside "))
                        aside = AAppFolder + value + u'/';
                    else if (line.startsWith("N ") || line.startsWith("O ")) {
                        paths << value;
                        if (line.startsWith('N')) fresh.insert(value);
                    } else if (!line.isEmpty())
                        complete = false;
                }
                // An unreadable journal leaves both the files and the journal untouched.
                if (!complete || stage.isEmpty() || aside.isEmpty()) {
                    result.Problem =
                        QStringLiteral("%1: the journal cannot be read; nothing was changed")
                            .arg(journal);
                    return result;
                }
                // The swap is rebuilt from the journal's lists alone, because the rollback decides
                // each step by where each file is.
                TRestoreSwap swap(AAppFolder, stage, aside);
                swap.paths_ = paths;
                swap.new_ = fresh;
                const QStringList lost = swap.UF_RollBack();
                result.RolledBack = true;
                if (!lost.isEmpty()) {
                    result.Problem = lost.join(QStringLiteral("\r\n"));
                    return result;
                }
            }
        }
        // without a journal there is nothing to check here: the program opens
        // its database next, and the leftovers' removal checks the set itself
        QString why;
        // After a rollback the data set must open, or the problem is returned and the leftover
        // folders are kept.
        if (result.Found && !UF_DataSetOpens(AAppFolder, AKey, why)) {
            result.Problem = why;
            return result;
        }
        UP_RemoveRestoreLeftovers(AAppFolder, AKey);
        return result;
    }
};

TSwapRecoveryResult UF_RecoverSwap(const QString& AAppFolder, const QString& AKey) {
    return TSwapRecovery::UF_Run(AAppFolder, AKey);
}
