// Whole files into and out of a real installation: a web calendar's export,
// a round trip of the demo data into an empty installation, hostile files
// under the watchdog, a save the database refuses, and the menu commands.
#include "core/MainDM.h"
#include "core/lib/Clock.h"
#include "core/lib/LarkLib.h"
#include "interop/InteropCmd.h"
#include "interop/InteropFile.h"
#include "interop/InteropStore.h"
#include "setup/DemoData.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"
#include "tests/common/Watchdog.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString fixture(const char* AName) {
    // Joins the build's fixture directory with the name; the macro must end in a separator.
    return QStringLiteral(LARK_INTEROP_FIXTURES) + QLatin1String(AName);
}

void writeFile(const QString& AFile, const QByteArray& AData) {
    QFile f(AFile);
    // A failed or short write ends the run, since every later check would read a wrong file.
    if (!f.open(QIODevice::WriteOnly) || f.write(AData) != AData.size()) qFatal("cannot write");
}

// Every row of a query as one text, sorted: two installations compare equal
// when they hold the same rows, whatever their keys and order.
QStringList rows(TDatabase& ADb, const QString& ASQL) {
    TQuery q(&ADb);
    q.SQL = QStringList{ASQL};
    q.Open();
    QStringList out;
    // Each row becomes its columns as text joined with '|'; sorting the list afterwards makes keys
    // and row order irrelevant.
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList cols;
        for (int i = 0; i < q.FieldCount(); ++i)
            cols << q.Fields(i).AsString();
        out << cols.join(u'|');
    }
    out.sort();
    return out;
}

// Anniversary rows with their lines sorted (an import appends in file order).
QStringList annivRows(TDatabase& ADb) {
    QStringList out;
    // Only rows with text in either column count, so rows holding no lines do not make two
    // installations differ.
    for (const QString& r : rows(ADb, QStringLiteral("SELECT gbn, md, off_yn, cont, cont_leap FROM "
                                                     "pims_hday WHERE COALESCE(cont, '') <> '' OR "
                                                     "COALESCE(cont_leap, '') <> ''"))) {
        QStringList cols = r.split(u'|');
        // Columns from index 3 on are cont and cont_leap: each is split at CR LF, emptied lines
        // dropped, then sorted and joined with '/', so "b\r\na" becomes "a/b".
        for (int i = 3; i < cols.size(); ++i) {
            QStringList lines = cols[i].split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            lines.sort();
            cols[i] = lines.join(u'/');
        }
        out << cols.join(u'|');
    }
    out.sort();
    return out;
}

// One sorted list per table, plus each contact photo as its name and decoded size.
struct TDump {
    QStringList sch, hday, wrk, diary, addr;
    QStringList photos;
};

TDump dump(TdmMain& ADM) {
    TDump d;
    TDatabase& db = ADM.dbMain;
    // Rows with empty text are left out, so a day holding only a colour does not count.
    d.sch =
        rows(db, QStringLiteral("SELECT sch_date, cont, bg_color FROM pims_sch WHERE cont <> ''"));
    d.hday = annivRows(db);
    // State, grade and kind are read as their names from pims_env groups 41, 42 and 43 rather than
    // as codes, so installations that number them differently still compare equal.
    d.wrk = rows(
        db, QStringLiteral(
                "SELECT a.ttl, a.s_dt, a.e_dt, a.alarm_gbn, a.cont, a.tchk_yn, (SELECT "
                "s_value FROM pims_env WHERE gbn = 41 AND base_code = a.state), (SELECT "
                "s_value FROM pims_env WHERE gbn = 42 AND base_code = a.grd), (SELECT "
                "s_value FROM pims_env WHERE gbn = 43 AND base_code = a.gbn) FROM pims_wrk a"));
    d.diary = rows(db, QStringLiteral("SELECT reg_date, ttl, cont FROM pims_diary"));
    d.addr =
        rows(db, QStringLiteral(
                     "SELECT nm, sex, y, m, d, birth_type, gbn, zip_home, addr_home, comp, pos, "
                     "duty, zip_comp, addr_comp, tel1, tel2, tel3, tel4, email, http, remark "
                     "FROM pims_addr"));
    // Photos are compared by decoded width and height, not by their bytes.
    for (const TContact& c : UF_ReadContacts(ADM))
        if (!c.Photo.isEmpty()) {
            const QImage i = QImage::fromData(c.Photo);
            d.photos << c.Nm + QStringLiteral(" %1x%2").arg(i.width()).arg(i.height());
        }
    d.photos.sort();
    return d;
}

QString sch(TdmMain& ADM, const QString& ADay) {
    return UF_Scalar(ADM.dbMain,
                     QStringLiteral("SELECT cont FROM pims_sch WHERE sch_date = '%1'").arg(ADay));
}

} // namespace

class TestInteropFile : public QObject, public TDbFixture {
    Q_OBJECT
    QTemporaryDir out;

private slots:
    void init() {
        UP_OpenDb();
        // A fixed clock makes anything that depends on the current day repeat the same way.
        UP_SetNow(QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
    }
    void cleanup() { UP_CloseDb(); }

    // A web calendar's export: time zones with a change to summer time, a
    // weekly event with an excluded and a moved instance, several days, a
    // cancelled event, a yearly one, a task and a journal entry.
    void webCalendarExport() {
        TDatabase& db = dm->dbMain;
        // a day that holds one of the lines already, and a diary day written before
        db.ExecSQL(QStringLiteral("INSERT INTO pims_sch (sch_date, cont, bg_color) VALUES "
                                  "('2026-05-02', '제주 여행\r\n기존 일정', 255)"));
        db.ExecSQL(QStringLiteral("INSERT INTO pims_diary (reg_date, ttl, cont, passwd) VALUES "
                                  "('2026-03-20', '기존', '이미 쓴 일기', 'AB')"));
        // The period covers two years, so the yearly event lands once in each.
        const TInteropSummary s =
            UF_ImportIcs(*dm, fixture("webcal.ics"), QDate(2026, 1, 1), QDate(2027, 12, 31));
        QVERIFY2(s.Error.isEmpty(), qPrintable(s.Error));
        // The one skipped item is the cancelled event, named in the summary.
        QCOMPARE(s.Skipped.size(), 1);
        QVERIFY2(s.Skipped.first().contains(QStringLiteral("취소된 일정")),
                 qPrintable(s.Skipped.first()));

        // 19:00 in New York: 09:00 next day in Seoul in winter, 08:00 in summer time
        QCOMPARE(sch(*dm, "2026-03-06"), QStringLiteral("09:00 가족 화상 통화, 뉴욕"));
        QCOMPARE(sch(*dm, "2026-03-13"), QStringLiteral("08:00 가족 화상 통화, 뉴욕"));
        QCOMPARE(sch(*dm, "2026-03-20"), QStringLiteral("<none>"));                     // EXDATE
        QCOMPARE(sch(*dm, "2026-03-27"), QStringLiteral("09:30 가족 화상 통화, 뉴욕")); // moved
        QCOMPARE(sch(*dm, "2026-04-10"), QStringLiteral("10:30 치과 예약"));
        QCOMPARE(sch(*dm, "2026-05-01"), QStringLiteral("제주 여행"));
        // The imported line already on the day is not added twice, and the day keeps its colour
        // 255.
        QCOMPARE(sch(*dm, "2026-05-02"), QStringLiteral("제주 여행\r\n기존 일정"));
        QCOMPARE(UF_Scalar(db, "SELECT bg_color FROM pims_sch WHERE sch_date = '2026-05-02'"),
                 QStringLiteral("255"));
        // The trip covers 1 to 3 May and nothing after.
        QCOMPARE(sch(*dm, "2026-05-03"), QStringLiteral("제주 여행"));
        QCOMPARE(sch(*dm, "2026-05-04"), QStringLiteral("<none>"));
        QCOMPARE(sch(*dm, "2026-07-15"), QStringLiteral("엄마 생신"));
        QCOMPARE(sch(*dm, "2027-07-15"), QStringLiteral("엄마 생신"));
        QCOMPARE(sch(*dm, "2025-07-15"), QStringLiteral("<none>")); // before the period
        const QString run =
            QStringLiteral("아침 운동 - 한강 공원에서 가볍게 달리기와 스트레칭, 끝나고 아침 식사");
        // The long summary comes in whole on each of these days, and 3 June gets none.
        for (const char* d : {"2026-06-01", "2026-06-02", "2026-06-04", "2026-06-05"})
            QCOMPARE(sch(*dm, d), run);
        QCOMPARE(sch(*dm, "2026-06-03"), QStringLiteral("<none>"));
        QCOMPARE(UF_Scalar(db, "SELECT COUNT(*) FROM pims_sch WHERE cont LIKE '%동창 모임%'"),
                 QStringLiteral("0"));

        // Task times are stored as text in "YYYY-MM-DD HH:MM" form and the description keeps its
        // CR LF line break.
        QCOMPARE(rows(db, "SELECT ttl, s_dt, e_dt, alarm_gbn, cont FROM pims_wrk"),
                 QStringList{
                     QStringLiteral("세금 신고서 제출|2026-04-02 22:00|2026-04-04 06:00|시작기준|"
                                    "영수증 챙기기\r\n회계사에게 전화")});
        QCOMPARE(UF_Scalar(db, "SELECT z.s_value FROM pims_wrk a, pims_env z WHERE z.gbn = 43 AND "
                               "z.base_code = a.gbn"),
                 QStringLiteral("업무"));
        const QString diary =
            UF_Scalar(db, "SELECT cont FROM pims_diary WHERE reg_date = '2026-03-20'");
        // The day's earlier diary text stays at the start and the imported entry is added to it.
        QVERIFY2(diary.startsWith(QStringLiteral("이미 쓴 일기")), qPrintable(diary));
        QVERIFY2(diary.contains(QStringLiteral("벚꽃이 피기 시작했다.\r\n사진을 많이 찍었다.")),
                 qPrintable(diary));

        // the same file again adds nothing
        const QStringList before = dump(*dm).sch;
        const TInteropSummary again =
            UF_ImportIcs(*dm, fixture("webcal.ics"), QDate(2026, 1, 1), QDate(2027, 12, 31));
        QCOMPARE(again.Added, 0);
        // A second import finds every item the first one added or found, adds nothing and leaves
        // the schedule rows as they were.
        QCOMPARE(again.Present, s.Added + s.Present);
        QCOMPARE(dump(*dm).sch, before);
    }

    // Export then import into an empty installation gives the same days,
    // lines, anniversaries, tasks, diary and contacts.
    void roundTripIntoEmptyInstallation() {
        TDatabase& db = dm->dbMain;
        db.StartTransaction(); // one commit, not one a row
        UP_FillDemoData(db, QDate(2026, 3, 1));
        db.Commit();
        // Gives the lunar 4/15 row a leap-month line and the off flag, so both columns must
        // survive the trip.
        db.ExecSQL(QStringLiteral("UPDATE pims_hday SET cont_leap = '윤달 기념일', off_yn = '1' "
                                  "WHERE gbn = '-' AND md = '0415'"));
        // A day with markers, a colour and one line twice; both copies must come back.
        db.ExecSQL(
            QStringLiteral("INSERT INTO pims_sch (sch_date, cont, bg_color) VALUES "
                           "('2030-02-02', '+굵게\r\n~기울임\r\n같은 줄\r\n같은 줄', 65280)"));
        // The smallest key picks one existing contact to carry the photo.
        const qint64 seq = UF_Scalar(db, "SELECT MIN(seq) FROM pims_addr").toLongLong();
        QImage pic(900, 600, QImage::Format_RGB888);
        pic.fill(Qt::darkCyan);
        QByteArray png;
        {
            QBuffer b(&png);
            b.open(QIODevice::WriteOnly);
            pic.save(&b, "PNG");
        }
        // An empty string means the photo was stored.
        QCOMPARE(UF_StoreContactPhoto(seq, png), QString());
        const TDump a = dump(*dm);
        QVERIFY(a.sch.size() > 1000);
        QVERIFY(a.wrk.size() > 100);
        QVERIFY(a.diary.size() > 100);
        QVERIFY(a.addr.size() > 100);
        QCOMPARE(a.photos.size(), 1);
        // The 900x600 picture comes back as 480x320, scaled down with its 3:2 shape.
        QVERIFY(a.photos.first().endsWith(QStringLiteral(" 480x320")));

        const QString ics = out.filePath(QStringLiteral("all.ics")),
                      vcf = out.filePath(QStringLiteral("all.vcf"));
        // Empty dates give no period, so everything is exported.
        const TInteropSummary e1 = UF_ExportIcs(*dm, ics, {}, {});
        QVERIFY2(e1.Error.isEmpty() && e1.Skipped.isEmpty(), qPrintable(e1.UF_Text()));
        const TInteropSummary e2 = UF_ExportVcf(*dm, vcf);
        QVERIFY2(e2.Error.isEmpty(), qPrintable(e2.Error));
        QCOMPARE(e2.Added, a.addr.size());
        // The exported file is readable neither by its group nor by others.
        QCOMPARE(QFile(ics).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());

        UP_CloseDb();
        // Reopening gives the empty installation the import goes into.
        UP_OpenDb();
        // The period must hold every day of the demo data for the lists to compare equal.
        const TInteropSummary i1 = UF_ImportIcs(*dm, ics, QDate(2015, 1, 1), QDate(2027, 12, 31));
        QVERIFY2(i1.Error.isEmpty() && i1.Skipped.isEmpty(), qPrintable(i1.UF_Text()));
        const TInteropSummary i2 = UF_ImportVcf(*dm, vcf);
        QVERIFY2(i2.Error.isEmpty() && i2.Skipped.isEmpty(), qPrintable(i2.UF_Text()));
        // Every contact is added, none is matched to another one.
        QCOMPARE(i2.Added, a.addr.size());
        const TDump b = dump(*dm);
        QCOMPARE(b.sch, a.sch);
        QCOMPARE(b.hday, a.hday);
        QCOMPARE(b.wrk, a.wrk);
        QCOMPARE(b.diary, a.diary);
        QCOMPARE(b.addr, a.addr);
        QCOMPARE(b.photos, a.photos);
    }

    // Hostile files end with a clear message in bounded time; the data stays.
    void hostileCalendars_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("error");   // the refusal, or empty when it imports
        QTest::addColumn<QString>("skipped"); // a reason in the summary
        QTest::addColumn<int>("days");        // days with lines afterwards
        const QByteArray head = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//y//EN\r\n";
        const QByteArray tail = "END:VCALENDAR\r\n";
        // The 10 MB summary line is refused as too long and nothing is stored.
        QTest::newRow("a line of 10 MB")
            << head + "BEGIN:VEVENT\r\nUID:1\r\nDTSTART;VALUE=DATE:20260301\r\nSUMMARY:" +
                   QByteArray(10 * 1024 * 1024, 'x') + "\r\nEND:VEVENT\r\n" + tail
            << "줄이 너무 깁니다"
            << "" << 0;
        // 100,000 BEGIN lines come before any END, so the nesting reaches that depth.
        QByteArray nested = head;
        for (int i = 0; i < 100000; ++i)
            nested += "BEGIN:VEVENT\r\n";
        for (int i = 0; i < 100000; ++i)
            nested += "END:VEVENT\r\n";
        QTest::newRow("100,000 nested components") << nested + tail << "깊게 겹쳐"
                                                   << "" << 0;
        QByteArray many = head;
        for (int i = 0; i < 60000; ++i)
            many += "BEGIN:VTODO\r\nSUMMARY:x\r\nEND:VTODO\r\n";
        QTest::newRow("too many components") << many + tail << "항목이 너무 많습니다"
                                             << "" << 0;
        // An endless rule every second since 1970 imports without an error, but the event is
        // skipped with a reason.
        QTest::newRow("a rule of seconds without end")
            << head +
                   "BEGIN:VEVENT\r\nUID:2\r\nDTSTAMP:20260101T000000Z\r\n"
                   "DTSTART:19700101T000000Z\r\nRRULE:FREQ=SECONDLY\r\nSUMMARY:초마다\r\n"
                   "END:VEVENT\r\n" +
                   tail
            << ""
            << "반복이 너무 많아" << 0;
        // An endless daily rule fills only the period: 2026 has 365 days, so 365 days get a line.
        QTest::newRow("a daily rule without end")
            << head +
                   "BEGIN:VEVENT\r\nUID:3\r\nDTSTAMP:20260101T000000Z\r\n"
                   "DTSTART;VALUE=DATE:20000101\r\nRRULE:FREQ=DAILY\r\nSUMMARY:매일\r\n"
                   "END:VEVENT\r\n" +
                   tail
            << ""
            << "" << 365;
        QTest::newRow("not a calendar") << QByteArray("hello\r\n") << "iCalendar 파일이 아닙니다"
                                        << "" << 0;
        // The bad start time skips the event with a reason; the stray bytes after the calendar do
        // not fail the file.
        QTest::newRow("garbage after a calendar")
            << head + "BEGIN:VEVENT\r\nDTSTART:garbage\r\nSUMMARY:x\r\nEND:VEVENT\r\n" + tail +
                   "\x01\x02"
            << ""
            << "시작 일시가 없습니다" << 0;
    }
    void hostileCalendars() {
        QFETCH(QByteArray, data);
        QFETCH(QString, error);
        QFETCH(QString, skipped);
        QFETCH(int, days);
        const QString file = out.filePath(QStringLiteral("hostile.ics"));
        writeFile(file, data);
        // Taken before the import, so the anniversaries are shown untouched afterwards.
        const QStringList before = dump(*dm).hday;
        TInteropSummary s;
        {
            // The watchdog is named by the data row and lasts for the scope, that is, for the
            // import only.
            TWatchdog dog(QString::fromUtf8(QTest::currentDataTag()), std::chrono::seconds(120));
            s = UF_ImportIcs(*dm, file, QDate(2026, 1, 1), QDate(2026, 12, 31));
        }
        if (error.isEmpty())
            QVERIFY2(s.Error.isEmpty(), qPrintable(s.Error));
        else
            QVERIFY2(s.Error.contains(error), qPrintable(s.Error));
        if (!skipped.isEmpty())
            QVERIFY2(s.Skipped.join(u'\n').contains(skipped), qPrintable(s.UF_Text()));
        // Each day with lines is one pims_sch row, so the count of rows is the count of days.
        QCOMPARE(UF_Scalar(dm->dbMain, "SELECT COUNT(*) FROM pims_sch").toInt(), days);
        QCOMPARE(dump(*dm).hday, before);
    }

    void hostileContacts() {
        const QString file = out.filePath(QStringLiteral("hostile.vcf"));
        QByteArray data = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:긴 메모\r\nNOTE:" +
                          QByteArray(10 * 1024 * 1024, 'n') +
                          "\r\nEND:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nFN:나쁜 "
                          "사진\r\nPHOTO;ENCODING=b;TYPE=JPEG:" +
                          QByteArray(10 * 1024 * 1024, 'A') + "\r\nEND:VCARD\r\n";
        // and 100,000 cards opened inside each other, never closed
        for (int i = 0; i < 100000; ++i)
            data += "BEGIN:VCARD\r\nFN:x\r\n";
        writeFile(file, data);
        TInteropSummary s;
        {
            TWatchdog dog(QStringLiteral("hostile contacts"), std::chrono::seconds(120));
            s = UF_ImportVcf(*dm, file);
        }
        // Bad cards are skipped one by one; they do not fail the whole file.
        QVERIFY2(s.Error.isEmpty(), qPrintable(s.Error));
        // Only the card with the long note goes in.
        QCOMPARE(s.Added, 1);
        QCOMPARE(s.Skipped.size(), 2);
        QVERIFY2(s.Skipped.at(0).startsWith(QStringLiteral("2번째 연락처 (나쁜 사진)")),
                 qPrintable(s.Skipped.at(0)));
        // All the unclosed cards together are the third contact and one skip.
        QVERIFY2(
            s.Skipped.at(1).startsWith(QStringLiteral("3번째 연락처: BEGIN:VCARD와 END:VCARD")),
            qPrintable(s.Skipped.at(1)));
        // The 10 MB note is stored cut down to 1024 characters.
        QCOMPARE(UF_Scalar(dm->dbMain, "SELECT LENGTH(remark) FROM pims_addr WHERE nm = '긴 메모'"),
                 QStringLiteral("1024"));
        QCOMPARE(UF_Scalar(dm->dbMain, "SELECT COUNT(*) FROM pims_addr WHERE nm = '나쁜 사진'"),
                 QStringLiteral("0"));
    }

    // A database that refuses the schedule rows: those items are named and
    // skipped whole, the others go in, nothing half-written stays.
    void refusedSave() {
        TDatabase& db = dm->dbMain;
        // The trigger aborts every insert into pims_sch, so every schedule item fails while the
        // task and the diary entry do not.
        db.ExecSQL(QStringLiteral("CREATE TRIGGER no_sch BEFORE INSERT ON pims_sch BEGIN SELECT "
                                  "RAISE(ABORT, 'schedule refused'); END"));
        // Read before the import, to show that the value changes even though the schedule rows are
        // refused.
        const QString stamp =
            UF_Scalar(db, "SELECT s_value FROM pims_env WHERE gbn = 0 AND base_code = 0");
        const TInteropSummary s =
            UF_ImportIcs(*dm, fixture("webcal.ics"), QDate(2026, 1, 1), QDate(2027, 12, 31));
        QVERIFY2(s.Error.isEmpty(), qPrintable(s.Error));
        QCOMPARE(s.Added, 2); // the task and the journal entry
        QVERIFY2(s.UF_Text().contains(QStringLiteral("schedule refused")), qPrintable(s.UF_Text()));
        QVERIFY(s.UF_Text().contains(QStringLiteral("\"제주 여행\"")));
        // No refused item leaves a row behind.
        QCOMPARE(UF_Scalar(db, "SELECT COUNT(*) FROM pims_sch"), QStringLiteral("0"));
        QCOMPARE(UF_Scalar(db, "SELECT COUNT(*) FROM pims_wrk"), QStringLiteral("1"));
        QVERIFY(UF_Scalar(db, "SELECT s_value FROM pims_env WHERE gbn = 0 AND base_code = 0") !=
                stamp);
    }

    // What a synchronisation applies for a deletion or an edit made elsewhere.
    void removeAndReplace() {
        TDatabase& db = dm->dbMain;
        db.ExecSQL(QStringLiteral("INSERT INTO pims_sch (sch_date, cont, bg_color) VALUES "
                                  "('2026-04-01', 'a\r\nb\r\na', NULL), ('2026-04-02', 'c', 255)"));
        // The last field picks among equal lines: 1 is the second "a", so "a\r\nb\r\na" becomes
        // "a\r\nb".
        QVERIFY(UF_RemoveSchLine(*dm, {QDate(2026, 4, 1), QStringLiteral("a"), C_NoColor, 1}));
        QCOMPARE(sch(*dm, "2026-04-01"), QStringLiteral("a\r\nb"));
        // A line that is not on the day gives false and changes nothing.
        QVERIFY(!UF_RemoveSchLine(*dm, {QDate(2026, 4, 1), QStringLiteral("x"), C_NoColor, 0}));
        QVERIFY(UF_RemoveSchLine(*dm, {QDate(2026, 4, 1), QStringLiteral("a"), C_NoColor, 0}));
        QVERIFY(UF_RemoveSchLine(*dm, {QDate(2026, 4, 1), QStringLiteral("b"), C_NoColor, 0}));
        QCOMPARE(sch(*dm, "2026-04-01"), QStringLiteral("<none>")); // no text, no colour: no row
        QVERIFY(UF_RemoveSchLine(*dm, {QDate(2026, 4, 2), QStringLiteral("c"), 255, 0}));
        QCOMPARE(UF_Scalar(db, "SELECT bg_color FROM pims_sch WHERE sch_date = '2026-04-02'"),
                 QStringLiteral("255")); // the colour keeps its row

        const TAnniv leap{QStringLiteral("-"), QStringLiteral("0415"), true,
                          QStringLiteral("윤달 제사"), false};
        // A second apply of the same anniversary finds it present instead of adding it again.
        QCOMPARE(UF_ApplyAnniv(*dm, leap), TApplyResult::Added);
        QCOMPARE(UF_ApplyAnniv(*dm, leap), TApplyResult::Present);
        QVERIFY(UF_RemoveAnniv(*dm, leap));
        // Once the line is removed, a second removal finds nothing and gives false.
        QVERIFY(!UF_RemoveAnniv(*dm, leap));
        // The row itself stays after its leap-month line is removed.
        QCOMPARE(UF_Scalar(db, "SELECT COUNT(*) FROM pims_hday WHERE gbn = '-' AND md = '0415'"),
                 QStringLiteral("1"));

        TTaskItem t;
        t.Ttl = QStringLiteral("보고서");
        t.SDt = QStringLiteral("2026-04-01 09:00");
        t.StateName = QStringLiteral("새 상태");
        qint64 seq = 0;
        // seq receives the key of the new row, which the update and the removal use.
        QCOMPARE(UF_ApplyTask(*dm, t, &seq), TApplyResult::Added);
        t.Ttl = QStringLiteral("보고서 (고침)");
        t.KindName = QStringLiteral("개인");
        // The update keeps the state name from the add and changes title and kind.
        QVERIFY(UF_UpdateTask(*dm, seq, t));
        QCOMPARE(rows(db, "SELECT a.ttl, z.s_value FROM pims_wrk a, pims_env z WHERE z.gbn = 41 "
                          "AND z.base_code = a.state"),
                 QStringList{QStringLiteral("보고서 (고침)|새 상태")});
        QVERIFY(UF_RemoveTask(*dm, seq));
        // An update of a removed task gives false.
        QVERIFY(!UF_UpdateTask(*dm, seq, t));

        TContact c;
        c.Nm = QStringLiteral("최지우");
        c.Tel[0] = QStringLiteral("010-1");
        QImage pic(10, 10, QImage::Format_RGB888);
        pic.fill(Qt::blue);
        // The buffer writes the PNG straight into the contact's photo bytes.
        QBuffer b(&c.Photo);
        b.open(QIODevice::WriteOnly);
        pic.save(&b, "PNG");
        // The first apply adds the contact and fills in its key; the same contact again is found
        // present.
        QCOMPARE(UF_ApplyContact(*dm, c, &c.Seq), TApplyResult::Added);
        QCOMPARE(UF_ApplyContact(*dm, c), TApplyResult::Present);
        c.Email = QStringLiteral("jiwoo@example.kr");
        c.Photo.clear(); // the stored photo stays
        QVERIFY(UF_UpdateContact(*dm, c));
        const TContact back = UF_ReadContact(*dm, c.Seq);
        QCOMPARE(back.Email, c.Email);
        // The earlier 10x10 photo is still the stored one.
        QCOMPARE(QImage::fromData(back.Photo).size(), QSize(10, 10));
        QVERIFY(UF_RemoveContact(*dm, c.Seq));
        // Removing the contact also removes its photo.
        QVERIFY(UF_ContactPhoto(c.Seq).isEmpty());
        // Reading a removed contact gives a contact with key 0.
        QCOMPARE(UF_ReadContact(*dm, c.Seq).Seq, 0);
    }

    // The menu commands: dialogs and summaries through the hook.
    void menuCommands() {
        // Each command consumes the file choice and the expected box scripted before it; any
        // scripted answer left unused fails the test.
        TScriptedUi ui;
        ui.chooseOpenFile(fixture("phone21.vcf"));
        ui.expectInfo(QStringLiteral("추가 3건, 이미 있음 0건, 건너뜀 1건"));
        QVERIFY(UP_CmdImportVcf(nullptr, *dm));
        QVERIFY(ui.texts(TUiRequest::Info).first().contains(QStringLiteral("3번째 연락처")));

        const QString vcf = out.filePath(QStringLiteral("menu.vcf"));
        ui.chooseSaveFile(vcf);
        ui.expectInfo(QStringLiteral("추가 3건"));
        UP_CmdExportVcf(nullptr, *dm);
        QVERIFY(QFile(vcf).size() > 0);

        const QString ics = out.filePath(QStringLiteral("menu.ics"));
        // The yes answers the question about the whole period, which the export asks before its
        // save dialog.
        ui.answerYes(); // the whole period
        ui.chooseSaveFile(ics);
        ui.expectInfo(QStringLiteral("건너뜀 0건"));
        UP_CmdExportIcs(nullptr, *dm);
        QVERIFY(QFile(ics).size() > 0);

        // an import that fails tells why in an error box
        writeFile(out.filePath(QStringLiteral("bad.ics")), "not a calendar");
        ui.chooseOpenFile(out.filePath(QStringLiteral("bad.ics")));
        ui.expectError(QStringLiteral("iCalendar 파일이 아닙니다"));
        QVERIFY(!UP_CmdImportIcs(nullptr, *dm));

        // a dialog given up does nothing
        ui.chooseOpenFile(QString());
        QVERIFY(!UP_CmdImportIcs(nullptr, *dm));
        // A cancelled period question ends the export before any save dialog, so no file choice is
        // scripted.
        ui.answerCancel();
        UP_CmdExportIcs(nullptr, *dm);
    }
};

QTEST_MAIN(TestInteropFile)
#include "test_interopfile.moc"
