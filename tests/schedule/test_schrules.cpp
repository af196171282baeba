// The plain arithmetic behind the schedule tools: weeks of the month and the
// batch's days, the date calculator's texts, the unit table and the number fields.
#include "core/NumEdit.h"
#include "schedule/CalcDateRules.h"
#include "schedule/SchBatchRules.h"
#include "schedule/UnitTable.h"

#include <QTest>
#include <cmath>
#include <limits>

// Lets TBatchRule be used as a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(TBatchRule)

namespace {
// Builds the dates of one month in the order given, so expected lists read as day numbers.
QList<QDate> days(int y, int m, std::initializer_list<int> ds) {
    QList<QDate> r;
    for (int d : ds)
        r << QDate(y, m, d);
    return r;
}

// Fills only Set, Term and Value; the rows below use Term 0 for every week, 1 to 4 for a numbered
// week, and Value 1 for Sunday through 7 for Saturday.
TBatchRule rule(TBatchRule::TSet set, int term, int value) {
    TBatchRule r;
    r.Set = set;
    r.Term = term;
    r.Value = value;
    return r;
}

// A week belongs to the month of its Thursday; weeks are counted from that month's first Thursday.
int weekByThursday(const QDate& d) {
    // QDate::dayOfWeek runs from 1 for Monday to 7 for Sunday, so 4 - dayOfWeek lands on the
    // Thursday of the same Monday-to-Sunday week. Example: a Saturday gives -2, and a Monday gives
    // +3.
    const QDate thursday = d.addDays(4 - d.dayOfWeek());
    // A Thursday on days 1 to 7 is week 1, on days 8 to 14 week 2. Example: a Saturday the 1st
    // moves back to the previous month's 30th, and (30 - 1) / 7 + 1 = 5.
    return (thursday.day() - 1) / 7 + 1;
}
} // namespace

class TestSchRules : public QObject {
    Q_OBJECT
private slots:
    // Compares every day over about thirty years, crossing the turn of the century, and stops at
    // the first mismatch with both numbers in the message.
    void weekOfMonthAgainstThursdays() {
        for (QDate d(1999, 12, 1); d <= QDate(2031, 1, 31); d = d.addDays(1))
            if (UF_WeekOfMonth(d) != weekByThursday(d))
                QFAIL(qPrintable(QStringLiteral("%1: %2, expected %3")
                                     .arg(d.toString(Qt::ISODate))
                                     .arg(UF_WeekOfMonth(d))
                                     .arg(weekByThursday(d))));
    }

    // Edge rows where the week number is counted in a neighbouring month: a Monday near a month's
    // end whose Thursday is in the next month, and a Saturday the 1st whose Thursday is in the
    // previous one.
    void weekOfMonth_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("week");
        QTest::newRow("29 Apr 2013 is in May's first week") << QDate(2013, 4, 29) << 1;
        QTest::newRow("6 May 2013") << QDate(2013, 5, 6) << 2;
        QTest::newRow("27 May 2013") << QDate(2013, 5, 27) << 5;
        QTest::newRow("1 Jun 2013 (Sat) in May's last week") << QDate(2013, 6, 1) << 5;
        QTest::newRow("31 Dec 2014 (Wed) in January's first") << QDate(2014, 12, 31) << 1;
        QTest::newRow("1 Jan 2015 (Thu)") << QDate(2015, 1, 1) << 1;
    }
    void weekOfMonth() {
        QFETCH(QDate, date);
        QFETCH(int, week);
        QCOMPARE(UF_WeekOfMonth(date), week);
    }

    // Each row gives a period, a rule and the exact dates UF_BatchDays must return in order.
    void batchDays_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<TBatchRule>("rule");
        QTest::addColumn<QList<QDate>>("expected");
        // UF_MonthSpan turns a single month into its first and last day, used here as the period.
        const auto [mayFrom, mayTo] = UF_MonthSpan(2013, 5, 2013, 5);
        const auto W = TBatchRule::ByWeekday;
        const auto D = TBatchRule::ByDay;
        QTest::newRow("every Monday of May 2013")
            << mayFrom << mayTo << rule(W, 0, 2) << days(2013, 5, {6, 13, 20, 27});
        // With weeks counted by their Thursday, the first week's Monday falls in the previous
        // month, outside the period, so nothing is returned; the second week's Monday is the 6th.
        QTest::newRow("첫째 Monday: 29 April is outside")
            << mayFrom << mayTo << rule(W, 1, 2) << QList<QDate>{};
        QTest::newRow("둘째 Monday") << mayFrom << mayTo << rule(W, 2, 2) << days(2013, 5, {6});
        QTest::newRow("넷째 Monday") << mayFrom << mayTo << rule(W, 4, 2) << days(2013, 5, {20});
        QTest::newRow("every Sunday")
            << mayFrom << mayTo << rule(W, 0, 1) << days(2013, 5, {5, 12, 19, 26});
        // The 1st is a Saturday counted in the previous month's last week, so the first week's
        // Saturday is the 8th.
        QTest::newRow("첫째 Saturday of June 2013 is 8 June")
            << QDate(2013, 6, 1) << QDate(2013, 6, 30) << rule(W, 1, 7) << days(2013, 6, {8});
        // ByDay takes Value as the day of the month and skips months without that day; over a
        // year, day 31 gives seven dates.
        QTest::newRow("day 31 over a year")
            << QDate(2013, 1, 1) << QDate(2013, 12, 31) << rule(D, 0, 31)
            << QList<QDate>{QDate(2013, 1, 31), QDate(2013, 3, 31), QDate(2013, 5, 31),
                            QDate(2013, 7, 31), QDate(2013, 8, 31), QDate(2013, 10, 31),
                            QDate(2013, 12, 31)};
        QTest::newRow("day 29 of a leap February")
            << QDate(2012, 2, 1) << QDate(2012, 2, 29) << rule(D, 0, 29) << days(2012, 2, {29});
        QTest::newRow("day 29 of a common February")
            << QDate(2013, 2, 1) << QDate(2013, 2, 28) << rule(D, 0, 29) << QList<QDate>{};
        QList<QDate> all;
        for (int d = 1; d <= 3; ++d)
            all << QDate(2013, 5, d);
        // Value 0 with ByWeekday matches every day regardless of Term.
        QTest::newRow("'-' selects every day")
            << QDate(2013, 5, 1) << QDate(2013, 5, 3) << rule(W, 3, 0) << all;
        // A start after the end gives an empty list rather than swapping the dates.
        QTest::newRow("reversed period")
            << QDate(2013, 5, 31) << QDate(2013, 5, 1) << rule(W, 0, 0) << QList<QDate>{};
    }
    void batchDays() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(TBatchRule, rule);
        QFETCH(QList<QDate>, expected);
        QCOMPARE(UF_BatchDays(from, to, rule), expected);
    }

    // Runs from the first day of the start month to the last day of the end month, also across a
    // new year and a leap February.
    void monthSpan() {
        QCOMPARE(UF_MonthSpan(2012, 2, 2012, 2),
                 std::make_pair(QDate(2012, 2, 1), QDate(2012, 2, 29)));
        QCOMPARE(UF_MonthSpan(2013, 11, 2014, 1),
                 std::make_pair(QDate(2013, 11, 1), QDate(2014, 1, 31)));
    }

    // Result lines always end in "\r\n". Appending adds a break to stored text that lacks one, a
    // memo's own final "\n" is not doubled, and replace drops the stored text.
    void batchText_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<QString>("expected");
        QTest::newRow("new day") << ""
                                 << "회의" << false << "회의\r\n";
        QTest::newRow("append") << "A\r\n"
                                << "B" << false << "A\r\nB\r\n";
        QTest::newRow("append to a text without break") << "A"
                                                        << "B\nC" << false << "A\r\nB\r\nC\r\n";
        QTest::newRow("memo ending in a break") << "A"
                                                << "B\n"
                                                << false << "A\r\nB\r\n";
        QTest::newRow("replace") << "A\r\nB"
                                 << "C" << true << "C\r\n";
    }
    void batchText() {
        QFETCH(QString, stored);
        QFETCH(QString, memo);
        QFETCH(bool, replace);
        QFETCH(QString, expected);
        QCOMPARE(UF_BatchText(stored, memo, replace), expected);
    }

    // Removes every occurrence of the text, even inside longer words, with the text's "\n" matched
    // as "\r\n"; the lines around a removed part stay, leaving an empty line. Matching is
    // case-sensitive.
    void batchRemove_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the whole text") << "회의\r\n"
                                        << "회의"
                                        << "";
        QTest::newRow("inside longer words") << "주간회의\r\n회의\r\n점심"
                                             << "회의"
                                             << "주간\r\n\r\n점심";
        QTest::newRow("case-sensitive") << "Meeting meeting"
                                        << "meeting"
                                        << "Meeting";
        QTest::newRow("several lines") << "A\r\nB\r\nC"
                                       << "A\nB"
                                       << "C";
        QTest::newRow("absent") << "점심"
                                << "회의"
                                << "점심";
    }
    void batchRemove() {
        QFETCH(QString, stored);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(UF_BatchRemove(stored, text), expected);
    }

    // Century years are leap only when divisible by 400: 1900 has 28 days in February, 2000 has
    // 29.
    void monthDays_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("days");
        QTest::newRow("2012-02") << 2012 << 2 << 29;
        QTest::newRow("2013-02") << 2013 << 2 << 28;
        QTest::newRow("1900-02") << 1900 << 2 << 28;
        QTest::newRow("2000-02") << 2000 << 2 << 29;
        QTest::newRow("2013-04") << 2013 << 4 << 30;
        QTest::newRow("2013-12") << 2013 << 12 << 31;
    }
    void monthDays() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, days);
        QCOMPARE(UF_MonthDays(year, month), days);
    }

    // Parts that are zero are left out, and each part ends in a space. The first row counts 17
    // days, one more than the days between the 15th of the month before and the 1st; month ends
    // pair with month ends, so 31 to 30 is one month.
    void dateDistance_data() {
        QTest::addColumn<QDate>("earlier");
        QTest::addColumn<QDate>("later");
        QTest::addColumn<QString>("text");
        auto row = [](const char* name, QDate e, QDate l, const char* t) {
            QTest::newRow(name) << e << l << QString::fromUtf8(t);
        };
        row("over a year", QDate(2012, 3, 15), QDate(2013, 5, 1), "1년 1개월 17일 ");
        row("to the first of a month", QDate(2013, 3, 15), QDate(2013, 5, 1), "1개월 17일 ");
        row("whole months", QDate(2013, 3, 15), QDate(2013, 5, 15), "2개월 ");
        row("month end to month end", QDate(2013, 3, 31), QDate(2013, 4, 30), "1개월 ");
        row("leap day to month end", QDate(2012, 2, 29), QDate(2013, 2, 28), "1년 ");
        row("to a leap day", QDate(2011, 2, 28), QDate(2012, 2, 29), "1년 ");
        row("January end to February end", QDate(2012, 1, 31), QDate(2012, 2, 29), "1개월 ");
        row("within a leap February", QDate(2012, 2, 28), QDate(2012, 2, 29), "1일 ");
        row("over 29 February 2000", QDate(2000, 2, 28), QDate(2000, 3, 1), "2일 ");
        row("1900 has no 29 February", QDate(1900, 2, 28), QDate(1900, 3, 1), "1일 ");
        row("over the new year", QDate(2013, 12, 31), QDate(2014, 1, 1), "1일 ");
        row("within a month", QDate(2013, 5, 1), QDate(2013, 5, 31), "30일 ");
        row("one hundred days", QDate(2013, 5, 1), QDate(2013, 8, 9), "3개월 8일 ");
        row("ten years", QDate(2003, 6, 10), QDate(2013, 6, 10), "10년 ");
    }
    void dateDistance() {
        QFETCH(QDate, earlier);
        QFETCH(QDate, later);
        QFETCH(QString, text);
        QCOMPARE(UF_DateDistance(earlier, later), text);
    }

    // days is the count typed by the user; positive values are texts ending in "전", negative ones
    // in "후", and the hour, minute and second texts keep the sign. Example: 412 days is 58 weeks
    // (406) and 6 days, 412 × 24 = 9,888 hours, × 60 = 593,280 minutes.
    void calcDateTexts_data() {
        QTest::addColumn<QDate>("base");
        QTest::addColumn<QDate>("elapsed");
        QTest::addColumn<double>("days");
        QTest::addColumn<QStringList>("texts");
        auto texts = [](const char* a, const char* b, const char* c, const char* d, const char* e) {
            return QStringList{QString::fromUtf8(a), QString::fromUtf8(b), QString::fromUtf8(c),
                               QString::fromUtf8(d), QString::fromUtf8(e)};
        };
        QTest::newRow("before the base") << QDate(2013, 5, 1) << QDate(2012, 3, 15) << 412.0
                                         << texts("1년 1개월 17일 전 ", "58주 6일 전 ", "9,888 시 ",
                                                  "593,280 분 ", "35,596,800 초 ");
        QTest::newRow("after the base") << QDate(2013, 5, 1) << QDate(2013, 8, 9) << -100.0
                                        << texts("3개월 8일 후 ", "14주 2일 후 ", "-2,400 시 ",
                                                 "-144,000 분 ", "-8,640,000 초 ");
        QTest::newRow("whole weeks")
            << QDate(2013, 5, 8) << QDate(2013, 5, 1) << 7.0
            << texts("7일 전 ", "1주 전 ", "168 시 ", "10,080 분 ", "604,800 초 ");
        // Equal dates with 0 give texts with a space before each unit.
        QTest::newRow("equal dates") << QDate(2013, 5, 1) << QDate(2013, 5, 1) << 0.0
                                     << texts("0 일 ", "0 주 ", "0 시 ", "0 분 ", "0 초 ");
        // values no whole number can hold count as the days between the dates
        const QStringList week =
            texts("7일 전 ", "1주 전 ", "168 시 ", "10,080 분 ", "604,800 초 ");
        // Values that cannot be taken as a whole number of days, as in these rows, fall back to
        // the 7 days between the two dates.
        QTest::newRow("huge") << QDate(2013, 5, 8) << QDate(2013, 5, 1) << 1e300 << week;
        QTest::newRow("huge negative") << QDate(2013, 5, 8) << QDate(2013, 5, 1) << -1e19 << week;
        QTest::newRow("just out of range")
            << QDate(2013, 5, 8) << QDate(2013, 5, 1) << 3000000.5 << week;
        QTest::newRow("infinite") << QDate(2013, 5, 8) << QDate(2013, 5, 1)
                                  << std::numeric_limits<double>::infinity() << week;
        QTest::newRow("not a number") << QDate(2013, 5, 8) << QDate(2013, 5, 1)
                                      << std::numeric_limits<double>::quiet_NaN() << week;
    }
    void calcDateTexts() {
        QFETCH(QDate, base);
        QFETCH(QDate, elapsed);
        QFETCH(double, days);
        QFETCH(QStringList, texts);
        const TCalcDateTexts t = UF_CalcDateTexts(base, elapsed, days);
        QCOMPARE((QStringList{t.Dist, t.Week, t.Hour, t.Min, t.Sec}), texts);
    }

    // Four pages with fixed row counts and edit-name prefixes; single factors and labels are
    // checked by index, so reordering units breaks this test.
    void unitPages() {
        const QList<TUnitPage>& pages = UF_UnitPages();
        QCOMPARE(pages.size(), 4);
        const QList<int> rows{10, 9, 9, 10};
        const QStringList prefixes{"edL", "edW", "edA", "edV"};
        for (int p = 0; p < 4; ++p) {
            QCOMPARE(pages[p].Units.size(), rows[p]);
            QCOMPARE(pages[p].Prefix, prefixes[p]);
        }
        QCOMPARE(pages[0].Units[4].Factor, 1 / 91.438);
        QCOMPARE(pages[1].Units[3].Factor, 437.4);
        QCOMPARE(pages[1].Units[3].Label, QStringLiteral("gr(그레인)"));
        QCOMPARE(pages[3].Units[5].Label, QStringLiteral("ℓ"));
    }

    // Converts one unit at index from into the unit at index to on the same page.
    void unitExamples_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<double>("expected");
        QTest::newRow("m to cm") << 0 << 1 << 0 << 100.0;
        QTest::newRow("m to ft") << 0 << 1 << 3 << 3.2808398950131;
        QTest::newRow("m to 자") << 0 << 1 << 6 << 3.3000033000033;
        QTest::newRow("평 to m²") << 2 << 1 << 4 << 3.3057851239669;
        QTest::newRow("평 to 평방자") << 2 << 1 << 0 << 36.0;
        QTest::newRow("kg to g") << 1 << 1 << 0 << 1000.0;
        QTest::newRow("kg to lb") << 1 << 1 << 5 << 2.2046244201837;
        QTest::newRow("kg to 근") << 1 << 1 << 7 << 1.6684597611951;
        QTest::newRow("되 to ℓ") << 3 << 1 << 5 << 1.8039079862614;
        QTest::newRow("되 to 홉") << 3 << 1 << 0 << 10.0;
    }
    void unitExamples() {
        QFETCH(int, page);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(double, expected);
        const double v = UF_ConvertUnit(UF_UnitPages()[page], from, to, 1);
        // Relative tolerance, with a floor of 1 so results below 1 are compared absolutely.
        QVERIFY2(std::abs(v - expected) < 1e-9 * std::max(1.0, expected),
                 qPrintable(QString::number(v, 'g', 15)));
    }

    // A value converted to any unit and back comes home, on every page.
    void unitRoundTrips() {
        for (const TUnitPage& page : UF_UnitPages())
            for (int i = 0; i < page.Units.size(); ++i)
                for (int j = 0; j < page.Units.size(); ++j)
                    for (double v : {1.0, 123.456, -0.5, 98765432.1}) {
                        const double back =
                            UF_ConvertUnit(page, j, i, UF_ConvertUnit(page, i, j, v));
                        QVERIFY2(
                            std::abs(back - v) <= 1e-12 * std::abs(v),
                            qPrintable(page.Caption + QStringLiteral(" %1 -> %2").arg(i).arg(j)));
                    }
    }

    // decimals is a maximum: trailing zeros are dropped, so 100 prints as "100", and -0.0 prints
    // as "0" without a sign.
    void formatNumber_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("separators and decimals") << 1234.5 << 10 << "1,234.5";
        QTest::newRow("negative thousands") << -9888.0 << 0 << "-9,888";
        QTest::newRow("whole") << 100.0 << 10 << "100";
        QTest::newRow("small") << 0.000006213 << 10 << "0.000006213";
        QTest::newRow("negative zero") << -0.0 << 2 << "0";
        QTest::newRow("three digits") << -999.0 << 0 << "-999";
        QTest::newRow("rounded") << -123456.789 << 2 << "-123,456.79";
        QTest::newRow("millions") << 35596800.0 << 0 << "35,596,800";
    }
    void formatNumber() {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(UF_FormatNumber(value, decimals), text);
        // Parsing the text and formatting again must give the same text, so the separators the
        // formatter writes must be accepted by the parser.
        double back = 0;
        QVERIFY(UF_ParseNumber(text, back));
        QCOMPARE(UF_FormatNumber(back, decimals), text);
    }

    // Commas are read as thousands separators, * and / bind before + and -, and "--1" subtracts
    // minus one: -4 / 2 + 1 = -1. Division by zero and malformed input return false.
    void evalExpression_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("precedence") << "1,200*3+50" << true << 3650.0;
        QTest::newRow("brackets") << "(1+2)*3" << true << 9.0;
        QTest::newRow("signs") << "-4/2--1" << true << -1.0;
        QTest::newRow("decimals") << "0.5*0.5" << true << 0.25;
        QTest::newRow("division by zero") << "1/0" << false << 0.0;
        QTest::newRow("dangling operator") << "2+" << false << 0.0;
        QTest::newRow("unclosed bracket") << "(2+3" << false << 0.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
    }
    void evalExpression() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        double v = 0;
        QCOMPARE(UF_EvalExpression(text, v), ok);
        // The value is only compared when evaluation succeeds; on failure its content is not
        // checked.
        if (ok) QCOMPARE(v, value);
    }
};

// QTEST_MAIN supplies main(); the .moc include is needed because a Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestSchRules)
#include "test_schrules.moc"
