// The file-system faults (a full disk) come through the fault points of this
// test's build of the libraries.
#define LARK_FAULT_POINTS 1
#include "calendar/QelCalendar.h"
#include "calendar/WallSize.h"
#include "core/AppInit.h"
#include "core/ExportFile.h"
#include "core/ExportGrid.h"
#include "core/MainDM.h"
#include "core/archive/Archive.h"
#include "core/archive/FaultPoint.h"
#include "core/db/Database.h"
#include "core/db/Query.h"
#include "core/grid/DBGrid.h"
#include "core/grid/GridPanel.h"
#include "core/lib/Clock.h"
#include "core/lib/IniFile.h"
#include "core/lib/LarkLib.h"
#include "core/platform/SingleInstance.h"
#include "modules/addr/AddrStore.h"
#include "reports/QrptAddrData.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"
#include "tools/Backup.h"
#include "tools/BackupDlg.h"
#include "tools/FolderList.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <clocale>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace {

// Creates the parent folders first, so callers can write into picture subfolders that do not exist
// yet. A file that cannot be opened fails the running test through QVERIFY, which returns from
// this helper only.
void writeFile(const QString& APath, const QByteArray& AData) {
    QDir().mkpath(QFileInfo(APath).path());
    QFile f(APath);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(AData);
}

// Returns the text "<missing>" instead of an empty array when the file cannot be opened, so a
// comparison against a removed file fails with a readable value.
QByteArray readFile(const QString& APath) {
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Fills the buffer deterministically: each byte is the top eight bits of a 32-bit linear
// congruential step whose start is derived from ASeed. init and the checks can therefore
// regenerate identical picture bytes from the same size and seed, and different seeds give
// different contents.
QByteArray randomBytes(int ASize, int ASeed) {
    QByteArray b(ASize, '\0');
    quint32 x = quint32(ASeed) * 2654435761u + 1;
    for (char& c : b) {
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    return b;
}

// Every file below AFolder, relative path -> bytes.
QMap<QString, QByteArray> readTree(const QString& AFolder) {
    QMap<QString, QByteArray> tree;
    const QDir root(AFolder);
    // Hidden files are included and only files are listed, so an empty folder adds nothing to the
    // map. Keys are paths relative to AFolder, such as "Larkspur8.db". Tests compare two such maps
    // to prove that a refused restore changed no byte.
    QDirIterator it(AFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        tree.insert(root.relativeFilePath(f), readFile(f));
    }
    return tree;
}

// Returns bare file names without subfolders, so a directory standing at an archive's name is not
// listed. QDir sorts by name, and the exact list comparisons rely on that order.
QStringList filesIn(const QString& AFolder) {
    return QDir(AFolder).entryList(QDir::Files | QDir::Hidden);
}

// Keeps only the permission and special bits (st_mode & 07777), so a private file reads 0600 and a
// private folder 0700. A result of -1 means stat failed, for example because the path does not
// exist. stat follows symbolic links, which lets filesArePrivate read an open file through
// /proc/self/fd.
int modeOf(const QString& APath) {
    struct stat st {};
    return ::stat(QFile::encodeName(APath).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Every file write fails with AErrno while it lives.
class TFullDisk {
public:
    // Installs one global fault handler. The library consults it at each fault point; only the
    // point named "write" gets AErrno (ENOSPC, the full-disk error, by default), and every other
    // point gets 0. A second instance would replace the first, and either destructor clears the
    // handler, so instances must not be nested.
    explicit TFullDisk(int AErrno = ENOSPC) {
        LarkFault::UF_Handler() = [AErrno](const char* APoint) {
            return std::strcmp(APoint, "write") == 0 ? AErrno : 0;
        };
    }
    // Clearing the handler on scope exit keeps faults out of the checks that follow, which is why
    // each use sits in its own block.
    ~TFullDisk() { LarkFault::UF_Handler() = nullptr; }
};

// Sets both access and modification time a day back, so cleanup that removes only leftovers older
// than the running process treats the path as stale. Folders cannot be opened as files, hence the
// isDir alternative in the check and the separate utimensat branch; files go through QFile.
void setOld(const QString& APath) {
    QFile f(APath);
    QVERIFY(f.open(QIODevice::ReadWrite) || QFileInfo(APath).isDir());
    const QDateTime old = QDateTime::currentDateTime().addDays(-1);
    if (QFileInfo(APath).isDir()) {
        const QByteArray p = QFile::encodeName(APath);
        // The two entries are the access time and the modification time, in that order, both in
        // whole seconds.
        const timespec t[2] = {{old.toSecsSinceEpoch(), 0}, {old.toSecsSinceEpoch(), 0}};
        QCOMPARE(::utimensat(AT_FDCWD, p.constData(), t, 0), 0);
    } else {
        QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
}

} // namespace

// The fixture opens the database in init and closes it in cleanup around every test. init also
// fixes the clock and writes three picture files, so archive names and contents are predictable.
class TestBackup : public QObject {
    Q_OBJECT
    TDbFixture fx;
    QString pictures_;

    // Both helpers return paths ending in '/', so callers append file names directly.
    QString data() const { return fx.inst->file("data/"); }
    QString folder(const QString& AName) const {
        // Creates the folder under backups/ before returning it. A path that must not exist is
        // built with fx.inst->file directly instead, as in failingFolderIsNamed.
        const QString f = fx.inst->file("backups/" + AName + "/");
        QDir().mkpath(f);
        return f;
    }
    // Keeps exactly one row in pims_schym, for month 2026-12, so monthNote can read it without a
    // WHERE clause. AText is placed inside the SQL literal as it stands, so the texts passed
    // contain no single quote. "백업 전" marks the state a backup holds; "백업 후" marks the state after
    // it.
    void setMonthNote(const QString& AText) {
        fx.dm->dbMain.ExecSQL("DELETE FROM pims_schym WHERE ym = '2026-12'");
        fx.dm->dbMain.ExecSQL("INSERT INTO pims_schym ( ym, cont ) VALUES ( '2026-12', '" + AText +
                              "' )");
    }
    QString monthNote() { return UF_Scalar(fx.dm->dbMain, "SELECT cont FROM pims_schym"); }
    // ARule goes to AlertID, which decides what happens to an existing file of the same name:
    // duplicateNameRules uses 2 to keep it, 1 to replace it and 0 to ask per folder. The settings
    // go to the user ini file, which the dialog reads when opened, as closeKeepsSettings shows.
    void writeSettings(int ARule, bool AAuto, const QString& AName, const QStringList& AFolders) {
        TBackupSettings s;
        s.AlertID = ARule;
        s.AutoFileName = AAuto;
        s.FileName = AName;
        s.Folders = AFolders;
        TIniFile ini(UF_UserIniPath());
        QVERIFY(s.UF_Write(ini));
    }
    // Opens the dialog as the user finds it and presses "자료백업(&B)".
    void pressBackup() {
        // The dialog lives only for this call. The click runs the whole backup before returning,
        // with every message answered by the TScriptedUi that the caller set up beforehand.
        TdlgBackup d;
        d.show();
        d.btnBackup->click();
    }
    // Describes the running installation to UP_RestoreBackup: where the data lives, its key, the
    // other program's guard and title for the running check, and callbacks that close and reopen
    // the main connection around the file swap. Tests replace ReopenDb to make the reopen fail.
    TRestoreTarget target() {
        TRestoreTarget t;
        t.AppFolder = fx.inst->path();
        t.Key = UF_DbKey();
        t.OtherGuard = UF_OtherProgramGuard(false);
        t.OtherTitle = UF_OtherProgramTitle(false);
        t.CloseDb = [this] { fx.dm->dbMain.Close(); };
        t.ReopenDb = [this] {
            fx.dm->dbMain.Open(data() + "Larkspur8.db", UF_DbKey(),
                               {"pims_env", "gbn = 0 AND base_code = 0"});
        };
        return t;
    }
    // The error of a restore of AArchive that must be refused.
    ERestoreError refusedRestore(const QString& AArchive) {
        // Returns the error thrown by a restore that should fail, so callers can compare Text and
        // Detail. When nothing is thrown, the test is marked failed and an empty error is returned
        // so the caller still has a value.
        try {
            UP_RestoreBackup(AArchive, target());
        } catch (const ERestoreError& e) {
            return e;
        }
        QTest::qFail("the restore was not refused", __FILE__, __LINE__);
        return ERestoreError("", "");
    }
    QString makeBackup() {
        // Builds the archive directly from the data folder and the picture folder, without the
        // dialog or settings, always to backups/a/backup.7z. The restore tests start from it while
        // the data still holds "백업 전".
        TBackupContent content(data(), G_ImgPath, UF_DbKey());
        const QString archive = folder("a") + "backup.7z";
        content.UP_SaveTo(archive);
        return archive;
    }

private slots:
    // setlocale with "" takes the locale from the environment instead of the default C locale,
    // once for the whole run.
    void initTestCase() { std::setlocale(LC_ALL, ""); }
    void init() {
        fx.UP_OpenDb();
        // At 2026-12-12 14:30:07 the automatic name is larkspur8data_20261212_143007.7z, the name
        // that every default-name check expects.
        UP_SetNow(QDateTime(QDate(2026, 12, 12), QTime(14, 30, 7)));
        // Three pictures of different sizes and seeds: one sits in a nested year folder, one has a
        // space and Hangul in its name. Archive paths must keep both.
        writeFile(G_ImgPath + "addr/12.jpg", randomBytes(70000, 1));
        writeFile(G_ImgPath + "diary/2026/20261212_1.photo", randomBytes(250000, 2));
        writeFile(G_ImgPath + "info/0/사진 1.thumb", randomBytes(3000, 3));
        setMonthNote("백업 전");
    }
    void cleanup() {
        // Waits for the removals a restore leaves running in the background before closing, so
        // they do not outlast the test that started them.
        UP_WaitBackgroundRemovals();
        fx.UP_CloseDb();
    }

    void backupHoldsBothDatabasesAndPictures();
    void typedNameRules_data();
    void typedNameRules();
    void duplicateNameRules_data();
    void duplicateNameRules();
    void failingFolderIsNamed();
    void snapshotHoldsCommittedStateOnly();
    void folderListAddRemove();
    void closeKeepsSettings();
    void restoreRoundTrip();
    void restoreRefusedKeepsData_data();
    void restoreRefusedKeepsData();
    void restoreRefusedWhileOtherProgramRuns();
    void failedSwapPutsOldFilesBack();
    void folderInTheWayKeepsData();
    void restoreRefusesBombs();
    void filesArePrivate();
    void staleLeftoversRemoved();
    void damagedDatabaseIsNamed();
    void restoreRefusesDamagedDatabase();
    void fullDisk_data();
    void fullDisk();
};

void TestBackup::backupHoldsBothDatabasesAndPictures() {
    // The second folder name holds a space and non-ASCII characters. Rule 2 keeps existing files,
    // but nothing exists yet.
    const QString a = folder("a"), b = folder("백업 b");
    writeSettings(2, true, C_DefaultBackupName, {a, b});
    TScriptedUi ui;
    ui.expectInfo("백업이 완료되었습니다!");
    pressBackup();
    QCOMPARE(ui.texts(TUiRequest::Info), QStringList{"백업이 완료되었습니다!"});
    const QString name = "larkspur8data_20261212_143007.7z";
    // Folder a holds only the archive, with no temporary file beside it, and both folders received
    // the same bytes.
    QCOMPARE(filesIn(a), QStringList{name});
    QCOMPARE(readFile(a + name), readFile(b + name));

    TArchiveReader reader(TArchiveFormat::SevenZip);
    reader.Open(a + name);
    QStringList names;
    for (int i = 0; i < reader.Count(); ++i)
        names << reader.EntryName(i);
    // Entries come in this order: the two databases first, then the pictures under img/ with their
    // relative paths.
    QCOMPARE(names, (QStringList{"Larknote8.db", "Larkspur8.db", "img/addr/12.jpg",
                                 "img/diary/2026/20261212_1.photo", "img/info/0/사진 1.thumb"}));
    const QString out = fx.inst->file("extracted/");
    reader.ExtractAll(out);
    QCOMPARE(readFile(out + "img/diary/2026/20261212_1.photo"), randomBytes(250000, 2));
    QCOMPARE(readFile(out + "img/info/0/사진 1.thumb"), randomBytes(3000, 3));
    TDatabase copy;
    copy.Open(out + "Larkspur8.db", UF_DbKey(), {"pims_env", "gbn = 0 AND base_code = 0"});
    QCOMPARE(UF_Scalar(copy, "SELECT cont FROM pims_schym"), QString("백업 전"));
    // The notes database must open with the key and its check; opening it is the whole check here.
    copy.Open(out + "Larknote8.db", UF_DbKey(), {"info_env", "gbn = 0"});

    // a standard 7z archive: the reference tool tests every CRC
    const QString tool = QStandardPaths::findExecutable("7z");
    // Runs only where a 7z executable is found on the PATH; without one this check is skipped and
    // the test still passes.
    if (!tool.isEmpty()) {
        QProcess p;
        p.start(tool, {"t", a + name});
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardOutput().constData());
    }
}

void TestBackup::typedNameRules_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("withFolder");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("file");
    // Rows cover these cases. A typed name keeps its trailing blanks in the file name. A name of
    // blanks only is refused like an empty one. A valid name without any folder is refused with
    // the folder message. An empty error means the backup must succeed, and file is then the one
    // archive expected.
    QTest::newRow("trailing blanks kept") << "내 백업  " << true << ""
                                          << "내 백업  .7z";
    QTest::newRow("blanks only") << "   " << true << "백업파일명을 설정하세요!"
                                 << "";
    QTest::newRow("empty") << "" << true << "백업파일명을 설정하세요!"
                           << "";
    QTest::newRow("no folder") << "백업" << false << "등록된 백업 폴더가 없습니다!"
                               << "";
}

void TestBackup::typedNameRules() {
    QFETCH(QString, typed);
    QFETCH(bool, withFolder);
    QFETCH(QString, error);
    QFETCH(QString, file);
    const QString a = folder("a");
    TScriptedUi ui;
    if (error.isEmpty())
        ui.expectInfo("백업이 완료되었습니다!");
    else
        ui.expectError(error);
    TdlgBackup d;
    d.show();
    // Automatic naming is switched off first, which is what enables the name field.
    d.ckxAutoFileName->setChecked(false);
    QVERIFY(d.edFileName->isEnabled());
    d.edFileName->setText(typed);
    if (withFolder) {
        // chooseFolder queues the path that the folder browser returns on the next add.
        ui.chooseFolder(a);
        d.btnAddFolder->click();
    }
    d.btnBackup->click();
    QCOMPARE(ui.texts(TUiRequest::Error), error.isEmpty() ? QStringList() : QStringList{error});
    QCOMPARE(filesIn(a), file.isEmpty() ? QStringList() : QStringList{file});
    // settings are written only by a backup that starts
    QCOMPARE(QFile::exists(UF_UserIniPath()), error.isEmpty());
    if (error.isEmpty()) {
        QCOMPARE(ui.texts(TUiRequest::Info), QStringList{"백업이 완료되었습니다!"});
        // Reads the settings back: the name lost its trailing blanks in the ini file, even though
        // the archive name kept them.
        const TBackupSettings s = TBackupSettings::UF_Read(TIniFile(UF_UserIniPath()));
        QCOMPARE(s.FileName.trimmed(), typed.trimmed()); // user.ini trims values
        QCOMPARE(s.AutoFileName, false);
        QCOMPARE(s.Folders, QStringList{a});
    }
}

void TestBackup::duplicateNameRules_data() {
    QTest::addColumn<int>("rule");
    QTest::addColumn<QList<int>>("answers"); // per folder: 6 yes, 7 no
    QTest::addColumn<QList<bool>>("replaced");
    // Rule 2 keeps both old files and rule 1 replaces both. Rule 0 asks once per folder: the
    // answers No then Yes keep folder a's old file and replace folder b's, hence {false, true}.
    QTest::newRow("keep") << 2 << QList<int>{} << QList<bool>{false, false};
    QTest::newRow("replace") << 1 << QList<int>{} << QList<bool>{true, true};
    QTest::newRow("ask") << 0 << QList<int>{C_IdNo, C_IdYes} << QList<bool>{false, true};
}

void TestBackup::duplicateNameRules() {
    QFETCH(int, rule);
    QFETCH(QList<int>, answers);
    QFETCH(QList<bool>, replaced);
    const QStringList folders{folder("a"), folder("b")};
    const QString name = "larkspur8data_20261212_143007.7z";
    // Each folder already holds a file with the name the fixed clock produces, so every rule meets
    // a duplicate.
    for (const QString& f : folders)
        writeFile(f + name, "old backup");
    writeSettings(rule, true, C_DefaultBackupName, folders);
    TScriptedUi ui;
    for (int a : answers)
        ui.answer(TUiRequest::YesNo, TScriptedUi::code(a));
    ui.expectInfo("백업이 완료되었습니다!");
    pressBackup();
    QCOMPARE(ui.texts(TUiRequest::Info), QStringList{"백업이 완료되었습니다!"});
    for (int i = 0; i < folders.size(); ++i) {
        QCOMPARE(readFile(folders[i] + name) != "old backup", replaced[i]);
        // Each folder ends with exactly one file, whether kept or replaced, so neither a second
        // name nor a temporary file is left.
        QCOMPARE(filesIn(folders[i]).size(), 1);
    }
    // Only the ask rule shows the question, and its first text quotes the full path in the first
    // folder.
    if (rule == 0)
        QCOMPARE(ui.texts(TUiRequest::YesNo).first(),
                 "\"" + folders[0] + name +
                     "\" 파일이 존재합니다.\r\n기존 자료를 지우고 새로 생성하시겠습니까?");
}

void TestBackup::failingFolderIsNamed() {
    const QString name = "larkspur8data_20261212_143007.7z";
    const QString good = folder("good");
    // a folder of the archive's name stands where the file must go
    const QString blocked = folder("blocked");
    // Makes the archive's name a directory inside blocked, so writing the archive there must fail.
    QDir().mkpath(blocked + name);
    // Built without folder(), so this folder does not exist.
    const QString missing = fx.inst->file("backups/none/");
    // Rule 1 replaces, so only the two broken folders fail. good is listed last to show that a
    // failure does not stop the later folders.
    writeSettings(1, true, C_DefaultBackupName, {missing, blocked, good});
    TScriptedUi ui;
    ui.expectError("다음 폴더에는 백업하지 못했습니다!");
    pressBackup();
    // A partial backup shows no info message. The success line leads the single error message,
    // followed by the folders that failed.
    QVERIFY(ui.texts(TUiRequest::Info).isEmpty());
    const QStringList errors = ui.texts(TUiRequest::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors[0].startsWith("백업이 완료되었습니다!\r\n다음 폴더에는 백업하지 못했습니다!"));
    QVERIFY(errors[0].contains(missing));
    QVERIFY(errors[0].contains(blocked));
    QVERIFY(!errors[0].contains(good));
    QCOMPARE(filesIn(good), QStringList{name});
    // no partial archive under any name
    QVERIFY(filesIn(blocked).isEmpty());
    // The backup does not create a missing folder.
    QVERIFY(!QFileInfo::exists(missing));
}

void TestBackup::snapshotHoldsCommittedStateOnly() {
    // another connection in the middle of a write, as the other program may be
    TDatabase writer;
    // This connection holds an uncommitted change while the backup reads the file, and rolls back
    // only after the archive is saved.
    writer.Open(data() + "Larkspur8.db", UF_DbKey());
    writer.StartTransaction();
    writer.ExecSQL("UPDATE pims_schym SET cont = '쓰는 중'");
    const QString archive = makeBackup();
    writer.Rollback();
    TArchiveReader reader(TArchiveFormat::SevenZip);
    reader.Open(archive);
    const QString out = fx.inst->file("extracted/");
    reader.ExtractAll(out);
    TDatabase copy;
    copy.Open(out + "Larkspur8.db", UF_DbKey());
    QCOMPARE(UF_Scalar(copy, "SELECT cont FROM pims_schym"), QString("백업 전"));
    // The copy must be whole as well as committed; integrity_check returns "ok" only for an
    // undamaged file.
    QCOMPARE(UF_Scalar(copy, "PRAGMA integrity_check"), QString("ok"));
}

void TestBackup::folderListAddRemove() {
    const QString a = folder("a"), b = folder("b");
    TScriptedUi ui;
    TdlgBackup d;
    d.show();
    // The menu item and the button both add a folder. The list stores the folder with a trailing
    // '/', which is why {a, b, b} matches a.
    ui.chooseFolder(QString(a).chopped(1)); // the browser gives no trailing '/'
    d.u_Folders->itmAddFolder->trigger();
    ui.chooseFolder(b);
    d.btnAddFolder->click();
    ui.chooseFolder(b); // the same folder twice is allowed
    d.btnAddFolder->click();
    // An empty choice stands for a cancelled browser and adds nothing. The newest row, row 2,
    // stays selected.
    ui.chooseFolder(QString()); // cancelled
    d.btnAddFolder->click();
    QCOMPARE(d.u_Folders->UF_Folders(), (QStringList{a, b, b}));
    QCOMPARE(d.lxFolder->currentRow(), 2);
    d.lxFolder->setCurrentRow(1);
    // Answering No keeps all three rows. Answering Yes then removes the selected row 1, one of the
    // two b entries, and the selection moves to row 0.
    ui.answerNo();
    d.btnDelFolder->click();
    QCOMPARE(d.lxFolder->count(), 3);
    ui.answerYes();
    d.u_Folders->itmDelFolder->trigger();
    QCOMPARE(d.u_Folders->UF_Folders(), (QStringList{a, b}));
    QCOMPARE(d.lxFolder->currentRow(), 0);
    QCOMPARE(ui.texts(TUiRequest::YesNo).last(),
             QString("선택된 폴터를 목록에서 삭제하시겠습니까?"));
}

void TestBackup::closeKeepsSettings() {
    // Sets rule 1, automatic naming off and one folder; the dialog must show exactly these when
    // opened.
    writeSettings(1, false, "이전 이름", {folder("a")});
    const QByteArray before = readFile(UF_UserIniPath());
    TScriptedUi ui;
    TdlgBackup d;
    d.show();
    QCOMPARE(d.cbxAlertID->currentIndex(), 1);
    QCOMPARE(d.edFileName->text(), QString("이전 이름"));
    QVERIFY(d.edFileName->isEnabled());
    QCOMPARE(d.lxFolder->currentRow(), 0);
    d.cbxAlertID->setCurrentIndex(2);
    ui.chooseFolder(folder("b"));
    d.btnAddFolder->click();
    // Close discards the changes to the rule and the folder list, so the ini bytes stay as they
    // were written before.
    d.btnClose->click();
    QVERIFY(!d.isVisible());
    QCOMPARE(readFile(UF_UserIniPath()), before);
}

void TestBackup::restoreRoundTrip() {
    const QString archive = makeBackup();
    // Records the notes database as it was backed up, to compare sizes after the restore, since it
    // is overwritten with garbage below.
    const QByteArray noteDb = readFile(data() + "Larknote8.db");
    setMonthNote("백업 후");
    // Four kinds of change follow the backup: a removed picture, a changed picture, a picture the
    // archive does not hold, and a corrupted notes database.
    QFile::remove(G_ImgPath + "addr/12.jpg");
    writeFile(G_ImgPath + "diary/2026/20261212_1.photo", "changed");
    writeFile(G_ImgPath + "diary/2026/20261213_1.photo", "not in the archive");
    writeFile(data() + "Larknote8.db", "garbage");

    // ReopenDb from target reconnects the main database, so dbMain is connected again when this
    // returns.
    UP_RestoreBackup(archive, target());
    QVERIFY(fx.dm->dbMain.Connected());
    QCOMPARE(monthNote(), QString("백업 전"));
    QCOMPARE(readFile(G_ImgPath + "addr/12.jpg"), randomBytes(70000, 1));
    QCOMPARE(readFile(G_ImgPath + "diary/2026/20261212_1.photo"), randomBytes(250000, 2));
    // The restore does not delete files missing from the archive, so the newer photo survives.
    QCOMPARE(readFile(G_ImgPath + "diary/2026/20261213_1.photo"), QByteArray("not in the archive"));
    TDatabase notes;
    notes.Open(data() + "Larknote8.db", UF_DbKey(), {"info_env", "gbn = 0"});
    QCOMPARE(readFile(data() + "Larknote8.db").size(), noteDb.size());
    // nothing left over beside data/ once the replaced files are removed
    UP_WaitBackgroundRemovals();
    // Any data.* folder beside data/, such as the data.restore- folder named in fullDisk, must be
    // gone once the background removals have finished.
    QCOMPARE(QDir(fx.inst->path()).entryList({"data.*"}, QDir::Dirs | QDir::Hidden), QStringList());
}

void TestBackup::restoreRefusedKeepsData_data() {
    QTest::addColumn<QString>("kind");
    // Rows cover an archive with damaged bytes, one cut short, one without the main database, a
    // file that is no archive, and one whose main database was created under another key. Each
    // must be refused with the same message.
    QTest::newRow("damaged") << "damaged";
    QTest::newRow("truncated") << "truncated";
    QTest::newRow("without Larkspur8.db") << "nospur";
    QTest::newRow("not an archive") << "text";
    QTest::newRow("database of another key") << "wrongkey";
}

void TestBackup::restoreRefusedKeepsData() {
    QFETCH(QString, kind);
    QString archive = makeBackup();
    if (kind == "damaged" || kind == "truncated") {
        QByteArray bytes = readFile(archive);
        // XOR with 0x5A changes the middle byte without changing the size, for example byte 500 of
        // a 1000-byte archive. The truncated case instead drops the last third, so 1000 bytes
        // become 667.
        if (kind == "damaged")
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x5A);
        else
            bytes.chop(bytes.size() / 3);
        writeFile(archive, bytes);
    } else if (kind == "nospur" || kind == "wrongkey") {
        TArchiveWriter w(TArchiveFormat::SevenZip);
        w.AddFile(data() + "Larknote8.db", "Larknote8.db");
        if (kind == "wrongkey") {
            const QString other = fx.inst->file("other.db");
            TDatabase db;
            // Creates a database under a key other than UF_DbKey() that still holds a pims_env
            // table.
            db.Create(other, "another key");
            db.ExecSQL("CREATE TABLE pims_env ( gbn INTEGER, base_code INTEGER )");
            db.Close();
            w.AddFile(other, "Larkspur8.db");
        }
        // Pictures are added under img, so only the database entries differ from a real backup.
        w.AddFolder(G_ImgPath, "*.*", "img");
        w.SetLevel(0);
        w.SaveToFile(archive);
    } else {
        writeFile(archive, "이것은 백업 파일이 아닙니다");
    }
    // Changes the data after the archive was made, so a restore that went ahead would show. before
    // records every byte under data/.
    setMonthNote("백업 후");
    writeFile(G_ImgPath + "addr/12.jpg", "changed");
    const QMap<QString, QByteArray> before = readTree(data());

    QString text;
    try {
        UP_RestoreBackup(archive, target());
    } catch (const ERestoreError& e) {
        text = e.Text;
    }
    QCOMPARE(text, QString("백업 파일을 복구할 수 없습니다! 기존 자료는 그대로 유지됩니다."));
    QCOMPARE(readTree(data()), before);
    // A refusal leaves the main connection open, the newer note in place and no data.* folder
    // beside data/.
    QVERIFY(fx.dm->dbMain.Connected());
    QCOMPARE(monthNote(), QString("백업 후"));
    QCOMPARE(QDir(fx.inst->path()).entryList({"data.*"}, QDir::Dirs | QDir::Hidden), QStringList());
}

void TestBackup::restoreRefusedWhileOtherProgramRuns() {
    const QString archive = makeBackup();
    setMonthNote("백업 후");
    const QString guard = UF_OtherProgramGuard(false);
    // The lock file belongs to the other program's guard; UF_IsHeld checks it without taking it.
    const QString lock = TSingleInstance::UF_LockFile(guard);
    QVERIFY(!lock.isEmpty());
    QDir().mkpath(QFileInfo(lock).path());
    // a second process holds the other program's guard, as it does while it runs
    QProcess other;
    // sh receives the lock path as $0, opens it on descriptor 9 and takes a non-blocking flock. It
    // prints "held" only after the lock is taken, and sleep keeps the process, and with it the
    // lock, alive.
    other.start("sh", {"-c", "exec 9>\"$0\" && flock -n 9 && echo held && exec sleep 60", lock});
    // it says so once it holds the lock
    QVERIFY(other.waitForReadyRead());
    QCOMPARE(other.readAllStandardOutput(), QByteArray("held\n"));
    QVERIFY(TSingleInstance::UF_IsHeld(guard));
    const QMap<QString, QByteArray> before = readTree(data());
    QString text;
    try {
        UP_RestoreBackup(archive, target());
    } catch (const ERestoreError& e) {
        text = e.Text;
    }
    // Killing the process closes its descriptor, which releases the lock.
    other.kill();
    other.waitForFinished();
    // The refusal message begins with the other program's name, and the data and the note stay
    // unchanged.
    QVERIFY(text.startsWith("정보관리 < Larkspur Diary 8 > 프로그램이 실행 중입니다!"));
    QCOMPARE(readTree(data()), before);
    QCOMPARE(monthNote(), QString("백업 후"));
    // once it has ended, the restore goes ahead
    QVERIFY(!TSingleInstance::UF_IsHeld(guard));
    UP_RestoreBackup(archive, target());
    QCOMPARE(monthNote(), QString("백업 전"));
}

void TestBackup::failedSwapPutsOldFilesBack() {
    const QString archive = makeBackup();
    setMonthNote("백업 후");
    writeFile(G_ImgPath + "addr/12.jpg", "changed");
    const QMap<QString, QByteArray> before = readTree(data());
    // The restore first reopens the restored files. Throwing on that first call makes it put the
    // old files back and reopen again, so opens counts two: one failed open and one after the
    // rollback.
    TRestoreTarget t = target();
    int opens = 0;
    // the restored database does not open (say the disk failed under it)
    t.ReopenDb = [&] {
        if (++opens == 1) throw EDbError(26, "restored file unreadable");
        fx.dm->dbMain.Open(data() + "Larkspur8.db", UF_DbKey());
    };
    QString text, detail;
    try {
        UP_RestoreBackup(archive, t);
    } catch (const ERestoreError& e) {
        text = e.Text;
        detail = e.Detail;
    }
    QCOMPARE(text, QString("복구 도중 오류가 발생하여 기존 자료로 되돌렸습니다!"));
    // Detail carries the message of the error thrown by the reopen.
    QVERIFY(detail.contains("restored file unreadable"));
    QCOMPARE(opens, 2);
    QCOMPARE(readTree(data()), before);
    QCOMPARE(monthNote(), QString("백업 후"));
}

// A folder of the user's where the archive has a file: nothing is replaced,
// and the folder's own files are not set aside.
void TestBackup::folderInTheWayKeepsData() {
    const QString archive = makeBackup();
    setMonthNote("백업 후");
    // Turns 12.jpg into a folder holding the user's file, at the path where the archive holds a
    // file.
    QVERIFY(QFile::remove(G_ImgPath + "addr/12.jpg"));
    writeFile(G_ImgPath + "addr/12.jpg/mine.jpg", "the user's own file");
    const QMap<QString, QByteArray> before = readTree(data());
    const ERestoreError error = refusedRestore(archive);
    QCOMPARE(error.Text, QString("복구 도중 오류가 발생하여 기존 자료로 되돌렸습니다!"));
    QVERIFY2(error.Detail.contains("a folder of this name is in the way"),
             qPrintable(error.Detail));
    // mine.jpg is still present and unchanged, since before includes it.
    QCOMPARE(readTree(data()), before);
    QVERIFY(fx.dm->dbMain.Connected());
    QCOMPARE(monthNote(), QString("백업 후"));
    QCOMPARE(QDir(fx.inst->path()).entryList({"data.*"}, QDir::Dirs | QDir::Hidden), QStringList());
}

void TestBackup::restoreRefusesBombs() {
    // an archive that unpacks to far more than it holds
    const QString zeros = fx.inst->file("zeros");
    // 64 << 20 is 67,108,864 zero bytes, which level 1 compresses into a far smaller entry stored
    // under a picture's name.
    writeFile(zeros, QByteArray(64 << 20, '\0'));
    const QString archive = folder("a") + "bomb.7z";
    TArchiveWriter w(TArchiveFormat::SevenZip);
    w.AddFile(data() + "Larknote8.db", "Larknote8.db");
    w.AddFile(data() + "Larkspur8.db", "Larkspur8.db");
    w.AddFile(zeros, "img/addr/12.jpg");
    w.SetLevel(1);
    w.SaveToFile(archive);
    // Removes the source, so only the archive holds those bytes; it lies outside data/ and so
    // outside readTree.
    QFile::remove(zeros);
    setMonthNote("백업 후");
    const QMap<QString, QByteArray> before = readTree(data());
    const ERestoreError error = refusedRestore(archive);
    QCOMPARE(error.Text, QString("백업 파일을 복구할 수 없습니다! 기존 자료는 그대로 유지됩니다."));
    // Detail names the reason, while Text is the same as for any archive that cannot be restored.
    QVERIFY2(error.Detail.contains("decompression bomb"), qPrintable(error.Detail));
    QCOMPARE(readTree(data()), before);
    QCOMPARE(monthNote(), QString("백업 후"));
    QCOMPARE(QDir(fx.inst->path()).entryList({"data.*"}, QDir::Dirs | QDir::Hidden), QStringList());
}

void TestBackup::filesArePrivate() {
    // the archive and its temporary file (named, or unnamed where the file
    // system has O_TMPFILE), seen through the open descriptor just before
    // it takes its place
    int tempMode = -1;
    QString tempName;
    // Runs at the "commit" fault point, just before the temporary file takes the archive's place,
    // and returns 0 so nothing fails. Each descriptor under /proc/self/fd whose link points into
    // folder a is taken as the temporary file, and the last match wins. Its mode is read through
    // the descriptor, which works even when the file has no name.
    LarkFault::UF_Handler() = [&](const char* APoint) {
        if (std::strcmp(APoint, "commit") != 0) return 0;
        for (const QString& fd : QDir("/proc/self/fd").entryList(QDir::System | QDir::Files)) {
            const QString at = QFileInfo("/proc/self/fd/" + fd).symLinkTarget();
            if (at.startsWith(folder("a"))) {
                tempName = at;
                tempMode = modeOf("/proc/self/fd/" + fd);
            }
        }
        return 0;
    };
    const QString archive = makeBackup();
    LarkFault::UF_Handler() = nullptr;
    QVERIFY(!tempName.isEmpty());
    // Both the temporary file and the finished archive are 0600: read and write for the owner
    // only.
    QCOMPARE(tempMode, 0600);
    QCOMPARE(modeOf(archive), 0600);

    // a restore into a data folder without the picture folders
    QDir(G_ImgPath).removeRecursively();
    UP_RestoreBackup(archive, target());
    UP_WaitBackgroundRemovals();
    // Restored files must be 0600 and the folders the restore created 0700.
    for (const QString& f : {QString("Larkspur8.db"), QString("Larknote8.db"),
                             QString("img/addr/12.jpg"), QString("img/info/0/사진 1.thumb")})
        QCOMPARE(modeOf(data() + f), 0600);
    for (const QString& d : {QString("img"), QString("img/addr"), QString("img/info/0")})
        QCOMPARE(modeOf(data() + d), 0700);
}

void TestBackup::staleLeftoversRemoved() {
    const QString a = folder("a");
    // a private temporary folder, so that nothing of another run is touched
    QTemporaryDir temp(fx.inst->file("tmp-XXXXXX"));
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.path().toUtf8());
    // Stands for the snapshot folder of a backup that was killed, made old enough to count as
    // stale.
    const QString snapshot = temp.path() + "/larkspur8-backup-AbC123";
    writeFile(snapshot + "/Larkspur8.db", "snapshot of a killed backup");
    setOld(snapshot);
    const QString notSnapshot = temp.path() + "/larkspur8-backup-note.txt"; // a file, no folder
    writeFile(notSnapshot, "not a snapshot");
    setOld(notSnapshot);
    // Temporary archives end in .7z followed by a suffix. old is stale and must go; new is recent;
    // locked is stale but locked by another process. keep.7z.txt stays despite its age.
    writeFile(a + "old.7z.AbC123", "killed backup");
    setOld(a + "old.7z.AbC123");
    writeFile(a + "new.7z.AbC123", "a backup of this run"); // not older than the process
    writeFile(a + "locked.7z.AbC123", "a backup being written by the other program");
    setOld(a + "locked.7z.AbC123");
    writeFile(a + "keep.7z.txt", "not a temporary archive");
    setOld(a + "keep.7z.txt");
    QProcess writer;
    // The shell opens the temporary archive on descriptor 9, takes an flock on it and prints
    // "locked" once it holds it, as a program writing that archive would.
    writer.start("sh", {"-c", "exec 9<\"$0\" && flock -n 9 && echo locked && exec sleep 60",
                        a + "locked.7z.AbC123"});
    QVERIFY(writer.waitForReadyRead(10000));

    // at start ...
    writeSettings(1, true, C_DefaultBackupName, {a});
    // An empty result means the preparation succeeded. It cleaned folder a, the folder listed in
    // the settings, and the stale snapshot in TMPDIR.
    QCOMPARE(UF_PrepareDataFolder(fx.inst->path(), UF_DbKey()), QString());
    QCOMPARE(filesIn(a), (QStringList{"keep.7z.txt", "locked.7z.AbC123", "new.7z.AbC123"}));
    QVERIFY(!QFileInfo::exists(snapshot));
    // Only folders count as snapshots, so the file with the same prefix stays; the test removes it
    // here.
    QVERIFY(QFileInfo::exists(notSnapshot));
    QVERIFY(QFile::remove(notSnapshot));
    writer.kill();
    writer.waitForFinished();

    // ... and at the next backup
    writeFile(a + "old2.7z.XyZ789", "killed backup");
    setOld(a + "old2.7z.XyZ789");
    TScriptedUi ui;
    ui.expectInfo("백업이 완료되었습니다!");
    pressBackup();
    QCOMPARE(ui.texts(TUiRequest::Info), QStringList{"백업이 완료되었습니다!"});
    QVERIFY(!QFileInfo::exists(a + "old2.7z.XyZ789"));
    QVERIFY(!QFileInfo::exists(a + "locked.7z.AbC123")); // no longer locked
    // the backup's own snapshots went with it
    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    // isNull tells an unset TMPDIR from an empty one, so the environment is put back exactly as it
    // was.
    if (oldTmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTmp);
}

namespace {
// Two tables share one page: the file opens and reads, but its structure is
// broken, as after a disk fault.
void damageNotesDb(const QString& AFile) {
    TDatabase db;
    db.Open(AFile, UF_DbKey());
    // writable_schema allows the UPDATE on sqlite_master, which points info_cont at info_env's
    // root page. It is switched off again right after.
    db.ExecSQL("PRAGMA writable_schema = ON");
    db.ExecSQL("UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM sqlite_master WHERE "
               "name = 'info_env') WHERE name = 'info_cont'");
    db.ExecSQL("PRAGMA writable_schema = OFF");
}
} // namespace

void TestBackup::damagedDatabaseIsNamed() {
    damageNotesDb(data() + "Larknote8.db");
    const QString a = folder("a");
    writeSettings(1, true, C_DefaultBackupName, {a});
    {
        // The first run answers No: the question is asked once, and no archive or success message
        // follows. The block ends this script before the second one is set up.
        TScriptedUi ui;
        ui.answerNo();
        pressBackup();
        const QStringList asked = ui.texts(TUiRequest::YesNo);
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked[0].startsWith("데이터베이스가 손상되었습니다!\r\nLarknote8.db: "),
                 qPrintable(asked[0]));
        QVERIFY(asked[0].endsWith("손상된 자료를 그대로 백업하시겠습니까? (파일명에 \"_손상\"이 "
                                  "붙습니다)"));
        QVERIFY(ui.texts(TUiRequest::Info).isEmpty());
        QCOMPARE(filesIn(a), QStringList());
    }
    TScriptedUi ui;
    ui.answerYes();
    ui.expectInfo("백업이 완료되었습니다!");
    pressBackup();
    QCOMPARE(ui.texts(TUiRequest::Info), QStringList{"백업이 완료되었습니다!"});
    // Answering Yes backs up anyway, and the name gets the suffix _손상 before .7z.
    QCOMPARE(filesIn(a), QStringList{"larkspur8data_20261212_143007_손상.7z"});
}

void TestBackup::restoreRefusesDamagedDatabase() {
    // Damages a copy outside data/, so the running notes database stays intact and only the
    // archive holds the damaged file.
    const QString notes = fx.inst->file("damaged/Larknote8.db");
    QDir().mkpath(QFileInfo(notes).path());
    QVERIFY(QFile::copy(data() + "Larknote8.db", notes));
    damageNotesDb(notes);
    const QString archive = folder("a") + "damaged.7z";
    TArchiveWriter w(TArchiveFormat::SevenZip);
    w.AddFile(notes, "Larknote8.db");
    w.AddFile(data() + "Larkspur8.db", "Larkspur8.db");
    w.SetLevel(0);
    w.SaveToFile(archive);
    setMonthNote("백업 후");
    const QMap<QString, QByteArray> before = readTree(data());
    const ERestoreError error = refusedRestore(archive);
    QCOMPARE(error.Text, QString("백업 파일을 복구할 수 없습니다! 기존 자료는 그대로 유지됩니다."));
    // Detail names both the damage and the damaged file.
    QVERIFY2(error.Detail.contains("손상되었습니다") && error.Detail.contains("Larknote8.db"),
             qPrintable(error.Detail));
    QCOMPARE(readTree(data()), before);
}

void TestBackup::fullDisk_data() {
    // Rows cover six writers. Each must report the full-disk prefix followed by the file where
    // writing stopped, and leave no file behind.
    QTest::addColumn<QString>("what");
    QTest::newRow("backup") << "backup";
    QTest::newRow("restore") << "restore";
    QTest::newRow("export") << "export";
    QTest::newRow("spreadsheet export") << "spreadsheet";
    QTest::newRow("address photo") << "photo";
    QTest::newRow("wallpaper") << "wallpaper";
}

// A full disk is named with the file it stopped at, not as an unknown error.
void TestBackup::fullDisk() {
    QFETCH(QString, what);
    const QString a = folder("a");
    // Every case's detail starts with this prefix followed by a path.
    const QString full = "디스크 공간이 부족합니다: ";
    if (what == "backup") {
        writeSettings(1, true, C_DefaultBackupName, {a});
        TScriptedUi ui;
        ui.expectError("다음 폴더에는 백업하지 못했습니다!");
        {
            // The fault is active only around the backup press; the checks after it run with
            // writes working again.
            TFullDisk disk;
            pressBackup();
        }
        const QStringList errors = ui.texts(TUiRequest::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors[0].contains("다음 폴더에는 백업하지 못했습니다!"));
        // shown holds each message with its detail, and the last one is this error.
        const QString detail = ui.shown.last().detail;
        QVERIFY2(detail.startsWith(full + a + "larkspur8data_20261212_143007.7z"),
                 qPrintable(detail));
        QCOMPARE(filesIn(a), QStringList());
    } else if (what == "restore") {
        const QString archive = makeBackup();
        setMonthNote("백업 후");
        const QMap<QString, QByteArray> before = readTree(data());
        ERestoreError error("", "");
        try {
            TFullDisk disk;
            UP_RestoreBackup(archive, target());
        } catch (const ERestoreError& e) {
            error = e;
        }
        QCOMPARE(error.Text,
                 QString("백업 파일을 복구할 수 없습니다! 기존 자료는 그대로 유지됩니다."));
        // The detail names a path under a data.restore- folder beside data/, not a file in data/
        // itself.
        QVERIFY2(error.Detail.startsWith(full + fx.inst->path() + "data.restore-"),
                 qPrintable(error.Detail));
        QCOMPARE(readTree(data()), before);
        QCOMPARE(monthNote(), QString("백업 후"));
    } else if (what == "spreadsheet") {
        TQuery q(&fx.dm->dbMain);
        // One query row and one column bound to yyyy give the exporter something to write.
        q.SQL = QStringList{"SELECT 2026 AS yyyy"};
        q.Open();
        TGridPanel panel;
        panel.Grid()->SetDataSet(&q);
        TGridColumn c;
        c.FieldName = "yyyy";
        panel.Grid()->AddColumn(c);
        const QString file = a + "통계.xlsx";
        TScriptedUi ui;
        ui.chooseSaveFile(file);
        ui.expectError(full + file);
        {
            TFullDisk disk;
            // On the failed write the result equals an empty string, and the error reaches the
            // user through the scripted UI.
            QCOMPARE(UF_ExportGridXlsx(nullptr, panel.Grid(), "엑셀 변환", "통계"), QString());
        }
        QCOMPARE(ui.shown.last().detail, full + file);
        QCOMPARE(filesIn(a), QStringList());
    } else if (what == "photo") {
        const QString source = a + "photo.jpg";
        // Saves the source picture before the fault is switched on, so only storing it for record
        // 7 fails, at the path UF_AddrPhotoPath gives.
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QVERIFY(picture.save(source, "JPG"));
        QString text;
        {
            TFullDisk disk;
            text = UF_StorePhoto(source, 7);
        }
        QCOMPARE(text, "사진 파일을 저장할 수 없습니다!\r\n" + full + UF_AddrPhotoPath(7));
        QVERIFY(!QFileInfo::exists(UF_AddrPhotoPath(7)));
    } else if (what == "wallpaper") {
        const QString file = G_AppPath + "wallpaper.bmp";
        TQelCalendar board;
        TScriptedUi ui;
        // answerYes answers the question the wallpaper command asks before it writes the file.
        ui.answerYes();
        ui.expectError(full + file);
        {
            TFullDisk disk;
            // The callback that would change the desktop fails the test if it is reached; a failed
            // save must stop before it.
            QVERIFY(!UP_SetWallpaper(nullptr, &board, [](const QString&) {
                QTest::qFail("the desktop was changed", __FILE__, __LINE__);
                return TWallpaperResult();
            }));
        }
        // The wallpaper detail puts its own lead text before the full-disk prefix.
        QCOMPARE(ui.shown.last().detail, "바탕화면 그림을 저장하지 못했습니다: " + full + file);
        QVERIFY(!QFileInfo::exists(file));
    } else {
        const QString file = a + "export.txt";
        TScriptedUi ui;
        ui.expectError(full + file);
        {
            TFullDisk disk;
            // UF_WriteFileSafely returns false here. The generic save error becomes the message
            // text, and the full-disk reason becomes its detail.
            QVERIFY(!UF_WriteFileSafely(nullptr, "내보내기", file, "some text"));
        }
        QCOMPARE(ui.texts(TUiRequest::Error), QStringList{C_SaveErrText});
        QCOMPARE(ui.shown.last().detail, full + file);
        QVERIFY(!QFileInfo::exists(file));
    }
}

// QTEST_MAIN supplies main. It creates the application object and runs every private slot, with
// init and cleanup around each test and each _data row run separately.
QTEST_MAIN(TestBackup)
#include "test_backup.moc"
