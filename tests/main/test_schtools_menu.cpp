// The schedule tools reached from the main window: the tool and
// administration menu items and the calendar's Ctrl+F.
#include "calendar/QelCalendar.h"
#include "core/MainDM.h"
#include "core/lib/Clock.h"
#include "main/MainFrm.h"
#include "main/SchBoard.h"
#include "schedule/SchBatchDlg.h"
#include "schedule/SchFindDlg.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

class TestSchToolsMenu : public QObject, public TDbFixture {
    Q_OBJECT

private slots:
    void init() {
        UP_OpenDb();
        // The fixed date puts the board in December 2026, which is why the batch's checks look at
        // the 1st and the 31st of that month.
        UP_SetNow(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    }
    void cleanup() { UP_CloseDb(); }

    void itemsOpenTheirDialogs_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("caption");
        // Each row pairs a menu item with the dialog class and caption it must open; the two batch
        // items share one class and differ only by caption.
        QTest::newRow("itmReg") << "itmReg"
                                << "TdlgSchBatch"
                                << "일정 일괄 등록";
        QTest::newRow("itmDel") << "itmDel"
                                << "TdlgSchBatch"
                                << "일정 일괄 삭제";
        QTest::newRow("itmCalcDate") << "itmCalcDate"
                                     << "TdlgCalcDate"
                                     << "날짜 계산";
        QTest::newRow("itmCalcTable") << "itmCalcTable"
                                      << "TdlgCalcTable"
                                      << "도량형 환산";
    }
    void itemsOpenTheirDialogs() {
        QFETCH(QString, item);
        QFETCH(QString, dialog);
        QFETCH(QString, caption);
        TScriptedUi ui;
        TfrmMain w;
        w.show();
        QString shown, title;
        // The hook records the class and title and closes the dialog, returning 0 so the menu
        // action ends as cancelled.
        ui.onModal([&](QDialog* d) {
            shown = QString::fromLatin1(d->metaObject()->className());
            title = d->windowTitle();
            d->close();
            return 0;
        });
        QAction* a = w.MenuItem(item);
        QVERIFY(a && a->isEnabled());
        a->trigger();
        QCOMPARE(shown, dialog);
        QCOMPARE(title, caption);
    }

    // A batch registered from the menu shows on the calendar at once.
    void batchRebuildsTheBoard() {
        TScriptedUi ui;
        TfrmMain w;
        w.show();
        // Fills in the content, accepts with the dialog's proposed period, and passes on the
        // dialog's own result.
        ui.onModal([&](QDialog* d) {
            auto* batch = static_cast<TdlgSchBatch*>(d);
            batch->memCont->setPlainText(QStringLiteral("송년회"));
            batch->btnOKClick();
            return d->result();
        });
        // The confirmation the batch raises is answered yes.
        ui.answerYes();
        w.MenuItem("itmReg")->trigger();
        // Both ends of the month carry the text, so the board was rebuilt after the batch.
        for (const QDate& d : {QDate(2026, 12, 1), QDate(2026, 12, 31)})
            QCOMPARE(w.tsMain->qelCalMain->GetData(d).Text3.trimmed(), QStringLiteral("송년회"));
    }

    // Ctrl+F in the calendar finds a day and shows its month with the day selected.
    void findShowsTheDay() {
        // Inserted straight into the table in March, while the board opens on December.
        dm->dbMain.ExecSQL("INSERT INTO pims_sch (sch_date, cont, bg_color) VALUES ('2026-03-10', "
                           "'치과 예약', 16777215)");
        TScriptedUi ui;
        TfrmMain w;
        w.show();
        QVERIFY(w.tsMain->btnFind->isEnabled());
        ui.onModal([&](QDialog* d) {
            auto* find = static_cast<TdlgSchFind*>(d);
            find->edFind->setText(QStringLiteral("치과"));
            // btnViewClick runs the search so there is a result for OK to pick.
            find->btnViewClick();
            find->btnOKClick();
            return d->result();
        });
        // Ctrl+F is sent to the calendar widget itself, which opens the find dialog.
        QTest::keyClick(w.tsMain->qelCalMain, Qt::Key_F, Qt::ControlModifier);
        // The calendar moves to March and selects the day that was found.
        QCOMPARE(w.tsMain->qelCalMain->CalendarDate(), QDate(2026, 3, 10));
        QCOMPARE(w.tsMain->qelCalMain->GetData(QDate(2026, 3, 10)).Text3,
                 QStringLiteral("치과 예약"));
    }
};

QTEST_MAIN(TestSchToolsMenu)
#include "test_schtools_menu.moc"
