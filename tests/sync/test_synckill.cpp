// A sync killed at each of its steps, in a child process, then run again on
// both sides: both installations and the server end as after a sync that ran
// through, every item once, nothing lost. The fault points exist in this
// test's build of the sync library only.
#define LARK_FAULT_POINTS 1
#include "core/archive/FaultPoint.h"
#include "tests/common/ChildRun.h"
#include "tests/sync/SyncSides.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

const char* const kChildVar = "LARK_SYNC_CHILD";

// The child: syncs the installation AHome and kills itself at the n-th
// passing of the point (0: runs through).
int childMain() {
    const QStringList args = qEnvironmentVariable(kChildVar).split(u'\n');
    if (args.size() != 8) return 3;
    const QString point = args[1];
    const int stopAt = args[2].toInt();
    TSyncAccount acc;
    acc.Server = QUrl(args[3]);
    acc.User = args[4];
    acc.Password = args[5];
    acc.CalendarHref = args[6];
    acc.AddressbookHref = args[7];
    int hits = 0;
    LarkFault::UF_Handler() = [&](const char* APoint) {
        if (point == QLatin1String(APoint) && ++hits == stopAt) ::raise(SIGKILL);
        return 0;
    };
    qputenv("LARKSPUR_HOME", args[0].toUtf8());
    TdmMain dm;
    TSyncRunner run(dm, acc);
    const TSyncSummary s = run.UF_Run();
    std::printf("%s\n", qPrintable(s.UF_Text()));
    return s.Ok() ? 0 : 2;
}

// Every row of the synced tables, without the local keys: days with their
// lines sorted (a line twice shows), anniversaries, tasks and contacts.
QStringList dumpSide(TdmMain& ADM) {
    QStringList out;
    for (const QString& row :
         UF_Rows(ADM, QStringLiteral("SELECT sch_date, bg_color, cont FROM pims_sch"))) {
        QStringList lines = row.section(u'|', 2).split(u'\n');
        for (QString& l : lines)
            l.remove(u'\r');
        lines.removeAll(QString());
        lines.sort();
        out << QStringLiteral("sch: ") + row.section(u'|', 0, 1) + u'|' + lines.join(u'/');
    }
    for (const QString& row : UF_Rows(ADM, QStringLiteral("SELECT gbn, md, cont, cont_leap FROM "
                                                          "pims_hday ORDER BY gbn, md")))
        out << QStringLiteral("hday: ") + row;
    for (const QString& row : UF_Tasks(ADM))
        out << QStringLiteral("wrk: ") + row;
    for (const QString& row : UF_Contacts(ADM))
        out << QStringLiteral("addr: ") + row;
    out.sort();
    return out;
}

// A fresh account whose collections have a colour, a description and a
// component set besides their names.
TSyncAccount accountWithProps() {
    const TSyncAccount acc = UF_FreshAccount();
    TDavClient client(acc.Server, acc.User, acc.Password);
    TDavCollection cal(client, acc.CalendarHref, false), book(client, acc.AddressbookHref, true);
    TCollectionInfo calProps, bookProps;
    calProps.Props = {{QStringLiteral("c:calendar-description"), QStringLiteral("가족 일정")},
                      {QStringLiteral("ical:calendar-color"), QStringLiteral("#3366CCFF")}};
    calProps.Components = {QStringLiteral("VEVENT"), QStringLiteral("VTODO")};
    bookProps.Props = {{QStringLiteral("a:addressbook-description"), QStringLiteral("친구")}};
    if (!cal.UF_SetProps(calProps).Ok() || !book.UF_SetProps(bookProps).Ok())
        throw std::runtime_error("cannot set properties");
    return acc;
}

// The collections' properties, then the server's items by content, sorted
// (an item twice shows).
QStringList dumpServer(const TSyncAccount& AAcc) {
    QStringList out;
    TDavClient client(AAcc.Server, AAcc.User, AAcc.Password);
    for (const QString& href : {AAcc.CalendarHref, AAcc.AddressbookHref}) {
        TDavCollection coll(client, href, href == AAcc.AddressbookHref);
        TCollectionInfo info;
        if (!coll.UF_Info(info).Ok()) return {QStringLiteral("properties failed")};
        for (const auto& p : std::as_const(info.Props))
            out << QStringLiteral("~prop ") + p.first + u'=' + p.second;
        out << QStringLiteral("~components ") + info.Components.join(u',');
        TRemoteChanges all;
        if (!coll.UF_Changes({}, {}, all).Ok()) return {QStringLiteral("listing failed")};
        QMap<QString, TRemoteItem> items;
        if (!coll.UF_Fetch(all.Members.keys(), items).Ok()) return {QStringLiteral("fetch failed")};
        for (const TRemoteItem& item : std::as_const(items)) {
            // the item's own lines in any order, without its time stamps, the
            // producer and the time zones (the server may write them anew)
            QStringList lines;
            bool inZone = false;
            QString data = QString::fromUtf8(item.Data);
            data.remove(u'\r').replace(QStringLiteral("\n "), QString());
            // contacts and tasks get a new random UID in each installation
            static const QRegularExpression kUuid(
                QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"));
            data.replace(kUuid, QStringLiteral("*"));
            for (const QString& l : data.split(u'\n')) {
                if (l == QLatin1String("BEGIN:VTIMEZONE")) inZone = true;
                if (!inZone && !l.startsWith(QLatin1String("DTSTAMP")) &&
                    !l.startsWith(QLatin1String("REV:")) &&
                    !l.startsWith(QLatin1String("PRODID")) && !l.isEmpty())
                    lines << l;
                if (l == QLatin1String("END:VTIMEZONE")) inZone = false;
            }
            lines.sort();
            out << lines.join(u'|');
        }
    }
    out.sort();
    return out;
}

qsizetype syncRows(TdmMain& ADM) {
    return UF_Rows(ADM, QStringLiteral("SELECT href FROM sync_item")).size();
}

} // namespace

class TestSyncKill : public QObject {
    Q_OBJECT
    TGlobalsGuard globals_;
    QStringList refA_, refB_;
    QStringList refServer_;

public:
    static void initMain() { UP_RunChildIfAsked<QApplication>(kChildVar, childMain); }

private:
    // A's data: enough day lines for the whole-collection upload, more than
    // one batch of state rows and of downloads; contacts and tasks go one by one.
    static void fillSide(TSyncSide& ASide) {
        TdmMain& dm = ASide.open();
        for (int i = 0; i < 230; ++i)
            UP_Exec(dm,
                    QStringLiteral("INSERT INTO pims_sch ( sch_date, cont, bg_color ) "
                                   "VALUES ( :d, :c, 16777215 )"),
                    {{QStringLiteral("d"), QDate(2026, 1, 1).addDays(i).toString(Qt::ISODate)},
                     {QStringLiteral("c"), QStringLiteral("일정 %1").arg(i)}});
        for (int i = 0; i < 6; ++i)
            UP_Exec(dm,
                    QStringLiteral("INSERT INTO pims_addr ( seq, nm, sex, y, m, d, birth_type, "
                                   "tel1, email, remark ) VALUES ( :s, :n, '남자', 1980, 5, 1, "
                                   "'양력', :t, '', '' )"),
                    {{QStringLiteral("s"), i + 1},
                     {QStringLiteral("n"), QStringLiteral("사람%1").arg(i)},
                     {QStringLiteral("t"), QStringLiteral("010-%1").arg(i)}});
        for (int seq : {1, 2})
            UP_Exec(dm, QStringLiteral("INSERT INTO pims_wrk ( seq, ttl, state, grd, gbn, "
                                       "tchk_yn, s_dt, e_dt, alarm_gbn, cont ) VALUES ( %1, "
                                       "'보고서 %1', 1, 1, 1, '1', '2026-04-0%1 09:00', "
                                       "'2026-04-0%1 18:00', '-', '초안' )")
                            .arg(seq));
        ASide.close();
    }

    // Runs the child on ASide; true when it was killed.
    static bool runChild(TSyncSide& ASide, const TSyncAccount& AAcc, const QString& APoint,
                         int AStopAt, QByteArray& AOut) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildVar, QStringList{ASide.path(), APoint, QString::number(AStopAt),
                                          AAcc.Server.toString(), AAcc.User, AAcc.Password,
                                          AAcc.CalendarHref, AAcc.AddressbookHref}
                                  .join(u'\n'));
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(), {});
        // the watchdog: a child that hangs fails the test instead of the run
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            AOut = "the child hung";
            return false;
        }
        AOut = p.readAllStandardOutput() + p.readAllStandardError();
        if (p.exitStatus() == QProcess::CrashExit) return true;
        if (p.exitCode() != 0) AOut.prepend("the child failed: ");
        return false;
    }

    // A's first sync up (cut or not), then both sides until they agree.
    void syncAll(TSyncSide& AA, TSyncSide& AB, const TSyncAccount& AAcc, bool ACutB,
                 const QString& APoint, int AStopAt) {
        QByteArray out;
        const bool killed = runChild(AA, AAcc, ACutB ? QString() : APoint, AStopAt, out);
        if (!ACutB && !APoint.isEmpty())
            QVERIFY2(killed, qPrintable(APoint + QStringLiteral(": not reached ") + out));
        else
            QVERIFY2(!killed && !out.startsWith("the child"), out.constData());
        if (ACutB) {
            QVERIFY2(runChild(AB, AAcc, APoint, AStopAt, out),
                     qPrintable(APoint + QStringLiteral(": not reached ") + out));
        }
        for (TSyncSide* side : {ACutB ? &AB : &AA, ACutB ? &AA : &AB, &AA, &AB}) {
            const TSyncSummary s = UF_SyncSide(*side, AAcc);
            QVERIFY2(s.Ok(), qPrintable(s.UF_Text()));
        }
        // settled: nothing more moves
        for (TSyncSide* side : {&AA, &AB}) {
            const TSyncSummary s = UF_SyncSide(*side, AAcc);
            QVERIFY2(s.Ok() && s.Sent == 0 && s.Received == 0, qPrintable(s.UF_Text()));
        }
    }

private slots:
    void initTestCase() {
        QVERIFY2(RadicaleServer::port() > 0, "radicale fixture not running");
        // the state after a sync that ran through
        const TSyncAccount acc = accountWithProps();
        TSyncSide a(false), b(false);
        fillSide(a);
        syncAll(a, b, acc, false, QString(), 0);
        if (QTest::currentTestFailed()) return;
        refA_ = dumpSide(a.open());
        a.close();
        refB_ = dumpSide(b.open());
        b.close();
        QCOMPARE(refB_, refA_);
        refServer_ = dumpServer(acc);
        QVERIFY(refA_.size() > 230);
        QVERIFY(refServer_.contains(QStringLiteral("~prop ical:calendar-color=#3366CCFF")));
        QVERIFY(refServer_.contains(QStringLiteral("~components VEVENT,VTODO")));
    }

    void killedAndRunAgain_data() {
        QTest::addColumn<QString>("point");
        QTest::addColumn<int>("stopAt");
        QTest::addColumn<bool>("cutB"); // the side taking the first download is cut
        QTest::newRow("before the whole upload") << "sync-before-bulk" << 1 << false;
        QTest::newRow("after the whole upload") << "sync-after-bulk-put" << 1 << false;
        QTest::newRow("between state batches") << "sync-bulk-batch" << 4 << false;
        QTest::newRow("after an upload, before its row") << "sync-after-put" << 4 << false;
        QTest::newRow("mid-download") << "sync-fetch-batch" << 1 << true;
        QTest::newRow("after a download") << "sync-after-apply" << 40 << true;
        QTest::newRow("between download batches") << "sync-after-apply-batch" << 1 << true;
    }
    void killedAndRunAgain() {
        QFETCH(QString, point);
        QFETCH(int, stopAt);
        QFETCH(bool, cutB);
        const TSyncAccount acc = accountWithProps();
        TSyncSide a(false), b(false);
        fillSide(a);
        syncAll(a, b, acc, cutB, point, stopAt);
        if (QTest::currentTestFailed()) return;
        TdmMain& dmA = a.open();
        QCOMPARE(dumpSide(dmA), refA_);
        const qsizetype rowsA = syncRows(dmA);
        a.close();
        TdmMain& dmB = b.open();
        QCOMPARE(dumpSide(dmB), refB_);
        QCOMPARE(syncRows(dmB), rowsA);
        b.close();
        const QStringList server = dumpServer(acc);
        QCOMPARE(server, refServer_);
        QCOMPARE(QSet<QString>(server.cbegin(), server.cend()).size(), server.size());
        const qsizetype items = std::count_if(server.cbegin(), server.cend(),
                                              [](const QString& l) { return !l.startsWith(u'~'); });
        QCOMPARE(rowsA, items);
    }
};

QTEST_MAIN(TestSyncKill)
#include "test_synckill.moc"
