#include "calendar/QelCalendar.h"
#include "core/Clock.h"
#include "core/IniFile.h"
#include "core/LarkLib.h"
#include "core/LoginDlg.h"
#include "core/MainDM.h"
#include "main/MainFrm.h"
#include "main/PrgLst.h"
#include "main/SchBoard.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <memory>

namespace {
// A module page that stands in for the modules to come.
class TfrmProbe : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};
} // namespace

class TestMainFrm : public QObject {
    Q_OBJECT
    std::unique_ptr<TTestInstall> inst;
    std::unique_ptr<TdmMain> dm;

private slots:
    void initTestCase() {
        UP_RegisterForm("frmProbe", [](QWidget* o) { return new TfrmProbe(o); });
    }
    void init() {
        inst = std::make_unique<TTestInstall>();
        dm = std::make_unique<TdmMain>();
        UP_SetNow(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    }
    void cleanup() {
        dm.reset();
        inst.reset();
        UP_SetNow(QDateTime());
    }

    void firstStartWithoutIni() {
        TfrmMain w;
        w.show();
        QCOMPARE(w.geometry().size(), QSize(1280, 720));
        QCOMPARE(w.pos(), QPoint(0, 0));
        QVERIFY(!w.u_IsMaximized);
        QVERIFY(!w.tsMain->MonthOpen() && !w.tsMain->WeekOpen());
        QCOMPARE(w.tsMain->qelCalMain->CalendarDate(), QDate(2026, 12, 12));
        QVERIFY(w.windowTitle().startsWith(G_AppTitle + " - " + G_Edition + " ( Version 8.0.0 )"));
    }

    void smallDesktop() {
        QCOMPARE(UF_FitToDesktop(QRect(100, 50, 1280, 720), QRect(0, 0, 1024, 768)),
                 QRect(0, 50, 1024, 720));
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
        QCOMPARE(G_MonthSchSize, 5);
        QCOMPARE(G_WeekSchSize, 40);
        QVERIFY(w.tsMain->MonthOpen() && !w.tsMain->WeekOpen());
        QVERIFY(!G_AlertFin);
        G_AlertFin = true;
    }

    void quitWritesSetupAndSavesNotes() {
        TScriptedUi ui;
        TfrmMain w;
        w.show();
        w.move(40, 30);
        w.tsMain->UP_ToggleWeek();
        w.tsMain->redMonth->setPlainText(QStringLiteral("월간"));
        ui.answerNo();
        w.btnCloseClick(); // asked, stays
        QVERIFY(w.isVisible());
        ui.answerYes();
        w.btnCloseClick();
        QVERIFY(!w.isVisible());
        QCOMPARE(ui.texts(TUiRequest::YesNo).last(),
                 QStringLiteral("프로그램을 종료하시겠습니까?"));
        TIniFile ini(UF_UserIniPath());
        QCOMPARE(ini.ReadInteger("Setup", "Left", -1), 40);
        QCOMPARE(ini.ReadInteger("Setup", "Width", -1), 1280);
        QCOMPARE(ini.ReadBool("Setup", "WeekVisible", false), true);
        QCOMPARE(ini.ReadBool("Setup", "MonthVisible", true), false);
        QCOMPARE(ini.ReadBool("Setup", "Maximized", true), false);
        TQuery q(&dm->dbMain);
        q.SQL = {"SELECT cont FROM pims_schym WHERE ym = '202612'"};
        q.Open();
        QCOMPARE(q.Fields(0).AsString(), QStringLiteral("월간"));
    }

    void modulePagesAndRegistry() {
        TScriptedUi ui;
        TfrmMain w;
        w.show();
        w.UP_OpenForm("frmProbe", false);
        w.UP_OpenForm("frmProbe", false); // activated, not opened twice
        QCOMPARE(w.pgcMain->count(), 2);
        QCOMPARE(w.pgcMain->currentIndex(), 1);
        w.UP_OpenForm("frmNothing", false);
        QCOMPARE(ui.texts(TUiRequest::Error).last(),
                 QStringLiteral("등록된 프로그램이 없습니다! [frmNothing]"));
        // closing the window with a page open is refused
        QVERIFY(!w.close());
        QCOMPARE(ui.texts(TUiRequest::Error).last(),
                 QStringLiteral("\"일별일정/기념일\"을 제외한 나머지 탭을 닫고 종료하세요!\r\n"
                                "( ※ 강제종료시 저장되지않은 자료는 손실됩니다! )"));
        w.btnCloseClick(); // closes the page
        QCOMPARE(w.pgcMain->count(), 1);
        QCOMPARE(w.pgcMain->currentIndex(), 0);
    }

    void lockAndUnlock() {
        QVERIFY(dm->UF_ChgBaseValue(nullptr, UF_EncodeSecret("pw"), 1));
        TScriptedUi ui;
        TfrmMain w;
        w.show();
        w.UP_OpenForm("frmProbe", false);
        w.UP_Lock();
        QVERIFY(!w.isVisible());
        QVERIFY(w.Locked());
        QVERIFY(w.LockedWindow() && w.LockedWindow()->isVisible()); // no tray here
        ui.onModal([](QDialog* d) {
            auto* login = static_cast<TdlgLogin*>(d);
            for (const char* t : {"a", "b", "c"}) {
                login->edPasswd->setText(t);
                QTest::keyClick(login->edPasswd, Qt::Key_Return);
            }
            return 0;
        });
        QVERIFY(!w.UP_Unlock());
        QVERIFY(w.Locked() && !w.isVisible());
        ui.onModal([](QDialog* d) {
            auto* login = static_cast<TdlgLogin*>(d);
            login->edPasswd->setText("pw");
            QTest::keyClick(login->edPasswd, Qt::Key_Return);
            return 1;
        });
        QVERIFY(w.LockedWindow()->findChild<QPushButton*>("btnUnlock"));
        w.LockedWindow()->findChild<QPushButton*>("btnUnlock")->click();
        QVERIFY(!w.Locked() && w.isVisible());
        QCOMPARE(w.pgcMain->currentIndex(), 1); // the page active before locking
        QVERIFY(ui.unexpected.isEmpty());
    }
};

QTEST_MAIN(TestMainFrm)
#include "test_mainfrm.moc"
