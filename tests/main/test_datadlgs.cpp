// The main window's settings, about, backup and restore items.
#include "calendar/QelCalendar.h"
#include "core/AboutDlg.h"
#include "core/AppInit.h"
#include "core/MainDM.h"
#include "core/WebPage.h"
#include "core/archive/Archive.h"
#include "core/lib/Clock.h"
#include "core/lib/IniFile.h"
#include "core/lib/LarkLib.h"
#include "main/EnvDlg.h"
#include "main/MainFrm.h"
#include "main/SchBoard.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"
#include "tools/Backup.h"
#include "tools/BackupDlg.h"
#include "tools/FolderList.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QUrl>

namespace {

QString monthNote(TDatabase& ADb) {
    return UF_Scalar(ADb, "SELECT cont FROM pims_schym WHERE ym = '202612'");
}

} // namespace

class TestDataDlgs : public QObject, public TDbFixture {
    Q_OBJECT
    QString folder(const QString& AName) const {
        // Builds a path under the fixture's "backups/" folder, with a trailing slash, and creates
        // it with mkpath so settings and file choosers point at a folder that exists. The same
        // name always gives the same string, so a saved value can be compared with a second call.
        const QString f = inst->file("backups/" + AName + "/");
        QDir().mkpath(f);
        return f;
    }

private slots:
    // as at start-up, before the first window asks for a font
    void initTestCase() { UP_InitFonts(); }
    // Each test opens the database fresh and fixes the clock at 2026-12-12 09:00. The archive name
    // larkspur8data_20261212_090000.7z and the '202612' key in monthNote match this moment.
    void init() {
        UP_OpenDb();
        UP_SetNow(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    }
    // Closes what init opened, so every test starts on its own database session.
    void cleanup() { UP_CloseDb(); }

    // No user ini is written first, so the dialog must show its built-in defaults. The file name
    // box stays disabled while the automatic file name is checked.
    void envShowsDefaultsWithoutIni() {
        TScriptedUi ui;
        TdlgEnv d;
        d.show();
        QVERIFY(d.ckxAlertFin->isChecked());
        QVERIFY(!d.ckxAlertBackup->isChecked());
        QVERIFY(d.ckxAutoFileName->isChecked());
        QVERIFY(!d.edFileName->isEnabled());
        QCOMPARE(d.edFileName->text(), QStringLiteral("Larkspur Diary8 자료백업"));
        QCOMPARE(d.lxFolder->count(), 0);
        QCOMPARE(d.pnFont->text(), QStringLiteral("굴림체, 9"));
        QCOMPARE(d.edMSchSize->value(), 20);
        QVERIFY(d.ckxUseFontStyle->isChecked());
        d.btnCancel->click();
        QVERIFY(!QFile::exists(UF_UserIniPath())); // Cancel writes nothing
    }

    // The in-range row keeps 12 and 33 as they are. The other row raises a month size of 3 to 5
    // and lowers a week size of 60 to 40, on the dialog and after saving.
    void envOkWritesAndClamps_data() {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("week");
        QTest::addColumn<int>("monthSaved");
        QTest::addColumn<int>("weekSaved");
        QTest::newRow("in range") << 12 << 33 << 12 << 33;
        QTest::newRow("below and above") << 3 << 60 << 5 << 40;
    }
    void envOkWritesAndClamps() {
        QFETCH(int, month);
        QFETCH(int, week);
        QFETCH(int, monthSaved);
        QFETCH(int, weekSaved);
        {
            TIniFile ini(UF_UserIniPath());
            ini.WriteInteger("BackupFolder", "Count", 2);
            ini.WriteString("BackupFolder", "Folder1", "/old/a/");
            ini.WriteString("BackupFolder", "Folder2", "");
            ini.WriteString("BackupFolder", "Folder3", "/stale/");
        }
        G_MonthSchSize = month; // as read from user.ini before clamping
        G_WeekSchSize = week;
        TScriptedUi ui;
        TdlgEnv d;
        d.show();
        QCOMPARE(d.u_Folders->UF_Folders(), (QStringList{"/old/a/", ""}));
        // The spin box already shows the clamped value on load, before anything is saved.
        QCOMPARE(d.edMSchSize->value(), monthSaved);
        d.ckxAlertFin->setChecked(false);
        d.ckxAlertBackup->setChecked(true);
        d.ckxAutoFileName->setChecked(false);
        d.edFileName->setText("내 백업");
        d.ckxUseFontStyle->setChecked(false);
        // The scripted UI answers the next font request with this accepted bold font. The label
        // shows only family and size.
        QFont chosen("NanumGothicCoding", 11);
        chosen.setBold(true);
        TUiAnswer font;
        font.accepted = true;
        font.font = chosen;
        ui.answer(TUiRequest::Font, font);
        d.btnFont->click();
        QCOMPARE(d.pnFont->text(), QStringLiteral("NanumGothicCoding, 11"));
        // Confirms the removal of "/old/a/", which leaves the empty entry. Adding then appends the
        // new folder, so the saved list is Count 2, Folder1 empty and Folder2 the new path.
        ui.answerYes(); // remove the first folder
        d.btnDelFolder->click();
        ui.chooseFolder(folder("new"));
        d.btnAddFolder->click();
        // Kept so the check after OK can show that the running font global stays untouched.
        const QString oldFont = G_FontName;
        ui.expectInfo(QStringLiteral("일부 기능은 다시 시작해야지만 적용됩니다!"));
        d.btnOK->click();
        // Exactly one info message follows OK.
        QCOMPARE(ui.texts(TUiRequest::Info),
                 QStringList{QStringLiteral("일부 기능은 다시 시작해야지만 적용됩니다!")});
        QVERIFY(!d.isVisible());
        QVERIFY(!G_AlertFin && G_AlertBackup);
        QCOMPARE(G_MonthSchSize, monthSaved);
        QCOMPARE(G_WeekSchSize, weekSaved);
        QCOMPARE(G_FontName, oldFont); // the font changes at the next start

        // Read back after OK: each choice lands under its section. Folder3 is gone, so entries
        // past the saved Count are removed on save.
        const TIniFile ini(UF_UserIniPath());
        QCOMPARE(ini.ReadBool("Setup", "AlertFin", true), false);
        QCOMPARE(ini.ReadString("Setup", "FontName", ""), QStringLiteral("NanumGothicCoding"));
        QCOMPARE(ini.ReadInteger("Setup", "FontSize", 0), 11);
        QCOMPARE(ini.ReadInteger("Setup", "MonthSchSize", 0), monthSaved);
        QCOMPARE(ini.ReadInteger("Setup", "WeekSchSize", 0), weekSaved);
        QCOMPARE(ini.ReadBool("Setup", "UseFontStyle", true), false);
        QCOMPARE(ini.ReadBool("Backup", "AlertBackup", false), true);
        QCOMPARE(ini.ReadBool("Backup", "AutoFileName", true), false);
        QCOMPARE(ini.ReadString("Backup", "FileName", ""), QStringLiteral("내 백업"));
        QCOMPARE(ini.ReadInteger("BackupFolder", "Count", -1), 2);
        QCOMPARE(ini.ReadString("BackupFolder", "Folder1", "?"), QString());
        QCOMPARE(ini.ReadString("BackupFolder", "Folder2", ""), folder("new"));
        QVERIFY(!ini.ValueExists("BackupFolder", "Folder3"));
    }

    // The stored family is not installed here: the dialog must open on the
    // family the memo text is really drawn with, at the stored size, plain.
    void envFontDialogOpensOnFamilyInUse_data() {
        // Columns: the family stored in the ini, whether the user picks another family in the
        // dialog, and the family name OK must write.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("pickOther");
        QTest::addColumn<QString>("written");
        // An uninstalled family that the user leaves as offered is written back under its stored
        // name, not the substitute's name.
        QTest::newRow("substituted, kept")
            << QStringLiteral("굴림체") << false << QStringLiteral("굴림체");
        QTest::newRow("substituted, changed")
            << QStringLiteral("굴림체") << true << QStringLiteral("NanumGothicCoding");
        QTest::newRow("installed")
            << QStringLiteral("NanumGothicCoding") << false << QStringLiteral("NanumGothicCoding");
    }
    void envFontDialogOpensOnFamilyInUse() {
        QFETCH(QString, stored);
        QFETCH(bool, pickOther);
        QFETCH(QString, written);
        // Precondition: this family must be missing here, or the substituted rows would test
        // nothing.
        QVERIFY(!QFontDatabase::hasFamily(QStringLiteral("굴림체")));
        {
            TIniFile ini(UF_UserIniPath());
            ini.WriteString("Setup", "FontName", stored);
            ini.WriteInteger("Setup", "FontSize", 12);
        }
        TScriptedUi ui;
        TdlgEnv d;
        d.show();
        QCOMPARE(d.pnFont->text(), stored + QStringLiteral(", 12"));
        ui.answer(TUiRequest::Font, TUiAnswer{}); // cancelled: nothing changes
        d.btnFont->click();
        QCOMPARE(d.pnFont->text(), stored + QStringLiteral(", 12"));
        // The cancelled request is the only one recorded, and its font is what the dialog was
        // opened on.
        QCOMPARE(ui.shown.size(), 1);
        const QFont offered = ui.shown.first().font;
        // The family Qt really resolves for the stored name at size 12. The dialog must offer this
        // family, not the uninstalled stored name.
        const QString inUse = QFontInfo(QFont(stored, 12)).family();
        QVERIFY(QFontDatabase::families().contains(offered.family())); // as the dialog lists it
        QCOMPARE(offered.family(), inUse);
        QCOMPARE(offered.pointSize(), 12);
        QVERIFY(!offered.bold() && !offered.italic());
        QCOMPARE(offered.weight(), QFont::Normal);
        // the style the dialog selects is the family's plain face by its own name
        QVERIFY(QFontDatabase::styles(offered.family()).contains(offered.styleName()));
        QCOMPARE(QFontDatabase::weight(offered.family(), offered.styleName()), int(QFont::Normal));
        QVERIFY(!QFontDatabase::italic(offered.family(), offered.styleName()));
        TUiAnswer font; // the size changed, the family as offered or another
        font.accepted = true;
        font.font = QFont(pickOther ? QStringLiteral("NanumGothicCoding") : offered.family(), 14);
        ui.answer(TUiRequest::Font, font);
        d.btnFont->click();
        // Keeping the offered family still shows the stored name. Picking another family shows
        // that family.
        QCOMPARE(d.pnFont->text(), written + QStringLiteral(", 14"));
        ui.expectInfo(QStringLiteral("일부 기능은 다시 시작해야지만 적용됩니다!"));
        d.btnOK->click();
        const TIniFile ini(UF_UserIniPath());
        QCOMPARE(ini.ReadString("Setup", "FontName", ""), written);
        QCOMPARE(ini.ReadInteger("Setup", "FontSize", 0), 14);
    }

    // Count is written as the text "1" and is still read as one folder. Each temporary TIniFile
    // makes a single write.
    void envRemovingLastFolderLeavesCountZero() {
        TIniFile(UF_UserIniPath()).WriteString("BackupFolder", "Count", "1");
        TIniFile(UF_UserIniPath()).WriteString("BackupFolder", "Folder1", "/only/");
        TScriptedUi ui;
        TdlgEnv d;
        d.show();
        ui.answerYes();
        // Removes through the folder list's menu action rather than the button, again confirmed by
        // answerYes.
        d.u_Folders->itmDelFolder->trigger();
        QCOMPARE(d.lxFolder->count(), 0);
        d.btnDelFolder->click(); // nothing to remove: no question
        ui.expectInfo(QStringLiteral("일부 기능은 다시 시작해야지만 적용됩니다!"));
        d.btnOK->click();
        const TIniFile ini(UF_UserIniPath());
        // Removing the last folder saves Count 0 and deletes Folder1 rather than leaving it empty.
        QCOMPARE(ini.ReadInteger("BackupFolder", "Count", -1), 0);
        QVERIFY(!ini.ValueExists("BackupFolder", "Folder1"));
    }

    void aboutShowsTitleAndVersion() {
        TScriptedUi ui;
        TdlgAbout d;
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral("프로그램 정보"));
        QCOMPARE(d.lbTitle->text(), G_AppTitle + " - " + G_Edition);
        QCOMPARE(d.lbVersion->text(), QStringLiteral("Version ") + UF_GetVersion());
        // Fixed layout: the version label ends one pixel left of the title's right edge. The mark
        // image and bvAbout sit at set offsets from the same numbers.
        QCOMPARE(d.lbVersion->geometry().right(), d.lbTitle->geometry().right() - 1);
        QCOMPARE(d.ImgMark->geometry().bottomRight(), QPoint(341 - 17, 328 - 17));
        QCOMPARE(d.bvAbout->width(), 341 - 32);
        QString started;
        UF_SetBrowserStart([&](const QUrl& AUrl) {
            started = AUrl.toString();
            return true;
        });
        d.btnWebsite->click();
        UF_SetBrowserStart({});
        QCOMPARE(started, d.u_OpenedUrl);
        QVERIFY(QUrl(d.u_OpenedUrl).isValid());
        QVERIFY(d.u_OpenedUrl.startsWith("http"));
        QVERIFY(d.u_OpenedUrl.contains(d.btnWebsite->text()));
        // Alt+X closes the dialog.
        QTest::keyClick(&d, Qt::Key_X, Qt::AltModifier);
        QVERIFY(!d.isVisible());
    }

    // Despite the name, a third row checks that the backup item also opens its dialog.
    void menuOpensEnvAndAbout_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("cls");
        QTest::newRow("env") << "itmEnv"
                             << "TdlgEnv";
        QTest::newRow("about") << "itmAbout"
                               << "TdlgAbout";
        QTest::newRow("backup") << "itmBackup"
                                << "TdlgBackup";
    }
    void menuOpensEnvAndAbout() {
        QFETCH(QString, item);
        QFETCH(QString, cls);
        TScriptedUi ui;
        TfrmMain w;
        w.show();
        QString shown;
        // Records the class of the modal dialog. Returning 0 ends it without confirming anything.
        ui.onModal([&](QDialog* d) {
            shown = QString::fromLatin1(d->metaObject()->className());
            return 0;
        });
        QAction* a = w.MenuItem(item);
        QVERIFY(a && a->isEnabled());
        // Only the backup item shows an info message before its dialog, so the message is expected
        // for that row alone.
        if (item == "itmBackup")
            ui.expectInfo(QStringLiteral("일정관리 이외에 열려진 창은 모두 종료 됩니다!"));
        a->trigger();
        QCOMPARE(shown, cls);
    }

    // The backup item stores the typed notes first, so the archive holds them.
    void backupItemSavesNotesFirst() {
        // Sets exactly one backup folder, which the backup dialog uses as its target.
        TIniFile(UF_UserIniPath()).WriteInteger("BackupFolder", "Count", 1);
        TIniFile(UF_UserIniPath()).WriteString("BackupFolder", "Folder1", folder("a"));
        TScriptedUi ui;
        TfrmMain w;
        w.show();
        // Switches to the month view and types into the month note without saving it. The backup
        // has to store this text itself.
        w.tsMain->UP_ToggleMonth();
        w.tsMain->redMonth->setPlainText(QStringLiteral("백업할 글"));
        // Inside the backup dialog, presses the backup button and returns 1 as the dialog's
        // result.
        ui.onModal([](QDialog* d) {
            static_cast<TdlgBackup*>(d)->btnBackup->click();
            return 1;
        });
        ui.expectInfo(QStringLiteral("일정관리 이외에 열려진 창은 모두 종료 됩니다!"));
        ui.expectInfo(QStringLiteral("백업이 완료되었습니다!"));
        w.UP_Backup();
        // Two info messages in this order: the notice before the dialog, then the completion
        // message.
        QCOMPARE(ui.texts(TUiRequest::Info),
                 (QStringList{QStringLiteral("일정관리 이외에 열려진 창은 모두 종료 됩니다!"),
                              QStringLiteral("백업이 완료되었습니다!")}));
        // Unpacks the timestamped archive and opens its database copy with UF_DbKey. The typed
        // note must be inside.
        TArchiveReader reader(TArchiveFormat::SevenZip);
        reader.Open(folder("a") + "larkspur8data_20261212_090000.7z");
        reader.ExtractAll(inst->file("out"));
        TDatabase copy;
        copy.Open(inst->file("out/Larkspur8.db"), UF_DbKey());
        QCOMPARE(monthNote(copy), QStringLiteral("백업할 글"));
    }

    // Quitting with AlertBackup on offers the backup before the program ends.
    void quitOffersBackup() {
        // With AlertBackup on, btnCloseClick must present TdlgBackup. Declining it with 0 still
        // lets the window close.
        TIniFile(UF_UserIniPath()).WriteBool("Backup", "AlertBackup", true);
        TIniFile(UF_UserIniPath()).WriteBool("Setup", "AlertFin", false);
        TScriptedUi ui;
        TfrmMain w;
        w.show();
        bool offered = false;
        ui.onModal([&](QDialog* d) {
            offered = qobject_cast<TdlgBackup*>(d) != nullptr;
            return 0;
        });
        ui.expectInfo(QStringLiteral("일정관리 이외에 열려진 창은 모두 종료 됩니다!"));
        w.btnCloseClick();
        QVERIFY(offered);
        QVERIFY(!w.isVisible());
    }

    void restoreItemRoundTrip() {
        // The archive is made straight from the data folder while the note reads '전'. The database
        // is then changed to '후', so a successful restore shows as the value going back.
        const QString archive = folder("a") + "b.7z";
        {
            dm->dbMain.ExecSQL("INSERT INTO pims_schym ( ym, cont ) VALUES ( '202612', '전' )");
            TBackupContent(inst->file("data/"), G_ImgPath, UF_DbKey()).UP_SaveTo(archive);
        }
        dm->dbMain.ExecSQL("UPDATE pims_schym SET cont = '후'");
        TScriptedUi ui;
        TfrmMain w;
        w.show();
        w.tsMain->UP_ToggleMonth(); // the month note in sight
        ui.chooseOpenFile(archive);
        // every restore first says that the pages close, also one that is cancelled
        const QString closing = QStringLiteral("일정관리 이외에 열려진 창은 모두 종료 됩니다!");
        // Queued in order: the closing notice and completion for the first restore, then one
        // closing notice each for the failing and the cancelled restore below.
        ui.expectInfo(closing);
        ui.expectInfo(QStringLiteral("복구가 완료되었습니다!"));
        ui.expectInfo(closing);
        ui.expectInfo(closing);
        w.MenuItem("itmRestore")->trigger();
        QCOMPARE(ui.texts(TUiRequest::Info).last(), QStringLiteral("복구가 완료되었습니다!"));
        // Both the database and the open month editor show the restored note, so the visible view
        // reloads after a restore.
        QCOMPARE(monthNote(dm->dbMain), QStringLiteral("전"));
        QCOMPARE(w.tsMain->redMonth->toPlainText(), QStringLiteral("전"));

        // a file that is no archive: the message, and the data as they were
        QFile f(folder("a") + "not.7z");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("no archive");
        f.close();
        // Changed again so the failed restore below can show that the data are left as they were.
        dm->dbMain.ExecSQL("UPDATE pims_schym SET cont = '다시'");
        ui.chooseOpenFile(f.fileName());
        ui.expectError(QStringLiteral("백업 파일을 복구할 수 없습니다!"));
        w.UP_Restore();
        // The error actually shown adds a second sentence after the expected text.
        QCOMPARE(ui.texts(TUiRequest::Error).last(),
                 QStringLiteral("백업 파일을 복구할 수 없습니다! 기존 자료는 그대로 유지됩니다."));
        QCOMPARE(monthNote(dm->dbMain), QStringLiteral("다시"));

        ui.chooseOpenFile(QString()); // cancelled: nothing happens
        w.UP_Restore();
    }
};

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TestDataDlgs)
#include "test_datadlgs.moc"
