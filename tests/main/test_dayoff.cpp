/*
 * Checks the Korean day-off rules against the lunar table delivered with the program. The rules
 * covered are lunar new year's eve, substitute holidays for single days and whole years, the text
 * a solar day shows when it is a substitute holiday, and the day records the board builds from the
 * installed anniversaries. initTestCase loads the table once and wraps it in lunarOf, which the
 * substitute-holiday and day-record tests pass to the rules as their only lunar source. Each data
 * row pairs a date or text with the expected answer, and its label names the case it covers.
 */
#include "calendar/QelCalendar.h"
#include "core/MainDM.h"
#include "main/BoardData.h"
#include "main/BoardRules.h"
#include "main/DayOff.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"

#include <QTest>
#include <memory>

using TDates = QList<QDate>;

class TestDayOff : public QObject {
    Q_OBJECT
    std::unique_ptr<TQelLunar> lunar;
    // Maps a solar date to the lunar integer from the table; kept as a member so every test hands
    // the rules the same lookup.
    TLunarOf lunarOf;

private slots:
    void initTestCase() {
        // the delivered Korean table: the rules are only as right as its dates
        lunar = std::make_unique<TQelLunar>(UF_BinDir() + QStringLiteral("lunar.lst"));
        // An empty or unreadable table would make every lunar rule come out false, so the whole
        // test case stops here instead of reporting misleading failures.
        QVERIFY(lunar->RecCnt() > 0);
        lunarOf = [this](const QDate& ADate) { return lunar->GetLunarI(ADate); };
    }

    void newYearsEve_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("eve");
        QTest::newRow("2025, short 12th month") << QDate(2025, 1, 28) << true;
        QTest::newRow("2026, short 12th month") << QDate(2026, 2, 16) << true;
        QTest::newRow("2024, long 12th month") << QDate(2024, 2, 9) << true;
        QTest::newRow("new year's day") << QDate(2025, 1, 29) << false;
        QTest::newRow("two days before") << QDate(2025, 1, 27) << false;
        QTest::newRow("before the 8th month") << QDate(2025, 10, 5) << false;
    }
    void newYearsEve() {
        QFETCH(QDate, day);
        QFETCH(bool, eve);
        // The rule is given the lunar date of the day after, so a day counts as an eve when the
        // next day opens the lunar year; the 2025 and 2026 rows end a 29-day 12th month, the 2024
        // row a 30-day one.
        QCOMPARE(UF_IsLunarNewYearEve(lunar->GetLunarI(day.addDays(1))), eve);
    }

    void eveWithoutLunarDate() {
        // A lookup result of 0 means no lunar date, and such a day must never count as an eve.
        QVERIFY(!UF_IsLunarNewYearEve(0));
        QVERIFY(!UF_IsLunarNewYearEve(-20200101)); // a leap 1st month starts no year
    }

    void substituteDays_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("substitute");
        // harvest festival on a Sunday
        QTest::newRow("2014-09-10") << QDate(2014, 9, 10) << true;
        // children's day on a Sunday
        QTest::newRow("2019-05-06") << QDate(2019, 5, 6) << true;
        QTest::newRow("2024-05-06") << QDate(2024, 5, 6) << true;
        // liberation day on a Sunday, hangul day on a Sunday
        QTest::newRow("2021-08-16") << QDate(2021, 8, 16) << true;
        QTest::newRow("2022-10-10") << QDate(2022, 10, 10) << true;
        // Buddha's birthday on a Saturday
        QTest::newRow("2023-05-29") << QDate(2023, 5, 29) << true;
        // lunar new year on a Saturday, its next day a Sunday
        QTest::newRow("2024-02-12") << QDate(2024, 2, 12) << true;
        // independence movement day on a Saturday
        QTest::newRow("2025-03-03") << QDate(2025, 3, 3) << true;
        // harvest festival from Sunday; the 9th is hangul day
        QTest::newRow("2025-10-08") << QDate(2025, 10, 8) << true;
        // children's day and Buddha's birthday on one Monday
        QTest::newRow("2025-05-06") << QDate(2025, 5, 6) << true;
        // Two holidays sharing one Monday lose a single day between them, so the 6th alone is
        // added and the 7th stays a working day.
        QTest::newRow("2025-05-07, one day lost only") << QDate(2025, 5, 7) << false;
        // foundation day on a Saturday, before its rule
        QTest::newRow("2020-10-05") << QDate(2020, 10, 5) << false;
        // These rows pin the year each rule starts: a date that would qualify under a later rule
        // must stay a working day.
        QTest::newRow("2020-08-17, liberation day rule from 2021") << QDate(2020, 8, 17) << false;
        QTest::newRow("2022-12-26, Christmas rule from 2023") << QDate(2022, 12, 26) << false;
        QTest::newRow("2009-10-05, before any rule") << QDate(2009, 10, 5) << false;
        QTest::newRow("ordinary Monday") << QDate(2024, 3, 4) << false;
        // The lunar new year itself is never its own substitute; the added day is the Monday
        // after.
        QTest::newRow("the holiday itself") << QDate(2024, 2, 10) << false;
        QTest::newRow("weekday holiday, no loss") << QDate(2025, 10, 10) << false;
        // A harvest festival that overlaps a Saturday earns no Monday here, unlike the Sunday
        // overlaps above.
        QTest::newRow("Saturday harvest festival") << QDate(2026, 9, 28) << false;
    }
    void substituteDays() {
        QFETCH(QDate, day);
        QFETCH(bool, substitute);
        // lunarOf is the table lookup, so the lunar rows depend on the delivered table's dates
        // being right.
        QCOMPARE(UF_IsSubstituteHoliday(day, lunarOf), substitute);
    }

    void yearLists_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<TDates>("days");
        // 2013 gets no substitute day at all, so the year yields an empty list.
        QTest::newRow("2013") << 2013 << TDates{};
        QTest::newRow("2014") << 2014 << TDates{{2014, 9, 10}};
        QTest::newRow("2020") << 2020 << TDates{{2020, 1, 27}};
        // QCOMPARE on a QList checks order as well as content, so each year's days must come back
        // sorted by date.
        QTest::newRow("2021") << 2021 << TDates{{2021, 8, 16}, {2021, 10, 4}, {2021, 10, 11}};
        QTest::newRow("2022") << 2022 << TDates{{2022, 9, 12}, {2022, 10, 10}};
        QTest::newRow("2023") << 2023 << TDates{{2023, 1, 24}, {2023, 5, 29}};
        QTest::newRow("2024") << 2024 << TDates{{2024, 2, 12}, {2024, 5, 6}};
        QTest::newRow("2025") << 2025 << TDates{{2025, 3, 3}, {2025, 5, 6}, {2025, 10, 8}};
        // Five days in 2027, the last from Christmas falling on a Saturday under the rule that
        // starts in 2023.
        QTest::newRow("2027")
            << 2027
            << TDates{{2027, 2, 9}, {2027, 8, 16}, {2027, 10, 4}, {2027, 10, 11}, {2027, 12, 27}};
    }
    void yearLists() {
        QFETCH(int, year);
        QFETCH(TDates, days);
        QCOMPARE(UF_SubstituteHolidays(year, lunarOf), days);
    }

    // Outside the lunar table only the civil holidays count.
    void withoutLunarDates() {
        // With no lunar dates, 2024-02-12 drops out because it came from the lunar new year, while
        // 05-06 from children's day on a Sunday remains.
        const TLunarOf none = [](const QDate&) { return 0; };
        QCOMPARE(UF_SubstituteHolidays(2024, none), TDates{QDate(2024, 5, 6)});
    }

    void solarText_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("substitute");
        QTest::addColumn<QString>("shown");
        // An empty stored text shows the marker alone, with no leading newline.
        QTest::newRow("alone") << QString() << true << QStringLiteral("대체공휴일");
        QTest::newRow("below a line")
            << QStringLiteral("기념") << true << QStringLiteral("기념\n대체공휴일");
        // The stored CRLF is kept as it is and the marker is joined with a bare newline, so
        // stripping it gives back the stored bytes exactly.
        QTest::newRow("below two lines")
            << QStringLiteral("가\r\n나") << true << QStringLiteral("가\r\n나\n대체공휴일");
        // On a day that is not a substitute the text passes through unchanged, even when it
        // already holds the marker word.
        QTest::newRow("ordinary day")
            << QStringLiteral("대체공휴일") << false << QStringLiteral("대체공휴일");
    }
    void solarText() {
        QFETCH(QString, stored);
        QFETCH(bool, substitute);
        QFETCH(QString, shown);
        QCOMPARE(UF_SolarDayText(stored, substitute), shown);
        // Each row runs both ways: stored text plus flag gives the shown text, and the shown text
        // with the same flag gives back exactly what was stored.
        QCOMPARE(UF_StoredSolarText(shown, substitute), stored);
    }

    // The board's day records from the anniversaries the installer stores.
    void dayRecords_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("text1");
        QTest::addColumn<QString>("text2");
        QTest::addColumn<bool>("off");
        // In these rows solar texts land in Text1 and lunar texts in Text2, while the eve on a
        // 29th carries no text but is still off.
        QTest::newRow("eve, 29th") << QDate(2025, 1, 28) << ""
                                   << "" << true;
        QTest::newRow("eve, 29th, 2026") << QDate(2026, 2, 16) << ""
                                         << "" << true;
        // The 30th of a long 12th month carries the installed lunar text and is off, while the
        // 29th in the next row is a working day.
        QTest::newRow("eve, 30th") << QDate(2024, 2, 9) << ""
                                   << "설날 연휴" << true;
        QTest::newRow("12/29 of a long year") << QDate(2024, 2, 8) << ""
                                              << "" << false;
        // the leap month keeps its own text but is a working day
        QTest::newRow("leap 4/8") << QDate(2020, 5, 30) << ""
                                  << "윤달 초파일" << false;
        // The same lunar 4/8 outside a leap month gets the regular text and is a day off.
        QTest::newRow("ordinary 4/8") << QDate(2020, 4, 30) << ""
                                      << "부처님오신날" << true;
        QTest::newRow("substitute") << QDate(2024, 5, 6) << "대체공휴일"
                                    << "" << true;
        // The solar anniversary that this test adds on 10-08 stays on the line above the
        // substitute marker.
        QTest::newRow("substitute, anniversary kept")
            << QDate(2025, 10, 8) << "결혼기념일\n대체공휴일"
            << "" << true;
        QTest::newRow("ordinary Monday") << QDate(2024, 3, 4) << ""
                                         << "" << false;
        QTest::newRow("solar holiday") << QDate(2024, 3, 1) << "삼일절"
                                       << "" << true;
    }
    void dayRecords() {
        QFETCH(QDate, day);
        QFETCH(QString, text1);
        QFETCH(QString, text2);
        QFETCH(bool, off);
        TScriptedUi ui;
        TTestInstall inst;
        TdmMain dm;
        // These updates add a solar anniversary on 10-08 and a leap-month text for lunar 4/8 to
        // the installed rows, which the expected texts above rely on; a negative result means the
        // statement failed.
        QVERIFY(dm.dbMain.ExecSQL("UPDATE pims_hday SET cont = '결혼기념일' "
                                  "WHERE gbn = '+' AND md = '1008'") >= 0);
        QVERIFY(dm.dbMain.ExecSQL("UPDATE pims_hday SET cont_leap = '윤달 초파일' "
                                  "WHERE gbn = '-' AND md = '0408'") >= 0);
        // The month is loaded with the range narrowed to the single day under test, under that
        // day's month key.
        const TMonthData m = UF_LoadMonth(dm.dbMain, day, day, UF_MonthKey(day.year(), day.month()),
                                          {"0", "0", "0", "0", "0", "0"});
        const bool marks[3] = {false, false, false};
        // The record starts cleared, so every text and the off flag checked below come only from
        // this fill.
        TQelData d = TQelData::Cleared(Qt::white);
        UP_FillDayRecord(d, day, QDate(2000, 1, 1), lunarOf, m.HDay, nullptr, marks);
        QCOMPARE(d.Text1, text1);
        QCOMPARE(d.Text2, text2);
        QCOMPARE(d.OffDay, off);
        // Filling a record must not raise any message or dialog.
        QVERIFY(ui.shown.isEmpty());
    }
};

QTEST_MAIN(TestDayOff)
#include "test_dayoff.moc"
