#include "tools/Backup.h"

#include "core/db/Database.h"
#include "core/db/DbError.h"
#include "core/lib/IniFile.h"
#include "core/platform/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

const QString C_DefaultBackupName = QStringLiteral("Larkspur Diary8 자료백업");

namespace {

const QString kSpurDb = QStringLiteral("Larkspur8.db");
const QString kNoteDb = QStringLiteral("Larknote8.db");

QString errnoText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

// ---- settings ---------------------------------------------------------------

QStringList UF_ReadBackupFolders(const TIniFile& AIni) {
    const QString section = QStringLiteral("BackupFolder");
    QStringList folders;
    const int count = AIni.ReadInteger(section, QStringLiteral("Count"), 0);
    for (int i = 1; i <= count; ++i)
        folders << AIni.ReadString(section, QStringLiteral("Folder%1").arg(i), QString());
    return folders;
}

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
    return UF_WriteBackupFolders(AIni, Folders) && ok;
}

QString UF_BackupFileName(bool AAuto, const QString& ATyped, const QDateTime& ANow) {
    if (AAuto)
        return QStringLiteral("larkspur8data_") + ANow.toString(QStringLiteral("yyyyMMdd_HHmmss")) +
               QStringLiteral(".7z");
    if (ATyped.trimmed().isEmpty()) return {};
    return ATyped + QStringLiteral(".7z");
}

QString UF_FolderEntry(const QString& AFolder) {
    QString f = QDir::fromNativeSeparators(AFolder);
    if (!f.endsWith(u'/')) f += u'/';
    return f;
}

// ---- backup -----------------------------------------------------------------

TBackupContent::TBackupContent(const QString& ADataFolder, const QString& AImgFolder,
                               const QString& AKey)
    : writer_(TArchiveFormat::SevenZip) {
    if (!snapshot_.isValid())
        throw EArchiveError(QStringLiteral("%1: cannot create a temporary folder: %2")
                                .arg(QDir::tempPath(), snapshot_.errorString()));
    // A fresh connection reads a committed state of each file, also of the
    // one the other program may be writing at this moment.
    for (const QString& name : {kNoteDb, kSpurDb}) {
        TDatabase source;
        source.Open(ADataFolder + name, AKey);
        source.UP_BackupTo(snapshot_.filePath(name), AKey);
        source.Close();
        writer_.AddFile(snapshot_.filePath(name), name);
    }
    if (QFileInfo(AImgFolder).isDir())
        writer_.AddFolder(AImgFolder, QStringLiteral("*.*"), QStringLiteral("img"));
    // Encrypted pages and picture archives do not compress: stored entries
    // make the backup run at the speed of the disk.
    writer_.SetLevel(0);
}

void TBackupContent::UP_SaveTo(const QString& ATarget) const {
    writer_.SaveToFile(ATarget);
}

TBackupOutcome UF_WriteBackups(const TBackupContent& AContent, const QStringList& AFolders,
                               const QString& AFileName, int ARule,
                               const std::function<bool(const QString&)>& AAskReplace) {
    TBackupOutcome out;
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

const QString kCheckFailed =
    QStringLiteral("백업 파일을 복구할 수 없습니다! 기존 자료는 그대로 유지됩니다.");

// Renames without a copy fallback: both sides lie in the installation folder.
bool moveFile(const QString& AFrom, const QString& ATo, QString& AWhy) {
    if (!QDir().mkpath(QFileInfo(ATo).absolutePath())) {
        AWhy = QStringLiteral("%1: cannot create the folder").arg(QFileInfo(ATo).absolutePath());
        return false;
    }
    if (std::rename(QFile::encodeName(AFrom).constData(), QFile::encodeName(ATo).constData()) !=
        0) {
        AWhy = QStringLiteral("%1 -> %2: %3").arg(AFrom, ATo, errnoText());
        return false;
    }
    return true;
}

// Folders of replaced files being removed; joined at the latest when the
// program ends.
class TRemovals {
public:
    ~TRemovals() { UP_Wait(); }
    void UP_Start(const QString& AFolder) {
        std::lock_guard<std::mutex> lock(mutex_);
        threads_.emplace_back([AFolder] { QDir(AFolder).removeRecursively(); });
    }
    void UP_Wait() {
        std::vector<std::thread> running;
        {
            std::lock_guard<std::mutex> lock(mutex_);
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
    const int fd =
        ::open(QFile::encodeName(AFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::syncfs(fd);
    ::close(fd);
}

// Unpacks and checks the archive; returns the relative paths of its files.
QStringList stageArchive(const QString& AArchive, const QString& AStage, const QString& AKey) {
    TArchiveReader reader(TArchiveFormat::SevenZip);
    reader.Open(AArchive);
    QStringList names;
    for (int i = 0; i < reader.Count(); ++i)
        if (!reader.IsFolder(i)) names << QDir::fromNativeSeparators(reader.EntryName(i));
    for (const QString& db : {kSpurDb, kNoteDb})
        if (!names.contains(db))
            throw EArchiveError(QStringLiteral("%1: %2 이(가) 없습니다 (the archive holds no %2)")
                                    .arg(AArchive, db));
    reader.ExtractAll(AStage, true);

    TDatabase check;
    check.Open(AStage + kSpurDb, AKey,
               {QStringLiteral("pims_env"), QStringLiteral("gbn = 0 AND base_code = 0")});
    check.Close();
    check.Open(AStage + kNoteDb, AKey, {QStringLiteral("info_env"), QStringLiteral("gbn = 0")});
    check.Close();
    syncFolder(AStage);

    QStringList files;
    const QDir stage(AStage);
    QDirIterator it(AStage, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << stage.relativeFilePath(it.next());
    return files;
}

} // namespace

void UP_WaitBackgroundRemovals() {
    removals().UP_Wait();
}

void UP_RestoreBackup(const QString& AArchive, const TRestoreTarget& ATarget) {
    if (TSingleInstance::UF_IsHeld(ATarget.OtherGuard))
        throw ERestoreError(
            QStringLiteral("%1 프로그램이 실행 중입니다!\r\n그 프로그램을 종료한 후에 복구하세요.")
                .arg(ATarget.OtherTitle),
            QStringLiteral("The other program holds its database open and would go on writing "
                           "to the replaced file."));

    const QString data = ATarget.AppFolder + QStringLiteral("data/");
    // what an earlier restore left behind when the program ended in the middle
    UP_WaitBackgroundRemovals();
    for (const QString& left :
         QDir(ATarget.AppFolder)
             .entryList({QStringLiteral("data.old-*"), QStringLiteral("data.restore-*")},
                        QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        removals().UP_Start(ATarget.AppFolder + left);
    QTemporaryDir stageDir(ATarget.AppFolder + QStringLiteral("data.restore-XXXXXX"));
    if (!stageDir.isValid())
        throw ERestoreError(
            kCheckFailed, QStringLiteral("%1: %2").arg(ATarget.AppFolder, stageDir.errorString()));
    const QString stage = stageDir.path() + u'/';
    QStringList files;
    try {
        files = stageArchive(AArchive, stage, ATarget.Key);
    } catch (const EArchiveError& e) {
        throw ERestoreError(kCheckFailed, e.Message);
    } catch (const EDbError& e) {
        throw ERestoreError(kCheckFailed, e.Message);
    }

    QTemporaryDir asideDir(ATarget.AppFolder + QStringLiteral("data.old-XXXXXX"));
    if (!asideDir.isValid())
        throw ERestoreError(
            kCheckFailed, QStringLiteral("%1: %2").arg(ATarget.AppFolder, asideDir.errorString()));
    const QString aside = asideDir.path() + u'/';

    // Each step done, so that a failure can undo exactly these, in reverse.
    struct TStep {
        QString Rel;
        bool MovedOld = false;
        bool MovedNew = false;
    };
    QList<TStep> steps;
    auto undo = [&]() {
        QStringList lost;
        for (auto it = steps.crbegin(); it != steps.crend(); ++it) {
            QString why;
            if (it->MovedNew && !moveFile(data + it->Rel, stage + it->Rel, why)) lost << why;
            if (it->MovedOld && !moveFile(aside + it->Rel, data + it->Rel, why)) lost << why;
        }
        return lost;
    };

    ATarget.CloseDb();
    QString failure;
    // A journal left beside an old database would be rolled into the new one.
    QStringList moves;
    for (const QString& db : {kSpurDb, kNoteDb})
        for (const char* tail : {"-journal", "-wal", "-shm"})
            if (QFileInfo::exists(data + db + QLatin1String(tail)))
                moves << db + QLatin1String(tail);
    for (const QString& rel : std::as_const(files)) {
        if (QFileInfo(data + rel).isDir()) {
            failure = QStringLiteral("%1: a folder of this name is in the way").arg(data + rel);
            break;
        }
        if (!moves.contains(rel)) moves << rel;
    }
    for (const QString& rel : std::as_const(moves)) {
        if (!failure.isEmpty()) break;
        TStep step{rel};
        if (QFileInfo::exists(data + rel)) {
            if (!moveFile(data + rel, aside + rel, failure)) break;
            step.MovedOld = true;
        }
        steps.append(step);
        if (!files.contains(rel)) continue;
        if (!moveFile(stage + rel, data + rel, failure)) break;
        steps.last().MovedNew = true;
    }
    if (failure.isEmpty()) {
        try {
            ATarget.ReopenDb();
            syncFolder(data);
            asideDir.setAutoRemove(false);
            removals().UP_Start(asideDir.path());
            return;
        } catch (const std::exception& e) {
            failure = QString::fromStdString(e.what());
            ATarget.CloseDb();
        }
    }
    const QStringList lost = undo();
    if (!lost.isEmpty()) asideDir.setAutoRemove(false);
    QString detail = failure;
    try {
        ATarget.ReopenDb();
    } catch (const std::exception& e) {
        detail += QStringLiteral("\r\n") + QString::fromStdString(e.what());
    }
    if (!lost.isEmpty())
        detail += QStringLiteral("\r\n기존 파일의 보관 위치 (old files kept in): ") + aside +
                  QStringLiteral("\r\n") + lost.join(QStringLiteral("\r\n"));
    throw ERestoreError(QStringLiteral("복구 도중 오류가 발생하여 기존 자료로 되돌렸습니다!"),
                        detail);
}
