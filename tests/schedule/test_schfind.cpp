/*
 * Tests the schedule search dialog TdlgSchFind: a search lists matching dates in lxDate, and the
 * selected date's anniversary and schedule text fills memCont. run() shows the dialog modally,
 * lets a lambda drive it and returns r_OK, copying r_Date out on request, while search() fills the
 * range, text and case box and presses the view button. Matches come from pims_sch rows and from
 * pims_hday anniversaries, solar ones by month and day each year and lunar ones through TQelLunar,
 * with a separate text for leap months.
 */
#include "calendar/QelCalendarRules.h"
#include "calendar/QelLunar.h"
#include "core/MainDM.h"
#include "core/lib/Clock.h"
#include "core/lib/IniFile.h"
#include "schedule/SchFindDlg.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <functional>

namespace {
// A fixed today sets the default range, one year ending on 2026-05-04.
const QDateTime kNow(QDate(2026, 5, 4), QTime(10, 20, 30));
} // namespace

class TestSchFind : public QObject, public TDbFixture {
    Q_OBJECT

    void sql(const QString& s) { dm->dbMain.ExecSQL(s); }
    // Only updates an existing pims_hday row, found by gbn and the month-day key md; the tests use
    // + for a solar row and - for a lunar one.
    void setHDay(const char* gbn, const QString& md, const QString& cont, const QString& leap) {
        sql(QStringLiteral("UPDATE pims_hday SET cont = '%1', cont_leap = '%2' WHERE gbn = '%3' "
                           "AND md = '%4'")
                .arg(cont, leap, QLatin1String(gbn), md));
    }
    static QStringList items(TdlgSchFind* d) {
        QStringList r;
        for (int i = 0; i < d->lxDate->count(); ++i)
            r << d->lxDate->item(i)->text();
        return r;
    }
    // Runs the search through btnViewClick, not through the Enter key.
    static void search(TdlgSchFind* d, const QDate& from, const QDate& to, const QString& text,
                       bool matchCase = false) {
        d->dteFrom->setDate(from);
        d->dteTo->setDate(to);
        d->edFind->setText(text);
        d->ckxCase->setChecked(matchCase);
        d->btnViewClick();
    }

    // Shows the dialog, lets ADriver work it, returns r_OK.
    bool run(TScriptedUi& ui, std::function<void(TdlgSchFind*)> ADriver, QDate* AResult = nullptr) {
        TdlgSchFind dlg;
        ui.onModal([&](QDialog*) {
            ADriver(&dlg);
            // A dialog still open after the driver is rejected so the modal call returns.
            if (dlg.isVisible()) dlg.reject();
            return dlg.result();
        });
        UF_ExecModal(&dlg);
        // r_Date is copied only when AResult is given, after the dialog has closed.
        if (AResult) *AResult = dlg.r_Date;
        return dlg.r_OK;
    }

private slots:
    void init() {
        UP_OpenDb();
        UP_SetNow(kNow);
        sql("DELETE FROM pims_sch");
    }
    void cleanup() { UP_CloseDb(); }

    void inputErrors() {
        TScriptedUi ui;
        ui.expectError(QStringLiteral("검색할 일정/기념일을 입력하세요!"));
        ui.expectError(QStringLiteral("날짜 선택이 잘못되었습니다!"));
        run(ui, [&](TdlgSchFind* d) {
            QCOMPARE(d->dteTo->date(), QDate(2026, 5, 4));
            QCOMPARE(d->dteFrom->date(), QDate(2025, 5, 5)); // one year ending today
            // An empty search text is reported first; then a start after the end, 2026-05-05 to
            // 2026-05-04, gives the date error and lists nothing.
            d->btnViewClick();
            d->edFind->setText(QStringLiteral("회의"));
            d->dteFrom->setDate(QDate(2026, 5, 5));
            d->btnViewClick();
            QCOMPARE(d->lxDate->count(), 0);
        });
        QCOMPARE(ui.texts(TUiRequest::Error),
                 (QStringList{QStringLiteral("검색할 일정/기념일을 입력하세요!"),
                              QStringLiteral("날짜 선택이 잘못되었습니다!")}));
    }

    // A solar anniversary is listed once a year; a day that matches its
    // schedule too is listed once; the memo shows everything of the day.
    void solarAndScheduleOnce() {
        setHDay("+", "0310", QStringLiteral("회의 기념일"), QString());
        sql("INSERT INTO pims_sch (sch_date, cont, bg_color) VALUES ('2026-03-10', '회의 준비' || "
            "char(13, 10) || '둘째 줄', 255)");
        sql("INSERT INTO pims_sch (sch_date, cont, bg_color) VALUES ('2025-07-01', '주간회의', "
            "255)");
        TScriptedUi ui;
        run(ui, [&](TdlgSchFind* d) {
            // The anniversary on 03-10 is listed for 2024, 2025 and 2026 of the range; 2026-03-10
            // also has a matching schedule yet appears once, and 주간회의 matches as a substring.
            search(d, QDate(2024, 1, 1), QDate(2026, 5, 4), QStringLiteral("회의"));
            QCOMPARE(items(d),
                     (QStringList{"2024-03-10", "2025-03-10", "2025-07-01", "2026-03-10"}));
            // The first row is selected after a search, so the memo already shows the anniversary.
            QCOMPARE(d->lxDate->currentRow(), 0);
            QCOMPARE(d->memCont->toPlainText(), QStringLiteral("회의 기념일"));
            d->lxDate->setCurrentRow(3);
            // For 2026-03-10 the memo starts with the anniversary and ends with the schedule's two
            // lines, its CRLF split into separate lines.
            QStringList memo = d->memCont->toPlainText().split(u'\n');
            QCOMPARE(memo.first(), QStringLiteral("회의 기념일"));
            QCOMPARE(memo.mid(memo.size() - 2),
                     (QStringList{QStringLiteral("회의 준비"), QStringLiteral("둘째 줄")}));
        });
        QVERIFY(ui.texts(TUiRequest::Error).isEmpty() && ui.texts(TUiRequest::Info).isEmpty());
    }

    // The day's lines show their style markers as the calendar does.
    void detailShowsLineStyles() {
        // Each line's leading ~, +, _ or - is removed from the display and sets italic, bold,
        // underline or strike-out; the last line has no marker and stays plain.
        sql("INSERT INTO pims_sch (sch_date, cont, bg_color) VALUES ('2026-03-10', '~독서 모임' || "
            "char(13, 10) || '+보고서 마감' || char(13, 10) || '_공과금 납부' || char(13, 10) || "
            "'-취소' || char(13, 10) || '모임 끝', 255)");
        TScriptedUi ui;
        run(ui, [&](TdlgSchFind* d) {
            search(d, QDate(2026, 1, 1), QDate(2026, 5, 4), QStringLiteral("모임"));
            QCOMPARE(items(d), QStringList{"2026-03-10"});
            QCOMPARE(d->memCont->toPlainText().split(u'\n'),
                     (QStringList{"독서 모임", "보고서 마감", "공과금 납부", "취소", "모임 끝"}));
            const QList<int> expected{fsItalic, fsBold, fsUnderline, fsStrikeOut, 0};
            QTextBlock b = d->memCont->document()->firstBlock();
            for (int n = 0; n < expected.size(); ++n, b = b.next()) {
                QTextCursor at(b);
                // A cursor's charFormat is that of the character before it, so stepping one
                // character into the block reads the first visible character of the line.
                at.movePosition(QTextCursor::NextCharacter);
                const QTextCharFormat c = at.charFormat();
                QCOMPARE((c.fontWeight() >= QFont::Bold ? fsBold : 0) |
                             (c.fontItalic() ? fsItalic : 0) |
                             (c.fontUnderline() ? fsUnderline : 0) |
                             (c.fontStrikeOut() ? fsStrikeOut : 0),
                         expected[n]);
            }
        });
    }

    // The stored text is Team ABC: with case ignored any spelling of abc matches, with case kept
    // only ABC does.
    void caseRules_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("found");
        QTest::newRow("abc, case ignored") << "abc" << false << true;
        QTest::newRow("abc, case kept") << "abc" << true << false;
        QTest::newRow("ABC, case kept") << "ABC" << true << true;
        QTest::newRow("AbC, case ignored") << "AbC" << false << true;
    }
    void caseRules() {
        QFETCH(QString, text);
        QFETCH(bool, matchCase);
        QFETCH(bool, found);
        sql("INSERT INTO pims_sch (sch_date, cont, bg_color) VALUES ('2026-01-05', 'Team ABC', "
            "255)");
        TScriptedUi ui;
        run(ui, [&](TdlgSchFind* d) {
            search(d, QDate(2026, 1, 1), QDate(2026, 1, 31), text, matchCase);
            QCOMPARE(items(d), found ? QStringList{"2026-01-05"} : QStringList{});
            // An empty result also clears the memo.
            if (!found) QVERIFY(d->memCont->toPlainText().isEmpty());
        });
        // no message for an empty result
        QVERIFY(ui.texts(TUiRequest::Error).isEmpty() && ui.texts(TUiRequest::Info).isEmpty());
    }

    // Lunar anniversaries are matched through each day's lunar date: the leap
    // text only on days of the leap month, the ordinary text on the others.
    void lunarWithLeapMonth() {
        TQelLunar lunar;
        QVERIFY(lunar.RecCnt() > 0);
        const QDate from(2019, 1, 1), to(2021, 12, 31);
        QList<QDate> leapDays, plainDays;
        // Collects the days whose GetLunarI value ends in 0410, the md key given to setHDay below;
        // a negative value puts the day in leapDays.
        for (QDate d = from; d <= to; d = d.addDays(1)) {
            const int n = lunar.GetLunarI(d);
            if (std::abs(n % 10000) == 410) (n < 0 ? leapDays : plainDays) << d;
        }
        // 2020 has a leap fourth month: its 10th day is 1 June
        QCOMPARE(leapDays, QList<QDate>{QDate(2020, 6, 1)});
        // One ordinary 10th of the fourth month for each of 2019, 2020 and 2021.
        QCOMPARE(plainDays.size(), 3);
        QVERIFY(plainDays.contains(QDate(2020, 5, 2)));
        setHDay("-", "0410", QStringLiteral("평달 제사"), QStringLiteral("윤달 제사"));
        auto texts = [](const QList<QDate>& ds) {
            QStringList r;
            for (const QDate& d : ds)
                r << d.toString(Qt::ISODate);
            return r;
        };
        TScriptedUi ui;
        QDate chosen;
        QVERIFY(run(
            ui,
            [&](TdlgSchFind* d) {
                search(d, from, to, QStringLiteral("윤달"));
                QCOMPARE(items(d), texts(leapDays));
                QCOMPARE(d->memCont->toPlainText(), QStringLiteral("윤달 제사"));
                search(d, from, to, QStringLiteral("평달"));
                QCOMPARE(items(d), texts(plainDays));
                search(d, from, to, QStringLiteral("제사"));
                // 제사 is in both texts, so all 1 + 3 = 4 days match.
                QCOMPARE(items(d).size(), 4);
                // Enter in the list returns its day
                d->lxDate->setCurrentRow(
                    static_cast<int>(items(d).indexOf(QStringLiteral("2020-06-01"))));
                // The row is chosen by its date text rather than a fixed position; that leap day
                // shows the leap text.
                QCOMPARE(d->memCont->toPlainText(), QStringLiteral("윤달 제사"));
                QTest::keyClick(d->lxDate, Qt::Key_Return);
                QVERIFY(!d->isVisible());
            },
            &chosen));
        QCOMPARE(chosen, QDate(2020, 6, 1));
    }

    // Enter in the search text searches; OK returns the selected day; the size is kept.
    void enterSearchesAndSizeKept() {
        sql("INSERT INTO pims_sch (sch_date, cont, bg_color) VALUES ('2026-02-02', '출장', 255)");
        TScriptedUi ui;
        QDate chosen;
        QVERIFY(run(
            ui,
            [&](TdlgSchFind* d) {
                // 505 by 321 is the size with nothing saved in the fresh environment.
                QCOMPARE(d->size(), QSize(505, 321));
                d->btnOKClick(); // nothing selected yet: stays
                QVERIFY(d->isVisible());
                d->edFind->setFocus();
                d->edFind->insert(QStringLiteral("출장"));
                // Return in the search box runs the search and leaves the dialog open.
                QTest::keyClick(d->edFind, Qt::Key_Return);
                QCOMPARE(items(d), QStringList{"2026-02-02"});
                d->resize(640, 400);
                // After a resize, Cancel's right edge stays 16 pixels from the dialog's right
                // edge: 640 - 16 = 624.
                QCOMPARE(d->btnCancel->x() + d->btnCancel->width(), 640 - 16);
                QTest::mouseClick(d->btnOK, Qt::LeftButton);
            },
            &chosen));
        QCOMPARE(chosen, QDate(2026, 2, 2));
        // Closing the dialog saved its size to the user ini under TdlgSchFind, and the next run
        // restores it; that run is only cancelled, so r_OK is false.
        TIniFile ini(UF_UserIniPath());
        QCOMPARE(ini.ReadInteger("TdlgSchFind", "Width", 0), 640);
        QCOMPARE(ini.ReadInteger("TdlgSchFind", "Height", 0), 400);
        TScriptedUi again;
        QVERIFY(!run(again, [&](TdlgSchFind* d) { QCOMPARE(d->size(), QSize(640, 400)); }));
    }

    void missingTableReported() {
        sql("DROP TABLE pims_sch");
        TScriptedUi ui;
        // With the table gone the search fails in SQL; the dialog shows its general error message
        // with the database's text as detail and lists nothing.
        ui.expectError(QStringLiteral("no such table: pims_sch"));
        run(ui, [&](TdlgSchFind* d) {
            search(d, QDate(2026, 1, 1), QDate(2026, 1, 31), QStringLiteral("회의"));
            QCOMPARE(d->lxDate->count(), 0);
        });
        QCOMPARE(ui.texts(TUiRequest::Error),
                 QStringList{QStringLiteral("처리 도중 오류가 발생하였습니다!")});
        QVERIFY(ui.shown.last().detail.contains(QStringLiteral("pims_sch")));
    }
};

// QTEST_MAIN supplies main(); the moc include builds the Q_OBJECT class declared in this file.
QTEST_MAIN(TestSchFind)
#include "test_schfind.moc"
