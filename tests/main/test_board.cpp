/*
 * Drives a TSchBoard month board against a test database and checks that week and month notes are
 * stored under the right keys, that every way of leaving a month or a day saves first and stays
 * put when that save fails, and that calendar cells show schedules, holidays and markers. init
 * opens the database, pins the clock to 9:00 on 10 March 2015 and builds a new board with both
 * note panes open; cleanup frees the board before closing the database. Failed saves are forced
 * with triggers that RAISE(ABORT), and TScriptedUi scripts and records every message box the board
 * would show.
 */
#include "calendar/QelCalendar.h"
#include "core/MainDM.h"
#include "core/lib/Clock.h"
#include "core/lib/Cp949.h"
#include "core/lib/IniFile.h"
#include "core/lib/LarkLib.h"
#include "main/BoardRules.h"
#include "main/SchBoard.h"
#include "modules/diary/DiaryDlg.h"
#include "schedule/ScheduleDlg.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <memory>

class TestBoard : public QObject, public TDbFixture {
    Q_OBJECT
    std::unique_ptr<TSchBoard> board;

    // A negative ExecSQL result counts as failure; QVERIFY inside this helper only returns from
    // the helper, so the calling test carries on after a failed statement.
    void sql(const QString& s) { QVERIFY(dm->dbMain.ExecSQL(s) >= 0); }
    // A database that refuses to store: every insert into ATable fails.
    void refuseInserts(const QString& ATable) {
        // Naming the trigger refuse_<table> lets tests DROP it again by that name; RAISE(ABORT)
        // fails the insert with the message "refused", which the tests expect as the raw error.
        sql(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE INSERT ON %1 BEGIN SELECT "
                           "RAISE(ABORT, 'refused'); END")
                .arg(ATable));
    }
    // Returns the first value of the query as text, so counts are compared as strings like "0" or
    // "6".
    QString scalar(const QString& s) { return UF_Scalar(dm->dbMain, s); }
    // Walks forward one day at a time for up to 120 days from `from` until the lunar code of the
    // day equals `lunar`, and returns an invalid QDate if none does; the tests pass 20120305 and
    // its negative for the ordinary and the leap month.
    QDate dateOfLunar(int lunar, const QDate& from) {
        for (QDate d = from; d < from.addDays(120); d = d.addDays(1))
            if (board->qelCalMain->Lunar()->GetLunarI(d) == lunar) return d;
        return {};
    }

private slots:
    void init() {
        UP_OpenDb();
        // With the clock pinned, "today" and the change stamps are the same on every run; the
        // route test moves it on later.
        UP_SetNow(QDateTime(QDate(2015, 3, 10), QTime(9, 0)));
        board = std::make_unique<TSchBoard>();
        board->resize(1200, 700);
        // the panes the notes are typed in
        board->UP_ToggleMonth();
        // With both panes open the note widgets exist; notePanesBuiltOnFirstOpening shows they are
        // null before the first toggle.
        board->UP_ToggleWeek();
    }
    void cleanup() {
        board.reset();
        UP_CloseDb();
    }

    void weekKeys() {
        QStringList march;
        // Each key is the ISO week-year followed by the two-digit ISO week of the given date; for
        // the Sunday that starts a grid row this is the week that Sunday ends, e.g. Sunday 1 March
        // 2015 closes ISO week 9 (23 February to 1 March), giving 201509.
        for (int r = 0; r < 6; ++r)
            march << UF_WeekKey(QDate(2015, 3, 1).addDays(7 * r));
        QCOMPARE(march, (QStringList{"201509", "201510", "201511", "201512", "201513", "201514"}));
        QCOMPARE(UF_WeekKey(QDate(2015, 12, 27)), QStringLiteral("201552"));
        QCOMPARE(UF_WeekKey(QDate(2016, 1, 3)), QStringLiteral("201553")); // ISO week-year
        QCOMPARE(UF_WeekKey(QDate(2016, 1, 10)), QStringLiteral("201601"));
        // 1 January and 31 December 2023 are both Sundays of a week 52: two keys
        QCOMPARE(UF_WeekKey(QDate(2023, 1, 1)), QStringLiteral("202252"));
        QCOMPARE(UF_WeekKey(QDate(2023, 12, 31)), QStringLiteral("202352"));
    }

    // Every row of a grid that crosses the new year keeps its note.
    void januaryWeekNotes_data() {
        QTest::addColumn<QDate>("month");
        // Januaries whose first grid rows lie in the previous week-year, plus a December whose
        // last row meets the next year.
        for (int y : {2012, 2016, 2017, 2023})
            QTest::newRow(qPrintable(QString::number(y))) << QDate(y, 1, 1);
        QTest::newRow("2023-12") << QDate(2023, 12, 1);
    }
    void januaryWeekNotes() {
        QFETCH(QDate, month);
        TScriptedUi ui;
        board->UP_ShowMonth(month);
        // A note in each of the six rows, then a move two months on saves them all silently; six
        // distinct keys prove that no two rows fell onto one key across the year boundary.
        for (int r = 0; r < 6; ++r)
            board->redWeek[size_t(r)]->setPlainText(QStringLiteral("주%1").arg(r));
        // UP_ShowMonth returns true only when the move, including the save before it, went
        // through.
        QVERIFY(board->UP_ShowMonth(month.addMonths(2)));
        QCOMPARE(scalar("SELECT COUNT(DISTINCT sch_week) FROM pims_schw"), QStringLiteral("6"));
        QVERIFY(board->UP_ShowMonth(month));
        for (int r = 0; r < 6; ++r)
            QCOMPARE(board->redWeek[size_t(r)]->toPlainText(), QStringLiteral("주%1").arg(r));
        // No message box may appear anywhere in the round trip.
        QVERIFY(ui.shown.isEmpty());
    }

    // January and December 2023 both have a row keyed week 52, but of different week-years (202252
    // and 202352), so neither note may show up in the other grid.
    void decemberAndJanuaryNotesKeptApart() {
        TScriptedUi ui;
        board->UP_ShowMonth(QDate(2023, 1, 1)); // first row: Sunday 1 January 2023
        board->redWeek[0]->setPlainText(QStringLiteral("새해"));
        board->UP_ShowMonth(QDate(2023, 12, 1)); // last row: Sunday 31 December 2023
        QCOMPARE(board->WeekKey(5), QStringLiteral("202352"));
        // The December row starts empty, so January's week-52 note has not leaked onto it.
        QCOMPARE(board->redWeek[5]->toPlainText(), QString());
        board->redWeek[5]->setPlainText(QStringLiteral("송년"));
        // Moving back saves the December note before January loads.
        board->UP_ShowMonth(QDate(2023, 1, 1));
        QCOMPARE(board->redWeek[0]->toPlainText(), QStringLiteral("새해"));
        QCOMPARE(scalar("SELECT cont FROM pims_schw WHERE sch_week = '202352'"),
                 QStringLiteral("송년"));
    }

    void monthNoteSavedUnderShownMonth() {
        TScriptedUi ui;
        // May already has a note, so saving March's text under the newly chosen month would
        // overwrite it.
        sql("INSERT INTO pims_schym (ym, cont) VALUES ('201505', '오월')");
        board->UP_ShowMonth(QDate(2015, 3, 1));
        board->redMonth->setPlainText(QStringLiteral("삼월"));
        board->cbxMonth->setCurrentIndex(4); // the user picks May
        QCOMPARE(board->qelCalMain->Month(), 5);
        // The March note was stored under 201503 before May's note was loaded into the box.
        QCOMPARE(scalar("SELECT cont FROM pims_schym WHERE ym = '201503'"), QStringLiteral("삼월"));
        QCOMPARE(board->redMonth->toPlainText(), QStringLiteral("오월"));
    }

    // Every way to another month with a save the database refuses: the board
    // stays on its month with the text, and leaves once the save goes through.
    void waysOutKeepTextOnRefusedSave_data() {
        QTest::addColumn<QString>("way");
        for (const char* w : {"next month", "previous year", "month box", "year box", "PageDown",
                              "Left on first cell", "today"})
            QTest::newRow(w) << QString::fromLatin1(w);
    }
    // Each route must first save the notes; with pims_schw refusing inserts, the board has to show
    // one error and stay where it is with nothing lost.
    void waysOutKeepTextOnRefusedSave() {
        QFETCH(QString, way);
        TScriptedUi ui;
        board->show();
        board->UP_ShowMonth(QDate(2015, 3, 10));
        board->redWeek[2]->setPlainText(QStringLiteral("주간"));
        board->redMonth->setPlainText(QStringLiteral("월간"));
        refuseInserts("pims_schw");
        auto goOut = [&] {
            if (way == "next month")
                board->btnNextMonth->click();
            else if (way == "previous year")
                board->btnPreYear->click();
            else if (way == "month box")
                board->cbxMonth->setCurrentIndex(6);
            else if (way == "year box") {
                board->edYear->setValue(2019);
                // setValue alone is not acted on here; the test emits editingFinished itself as
                // the commit of a typed year.
                emit board->edYear->editingFinished();
            } else if (way == "PageDown")
                QTest::keyClick(board->qelCalMain, Qt::Key_PageDown);
            else if (way == "Left on first cell") {
                // From the first cell of the grid, Left steps outside the month.
                board->qelCalMain->GoToDate(board->qelCalMain->StartDate());
                QTest::keyClick(board->qelCalMain, Qt::Key_Left);
            } else
                board->btnToday->click();
        };
        // Moving the clock to August 2016 makes the today button a real move away from March 2015.
        UP_SetNow(QDateTime(QDate(2016, 8, 1), QTime(9, 0)));
        ui.expectError(QStringLiteral("refused"));
        goOut();
        // Exactly one error box, with C_SaveErrText, not the raw "refused" message.
        QCOMPARE(ui.texts(TUiRequest::Error), QStringList{C_SaveErrText});
        QCOMPARE(board->qelCalMain->Month(), 3);
        QCOMPARE(board->qelCalMain->Year(), 2015);
        // Index 2 of the month box is March, so the box is set back as well as the calendar.
        QCOMPARE(board->cbxMonth->currentIndex(), 2);
        QCOMPARE(board->edYear->value(), 2015);
        QCOMPARE(board->redWeek[2]->toPlainText(), QStringLiteral("주간"));
        QCOMPARE(board->redMonth->toPlainText(), QStringLiteral("월간"));
        QVERIFY(board->btnSaveW->isEnabled());
        // The week and month notes are saved together: the week insert fails, so the month note is
        // not stored either, although pims_schym refuses nothing.
        QCOMPARE(scalar("SELECT COUNT(*) FROM pims_schym"), QStringLiteral("0")); // all or nothing

        sql("DROP TRIGGER refuse_pims_schw");
        // The same route, now let through, leaves the month and stores both notes; row 2 of the
        // March 2015 grid begins on Sunday 15 March, ISO week 11, hence key 201511.
        goOut();
        QVERIFY(board->qelCalMain->Year() != 2015 || board->qelCalMain->Month() != 3);
        QCOMPARE(scalar("SELECT cont FROM pims_schw WHERE sch_week = '201511'"),
                 QStringLiteral("주간"));
        QCOMPARE(scalar("SELECT cont FROM pims_schym WHERE ym = '201503'"), QStringLiteral("월간"));
    }

    // The day dialog: another day or closing, with a save the database refuses.
    void dayDialogWaysOutOnRefusedSave() {
        TScriptedUi ui;
        board->UP_ShowMonth(QDate(2015, 3, 1));
        board->UP_ShowSchedule(QDate(2015, 3, 14));
        TdlgSchedule* dlg = board->ScheduleDialog();
        dlg->memSch->setPlainText(QStringLiteral("지키기"));
        refuseInserts("pims_sch");
        ui.expectError(QStringLiteral("refused"));
        board->qelCalMain->GoToDate(QDate(2015, 3, 15));
        // Asking for the 15th first saves the 14th; that save is refused, so the dialog and the
        // calendar both go back to the 14th.
        board->UP_ShowSchedule(QDate(2015, 3, 15));
        QCOMPARE(ui.texts(TUiRequest::Error).size(), 1);
        QCOMPARE(dlg->u_Date, QDate(2015, 3, 14)); // stays on its day
        QCOMPARE(board->qelCalMain->CalendarDate(), QDate(2015, 3, 14));
        QCOMPARE(dlg->memSch->toPlainText(), QStringLiteral("지키기"));

        ui.expectError(QStringLiteral("refused"));
        ui.answerNo(); // Esc: not saved, "close without saving?" no
        // Esc tries the save again and, since it fails, asks whether to close without saving.
        QTest::keyClick(dlg->memSch, Qt::Key_Escape);
        QCOMPARE(ui.texts(TUiRequest::YesNo), QStringList{C_CloseUnsavedText});
        QVERIFY(board->ScheduleDialog() && dlg->isVisible());
        QCOMPARE(dlg->memSch->toPlainText(), QStringLiteral("지키기"));
        sql("DROP TRIGGER refuse_pims_sch");
        // With the trigger gone, closing saves the day; QTRY waits because the dialog is freed
        // only after close returns.
        dlg->close();
        QTRY_VERIFY(!board->ScheduleDialog());
        QCOMPARE(scalar("SELECT cont FROM pims_sch WHERE sch_date = '2015-03-14'"),
                 QStringLiteral("지키기"));
        QVERIFY(ui.unexpected.isEmpty());
    }

    // The change stamp is part of the day's save: refused, nothing of the
    // day is stored and every box keeps its text for the next try.
    void daySaveWithRefusedStamp() {
        TScriptedUi ui;
        board->UP_ShowMonth(QDate(2015, 3, 1));
        board->UP_ShowSchedule(QDate(2015, 3, 14));
        TdlgSchedule* dlg = board->ScheduleDialog();
        // Keeps the 14 March solar anniversary text as it was, to show later that the refused save
        // left it unchanged.
        const QString solar =
            scalar("SELECT ifnull(cont, '') FROM pims_hday WHERE gbn = '+' AND md = '0314'");
        dlg->memSch->setPlainText(QStringLiteral("일정"));
        dlg->memSolar->setPlainText(QStringLiteral("기념"));
        // Refuses only the update of the pims_env row with gbn 0 and base_code 0, the change
        // stamp, so the day's own inserts get through until the stamp update aborts the save.
        sql("CREATE TRIGGER refuse_stamp BEFORE UPDATE ON pims_env WHEN OLD.gbn = 0 AND "
            "OLD.base_code = 0 BEGIN SELECT RAISE(ABORT, 'refused'); END");
        ui.answer(TUiRequest::Error, TScriptedUi::code(C_IdOk));
        QVERIFY(!dlg->UP_SaveData(false));
        QCOMPARE(ui.texts(TUiRequest::Error), QStringList{C_DbErrText});
        // The failed save must roll back and not leave a transaction open that would take in later
        // writes.
        QVERIFY(!dm->dbMain.InTransaction());
        QCOMPARE(scalar("SELECT COUNT(*) FROM pims_sch WHERE sch_date = '2015-03-14'"),
                 QStringLiteral("0"));
        QCOMPARE(scalar("SELECT ifnull(cont, '') FROM pims_hday WHERE gbn = '+' AND md = '0314'"),
                 solar);
        QCOMPARE(dlg->memSch->toPlainText(), QStringLiteral("일정"));
        sql("DROP TRIGGER refuse_stamp");
        // The same dialog, texts untouched, now saves both the schedule and the anniversary.
        QVERIFY(dlg->UP_SaveData(false));
        QCOMPARE(scalar("SELECT cont FROM pims_sch WHERE sch_date = '2015-03-14'"),
                 QStringLiteral("일정"));
        QCOMPARE(scalar("SELECT cont FROM pims_hday WHERE gbn = '+' AND md = '0314'"),
                 QStringLiteral("기념"));
    }

    void navigation_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("delta");
        QTest::addColumn<bool>("years");
        QTest::addColumn<QDate>("lands");
        // Going back lands on the last day of the target month (29 February in 2016, 28 in 2015,
        // 31 December), going forward on the first, both for months and for years.
        QTest::newRow("back from March, leap year")
            << 2016 << 3 << -1 << false << QDate(2016, 2, 29);
        QTest::newRow("back from March") << 2015 << 3 << -1 << false << QDate(2015, 2, 28);
        QTest::newRow("back from January") << 2015 << 1 << -1 << false << QDate(2014, 12, 31);
        QTest::newRow("forward from December") << 2015 << 12 << 1 << false << QDate(2016, 1, 1);
        QTest::newRow("year back") << 2016 << 2 << -1 << true << QDate(2015, 2, 28);
        QTest::newRow("year forward") << 2016 << 2 << 1 << true << QDate(2017, 2, 1);
    }
    void navigation() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, delta);
        QFETCH(bool, years);
        QFETCH(QDate, lands);
        QCOMPARE(UF_NavigateDate(year, month, delta, years), lands);
    }

    void monthIsFilled() {
        TScriptedUi ui;
        const QDate ordinary = dateOfLunar(20120305, QDate(2012, 3, 1));
        const QDate leap = dateOfLunar(-20120305, QDate(2012, 3, 1));
        QVERIFY(ordinary.isValid() && leap.isValid());
        // The lunar 3/5 row holds A for the ordinary month and B for the leap month, and is marked
        // as a day off.
        sql("UPDATE pims_hday SET cont = 'A', cont_leap = 'B', off_yn = '1' WHERE gbn = '-' AND md "
            "= '0305'");
        sql("UPDATE pims_hday SET cont = '식목일' WHERE gbn = '+' AND md = '0405'");
        // bg_color 255 must read back as QColor(255, 0, 0), so red sits in the lowest byte of the
        // stored value; the CR LF between the lines stays in the cell text.
        sql("INSERT INTO pims_sch (sch_date, cont, bg_color) VALUES ('2012-03-14', '회의' || "
            "char(13,10) || '+마감', 255)");
        // Diary on the 14th, account entry on the 15th, and a bill paid on the 14th but used on
        // the 20th, feeding Marking1, Marking2 and Marking3.
        sql("INSERT INTO pims_diary (reg_date, ttl) VALUES ('2012-03-14', 't')");
        sql("INSERT INTO pims_acnt (grp, seq, reg_date, gbn, cont, i_amt, o_amt, r_amt) VALUES (1, "
            "1, '2012-03-15', 3, 'x', 0, 1, -1)");
        sql("INSERT INTO pims_tax (seq, pay_date, use_date, gbn, amt) VALUES (1, '2012-03-14', "
            "'2012-03-20', 1, 10)");

        board->UP_ShowMonth(QDate(2012, 3, 14));
        // 1 March 2012 is a Thursday, so the six-week grid starts on Sunday 26 February.
        QCOMPARE(board->qelCalMain->StartDate(), QDate(2012, 2, 26));
        const TQelData day = board->qelCalMain->GetData(QDate(2012, 3, 14));
        QCOMPARE(day.Text3, QStringLiteral("회의\r\n+마감"));
        QCOMPARE(day.BGColor, QColor(255, 0, 0));
        QVERIFY(day.Marking1 && !day.Marking2 && day.Marking3); // bills by payment date
        QVERIFY(board->qelCalMain->GetData(QDate(2012, 3, 15)).Marking2);
        QVERIFY(!board->qelCalMain->GetData(QDate(2012, 3, 20)).Marking3);
        const TQelData o = board->qelCalMain->GetData(ordinary);
        QCOMPARE(o.Text2, QStringLiteral("A"));
        QVERIFY(o.OffDay);
        // The 1 March holiday comes from the holiday rows already in the database, not from the
        // updates above.
        QCOMPARE(board->qelCalMain->GetData(QDate(2012, 3, 1)).Text1, QStringLiteral("삼일절"));
        QVERIFY(board->qelCalMain->GetData(QDate(2012, 3, 1)).OffDay);
        QCOMPARE(board->qelCalMain->GetData(QDate(2012, 4, 5)).Text1,
                 QStringLiteral("식목일")); // next month's days too

        board->UP_ShowMonth(leap);
        const TQelData l = board->qelCalMain->GetData(leap);
        QCOMPARE(l.Text2, QStringLiteral("B"));
        QVERIFY(!l.OffDay); // the holiday is the ordinary month's day
        QVERIFY(ui.shown.isEmpty());
    }

    // Computed days off reach the board: a substitute holiday and the eve of
    // a lunar new year whose 12th month has 29 days.
    void computedDaysOff() {
        board->UP_ShowMonth(QDate(2024, 5, 1));
        const TQelData sub = board->qelCalMain->GetData(QDate(2024, 5, 6));
        QVERIFY(sub.OffDay);
        // 5 May 2024 is a Sunday, so the holiday moves to Monday the 6th, and only that day: the
        // 7th stays a working day.
        QVERIFY(sub.Text1.endsWith(QStringLiteral("대체공휴일")));
        QVERIFY(!board->qelCalMain->GetData(QDate(2024, 5, 7)).OffDay);
        board->UP_ShowMonth(QDate(2025, 1, 1));
        // The new-year eve is the day before lunar 1/1, here 28 January 2025, found even though
        // that 12th month has no 30th day.
        QVERIFY(board->qelCalMain->GetData(QDate(2025, 1, 28)).OffDay);
    }

    void notesSavedAndDeleted() {
        TScriptedUi ui;
        board->UP_ShowMonth(QDate(2015, 3, 1));
        // The label of the first row shows the ISO week of Sunday 1 March 2015.
        QCOMPARE(board->lbWeek[0]->text(), QStringLiteral("9"));
        board->redWeek[1]->setPlainText(QStringLiteral("주간\n메모"));
        board->redMonth->setPlainText(QStringLiteral("삼월"));
        board->UP_ShowMonth(QDate(2015, 4, 1)); // silent save
        QVERIFY(ui.shown.isEmpty());
        // The LF typed in the pane is stored as CR LF and turns back into LF when shown.
        QCOMPARE(scalar("SELECT cont FROM pims_schw WHERE sch_week = '201510'"),
                 QStringLiteral("주간\r\n메모"));
        QCOMPARE(scalar("SELECT cont FROM pims_schym WHERE ym = '201503'"), QStringLiteral("삼월"));
        // April has no month note, so the box is emptied rather than keeping March's text.
        QVERIFY(board->redMonth->toPlainText().isEmpty());
        // the same Sunday in the February grid shows the same note
        board->UP_ShowMonth(QDate(2015, 2, 1));
        // The February 2015 grid starts on Sunday 1 February, so row 5 is Sunday 8 March, the same
        // row as March's row 1; row 4 is 1 March.
        QCOMPARE(board->WeekKey(5), QStringLiteral("201510"));
        QCOMPARE(board->redWeek[5]->toPlainText(), QStringLiteral("주간\n메모"));
        QCOMPARE(board->redWeek[4]->toPlainText(), QString());
        board->UP_ShowMonth(QDate(2015, 3, 1));
        QCOMPARE(board->redWeek[1]->toPlainText(), QStringLiteral("주간\n메모"));
        board->redMonth->clear();
        QVERIFY(board->btnSaveM->isEnabled());
        ui.expectInfo(QStringLiteral("저장 되었습니다!"));
        board->btnSaveM->click();
        QCOMPARE(ui.texts(TUiRequest::Info), QStringList{QStringLiteral("저장 되었습니다!")});
        // Saving an empty note deletes the row instead of storing empty text.
        QCOMPARE(scalar("SELECT COUNT(*) FROM pims_schym"), QStringLiteral("0"));
        // After a save the button is disabled again until the text changes.
        QVERIFY(!board->btnSaveM->isEnabled());
    }

    // The note panes are built when one first opens, with the notes of the
    // month shown and the font set before; nothing is saved before that.
    void notePanesBuiltOnFirstOpening() {
        TScriptedUi ui;
        // A board of its own, because the fixture's board already opened both panes in init.
        TSchBoard b;
        b.resize(1200, 700);
        sql("INSERT INTO pims_schym (ym, cont) VALUES ('201503', '삼월')");
        sql("INSERT INTO pims_schw (sch_week, cont) VALUES ('201510', '주간')");
        const QFont font = UF_Font(QStringLiteral("굴림체"), 14);
        // The font is set while no pane exists; it must be applied when the panes are built.
        b.UP_SetNoteFont(font);
        QVERIFY(b.UP_ShowMonth(QDate(2015, 3, 1)));
        QVERIFY(!b.redMonth && !b.redWeek[0] && !b.btnSaveM);
        // With no panes built there is nothing to save, and the call still reports success.
        QVERIFY(b.UP_SaveNotes(QStringLiteral("A")));
        // One toggle of the week pane builds both panes and fills them with the shown month's
        // notes, but opens only the week pane.
        b.UP_ToggleWeek();
        QVERIFY(b.WeekOpen() && !b.MonthOpen());
        QCOMPARE(b.redMonth->toPlainText(), QStringLiteral("삼월"));
        QCOMPARE(b.redWeek[1]->toPlainText(), QStringLiteral("주간"));
        QCOMPARE(b.lbWeek[0]->text(), QStringLiteral("9"));
        QCOMPARE(b.redWeek[3]->font(), font);
        QCOMPARE(b.redMonth->font(), font);
        // Loading notes into the new panes does not count as a change.
        QVERIFY(!b.btnSaveM->isEnabled() && !b.btnSaveW->isEnabled());
        b.redWeek[2]->setPlainText(QStringLiteral("새 글"));
        b.UP_ToggleWeek(); // closed again: the text stays and is saved on the way out
        QVERIFY(b.UP_ShowMonth(QDate(2015, 4, 1)));
        QCOMPARE(scalar("SELECT cont FROM pims_schw WHERE sch_week = '201511'"),
                 QStringLiteral("새 글"));
        QVERIFY(ui.shown.isEmpty());
    }

    void failedNoteSaveKeepsText() {
        TScriptedUi ui;
        board->UP_ShowMonth(QDate(2015, 3, 1));
        board->redMonth->setPlainText(QStringLiteral("잃으면 안 됨"));
        // With the table gone, the save fails inside the database rather than on a trigger.
        sql("DROP TABLE pims_schym");
        ui.expectError(QStringLiteral("no such table: pims_schym"));
        board->btnSaveM->click();
        // The user sees the general error text, while the raw SQL message goes only to the error
        // that was expected.
        QCOMPARE(ui.texts(TUiRequest::Error),
                 QStringList{QStringLiteral("처리도중 오류가 발생하였습니다!")});
        QCOMPARE(board->redMonth->toPlainText(), QStringLiteral("잃으면 안 됨"));
        QVERIFY(board->btnSaveM->isEnabled());
        // The failed save must not leave a transaction open.
        QVERIFY(!dm->dbMain.InTransaction());
    }

    void daySaveRules() {
        TScriptedUi ui;
        board->UP_ShowMonth(QDate(2012, 3, 1));
        board->UP_ShowSchedule(QDate(2012, 3, 14));
        TdlgSchedule* dlg = board->ScheduleDialog();
        QVERIFY(dlg);
        // The caption is built from the date and its lunar code through the same function the
        // dialog uses.
        QCOMPARE(dlg->windowTitle(),
                 TdlgSchedule::UF_Caption(QDate(2012, 3, 14), board->qelCalMain->Lunar()->GetLunarI(
                                                                  QDate(2012, 3, 14))));
        dlg->memSch->setPlainText(QStringLiteral("일정1\n일정2"));
        dlg->memSolar->setPlainText(QStringLiteral("기념"));
        board->UP_ShowSchedule(QDate(2012, 3, 15)); // saves the 14th silently
        QVERIFY(ui.shown.isEmpty());
        QCOMPARE(
            scalar("SELECT cont || '|' || bg_color FROM pims_sch WHERE sch_date = '2012-03-14'"),
            QStringLiteral("일정1\r\n일정2|16777215"));
        QCOMPARE(scalar("SELECT cont FROM pims_hday WHERE gbn = '+' AND md = '0314'"),
                 QStringLiteral("기념"));
        QCOMPARE(board->qelCalMain->GetData(QDate(2012, 3, 14)).Text3,
                 QStringLiteral("일정1\n일정2"));

        // a colour alone keeps the row; empty text on white deletes it
        dlg->memSch->setPlainText(QString());
        dlg->SetSchColor(QColor(255, 0, 0));
        // The dialog is on the 15th after the move above; false saves without the confirmation box
        // that true shows.
        QVERIFY(dlg->UP_SaveData(false));
        QCOMPARE(scalar("SELECT '[' || cont || ']' || bg_color FROM pims_sch WHERE sch_date = "
                        "'2012-03-15'"),
                 QStringLiteral("[]255"));
        dlg->SetSchColor(QColor(255, 255, 255));
        dlg->memSch->setPlainText(QString());
        QVERIFY(dlg->UP_SaveData(false));
        QCOMPARE(scalar("SELECT COUNT(*) FROM pims_sch WHERE sch_date = '2012-03-15'"),
                 QStringLiteral("0"));

        // the lunar box writes cont, or cont_leap in a leap month
        const QDate leap = dateOfLunar(-20120305, QDate(2012, 3, 1));
        board->UP_ShowMonth(leap);
        board->UP_ShowSchedule(leap);
        dlg->memLunar->setPlainText(QStringLiteral("윤달 기념"));
        ui.expectInfo(QStringLiteral("저장 되었습니다!"));
        dlg->UP_SaveData(true);
        QCOMPARE(ui.texts(TUiRequest::Info), QStringList{QStringLiteral("저장 되었습니다!")});
        // The result starts with "[]", so cont is an empty string and not NULL; concatenating NULL
        // would have made the whole result NULL.
        QCOMPARE(scalar("SELECT '[' || cont || ']' || cont_leap FROM pims_hday WHERE gbn = '-' AND "
                        "md = '0305'"),
                 QStringLiteral("[]윤달 기념"));
        // The dialog's width is taken now and must be in the user INI once Esc closes it.
        const int width = dlg->width();
        // Esc closes like the close box: the day is saved and the size kept
        dlg->memSch->setPlainText(QStringLiteral("닫기 전에"));
        QTest::keyClick(dlg->memSch, Qt::Key_Escape);
        QTRY_VERIFY(!board->ScheduleDialog()); // freed on close
        QCOMPARE(scalar("SELECT cont FROM pims_sch WHERE sch_date = '" +
                        leap.toString(Qt::ISODate) + "'"),
                 QStringLiteral("닫기 전에"));
        // The width is stored in the user INI under section TdlgSchedule, key Width.
        QCOMPARE(TIniFile(UF_UserIniPath()).ReadInteger("TdlgSchedule", "Width", 0), width);
    }

    // "일기보기" opens the diary entry of the calendar's day; what is written
    // shows as the day's diary marker.
    void showDiaryMarksTheDay() {
        TScriptedUi ui;
        board->UP_ShowMonth(QDate(2015, 3, 10));
        QVERIFY(!board->qelCalMain->GetData(QDate(2015, 3, 10)).Marking1);
        QDate shown;
        // Plays the modal diary dialog: records its date, types a title, saves without a
        // confirmation box and closes; 0 is the dialog's result.
        ui.onModal([&](QDialog* d) {
            auto* diary = static_cast<TdlgDiary*>(d);
            shown = diary->u_Date;
            diary->edTitle->setText(QStringLiteral("봄비"));
            diary->UP_SaveData(false);
            d->close();
            return 0;
        });
        // Ctrl+D on the calendar opens the diary for the calendar's current day.
        QTest::keyClick(board->qelCalMain, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(shown, QDate(2015, 3, 10));
        // The marker is refreshed once the modal diary closes.
        QVERIFY(board->qelCalMain->GetData(QDate(2015, 3, 10)).Marking1);
        QCOMPARE(scalar("SELECT ttl FROM pims_diary WHERE reg_date = '2015-03-10'"),
                 QStringLiteral("봄비"));
    }

    void monthExport() {
        TScriptedUi ui;
        // The quotes and the CR LF in this text test how the export quotes cells and breaks lines.
        sql("INSERT INTO pims_sch (sch_date, cont) VALUES ('2015-03-03', '\"A\"' || char(13,10) || "
            "'B')");
        board->UP_ShowMonth(QDate(2015, 3, 1));
        const QString file = inst->file("export.txt");
        ui.chooseSaveFile(file);
        ui.expectInfo(QStringLiteral("자료변환이 완료되었습니다!"));
        board->UP_ExportMonth();
        QCOMPARE(ui.texts(TUiRequest::Info),
                 QStringList{QStringLiteral("자료변환이 완료되었습니다!")});
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The export is CP949 text with rows ending in CR LF.
        const QStringList rows = Cp949::decode(f.readAll()).split(QStringLiteral("\r\n"));
        QCOMPARE(rows.size(), 8); // weekday names, six weeks, nothing after the last CR LF
        QCOMPARE(rows[0], QStringLiteral("일\t월\t화\t수\t목\t금\t토"));
        // first cell, lunar day 15 and the last cell carry the lunar date; texts follow on new
        // lines
        QCOMPARE(rows[1], QStringLiteral("\"1(1/11)\n삼일절\"\t\"2\"\t\"3\n\"\"A\"\"\nB\"\t\"4\"\t"
                                         "\"5(1/15)\n정월대보름\"\t\"6\"\t\"7\""));
        // The last cell of the grid is Saturday 11 April and carries its lunar date.
        QVERIFY(rows[6].endsWith(QStringLiteral("\t\"11(2/23)\"")));
        QVERIFY(rows[7].isEmpty());
        // The name offered for the export file is built from the year and month.
        QCOMPARE(UF_MonthExportName(2015, 3), QStringLiteral("2015년 3월 일별일정 및 기념일.txt"));
    }
};

QTEST_MAIN(TestBoard)
#include "test_board.moc"
