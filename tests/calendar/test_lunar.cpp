/*
 * Tests the lunar-calendar converter TQelLunar against its fixed-width table lunar.lst, whose rows
 * are 32 bytes each: a four-digit year, an ISO start date one day before that year's lunar new
 * year, a three-digit day count, thirteen month codes and CR LF. initTestCase must run first. It
 * sets up the installation and keeps the installed table's bytes in delivered_, which the layout
 * check reads directly and which later tests cut, extend or corrupt into files under scratch_.
 * Conversions are checked as integers year*10000 + month*100 + day, negated inside a leap month
 * and 0 outside the range. Each damaged table must produce exactly one error naming the file, the
 * line and the fault.
 */
#include "calendar/QelLunar.h"
#include "core/AppInit.h"
#include "core/lib/LarkLib.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

using TMutation = std::function<QByteArray(QByteArray)>;
// Registers the mutation function type so damagedTable_data can use it as a QTest data column.
Q_DECLARE_METATYPE(TMutation)

namespace {

// Odd codes (1 plain, 3 leap) give 29 days and even codes (2 plain, 4 leap) give 30. Code 0, the
// empty thirteenth slot, would give 30, so every caller skips it first.
int UF_MonthLen(int ACode) {
    return ACode % 2 ? 29 : 30;
}

QByteArray UF_Line(const QByteArray& AFile, int ALine) {
    return AFile.mid((ALine - 1) * 32, 32);
}

// AText must itself be 32 bytes, or every later line shifts.
QByteArray UF_SetLine(QByteArray AFile, int ALine, const QByteArray& AText) {
    return AFile.replace((ALine - 1) * 32, 32, AText);
}

} // namespace

class TestLunar : public QObject {
    Q_OBJECT

    std::unique_ptr<TTestInstall> install_;
    // Bytes of the installed lunar.lst, read once in initTestCase; the source for the direct
    // layout check and for every written variant.
    QByteArray delivered_;
    // Holds the written tables and also serves as a folder with no lunar.lst. Writing a name that
    // already exists replaces its content.
    QTemporaryDir scratch_;

    // Writes AText as a table file of its own and returns its path.
    QString UF_WriteTable(const QString& AName, const QByteArray& AText) {
        const QString path = scratch_.filePath(AName);
        QFile f(path);
        // A table that cannot be written would make every later check meaningless, so the run
        // stops.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        f.write(AText);
        // f is closed when it goes out of scope, so the bytes are on disk before a converter opens
        // the returned path.
        return path;
    }

private slots:
    void initTestCase() {
        const QString built = UF_BinDir() + QStringLiteral("lunar.lst");
        // Without the built table every conversion test would only see an empty converter.
        QVERIFY2(QFile::exists(built), qPrintable(built + " was not copied by the build"));
        install_ = std::make_unique<TTestInstall>(false);
        // The installation is set up before the globals are initialised, and delivered_ is read
        // from the installed copy of the table.
        UP_InitAppGlobals();
        QFile f(install_->file(QStringLiteral("lunar.lst")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        delivered_ = f.readAll();
    }

    // The table is taken from the program folder whatever the current folder is.
    void findsTableInProgramFolder() {
        const QString old = QDir::currentPath();
        // The current folder is switched to scratch_, which holds no lunar.lst, only while the
        // converter is built, so a lookup relative to the current folder would find nothing. The
        // old folder is restored before the checks.
        QVERIFY(QDir::setCurrent(scratch_.path()));
        TScriptedUi ui;
        TQelLunar lunar;
        QDir::setCurrent(old);
        QCOMPARE(lunar.FileName(), G_AppPath + QStringLiteral("lunar.lst"));
        // One row per year, so 151 rows cover 1900 to 2050.
        QVERIFY(lunar.RecCnt() >= 151);
        QVERIFY(lunar.StartYear() <= 1900);
        QVERIFY(lunar.EndYear() >= 2050);
        QVERIFY(ui.shown.isEmpty());
    }

    // Checks the delivered file byte by byte, independently of the loader.
    void deliveredTableIsConsistent() {
        // Every line is exactly 32 bytes, CR LF included, so the size is a multiple of 32.
        QCOMPARE(delivered_.size() % 32, 0);
        const int rows = int(delivered_.size() / 32);
        QDate expectedStart;
        int expectedYear = 0;
        for (int line = 1; line <= rows; ++line) {
            const QByteArray l = UF_Line(delivered_, line);
            const QString where =
                QStringLiteral("line %1: %2").arg(line).arg(QString::fromLatin1(l));
            QVERIFY2(l.endsWith("\r\n"), qPrintable(where));
            // Fields by offset: year at 0-3, start date at 4-13, day count at 14-16. Month codes
            // follow at 17-29 and CR LF at 30-31.
            const int year = l.left(4).toInt();
            const QDate start = QDate::fromString(QString::fromLatin1(l.mid(4, 10)), Qt::ISODate);
            const int dayCnt = l.mid(14, 3).toInt();
            QVERIFY2(start.isValid(), qPrintable(where));
            // Rows must be consecutive: each row's year and start follow from the previous row's
            // year, start and day count.
            if (line > 1) {
                QVERIFY2(year == expectedYear, qPrintable(where));
                QVERIFY2(start == expectedStart, qPrintable(where));
            }
            int plain = 0, leap = 0, sum = 0, leapPos = 0;
            // Codes 1 and 2 are plain months and 3 and 4 leap months; 0 is allowed only in the
            // 13th slot. A year of six 29-day and six 30-day months sums to 6*29 + 6*30 = 354,
            // which must equal the day count.
            for (int k = 0; k < 13; ++k) {
                const int t = l.at(17 + k) - '0';
                QVERIFY2(t >= 0 && t <= 4, qPrintable(where));
                QVERIFY2(t != 0 || k == 12, qPrintable(where));
                if (t == 0) continue;
                sum += UF_MonthLen(t);
                if (t <= 2)
                    ++plain;
                else {
                    ++leap;
                    leapPos = k;
                }
            }
            QVERIFY2(plain == 12 && leap <= 1, qPrintable(where));
            // A leap month is never first and follows a plain month, whose number it shares.
            QVERIFY2(leap == 0 || (leapPos > 0 && l.at(17 + leapPos - 1) <= '2'),
                     qPrintable(where));
            // The 13th slot at byte 29 is filled exactly when there is a leap month, so a year has
            // 12 or 13 months.
            QVERIFY2((leap == 0) == (l.at(29) == '0'), qPrintable(where));
            QVERIFY2(sum == dayCnt, qPrintable(where));
            // The start date is the day before new year's day, which must fall in January or
            // February of the row's year.
            const QDate newYear = start.addDays(1);
            QVERIFY2(newYear.year() == year && newYear.month() <= 2, qPrintable(where));
            expectedYear = year + 1;
            // Start plus day count is this lunar year's last day and the next row's start.
            expectedStart = start.addDays(dayCnt);
        }
    }

    // Walks every day of the range: the lunar date must step by one day, and
    // month and year must change exactly as the rows say.
    void everyDayStepsByOne() {
        TQelLunar lunar;
        QVERIFY(lunar.RecCnt() > 0);
        // The range opens on the first row's lunar new year's day, e.g. 19000101.
        int prev = lunar.GetLunarI(lunar.StartDate());
        QCOMPARE(prev, lunar.StartYear() * 10000 + 101);
        // Counts days since the last day 1. The first month's count starts a day late, which is
        // harmless because only the final month is checked.
        int monthLen = 0;
        for (QDate d = lunar.StartDate().addDays(1); d <= lunar.EndDate(); d = d.addDays(1)) {
            const int n = lunar.GetLunarI(d);
            QVERIFY2(n != 0, qPrintable(d.toString(Qt::ISODate)));
            const int a = qAbs(n), p = qAbs(prev);
            // On a day 1 the previous day must have been day 29 or 30. A leap month keeps the
            // previous month's number, a plain month in the same year adds one, and a new year
            // comes only after month 12 and starts at month 1, day 1.
            if (a % 100 == 1) {
                const int len = p % 100;
                QVERIFY2(len == 29 || len == 30, qPrintable(d.toString(Qt::ISODate)));
                if (n < 0) // a leap month repeats the number of the month before it
                    QVERIFY2(prev > 0 && a / 100 == p / 100, qPrintable(d.toString(Qt::ISODate)));
                else if (a / 10000 == p / 10000)
                    QVERIFY2(a % 10000 / 100 == p % 10000 / 100 + 1,
                             qPrintable(d.toString(Qt::ISODate)));
                else
                    QVERIFY2(a == (p / 10000 + 1) * 10000 + 101 && p % 10000 / 100 == 12,
                             qPrintable(d.toString(Qt::ISODate)));
                monthLen = 0;
            } else {
                // Inside a month the value moves away from zero by one: 20120304 to 20120305, or
                // -20120304 to -20120305.
                QVERIFY2(n == prev + (n < 0 ? -1 : 1), qPrintable(d.toString(Qt::ISODate)));
            }
            ++monthLen;
            prev = n;
        }
        // The range ends on the last day of a whole month.
        QVERIFY(monthLen == 29 || monthLen == 30);
    }

    // Dates of the Korean calendar as published, where the Chinese calendar
    // differs in 1997, 2012, 2017 and 2027.
    void knownDates_data() {
        QTest::addColumn<QDate>("civil");
        QTest::addColumn<int>("lunar");
        const struct {
            int y, m, d, lunar;
        } cases[] = {
            {1900, 1, 31, 19000101}, {1950, 2, 17, 19500101},   {1988, 9, 25, 19880815},
            {1997, 2, 7, 19961230},  {1997, 2, 8, 19970101},    {2000, 2, 5, 20000101},
            {2012, 1, 23, 20120101}, {2012, 3, 22, 20120301},   {2012, 4, 21, -20120301},
            {2012, 5, 21, 20120401}, {2012, 6, 19, 20120430},   {2012, 6, 23, 20120504},
            {2013, 5, 1, 20130322},  {2017, 1, 28, 20170101},   {2017, 6, 24, -20170501},
            {2017, 7, 23, 20170601}, {2020, 5, 23, -20200401},  {2020, 6, 21, 20200501},
            {2023, 1, 22, 20230101}, {2023, 3, 22, -20230201},  {2023, 4, 20, 20230301},
            {2024, 2, 10, 20240101}, {2024, 5, 15, 20240408},   {2024, 9, 17, 20240815},
            {2025, 1, 29, 20250101}, {2025, 7, 25, -20250601},  {2025, 10, 6, 20250815},
            {2026, 2, 17, 20260101}, {2026, 9, 25, 20260815},   {2027, 2, 6, 20261230},
            {2027, 2, 7, 20270101},  {2033, 12, 22, -20331101}, {2050, 1, 23, 20500101},
        };
        // Rows are named by civil date, so a failure names the day.
        for (const auto& c : cases)
            QTest::addRow("%04d-%02d-%02d", c.y, c.m, c.d) << QDate(c.y, c.m, c.d) << c.lunar;
    }
    void knownDates() {
        QFETCH(QDate, civil);
        QFETCH(int, lunar);
        TQelLunar l;
        QCOMPARE(l.GetLunarI(civil), lunar);
    }

    void rowBoundaries() {
        TQelLunar lunar;
        // prev is read only from the second row on, after the loop has filled it.
        TLunarRec prev;
        for (int i = 0; i < lunar.RecCnt(); ++i) {
            TLunarRec r;
            QVERIFY(lunar.LunarInfo(i, r));
            // Rows hold consecutive years, one per row, from StartYear.
            QCOMPARE(int(r.Year), lunar.StartYear() + i);
            // New year's day, and the day before it closes the previous year.
            QCOMPARE(lunar.GetLunarI(r.StartDate.addDays(1)), r.Year * 10000 + 101);
            if (i > 0) {
                // The previous year's last month is in slot 12 when it has 13 months, else in slot
                // 11. Its length is the day number of r.StartDate: for code 2 in 2012 the expected
                // value is 20121230.
                const int lastCode = prev.MonthType[12] ? prev.MonthType[12] : prev.MonthType[11];
                QCOMPARE(lunar.GetLunarI(r.StartDate),
                         prev.Year * 10000 + 1200 + UF_MonthLen(lastCode));
            }
            // First day of the leap month: day 1 under the number of the month before it.
            QDate first = r.StartDate.addDays(1);
            // month counts the plain months passed, and a leap code t >= 3 expects day 1 under
            // that count. After three plain months of 2012 the leap month opens as -20120301, as
            // knownDates also expects.
            int month = 0;
            for (const qint16 t : r.MonthType) {
                if (t == 0) break;
                if (t >= 3)
                    QCOMPARE(lunar.GetLunarI(first), -(r.Year * 10000 + month * 100 + 1));
                else
                    ++month;
                // first moves to the next month's day 1 by the length of the month just passed.
                first = first.addDays(UF_MonthLen(t));
            }
            prev = r;
        }
    }

    void rangeEnds() {
        TQelLunar lunar;
        TLunarRec last;
        // The last row's start plus its day count is that row's last lunar day, the end of the
        // range.
        QVERIFY(lunar.LunarInfo(lunar.RecCnt() - 1, last));
        // The range starts on lunar new year 1900, one day after the first row's start date.
        QCOMPARE(lunar.StartDate(), QDate(1900, 1, 31));
        QCOMPARE(lunar.EndDate(), last.StartDate.addDays(last.DayCnt));
        // One day beyond either end gives 0, and the text there is empty.
        QCOMPARE(lunar.GetLunarI(lunar.StartDate().addDays(-1)), 0);
        QCOMPARE(lunar.GetLunarI(lunar.StartDate()), lunar.StartYear() * 10000 + 101);
        const int end = lunar.GetLunarI(lunar.EndDate());
        QCOMPARE(end / 10000, int(lunar.EndYear()));
        QCOMPARE(end % 10000 / 100, 12);
        QCOMPARE(lunar.GetLunarI(lunar.EndDate().addDays(1)), 0);
        QCOMPARE(lunar.GetLunarS(lunar.EndDate().addDays(1), true), QString());
        // January after the last row's civil year still belongs to the last row.
        const QDate january(lunar.EndYear() + 1, 1, 15);
        QVERIFY(january <= lunar.EndDate());
        QCOMPARE(lunar.GetLunarI(january) / 10000, int(lunar.EndYear()));
        // An invalid date lies outside every row and gives 0.
        QCOMPARE(lunar.GetLunarI(QDate()), 0);
    }

    void texts_data() {
        QTest::addColumn<QDate>("civil");
        QTest::addColumn<bool>("longType");
        QTest::addColumn<QString>("text");
        // The long form uses Korean year, month and day units and a 윤 prefix for a leap month. The
        // short form pads the month to two digits but not a one-digit day, and marks a leap month
        // with *.
        QTest::newRow("long") << QDate(2013, 5, 1) << true << QStringLiteral("2013년 3월 22일");
        QTest::newRow("short") << QDate(2013, 5, 1) << false << QStringLiteral("2013-03-22");
        QTest::newRow("long leap")
            << QDate(2012, 4, 25) << true << QStringLiteral("윤 2012년 3월 5일");
        QTest::newRow("short leap") << QDate(2012, 4, 25) << false << QStringLiteral("*2012-03-5");
        QTest::newRow("short day 1") << QDate(2024, 2, 10) << false << QStringLiteral("2024-01-1");
        // A date before the table gives an empty text rather than an error.
        QTest::newRow("outside") << QDate(1800, 1, 1) << true << QString();
    }
    void texts() {
        QFETCH(QDate, civil);
        QFETCH(bool, longType);
        QFETCH(QString, text);
        TQelLunar lunar;
        QCOMPARE(lunar.GetLunarS(civil, longType), text);
    }

    void missingTableIsSilent() {
        TScriptedUi ui;
        TGlobalsGuard keep;
        // The converter looks in G_AppPath, here the scratch folder, where no file named lunar.lst
        // is written. A missing table leaves no rows and shows no message, unlike a damaged one.
        G_AppPath = scratch_.path() + QStringLiteral("/");
        TQelLunar lunar;
        QCOMPARE(lunar.RecCnt(), 0);
        QCOMPARE(lunar.GetLunarI(QDate(2024, 2, 10)), 0);
        QCOMPARE(lunar.GetLunarS(QDate(2024, 2, 10), false), QString());
        QVERIFY(lunar.LoadError().isEmpty());
        QVERIFY(ui.shown.isEmpty());
    }

    void lunarInfoOutOfRange() {
        TQelLunar lunar;
        TLunarRec r;
        // A marker year shows that a failed lookup leaves the record untouched.
        r.Year = 1234;
        QVERIFY(!lunar.LunarInfo(-1, r));
        QVERIFY(!lunar.LunarInfo(lunar.RecCnt(), r));
        QCOMPARE(int(r.Year), 1234);
        QVERIFY(lunar.LunarInfo(0, r));
        QCOMPARE(r.Year, lunar.StartYear());
        // A converter over an absent path has no rows, so even index 0 fails.
        TQelLunar none(scratch_.filePath(QStringLiteral("absent.lst")));
        QVERIFY(!none.LunarInfo(0, r));
    }

    // Harmless variations of the layout are read as they are.
    void tolerantLayout() {
        TScriptedUi ui;
        const QString noFinalBreak =
            UF_WriteTable(QStringLiteral("open.lst"), delivered_.chopped(2));
        const QString extraBreak = UF_WriteTable(QStringLiteral("extra.lst"), delivered_ + "\r\n");
        for (const QString& path : {noFinalBreak, extraBreak}) {
            TQelLunar lunar(path);
            QCOMPARE(lunar.RecCnt(), int(delivered_.size() / 32));
            QCOMPARE(lunar.GetLunarI(QDate(2024, 9, 17)), 20240815);
        }
        QVERIFY(ui.shown.isEmpty());
    }

    void damagedTable_data() {
        QTest::addColumn<TMutation>("mutate");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("fault");
        auto patch = [](int ALine, int APos, const char* AText) {
            return TMutation([=](QByteArray f) {
                return f.replace((ALine - 1) * 32 + APos, qsizetype(qstrlen(AText)), AText);
            });
        };
        // Each row gives the mutation, the line the message must name and a word the message must
        // contain.
        QTest::newRow("year not a number") << patch(3, 0, "19O2") << 3 << QStringLiteral("연도");
        QTest::newRow("impossible date") << patch(4, 9, "02-30") << 4 << QStringLiteral("시작일");
        QTest::newRow("day count") << patch(5, 14, "999") << 5 << QStringLiteral("일수");
        // Offset 20 is the fourth month code, and 5 is above the highest code 4.
        QTest::newRow("month code") << patch(6, 20, "5") << 6 << QStringLiteral("달 코드");
        QTest::newRow("months do not add up") << TMutation([](QByteArray f) {
            char& c = f[6 * 32 + 17]; // first month of line 7: 29 <-> 30 days
            c = c == '1' ? '2' : '1';
            return f;
        }) << 7 << QStringLiteral("합");
        // Offset 17 is the first month code, and 3 makes the first month a leap month.
        QTest::newRow("leap month first") << patch(8, 17, "3") << 8 << QStringLiteral("윤달");
        QTest::newRow("two leap months") << TMutation([](QByteArray f) {
            // 1900 has a leap 8th month of 29 days; make its 1st month a 29-day leap too
            // and its 13th position an ordinary month of 29 days.
            return f.replace(17, 13, "1311212232211");
        }) << 1 << QStringLiteral("평달");
        QTest::newRow("line too short")
            << TMutation([](QByteArray f) { return f.remove(9 * 32 + 5, 1); }) << 10
            << QStringLiteral("길이");
        QTest::newRow("missing year")
            << TMutation([](QByteArray f) { return f.remove(11 * 32, 32); }) << 12
            << QStringLiteral("다음 해");
        QTest::newRow("start not following") << TMutation([](QByteArray f) {
            const QByteArray l = UF_Line(f, 13);
            const QDate d = QDate::fromString(QString::fromLatin1(l.mid(4, 10)), Qt::ISODate);
            return UF_SetLine(
                f, 13, l.left(4) + d.addDays(1).toString(Qt::ISODate).toLatin1() + l.mid(14));
        }) << 13 << QStringLiteral("시작일");
        QTest::newRow("line feeds only")
            << TMutation([](QByteArray f) { return f.replace("\r\n", "\n"); }) << 1
            << QStringLiteral("CR LF");
        // Cutting 12 bytes off the end leaves only the last line short.
        QTest::newRow("truncated last line")
            << TMutation([](QByteArray f) { return f.chopped(12); }) << 151
            << QStringLiteral("길이");
        QTest::newRow("empty") << TMutation([](QByteArray) { return QByteArray(); }) << 0
                               << QStringLiteral("한 줄도");
    }
    void damagedTable() {
        QFETCH(TMutation, mutate);
        QFETCH(int, line);
        QFETCH(QString, fault);
        // The file is named after the data tag, with spaces replaced, so each case leaves its own
        // file in scratch_.
        const QString path =
            UF_WriteTable(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_') + ".lst",
                          mutate(delivered_));
        TScriptedUi ui;
        // Declared before the converter is built, because the error is raised while loading.
        ui.expectError(fault);
        TQelLunar lunar(path);
        QCOMPARE(lunar.RecCnt(), 0);
        QCOMPARE(lunar.GetLunarI(QDate(2024, 9, 17)), 0);
        QCOMPARE(lunar.GetLunarS(QDate(2024, 9, 17), true), QString());
        const QStringList errors = ui.texts(TUiRequest::Error);
        QCOMPARE(errors.size(), 1);
        const QString text = errors.first();
        // The message must give the file in native separators, the line as N번째 줄, and the fault
        // word.
        QVERIFY2(text.contains(QDir::toNativeSeparators(path)), qPrintable(text));
        if (line > 0)
            QVERIFY2(text.contains(QStringLiteral("%1번째 줄").arg(line)), qPrintable(text));
        QVERIFY2(text.contains(fault), qPrintable(text));
        QVERIFY(ui.unexpected.isEmpty());
        // Another converter over the same damaged file (a second window) says nothing more.
        TQelLunar again(path);
        // A second converter and an explicit reload add no message, so the damaged file is
        // reported once in all.
        again.LoadLunarData();
        QCOMPARE(again.RecCnt(), 0);
        QCOMPARE(ui.texts(TUiRequest::Error).size(), 1);
    }

    // Reloading replaces the rows.
    void reloadReplacesRows() {
        TScriptedUi ui;
        // A well-formed shorter table holding only the first 10 rows.
        const QString path = UF_WriteTable(QStringLiteral("reload.lst"), delivered_.left(32 * 10));
        TQelLunar lunar(path);
        QCOMPARE(lunar.RecCnt(), 10);
        // Rewriting the same name truncates the file, so the reload sees every row.
        UF_WriteTable(QStringLiteral("reload.lst"), delivered_);
        lunar.LoadLunarData();
        QCOMPARE(lunar.RecCnt(), int(delivered_.size() / 32));
        // Once the file is removed, a reload drops the old rows instead of keeping them, and says
        // nothing.
        QFile::remove(path);
        lunar.LoadLunarData();
        QCOMPARE(lunar.RecCnt(), 0);
        QVERIFY(ui.shown.isEmpty());
    }
};

QTEST_MAIN(TestLunar)
#include "test_lunar.moc"
