// Two-way sync of day schedules and contacts between installations through
// a real Radicale: first sync (whole-collection upload included), concurrent
// edits in either order, deletions against edits.
#include "core/archive/FaultPoint.h"
#include "sync/SyncBulk.h"
#include "tests/sync/SyncSides.h"

#include <QProcess>
#include <QTest>

namespace {

// The one date that setDay writes and that the concurrent-edit checks read.
const QString kDay = QStringLiteral("2026-03-10");

// INSERT OR REPLACE rewrites the day's row instead of adding another; the single bg_color row
// found later in concurrentEditsConverge relies on this.
void setDay(TdmMain& ADM, const QString& ACont) {
    UP_Exec(ADM,
            QStringLiteral("INSERT OR REPLACE INTO pims_sch ( sch_date, cont, bg_color ) "
                           "VALUES ( :d, :c, 16777215 )"),
            {{QStringLiteral("d"), kDay}, {QStringLiteral("c"), ACont}});
}

// Sex, birth date and birth type are fixed; only seq, name and first telephone vary between
// contacts.
void addContact(TdmMain& ADM, int ASeq, const QString& ANm, const QString& ATel) {
    UP_Exec(ADM,
            QStringLiteral("INSERT INTO pims_addr ( seq, nm, sex, y, m, d, birth_type, tel1, "
                           "email, remark ) VALUES ( :s, :n, '남자', 1980, 5, 1, '양력', :t, "
                           "'', '' )"),
            {{QStringLiteral("s"), ASeq}, {QStringLiteral("n"), ANm}, {QStringLiteral("t"), ATel}});
}

// Writes one schedule row per consecutive day starting 2026-01-01, so 120 lines fall on 120
// distinct dates.
void addLines(TdmMain& ADM, int ACount) {
    for (int i = 0; i < ACount; ++i)
        UP_Exec(ADM,
                QStringLiteral("INSERT INTO pims_sch ( sch_date, cont, bg_color ) "
                               "VALUES ( :d, :c, 16777215 )"),
                {{QStringLiteral("d"), QDate(2026, 1, 1).addDays(i).toString(Qt::ISODate)},
                 {QStringLiteral("c"), QStringLiteral("일정 %1").arg(i)}});
}

// Lists the collection's member hrefs through a full listing with its own client. A failed listing
// returns a one-item marker list, so size checks fail visibly instead of matching an empty list.
QStringList hrefsOf(const TSyncAccount& AAcc, const QString& ACollection) {
    TDavClient client(AAcc.Server, AAcc.User, AAcc.Password);
    // The collection is treated as an address book exactly when its path is the account's address
    // book path.
    TDavCollection coll(client, ACollection, ACollection == AAcc.AddressbookHref);
    TRemoteChanges all;
    if (!coll.UF_Changes({}, {}, all).Ok()) return {QStringLiteral("listing failed")};
    return all.Members.keys();
}

// Returns the named column of the first contact with that name, or an empty string when there is
// none.
QString contactField(TdmMain& ADM, const QString& AField, const QString& ANm) {
    return UF_Rows(ADM, QStringLiteral("SELECT %1 FROM pims_addr WHERE nm = '%2'").arg(AField, ANm))
        .value(0);
}

} // namespace

class TestSync : public QObject {
    Q_OBJECT
    TGlobalsGuard globals_;

private slots:
    void initTestCase() { QVERIFY2(RadicaleServer::port() > 0, "radicale fixture not running"); }
    // Runs after each test and clears the fault hook, so a handler left by a failing test cannot
    // fire in later ones.
    void cleanup() { LarkFault::UF_Handler() = nullptr; }

    // The demo data up from one installation and down into an empty one.
    void firstSyncUpAndDown() {
        // New collections for each test keep tests that run side by side apart.
        const TSyncAccount acc = UF_FreshAccount();
        TSyncSide a(true), b(false);
        // ten years of days are the benchmark's; a season of them here
        UP_Exec(a.open(), QStringLiteral("DELETE FROM pims_sch WHERE sch_date < "
                                         "(SELECT date(MAX(sch_date), '-60 days') FROM pims_sch)"));
        // The side must be closed before UF_SyncSide, which opens it itself; only one data module
        // is open at a time.
        a.close();
        const TSyncSummary up = UF_SyncSide(a, acc);
        QVERIFY2(up.Ok(), qPrintable(up.UF_Text()));
        QVERIFY(up.Sent > 100);
        QCOMPARE(up.Received, 0);
        const TSyncSummary down = UF_SyncSide(b, acc);
        QVERIFY2(down.Ok(), qPrintable(down.UF_Text()));
        // Every item A uploaded reaches the empty installation B, and B has nothing of its own to
        // send.
        QCOMPARE(down.Received, up.Sent);
        QCOMPARE(down.Sent, 0);

        // Each side is read while open and closed before the other opens, because the home path
        // comes from an environment variable shared by both.
        const auto daysA = UF_Days(a.open());
        const QStringList contactsA = UF_Contacts(a.dm());
        const auto annivsA = UF_Annivs(a.dm());
        const QStringList tasksA = UF_Tasks(a.dm());
        a.close();
        const auto daysB = UF_Days(b.open());
        const QStringList contactsB = UF_Contacts(b.dm());
        const auto annivsB = UF_Annivs(b.dm());
        const QStringList tasksB = UF_Tasks(b.dm());
        b.close();
        QVERIFY(tasksA.size() > 10);
        QCOMPARE(tasksB, tasksA);
        QVERIFY(!daysA.isEmpty());
        QCOMPARE(daysB, daysA);
        // the demo's own anniversaries, solar and lunar, came down too
        QVERIFY(annivsA.size() > 10);
        // Keys starting with '-' come from the lunar set, so at least one lunar anniversary is
        // part of the comparison.
        QVERIFY(std::any_of(annivsA.keyBegin(), annivsA.keyEnd(),
                            [](const QString& k) { return k.startsWith(u'-'); }));
        QCOMPARE(annivsB, annivsA);
        QVERIFY(!contactsA.isEmpty());
        QCOMPARE(contactsB, contactsA);

        // nothing changed: the next syncs move nothing
        for (TSyncSide* side : {&a, &b}) {
            const TSyncSummary again = UF_SyncSide(*side, acc);
            QVERIFY2(again.Ok(), qPrintable(again.UF_Text()));
            QCOMPARE(again.Sent, 0);
            QCOMPARE(again.Received, 0);
        }
    }

    // Both installations edit the same day and the same contact.
    void concurrentEditsConverge_data() {
        QTest::addColumn<bool>("aFirst");
        QTest::newRow("A then B") << true;
        QTest::newRow("B then A") << false;
    }
    void concurrentEditsConverge() {
        QFETCH(bool, aFirst);
        const TSyncAccount acc = UF_FreshAccount();
        TSyncSide a(false), b(false);
        // Lines are separated by CRLF; UF_Days strips the CR and compares each day's lines as a
        // set.
        setDay(a.open(), QStringLiteral("회의\r\n+병원"));
        addContact(a.dm(), 1, QStringLiteral("홍길동"), QStringLiteral("010-1111-1111"));
        a.close();
        // A uploads and B downloads, so both start from the same state before their edits diverge.
        QVERIFY(UF_SyncSide(a, acc).Ok());
        QVERIFY(UF_SyncSide(b, acc).Ok());

        // A edits a line and adds one; B adds another; both change the telephone
        setDay(a.open(), QStringLiteral("회의 10시\r\n+병원\r\n점심 약속"));
        UP_Exec(a.dm(), QStringLiteral("UPDATE pims_addr SET tel1 = '010-2222-2222'"));
        // Only A changes the colour, and B never touches it, so the merged day must keep A's 255
        // on both sides.
        UP_Exec(a.dm(), QStringLiteral("UPDATE pims_sch SET bg_color = 255"));
        a.close();
        TdmMain& dmB = b.open();
        UP_Exec(dmB,
                QStringLiteral("UPDATE pims_sch SET cont = cont || char(13, 10) || '저녁 운동'"));
        UP_Exec(dmB, QStringLiteral("UPDATE pims_addr SET tel1 = '010-3333-3333', "
                                    "email = 'hong@example.kr'"));
        b.close();

        TSyncSide& first = aFirst ? a : b;
        TSyncSide& second = aFirst ? b : a;
        // The first side syncs again at the end to take what the second side merged and uploaded.
        for (TSyncSide* side : {&first, &second, &first}) {
            const TSyncSummary s = UF_SyncSide(*side, acc);
            QVERIFY2(s.Ok(), qPrintable(s.UF_Text()));
        }
        const auto daysA = UF_Days(a.open());
        const QStringList contactsA = UF_Contacts(a.dm());
        const QString remark =
            contactField(a.dm(), QStringLiteral("remark"), QStringLiteral("홍길동"));
        const QString tel = contactField(a.dm(), QStringLiteral("tel1"), QStringLiteral("홍길동"));
        QCOMPARE(UF_Rows(a.dm(), QStringLiteral("SELECT bg_color FROM pims_sch")),
                 QStringList{QStringLiteral("255")});
        a.close();
        const auto daysB = UF_Days(b.open());
        const QStringList contactsB = UF_Contacts(b.dm());
        // the colour A gave the day reached B
        QCOMPARE(UF_Rows(b.dm(), QStringLiteral("SELECT bg_color FROM pims_sch")),
                 QStringList{QStringLiteral("255")});
        b.close();
        QCOMPARE(daysA, daysB);
        // The merged day is the union: A's edited line, the unchanged line, A's new line and B's
        // new line.
        QCOMPARE(daysA.value(kDay),
                 (QSet<QString>{QStringLiteral("회의 10시"), QStringLiteral("+병원"),
                                QStringLiteral("점심 약속"), QStringLiteral("저녁 운동")}));
        QCOMPARE(contactsA, contactsB);
        QCOMPARE(contactsA.size(), 1);
        // the installation that merged keeps its own number; the other's is in the note
        const QString mine =
            aFirst ? QStringLiteral("010-3333-3333") : QStringLiteral("010-2222-2222");
        const QString theirs =
            aFirst ? QStringLiteral("010-2222-2222") : QStringLiteral("010-3333-3333");
        QCOMPARE(tel, mine);
        QVERIFY2(remark.contains(QStringLiteral("[서버] 전화1: ") + theirs), qPrintable(remark));
        // Only B changed the e-mail, so it survives whichever side merges.
        QVERIFY(contactsA.first().contains(QStringLiteral("hong@example.kr")));
    }

    // Anniversary lines, solar and lunar, added on one side and removed on the other.
    void anniversariesBothWays() {
        const TSyncAccount acc = UF_FreshAccount();
        TSyncSide a(false), b(false);
        // Both sides start from setup's seeded anniversaries, and one sync each brings them to a
        // shared state before the edits.
        QVERIFY(UF_SyncSide(a, acc).Ok());
        QVERIFY(UF_SyncSide(b, acc).Ok());
        TdmMain& dmA = a.open();
        UP_Exec(dmA, QStringLiteral("UPDATE pims_hday SET cont = '할머니 생신' WHERE gbn = '-' "
                                    "AND md = '0815'"));
        UP_Exec(dmA, QStringLiteral("UPDATE pims_hday SET cont = cont || char(13, 10) || "
                                    "'결혼기념일' WHERE gbn = '+' AND md = '0505'"));
        a.close();
        TdmMain& dmB = b.open();
        const QString gone = UF_Rows(dmB, QStringLiteral("SELECT cont FROM pims_hday WHERE gbn = "
                                                         "'+' AND md = '0101'"))
                                 .value(0);
        // The row must have had text, so that blanking it is a real removal.
        QVERIFY(!gone.isEmpty());
        // Emptying cont removes the lines; UF_Annivs skips empty lines, so +0101 must be missing
        // on both sides after the sync.
        UP_Exec(dmB, QStringLiteral("UPDATE pims_hday SET cont = '' WHERE gbn = '+' AND md = "
                                    "'0101'"));
        b.close();
        for (TSyncSide* side : {&a, &b, &a}) {
            const TSyncSummary s = UF_SyncSide(*side, acc);
            QVERIFY2(s.Ok(), qPrintable(s.UF_Text()));
        }
        const auto annivsA = UF_Annivs(a.open());
        a.close();
        const auto annivsB = UF_Annivs(b.open());
        b.close();
        QCOMPARE(annivsA, annivsB);
        QVERIFY(annivsA.value(QStringLiteral("-0815")).contains(QStringLiteral("할머니 생신")));
        QVERIFY(annivsA.value(QStringLiteral("+0505")).contains(QStringLiteral("결혼기념일")));
        QVERIFY(!annivsA.contains(QStringLiteral("+0101")));
    }

    // Tasks: both sides change one (the other's title is kept in the text),
    // one side deletes another that the other side edited (the edit stays).
    void tasksMergeAndSurviveDeletion() {
        const TSyncAccount acc = UF_FreshAccount();
        TSyncSide a(false), b(false);
        TdmMain& dmA = a.open();
        // %1 fills seq, title and dates alike, giving tasks 1 and 2 on 2026-04-01 and 2026-04-02.
        for (int seq : {1, 2})
            UP_Exec(dmA, QStringLiteral("INSERT INTO pims_wrk ( seq, ttl, state, grd, gbn, "
                                        "tchk_yn, s_dt, e_dt, alarm_gbn, cont ) VALUES ( %1, "
                                        "'보고서 %1', 1, 1, 1, 'N', '2026-04-0%1 09:00', "
                                        "'2026-04-0%1 18:00', '-', '초안' )")
                             .arg(seq));
        a.close();
        QVERIFY(UF_SyncSide(a, acc).Ok());
        QVERIFY(UF_SyncSide(b, acc).Ok());
        TdmMain& dmA2 = a.open();
        UP_Exec(dmA2,
                QStringLiteral("UPDATE pims_wrk SET ttl = '보고서 1 최종' WHERE ttl = '보고서 1'"));
        UP_Exec(dmA2, QStringLiteral("DELETE FROM pims_wrk WHERE ttl = '보고서 2'"));
        a.close();
        TdmMain& dmB = b.open();
        UP_Exec(dmB, QStringLiteral("UPDATE pims_wrk SET ttl = '보고서 1 수정', cont = '초안' || "
                                    "char(13, 10) || '표 추가' WHERE ttl = '보고서 1'"));
        UP_Exec(dmB,
                QStringLiteral("UPDATE pims_wrk SET cont = '마감 연장' WHERE ttl = '보고서 2'"));
        b.close();
        // B syncs first, so A is the side that merges: A keeps its own title, and B's title goes
        // into the text.
        for (TSyncSide* side : {&b, &a, &b}) {
            const TSyncSummary s = UF_SyncSide(*side, acc);
            QVERIFY2(s.Ok(), qPrintable(s.UF_Text()));
        }
        const QStringList tasksA = UF_Tasks(a.open());
        a.close();
        const QStringList tasksB = UF_Tasks(b.open());
        b.close();
        QCOMPARE(tasksA, tasksB);
        // Two tasks remain: A's deletion of task 2 loses to B's edit of it.
        QCOMPARE(tasksA.size(), 2);
        const QString all = tasksA.join(QLatin1Char('\n'));
        QVERIFY2(all.contains(QStringLiteral("보고서 1 최종")), qPrintable(all));
        // The other side's title is kept in the text after the "[서버] 제목: " prefix, next to B's
        // added line.
        QVERIFY(all.contains(QStringLiteral("[서버] 제목: 보고서 1 수정")));
        QVERIFY(all.contains(QStringLiteral("표 추가")));
        QVERIFY(all.contains(QStringLiteral("마감 연장")));
    }

    // One side deletes what the other edited: the edit stays on both.
    void deletionAgainstEdit_data() {
        QTest::addColumn<bool>("deleterFirst");
        QTest::newRow("deletion synced first") << true;
        QTest::newRow("edit synced first") << false;
    }
    void deletionAgainstEdit() {
        QFETCH(bool, deleterFirst);
        const TSyncAccount acc = UF_FreshAccount();
        TSyncSide a(false), b(false);
        addContact(a.open(), 1, QStringLiteral("김철수"), QStringLiteral("010-1000-0000"));
        addContact(a.dm(), 2, QStringLiteral("이영희"), QStringLiteral("010-2000-0000"));
        a.close();
        QVERIFY(UF_SyncSide(a, acc).Ok());
        QVERIFY(UF_SyncSide(b, acc).Ok());
        UP_Exec(a.open(), QStringLiteral("DELETE FROM pims_addr WHERE nm = '김철수'"));
        a.close();
        UP_Exec(
            b.open(),
            QStringLiteral("UPDATE pims_addr SET remark = '새 주소 알려줌' WHERE nm = '김철수'"));
        b.close();
        TSyncSide& first = deleterFirst ? a : b;
        TSyncSide& second = deleterFirst ? b : a;
        // Alternating four syncs lets each side see the final server state whichever side went
        // first.
        for (TSyncSide* side : {&first, &second, &first, &second}) {
            const TSyncSummary s = UF_SyncSide(*side, acc);
            QVERIFY2(s.Ok(), qPrintable(s.UF_Text()));
        }
        for (TSyncSide* side : {&a, &b}) {
            TdmMain& dm = side->open();
            // The deleted contact comes back, and it carries B's edited remark.
            QCOMPARE(UF_Contacts(dm).size(), 2);
            QCOMPARE(contactField(dm, QStringLiteral("remark"), QStringLiteral("김철수")),
                     QStringLiteral("새 주소 알려줌"));
            side->close();
        }
    }

    // Many new items into an empty collection go in one request; the
    // collection keeps its name, colour, description and component set, and
    // the next sync moves nothing.
    void wholeCollectionUpload() {
        const TSyncAccount acc = UF_FreshAccount();
        TDavClient c(acc.Server, acc.User, acc.Password);
        TDavCollection cal(c, acc.CalendarHref, false), book(c, acc.AddressbookHref, true);
        TCollectionInfo calProps, bookProps;
        // The values include a comma and a semicolon, so the round trip shows such characters
        // survive the upload unchanged.
        calProps.Props = {{QStringLiteral("d:displayname"), QStringLiteral("우리 집, 일정")},
                          {QStringLiteral("c:calendar-description"), QStringLiteral("가족; 모두")},
                          {QStringLiteral("ical:calendar-color"), QStringLiteral("#3366CCFF")}};
        calProps.Components = {QStringLiteral("VEVENT"), QStringLiteral("VTODO")};
        bookProps.Props = {{QStringLiteral("d:displayname"), QStringLiteral("연락처")},
                           {QStringLiteral("a:addressbook-description"), QStringLiteral("친구")}};
        QVERIFY(cal.UF_SetProps(calProps).Ok());
        QVERIFY(book.UF_SetProps(bookProps).Ok());
        TCollectionInfo calBefore, bookBefore;
        QVERIFY(cal.UF_Info(calBefore).Ok());
        QVERIFY(book.UF_Info(bookBefore).Ok());
        // All three properties read back before the upload; they serve as the baseline for the
        // comparison afterwards.
        QCOMPARE(calBefore.Props.size(), 3);

        TSyncSide a(false);
        addLines(a.open(), 120);
        for (int i = 0; i < 60; ++i)
            addContact(a.dm(), i + 1, QStringLiteral("사람%1").arg(i),
                       QStringLiteral("010-%1").arg(i));
        // The runner is kept in its own scope, so its client's request count can be read before
        // the runner is destroyed.
        int requests = 0;
        TSyncSummary up;
        {
            TSyncRunner run(a.dm(), acc);
            up = run.UF_Run();
            requests = run.Client().RequestCount();
        }
        a.close();
        QVERIFY2(up.Ok(), qPrintable(up.UF_Text()));
        // 120 schedule lines plus 60 contacts make 180 items.
        QVERIFY(up.Sent >= 180);
        // per collection: its listing, its properties, the write, the properties
        // again and the new listing; the few items it cannot carry one by one
        QVERIFY2(requests < 30, qPrintable(QString::number(requests)));
        TCollectionInfo calAfter, bookAfter;
        QVERIFY(cal.UF_Info(calAfter).Ok());
        QVERIFY(book.UF_Info(bookAfter).Ok());
        // The whole upload must not reset the collection's name, description, colour or component
        // set.
        QCOMPARE(calAfter.Props, calBefore.Props);
        QCOMPARE(calAfter.Components, calBefore.Components);
        QCOMPARE(bookAfter.Props, bookBefore.Props);
        // the server named the items after their UIDs
        const QStringList cards = hrefsOf(acc, acc.AddressbookHref);
        QCOMPARE(cards.size(), 60);
        QVERIFY(std::all_of(cards.cbegin(), cards.cend(), [](const QString& h) {
            // %40 is the URL encoding of '@', so each card's href is built from its UID.
            return h.endsWith(QLatin1String("%40larkspur8.vcf"));
        }));

        const TSyncSummary again = UF_SyncSide(a, acc);
        QVERIFY2(again.Ok(), qPrintable(again.UF_Text()));
        QCOMPARE(again.Sent, 0);
        QCOMPARE(again.Received, 0);
        // A new installation downloads the result and must match A's days and contacts exactly.
        TSyncSide b(false);
        const TSyncSummary down = UF_SyncSide(b, acc);
        QVERIFY2(down.Ok(), qPrintable(down.UF_Text()));
        const auto daysA = UF_Days(a.open());
        const QStringList contactsA = UF_Contacts(a.dm());
        a.close();
        QCOMPARE(UF_Days(b.open()), daysA);
        QCOMPARE(UF_Contacts(b.dm()), contactsA);
        b.close();
    }

    // Another client adds an item between the look at the empty collection
    // and the whole upload: the write is refused, the other's item stays,
    // and the items go one by one. Such a refusal is no reason to stop trying.
    void wholeUploadAfterAnotherClientAdded() {
        const TSyncAccount acc = UF_FreshAccount();
        TSyncSide a(false);
        addLines(a.open(), 80);
        a.close();
        const QByteArray other = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//other//EN\r\n"
                                 "BEGIN:VEVENT\r\nUID:other-device-1\r\nDTSTAMP:20260101T000000Z"
                                 "\r\nDTSTART;VALUE=DATE:20260301\r\nSUMMARY:다른 기기\r\n"
                                 "END:VEVENT\r\nEND:VCALENDAR\r\n";
        TDavClient c(acc.Server, acc.User, acc.Password);
        TDavCollection cal(c, acc.CalendarHref, false);
        bool added = false;
        // The hook runs at named fault points; once, at "sync-before-bulk", it adds another
        // client's item so the empty collection is no longer empty. It returns 0 on every call.
        LarkFault::UF_Handler() = [&](const char* APoint) {
            if (QLatin1String(APoint) == QLatin1String("sync-before-bulk") && !added) {
                QByteArray etag;
                added = cal.UF_Put(cal.UF_MemberHref(QStringLiteral("other-device-1.ics")), other,
                                   {}, etag)
                            .Ok();
            }
            return 0;
        };
        const TSyncSummary s = UF_SyncSide(a, acc);
        // The hook is cleared at once, so the following listing and sync run without it.
        LarkFault::UF_Handler() = nullptr;
        QVERIFY(added);
        QVERIFY2(s.Ok(), qPrintable(s.UF_Text()));
        const QStringList hrefs = hrefsOf(acc, acc.CalendarHref);
        // The other client's item is still on the server after the fallback.
        QVERIFY(hrefs.contains(acc.CalendarHref + QStringLiteral("other-device-1.ics")));
        // the other's line comes down on the next sync; every item has its row
        const TSyncSummary next = UF_SyncSide(a, acc);
        QVERIFY2(next.Ok(), qPrintable(next.UF_Text()));
        // The next sync takes exactly that one foreign item.
        QCOMPARE(next.Received, 1);
        TdmMain& dm = a.open();
        QVERIFY(
            UF_Days(dm).value(QStringLiteral("2026-03-01")).contains(QStringLiteral("다른 기기")));
        // Each server member has its sync_item row, and sync_server stays empty: a refusal caused
        // by another client's write is not recorded against the server.
        QCOMPARE(UF_Rows(dm, QStringLiteral("SELECT COUNT(*) FROM sync_item WHERE coll = '%1'")
                                 .arg(acc.CalendarHref)),
                 QStringList{QString::number(hrefs.size())});
        QCOMPARE(UF_Rows(dm, QStringLiteral("SELECT COUNT(*) FROM sync_server")),
                 QStringList{QStringLiteral("0")});
        a.close();
    }

    // A server that refuses the whole upload (405, through a proxy in front
    // of Radicale): the items go one by one with no harm done, and that
    // server is not asked again, also not for other empty collections.
    void refusingServerFallsBack() {
        QProcess proxy;
        // The proxy forwards to the fixture's port and prints its own port on its first line of
        // output.
        proxy.start(QStringLiteral("python3"), {QFINDTESTDATA("sync/refusing-proxy.py"),
                                                QString::number(RadicaleServer::port())});
        QVERIFY(proxy.waitForReadyRead(10000));
        const int port = proxy.readLine().trimmed().toInt();
        QVERIFY(port > 0);
        TSyncAccount acc = UF_FreshAccount();
        acc.Server = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port));
        TSyncSide a(false);
        addLines(a.open(), 60);
        a.close();
        const TSyncSummary up = UF_SyncSide(a, acc);
        QVERIFY2(up.Ok(), qPrintable(up.UF_Text()));
        QVERIFY(up.Sent >= 60);
        // Every item counted as sent exists as a member on the server.
        QCOMPARE(hrefsOf(acc, acc.CalendarHref).size() + hrefsOf(acc, acc.AddressbookHref).size(),
                 qsizetype(up.Sent));
        // The server is recorded as refusing the whole upload, keyed by the address the account
        // uses.
        QCOMPARE(UF_Rows(a.open(), QStringLiteral("SELECT server, bulk_refused FROM sync_server")),
                 QStringList{acc.Server.toString() + QStringLiteral("|1")});
        a.close();
        const TSyncSummary again = UF_SyncSide(a, acc);
        QVERIFY2(again.Ok() && again.Sent == 0 && again.Received == 0, qPrintable(again.UF_Text()));

        // other, empty collections on the same server: item by item at once
        TSyncAccount other = UF_FreshAccount();
        other.Server = acc.Server;
        // The server is already marked, so the new empty collections get items one by one without
        // another whole upload attempt.
        const TSyncSummary moved = UF_SyncSide(a, other);
        QVERIFY2(moved.Ok(), qPrintable(moved.UF_Text()));
        QCOMPARE(moved.Sent, up.Sent);
        proxy.kill();
        proxy.waitForFinished();
        const QByteArray out = proxy.readAllStandardOutput();
        // The proxy logged exactly one refusal across both accounts.
        QCOMPARE(out.count("refused "), qsizetype(1));
    }

    // Failures leave the data as it was and say why in Korean.
    void failuresAreNamed() {
        TSyncAccount acc = UF_FreshAccount();
        // Only the password is wrong, so the failure comes from the server's 401.
        acc.Password = QStringLiteral("wrong");
        TSyncSide a(false);
        setDay(a.open(), QStringLiteral("그대로"));
        a.close();
        const TSyncSummary s = UF_SyncSide(a, acc);
        QVERIFY(!s.Ok());
        QVERIFY2(s.Error.startsWith(QStringLiteral("사용자 이름이나 암호가 맞지 않습니다.")),
                 qPrintable(s.Error));
        QVERIFY(s.Error.contains(QStringLiteral("401")));
        // The local day is unchanged after the failed sync.
        QCOMPARE(UF_Days(a.open()).value(kDay), QSet<QString>{QStringLiteral("그대로")});
        a.close();
    }
};

QTEST_MAIN(TestSync)
#include "test_sync.moc"
