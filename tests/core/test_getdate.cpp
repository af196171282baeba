/*
 * Tests the conversion between 24-hour times and a 12-hour dial, TDial12 holding a flag set by
 * "오후", an hour and a minute, and the two dialogs built on it: TdlgGetDateTime for one moment and
 * TdlgGetDate for a period. Dialog tests register TScriptedUi::onModal handlers that inspect the
 * widgets, change them, click or press keys, and return a code that UF_ExecModal passes back, so a
 * negative code from a failed check makes the comparison with Accepted or Rejected fail. The clock
 * is stubbed with UP_SetNow, and cleanup sets it back to an invalid QDateTime after each test.
 */
#include "core/GetDateDlg.h"
#include "core/GetDateTimeDlg.h"
#include "core/lib/Clock.h"
#include "tests/common/ScriptedUi.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

// Lets TDial12 be a QTest data column and pass through QFETCH.
Q_DECLARE_METATYPE(TDial12)

namespace {
// The flag is true only for the exact text "오후"; any other text, including "오전", gives false, and
// hour and minute pass through unchanged.
TDial12 dial(const QString& AP, int h, int m) {
    return {AP == QStringLiteral("오후"), h, m};
}
} // namespace

class TestGetDate : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { UP_SetNow(QDateTime()); }

    // Each row: a time of day and how the dial shows it.
    void dialShowsTime_data() {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<TDial12>("dial");
        // Midnight shows hour 0 under "오전", not 12; noon shows 12 under "오후"; later hours drop by
        // 12, e.g. 18:30 becomes "오후" 6:30.
        QTest::newRow("00:40") << QTime(0, 40) << dial("오전", 0, 40);
        QTest::newRow("00:00") << QTime(0, 0) << dial("오전", 0, 0);
        QTest::newRow("11:59") << QTime(11, 59) << dial("오전", 11, 59);
        QTest::newRow("12:05") << QTime(12, 5) << dial("오후", 12, 5);
        QTest::newRow("13:00") << QTime(13, 0) << dial("오후", 1, 0);
        QTest::newRow("18:30") << QTime(18, 30) << dial("오후", 6, 30);
        QTest::newRow("23:59") << QTime(23, 59) << dial("오후", 11, 59);
    }
    void dialShowsTime() {
        QFETCH(QTime, time);
        QFETCH(TDial12, dial);
        QCOMPARE(UF_ToDial12(time), dial);
    }

    // Each row: what the user set on the dial and the time it stands for.
    void dialGivesTime_data() {
        QTest::addColumn<TDial12>("dial");
        QTest::addColumn<QTime>("time");
        // Hour 12 means noon under either label and hour 0 means the start of that half, so "오전"
        // 12:15 is 12:15 while "오전" 0:15 is 00:15, and "오후" 0:30 is 12:30.
        QTest::newRow("오전 12:15") << dial("오전", 12, 15) << QTime(12, 15);
        QTest::newRow("오전 0:15") << dial("오전", 0, 15) << QTime(0, 15);
        QTest::newRow("오전 11:00") << dial("오전", 11, 0) << QTime(11, 0);
        QTest::newRow("오후 12:00") << dial("오후", 12, 0) << QTime(12, 0);
        QTest::newRow("오후 0:30") << dial("오후", 0, 30) << QTime(12, 30);
        QTest::newRow("오후 6:30") << dial("오후", 6, 30) << QTime(18, 30);
        QTest::newRow("오후 11:59") << dial("오후", 11, 59) << QTime(23, 59);
    }
    void dialGivesTime() {
        QFETCH(TDial12, dial);
        QFETCH(QTime, time);
        QCOMPARE(UF_FromDial12(dial), time);
    }

    void everyMinuteSurvivesTheDial() {
        // Round-trips all 1440 minutes of a day, so no time is lost or doubled by the dial and the
        // hour never leaves 0 to 12.
        for (int m = 0; m < 24 * 60; ++m) {
            const QTime t(m / 60, m % 60);
            const TDial12 d = UF_ToDial12(t);
            QVERIFY(d.Hour >= 0 && d.Hour <= 12);
            QCOMPARE(UF_FromDial12(d), t);
        }
    }

    // Each row: the preset, what the dialog shows, what the user changes
    // (an empty AP keeps the dial as shown) and what comes back.
    void dateTimeDialog_data() {
        QTest::addColumn<QDateTime>("preset");
        QTest::addColumn<TDial12>("shown");
        QTest::addColumn<QString>("setAP");
        QTest::addColumn<int>("setHour");
        QTest::addColumn<int>("setMinute");
        QTest::addColumn<QDateTime>("result");
        // Every row uses this one date, which the handler also checks stays unchanged in the date
        // editor.
        const QDate day(2024, 2, 29);
        QTest::newRow("12:30 unchanged") << QDateTime(day, QTime(12, 30)) << dial("오후", 12, 30)
                                         << QString() << 0 << 0 << QDateTime(day, QTime(12, 30));
        QTest::newRow("00:40 unchanged") << QDateTime(day, QTime(0, 40)) << dial("오전", 0, 40)
                                         << QString() << 0 << 0 << QDateTime(day, QTime(0, 40));
        // A preset of 18:30:45 comes back as 18:30, since the dial holds no seconds.
        QTest::newRow("seconds dropped") << QDateTime(day, QTime(18, 30, 45)) << dial("오후", 6, 30)
                                         << QString() << 0 << 0 << QDateTime(day, QTime(18, 30));
        QTest::newRow("to 오전 12:15")
            << QDateTime(day, QTime(9, 0)) << dial("오전", 9, 0) << QStringLiteral("오전") << 12
            << 15 << QDateTime(day, QTime(12, 15));
        // Switching "오후" 6:00 to "오전" 0:15 crosses the day's start and gives 00:15 on the same
        // date.
        QTest::newRow("to 오전 0:15")
            << QDateTime(day, QTime(18, 0)) << dial("오후", 6, 0) << QStringLiteral("오전") << 0
            << 15 << QDateTime(day, QTime(0, 15));
        QTest::newRow("to 오후 7:05")
            << QDateTime(day, QTime(7, 5)) << dial("오전", 7, 5) << QStringLiteral("오후") << 7 << 5
            << QDateTime(day, QTime(19, 5));
    }
    void dateTimeDialog() {
        QFETCH(QDateTime, preset);
        QFETCH(TDial12, shown);
        QFETCH(QString, setAP);
        QFETCH(int, setHour);
        QFETCH(int, setMinute);
        QFETCH(QDateTime, result);
        TScriptedUi ui;
        TdlgGetDateTime dlg;
        dlg.r_DateTime = preset;
        // Returns -1 if the dial does not show the expected time and -2 if the date differs;
        // neither equals Accepted, so the comparison below fails.
        ui.onModal([&](QDialog*) {
            const TDial12 seen{dlg.cbxAP->currentText() == QStringLiteral("오후"),
                               dlg.edHour->value(), dlg.edMinute->value()};
            if (!(seen == shown)) return -1;
            if (dlg.dteDate->date() != preset.date()) return -2;
            // An empty setAP leaves all three dial widgets as shown; otherwise label, hour and
            // minute are all set before OK.
            if (!setAP.isEmpty()) {
                dlg.cbxAP->setCurrentText(setAP);
                dlg.edHour->setValue(setHour);
                dlg.edMinute->setValue(setMinute);
            }
            QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
            return dlg.result();
        });
        QCOMPARE(UF_ExecModal(&dlg), int(QDialog::Accepted));
        QVERIFY(dlg.r_OK);
        QCOMPARE(dlg.r_DateTime, result);
        QVERIFY(ui.unexpected.isEmpty());
    }

    // The constructor takes the stubbed now including its seconds, so 15:07:30 is r_DateTime while
    // the dial shows "오후" 3:07, and r_OK stays false until confirmed.
    void dateTimeStartsAtNow() {
        const QDateTime now(QDate(2013, 2, 14), QTime(15, 7, 30));
        UP_SetNow(now);
        TdlgGetDateTime dlg;
        QCOMPARE(dlg.r_DateTime, now);
        dlg.show();
        QCOMPARE(dlg.cbxAP->currentText(), QStringLiteral("오후"));
        QCOMPARE(dlg.edHour->value(), 3);
        QCOMPARE(dlg.edMinute->value(), 7);
        QVERIFY(!dlg.r_OK);
    }

    // Cancelling by button or Esc leaves the result as it was.
    void closingWithoutConfirming_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::newRow("cancel button") << 0 << 0;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier);
    }
    void closingWithoutConfirming() {
        QFETCH(int, key);
        QFETCH(int, mods);
        const QDateTime preset(QDate(2020, 5, 1), QTime(8, 0));
        TScriptedUi ui;
        TdlgGetDateTime timeDlg;
        timeDlg.r_DateTime = preset;
        TdlgGetDate periodDlg;
        // Key 0 means the dialog's cancel button; any other key is sent to the given focus widget.
        auto close = [&](QPushButton* cancel, QWidget* focus) {
            if (key == 0)
                QTest::mouseClick(cancel, Qt::LeftButton);
            else
                QTest::keyClick(focus, Qt::Key(key), Qt::KeyboardModifiers(mods));
        };
        // Registered in the order the two dialogs are run below; the hour is changed to 11 first,
        // so an unchanged r_DateTime afterwards shows the edit was discarded.
        ui.onModal([&](QDialog*) {
            timeDlg.edHour->setValue(11);
            close(timeDlg.btnCancel, timeDlg.edHour);
            // -1 if the dialog is still visible, meaning the cancel did not close it.
            return timeDlg.isVisible() ? -1 : timeDlg.result();
        });
        ui.onModal([&](QDialog*) {
            close(periodDlg.btnCancel, periodDlg.dteTo);
            return periodDlg.isVisible() ? -1 : periodDlg.result();
        });
        QCOMPARE(UF_ExecModal(&timeDlg), int(QDialog::Rejected));
        QCOMPARE(UF_ExecModal(&periodDlg), int(QDialog::Rejected));
        QVERIFY(!timeDlg.r_OK);
        QCOMPARE(timeDlg.r_DateTime, preset);
        QVERIFY(!periodDlg.r_OK);
    }

    void ctrlOConfirms() {
        // Ctrl+O from inside an editor accepts: the time dialog returns the stubbed 9:41 and the
        // period dialog's end date is the last day of that month, 2013-02-28.
        UP_SetNow(QDateTime(QDate(2013, 2, 14), QTime(9, 41)));
        TScriptedUi ui;
        TdlgGetDateTime timeDlg;
        TdlgGetDate periodDlg;
        ui.onModal([&](QDialog*) {
            QTest::keyClick(timeDlg.edMinute, Qt::Key_O, Qt::ControlModifier);
            return timeDlg.result();
        });
        ui.onModal([&](QDialog*) {
            QTest::keyClick(periodDlg.dteTo, Qt::Key_O, Qt::ControlModifier);
            return periodDlg.result();
        });
        QCOMPARE(UF_ExecModal(&timeDlg), int(QDialog::Accepted));
        QCOMPARE(timeDlg.r_DateTime, QDateTime(QDate(2013, 2, 14), QTime(9, 41)));
        QCOMPARE(UF_ExecModal(&periodDlg), int(QDialog::Accepted));
        QCOMPARE(periodDlg.r_TDate, QDate(2013, 2, 28));
        QVERIFY(timeDlg.r_OK && periodDlg.r_OK);
    }

    void enterMovesOnInsteadOfConfirming() {
        TdlgGetDateTime dlg;
        dlg.show();
        dlg.edMinute->setFocus();
        // Return in the minute editor moves focus on and leaves the dialog open and unconfirmed.
        QTest::keyClick(dlg.edMinute, Qt::Key_Return);
        QVERIFY(dlg.isVisible());
        QVERIFY(!dlg.r_OK);
        QVERIFY(!dlg.edMinute->hasFocus());
    }

    void openListTurnsFocusMovingOff() {
        TdlgGetDateTime dlg;
        dlg.show();
        // Tag is 0 while the AP list is closed, 1 while its popup is open, and 0 again after it
        // closes.
        QCOMPARE(dlg.Tag, 0);
        dlg.cbxAP->showPopup();
        QCOMPARE(dlg.Tag, 1);
        dlg.cbxAP->hidePopup();
        QCOMPARE(dlg.Tag, 0);
    }

    void monthPeriod_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("February 2013")
            << QDate(2013, 2, 14) << QDate(2013, 2, 1) << QDate(2013, 2, 28);
        QTest::newRow("leap February")
            << QDate(2012, 2, 29) << QDate(2012, 2, 1) << QDate(2012, 2, 29);
        QTest::newRow("December") << QDate(2013, 12, 1) << QDate(2013, 12, 1)
                                  << QDate(2013, 12, 31);
        QTest::newRow("April") << QDate(2024, 4, 30) << QDate(2024, 4, 1) << QDate(2024, 4, 30);
    }
    void monthPeriod() {
        QFETCH(QDate, day);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        // The period runs from the first to the last day of the given day's month, e.g. 2012-02-29
        // gives 2012-02-01 to 2012-02-29 and 2013-02-14 ends on 2013-02-28; with now stubbed to
        // that day the dialog starts on the same period.
        QCOMPARE(UF_MonthPeriod(day), std::make_pair(from, to));
        UP_SetNow(QDateTime(day, QTime(23, 59)));
        TdlgGetDate dlg;
        dlg.show();
        QCOMPARE(dlg.dteFrom->date(), from);
        QCOMPARE(dlg.dteTo->date(), to);
        QCOMPARE(dlg.r_FDate, from);
        QCOMPARE(dlg.r_TDate, to);
    }

    // Each row: the dates entered; the period comes back as entered.
    void periodAsEntered_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("in order") << QDate(2013, 1, 5) << QDate(2013, 3, 1);
        // From after To is returned as entered, not swapped.
        QTest::newRow("reversed") << QDate(2013, 3, 10) << QDate(2013, 3, 1);
        QTest::newRow("one day") << QDate(2013, 3, 10) << QDate(2013, 3, 10);
    }
    void periodAsEntered() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        // Fixes the dialog's starting dates before the handler replaces them with the row's dates.
        UP_SetNow(QDateTime(QDate(2013, 2, 14), QTime(9, 0)));
        TScriptedUi ui;
        TdlgGetDate dlg;
        ui.onModal([&](QDialog*) {
            dlg.dteFrom->setDate(from);
            dlg.dteTo->setDate(to);
            QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
            return dlg.result();
        });
        QCOMPARE(UF_ExecModal(&dlg), int(QDialog::Accepted));
        QVERIFY(dlg.r_OK);
        QCOMPARE(dlg.r_FDate, from);
        QCOMPARE(dlg.r_TDate, to);
    }
};

QTEST_MAIN(TestGetDate)
#include "test_getdate.moc"
