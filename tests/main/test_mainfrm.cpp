/*
 * Drives the main window end to end against a test database and a fixed clock. It covers first
 * start without user.ini, settings read and clamped, quitting that saves setup and notes, module
 * pages, locking and unlocking, frame snapping and resizing, and print previews. A probe form is
 * registered once and stands in as a module page, so page handling is checked without a real
 * module. Each test builds its own window under a scripted UI, and the expected answers are queued
 * before the action that asks for them.
 */
#include "calendar/QelCalendar.h"
#include "core/LoginDlg.h"
#include "core/MainDM.h"
#include "core/lib/Clock.h"
#include "core/lib/IniFile.h"
#include "core/lib/LarkLib.h"
#include "main/MainFrm.h"
#include "main/PrgLst.h"
#include "main/SchBoard.h"
#include "main/WindowEdges.h"
#include "reports/ReportPreview.h"
#include "schedule/ScheduleDlg.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {
// A module page that stands in for the modules to come.
class TfrmProbe : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};
} // namespace

class TestMainFrm : public QObject, public TDbFixture {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Registered once, the factory lets UP_OpenForm create frmProbe pages by name in every
        // test.
        UP_RegisterForm("frmProbe", [](QWidget* o) { return new TfrmProbe(o); });
    }
    void init() {
        UP_OpenDb();
        // The fixed now sets the calendar date checked at start and the 202612 month key the notes
        // are saved under.
        UP_SetNow(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    }
    void cleanup() { UP_CloseDb(); }

    void firstStartWithoutIni() {
        TfrmMain w;
        w.show();
        // Without user.ini the frame takes the default 1280x720 at the origin.
        QCOMPARE(w.geometry().size(), QSize(1280, 720));
        QCOMPARE(w.pos(), QPoint(0, 0));
        QVERIFY(!w.u_IsMaximized);
        QVERIFY(!w.tsMain->MonthOpen() && !w.tsMain->WeekOpen());
        QCOMPARE(w.tsMain->qelCalMain->CalendarDate(), QDate(2026, 12, 12));
        QVERIFY(w.windowTitle().startsWith(G_AppTitle + " - " + G_Edition + " ( Version 8.0.0 )"));
    }

    void smallDesktop() {
        // A frame wider than the desktop is cut to its width and pulled to its left: x 100 becomes
        // 0 and width 1280 becomes 1024, while y and height, which fit, stay.
        QCOMPARE(UF_FitToDesktop(QRect(100, 50, 1280, 720), QRect(0, 0, 1024, 768)),
                 QRect(0, 50, 1024, 720));
        // The same holds for height: 900 on an 800-high desktop gives y 0 and height 800, and the
        // fitting x and width stay.
        QCOMPARE(UF_FitToDesktop(QRect(100, 50, 1280, 900), QRect(0, 0, 1920, 800)),
                 QRect(100, 0, 1280, 800));
        QCOMPARE(UF_FitToDesktop(QRect(100, 50, 1280, 720), QRect(0, 0, 1920, 1080)),
                 QRect(100, 50, 1280, 720));
    }

    void settingsReadAndClamped() {
        TIniFile ini(UF_UserIniPath());
        ini.WriteInteger("Setup", "MonthSchSize", 3);
        ini.WriteInteger("Setup", "WeekSchSize", 60);
        ini.WriteBool("Setup", "MonthVisible", true);
        ini.WriteBool("Setup", "AlertFin", false);
        TfrmMain w;
        w.show();
        // Out-of-range sizes from user.ini are pulled into range: 3 rises to 5 and 60 falls to 40.
        QCOMPARE(G_MonthSchSize, 5);
        QCOMPARE(G_WeekSchSize, 40);
        QVERIFY(w.tsMain->MonthOpen() && !w.tsMain->WeekOpen());
        QVERIFY(!G_AlertFin);
    }

    void quitWritesSetupAndSavesNotes() {
        TScriptedUi ui;
        TfrmMain w;
        w.show();
        w.move(40, 30);
        w.tsMain->UP_ToggleWeek();
        w.tsMain->redMonth->setPlainText(QStringLiteral("월간"));
        // The first close is answered no and the second yes, matching the two btnCloseClick calls
        // in order.
        ui.answerNo();
        w.btnCloseClick(); // asked, stays
        QVERIFY(w.isVisible());
        ui.answerYes();
        w.btnCloseClick();
        QVERIFY(!w.isVisible());
        QCOMPARE(ui.texts(TUiRequest::YesNo).last(),
                 QStringLiteral("프로그램을 종료하시겠습니까?"));
        TIniFile ini(UF_UserIniPath());
        // Quitting writes the setup keys: the moved Left, the unchanged Width, and the visibility
        // of both panes after UP_ToggleWeek.
        QCOMPARE(ini.ReadInteger("Setup", "Left", -1), 40);
        QCOMPARE(ini.ReadInteger("Setup", "Width", -1), 1280);
        QCOMPARE(ini.ReadBool("Setup", "WeekVisible", false), true);
        QCOMPARE(ini.ReadBool("Setup", "MonthVisible", true), false);
        QCOMPARE(ini.ReadBool("Setup", "Maximized", true), false);
        TQuery q(&dm->dbMain);
        q.SQL = {"SELECT cont FROM pims_schym WHERE ym = '202612'"};
        q.Open();
        // The month note typed before quitting is stored under the fixed month's key.
        QCOMPARE(q.Fields(0).AsString(), QStringLiteral("월간"));
    }

    void modulePagesAndRegistry() {
        TScriptedUi ui;
        TfrmMain w;
        w.show();
        w.UP_OpenForm("frmProbe", false);
        w.UP_OpenForm("frmProbe", false); // activated, not opened twice
        // The count of 2 is the board page plus one probe page.
        QCOMPARE(w.pgcMain->count(), 2);
        QCOMPARE(w.pgcMain->currentIndex(), 1);
        ui.expectError(QStringLiteral("등록된 프로그램이 없습니다! [frmNothing]"));
        w.UP_OpenForm("frmNothing", false);
        QCOMPARE(ui.texts(TUiRequest::Error).last(),
                 QStringLiteral("등록된 프로그램이 없습니다! [frmNothing]"));
        // closing the window with a page open is refused
        ui.expectError(QStringLiteral("을 제외한 나머지 탭을 닫고 종료하세요!"));
        // close() returns false while a module page is open; only the board page may be left when
        // quitting.
        QVERIFY(!w.close());
        QCOMPARE(ui.texts(TUiRequest::Error).last(),
                 QStringLiteral("\"일별일정/기념일\"을 제외한 나머지 탭을 닫고 종료하세요!\r\n"
                                "( ※ 강제종료시 저장되지않은 자료는 손실됩니다! )"));
        w.btnCloseClick(); // closes the page
        QCOMPARE(w.pgcMain->count(), 1);
        QCOMPARE(w.pgcMain->currentIndex(), 0);
    }

    // Quitting and locking with a save the database refuses keep the text.
    void quitAndLockWithRefusedSave() {
        TScriptedUi ui;
        TfrmMain w;
        w.show();
        G_AlertFin = false; // after the window read user.ini
        w.tsMain->UP_ToggleMonth();
        w.tsMain->redMonth->setPlainText(QStringLiteral("지킬 글"));
        // The trigger makes every insert into pims_schym abort, so saving the month note fails
        // with the database's message.
        QVERIFY(dm->dbMain.ExecSQL("CREATE TRIGGER refuse BEFORE INSERT ON pims_schym BEGIN "
                                   "SELECT RAISE(ABORT, 'refused'); END") >= 0);
        ui.expectError(QStringLiteral("refused"));
        w.UP_Lock();
        QVERIFY(!w.Locked() && w.isVisible());
        // The lock is abandoned and exactly one error, the save-failure text, is shown.
        QCOMPARE(ui.texts(TUiRequest::Error), QStringList{C_SaveErrText});

        ui.answerNo(); // "close without saving?" no
        ui.expectError(QStringLiteral("refused"));
        w.btnCloseClick();
        QVERIFY(w.isVisible());
        // Refusing to close without saving keeps the typed text in the editor.
        QCOMPARE(w.tsMain->redMonth->toPlainText(), QStringLiteral("지킬 글"));
        QCOMPARE(ui.texts(TUiRequest::YesNo), QStringList{C_CloseUnsavedText});
        ui.answerYes(); // the user's word drops it
        ui.expectError(QStringLiteral("refused"));
        w.btnCloseClick();
        QVERIFY(!w.isVisible());
        // Every queued answer was used and nothing unexpected appeared.
        QVERIFY(ui.unexpected.isEmpty() && ui.pending() == 0);
    }

    // Locking hides the day dialog too; closing the small locked window asks
    // for the login instead of quitting.
    void lockedWindowCloseUnlocks() {
        TScriptedUi ui;
        TfrmMain w;
        w.show();
        w.tsMain->UP_ShowSchedule(QDate(2026, 12, 12));
        TdlgSchedule* dlg = w.tsMain->ScheduleDialog();
        dlg->memSch->setPlainText(QStringLiteral("잠그기 전"));
        w.UP_Lock();
        QVERIFY(w.Locked() && !dlg->isVisible());
        // Locking saves the open day dialog's text first, so it is already in pims_sch when the
        // window hides.
        QCOMPARE(UF_Scalar(dm->dbMain, "SELECT cont FROM pims_sch WHERE sch_date = '2026-12-12'"),
                 QStringLiteral("잠그기 전"));
        QVERIFY(!w.LockedWindow()->close()); // no password set: the login lets the user in
        // After the login the day dialog comes back together with the window.
        QVERIFY(!w.Locked() && w.isVisible() && dlg->isVisible());
        QVERIFY(ui.unexpected.isEmpty());
    }

    void frameMovesAndSizes() {
        const QRect desk(0, 0, 1920, 1040);
        // An edge within 15 pixels snaps: left 12 goes to 0, and the bottom at 1030 goes to the
        // desktop's 1040, so y moves from 900 to 910.
        QCOMPARE(UF_SnapToEdges(QRect(12, 900, 1280, 130), desk, 15), QRect(0, 910, 1280, 130));
        // 16 pixels from the left and 20 from the top are beyond the 15-pixel margin, so nothing
        // moves.
        QCOMPARE(UF_SnapToEdges(QRect(16, 20, 100, 100), desk, 15), QRect(16, 20, 100, 100));
        // The right edge at 1930 snaps back to 1920, giving x 1820, and y -14 snaps to 0.
        QCOMPARE(UF_SnapToEdges(QRect(1830, -14, 100, 100), desk, 15), QRect(1820, 0, 100, 100));
        // A point within 3 pixels of two sides reports both edges.
        QCOMPARE(UF_EdgesAt(QPoint(1, 1), QSize(100, 100), 3), Qt::LeftEdge | Qt::TopEdge);
        QCOMPARE(UF_EdgesAt(QPoint(99, 50), QSize(100, 100), 3), Qt::Edges(Qt::RightEdge));
        QCOMPARE(UF_EdgesAt(QPoint(50, 50), QSize(100, 100), 3), Qt::Edges());
        // Dragging left and top by 500 would leave 780x300, so the size stops at the 1024x720
        // minimum with the right and bottom at 1280 and 800, giving x 256 and y 80.
        const QSize min(1024, 720);
        // Dragging the right edge by 40 adds 40 to the width; the 9-pixel vertical move has no
        // effect on a right-edge drag.
        QCOMPARE(UF_ResizeBounds(QRect(0, 0, 1280, 720), Qt::RightEdge, QPoint(40, 9), min),
                 QRect(0, 0, 1320, 720));
        // never below the minimum, the opposite edge fixed
        QCOMPARE(UF_ResizeBounds(QRect(0, 0, 1280, 800), Qt::LeftEdge | Qt::TopEdge,
                                 QPoint(500, 500), min),
                 QRect(256, 80, 1024, 720));

        TfrmMain w;
        w.show();
        const QRect before = w.geometry();
        // A press on the last pixel column grabs the right edge, and moving 50 pixels further
        // widens the frame by exactly 50.
        QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(w.width() - 1, 300));
        QTest::mouseMove(&w, QPoint(w.width() + 49, 300));
        QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(w.width() + 49, 300));
        QCOMPARE(w.geometry(), before.adjusted(0, 0, 50, 0));
    }

    // Each print item of the tool menu opens its preview.
    void printItemsOpenThePreview_data() {
        QTest::addColumn<QString>("item");
        // Each print item becomes its own data row named after it.
        for (const char* i : {"itmPrt0", "itmPrt1", "itmPrt2", "itmPrt3"})
            QTest::newRow(i) << QString::fromLatin1(i);
    }
    void printItemsOpenThePreview() {
        QFETCH(QString, item);
        TScriptedUi ui;
        TfrmMain w;
        w.show();
        w.tsMain->UP_ToggleMonth();
        w.tsMain->redMonth->setPlainText(QStringLiteral("인쇄 전"));
        QString shown;
        // The hook records the dialog's class and whether a report preview is attached, then
        // returns without printing.
        ui.onModal([&](QDialog* d) {
            shown = QString::fromLatin1(d->metaObject()->className());
            if (TReportPreview::UF_Of(d)) shown += QStringLiteral(" with the report");
            return 0;
        });
        QAction* a = w.MenuItem(item);
        QVERIFY(a && a->isEnabled());
        a->trigger();
        // Every print item must open Qt's print preview with the report attached.
        QCOMPARE(shown, QStringLiteral("QPrintPreviewDialog with the report"));
        if (item == "itmPrt3") // what is printed is what the user sees
            QCOMPARE(UF_Scalar(dm->dbMain, "SELECT cont FROM pims_schym WHERE ym = '202612'"),
                     QStringLiteral("인쇄 전"));
    }

    void diaryButtonOpensOnePage() {
        TScriptedUi ui;
        TfrmMain w;
        w.show();
        QVERIFY(w.btnDiary->isEnabled());
        w.btnDiary->click();
        w.btnDiary->click(); // activated again, not opened twice
        QCOMPARE(w.pgcMain->count(), 2);
        QCOMPARE(w.pgcMain->currentWidget()->objectName(), QStringLiteral("frmDiary"));
        QCOMPARE(w.shMenu->x(), w.btnDiary->x()); // the marker follows the page
        // With a module page active, the close button closes the page, not the window.
        w.btnCloseClick();
        QCOMPARE(w.pgcMain->count(), 1);
    }

    void lockAndUnlock() {
        // Storing a password makes unlocking go through a real password check.
        QVERIFY(dm->UF_ChgBaseValue(nullptr, UF_EncodeSecret("pw"), 1));
        TScriptedUi ui;
        TfrmMain w;
        w.show();
        w.UP_OpenForm("frmProbe", false);
        w.UP_Lock();
        QVERIFY(!w.isVisible());
        QVERIFY(w.Locked());
        QVERIFY(w.LockedWindow() && w.LockedWindow()->isVisible()); // no tray here
        // Each of the three wrong passwords raises its own error, so all three are queued before
        // the login opens.
        for (int i = 0; i < 3; ++i)
            ui.expectError(QStringLiteral("암호를 확인하세요!"));
        ui.onModal([](QDialog* d) {
            auto* login = static_cast<TdlgLogin*>(d);
            for (const char* t : {"a", "b", "c"}) {
                login->edPasswd->setText(t);
                QTest::keyClick(login->edPasswd, Qt::Key_Return);
            }
            return 0;
        });
        // After three wrong tries the login gives up, and the window stays locked and hidden.
        QVERIFY(!w.UP_Unlock());
        QVERIFY(w.Locked() && !w.isVisible());
        ui.onModal([](QDialog* d) {
            auto* login = static_cast<TdlgLogin*>(d);
            login->edPasswd->setText("pw");
            QTest::keyClick(login->edPasswd, Qt::Key_Return);
            return 1;
        });
        QVERIFY(w.LockedWindow()->findChild<QPushButton*>("btnUnlock"));
        // The unlock button on the locked window opens the login again, and this time it gets the
        // right password.
        w.LockedWindow()->findChild<QPushButton*>("btnUnlock")->click();
        QVERIFY(!w.Locked() && w.isVisible());
        QCOMPARE(w.pgcMain->currentIndex(), 1); // the page active before locking
        QVERIFY(ui.unexpected.isEmpty());
    }
};

QTEST_MAIN(TestMainFrm)
#include "test_mainfrm.moc"
