// Two-way sync with a local Radicale (started here by the test fixture's
// script): the first sync of ten years of demo data up and down, a sync with
// one change on each side (time and requests), and the first sync of 1,000
// against 10,000 items (growth).
#include "BenchInstall.h"
#include "BenchUtil.h"
#include "core/MainDM.h"
#include "core/db/Statement.h"
#include "core/db/Transaction.h"
#include "sync/DavDiscovery.h"
#include "sync/SyncRunner.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <QUuid>
#include <cstdio>
#include <memory>

namespace {

// Base URL of the local Radicale. main sets it from the port file before any account is made, and
// freshAccount reads it, so no account can be built before that point.
QString g_server;

// Runs one SQL text and steps it until no row is left, discarding any result. Every named
// parameter is bound to a null QVariant, so callers put their values straight into the text with
// arg().
void exec(TdmMain& ADM, const QString& ASQL) {
    TStatement st(&ADM.dbMain, ASQL);
    st.Bind([](const QString&) { return QVariant(); });
    while (st.Step()) {
    }
}

// Builds an account whose calendar and address book hrefs carry a new uuid, and creates both
// collections on the server before returning. Each call therefore gets collections that no earlier
// sync has filled.
TSyncAccount freshAccount() {
    TSyncAccount a;
    a.Server = QUrl(g_server);
    a.User = QStringLiteral("lark");
    a.Password = QStringLiteral("secret");
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    a.CalendarHref = QStringLiteral("/lark/cal-%1/").arg(id);
    a.AddressbookHref = QStringLiteral("/lark/book-%1/").arg(id);
    TDavClient c(a.Server, a.User, a.Password);
    UF_MakeCollection(c, a.CalendarHref, false, QStringLiteral("일정"));
    UF_MakeCollection(c, a.AddressbookHref, true, QStringLiteral("주소록"));
    return a;
}

struct TTimed {
    double Ms = 0;
    int Requests = 0;
    TSyncSummary Sum;
};

// Sets LARKSPUR_HOME to ADir before the TdmMain is built. ABefore edits that data module's
// database before the runner exists, and only UF_Run is timed, so neither the edit nor the setup
// counts.
TTimed syncOnce(const QTemporaryDir& ADir, const TSyncAccount& AAccount,
                const std::function<void(TdmMain&)>& ABefore = {}) {
    qputenv("LARKSPUR_HOME", ADir.path().toUtf8());
    TdmMain dm;
    if (ABefore) ABefore(dm);
    TSyncRunner run(dm, AAccount);
    QElapsedTimer t;
    t.start();
    TTimed r;
    r.Sum = run.UF_Run();
    r.Ms = UF_MsSince(t);
    // The request count is read from the runner's client after the run, so it covers this one
    // sync.
    r.Requests = run.Client().RequestCount();
    if (!r.Sum.Ok()) std::fprintf(stderr, "sync failed: %s\n", qPrintable(r.Sum.UF_Text()));
    return r;
}

void print(const char* AWhat, const TTimed& ATimed) {
    std::printf("%-44s %9.0f ms  %6d requests  sent %d, received %d\n", AWhat, ATimed.Ms,
                ATimed.Requests, ATimed.Sum.Sent, ATimed.Sum.Received);
}

// An installation of AItems day lines, one a day, and no contacts.
bool linesInstall(const QTemporaryDir& ADir, int AItems) {
    if (!UF_BenchInstall(ADir, false)) return false;
    TdmMain dm;
    // All inserts run in one transaction, committed below. For example, i = 0 gives the date
    // 2000-01-01 with text '일정 0', and i = 999 gives the day 999 days later.
    TTransaction t(dm.dbMain);
    for (int i = 0; i < AItems; ++i)
        exec(dm, QStringLiteral("INSERT INTO pims_sch ( sch_date, cont, bg_color ) VALUES "
                                "( '%1', '일정 %2', 16777215 )")
                     .arg(QDate(2000, 1, 1).addDays(i).toString(Qt::ISODate))
                     .arg(i));
    t.Commit();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Set without checking the environment, so an outside QT_QPA_PLATFORM is overridden.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // each result as soon as it is measured: the whole run takes minutes
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    int small = 1000, large = 10000, days = 0;
    const QStringList args = app.arguments();
    // The loop stops one short of the end, so a flag always has a value after it; a flag given
    // last is ignored. A value that is not a number becomes 0.
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--small")) small = args[i + 1].toInt();
        if (args[i] == QLatin1String("--large")) large = args[i + 1].toInt();
        if (args[i] == QLatin1String("--days")) days = args[i + 1].toInt();
    }
    QTemporaryDir server;
    const QString script = QStringLiteral(LARK_RADICALE_SCRIPT);
    // The script starts the server with its data in server.path(). The port is then read from the
    // file named port in that folder.
    if (QProcess::execute(script, {QStringLiteral("start"), server.path()}) != 0) {
        std::fprintf(stderr, "radicale did not start\n");
        return 1;
    }
    QFile portFile(server.filePath(QStringLiteral("port")));
    portFile.open(QIODevice::ReadOnly);
    g_server = QStringLiteral("http://127.0.0.1:%1/")
                   .arg(QString::fromLatin1(portFile.readAll().trimmed()));
    // Its destructor stops the server on every return from main after this point, the early return
    // below included. Being declared after server, it is destroyed before that folder is removed.
    struct TStop {
        QString script, dir;
        ~TStop() { QProcess::execute(script, {QStringLiteral("stop"), dir}); }
    } stop{script, server.path()};

    // ten years of demo data, up and down
    const TSyncAccount acc = freshAccount();
    QTemporaryDir a, b;
    if (!UF_BenchInstall(a, true) || !UF_BenchInstall(b, false)) return 1;
    // --days N keeps only the demo's last N days of schedules (a loaded machine)
    const TTimed up = syncOnce(a, acc, [days](TdmMain& dm) {
        // Keeps rows dated within days of the latest one. For example, --days 30 with a latest day
        // of 2034-12-31 deletes everything before 2034-12-01.
        if (days > 0)
            exec(dm, QStringLiteral("DELETE FROM pims_sch WHERE sch_date < (SELECT "
                                    "date(MAX(sch_date), '-%1 days') FROM pims_sch)")
                         .arg(days));
    });
    print(days > 0 ? "first sync up, demo (--days)" : "first sync up, ten-year demo (goal 20 s)",
          up);
    const TTimed down = syncOnce(b, acc);
    print("first sync down into an empty installation", down);

    // one change on each side
    const TTimed editA = syncOnce(a, acc, [](TdmMain& dm) {
        // Appends a CRLF and one line to the latest day on a; this is the one change a sends.
        exec(dm, QStringLiteral("UPDATE pims_sch SET cont = cont || char(13, 10) || '새 일정' "
                                "WHERE sch_date = (SELECT MAX(sch_date) FROM pims_sch)"));
    });
    print("one line added here (goal 1 s)", editA);
    // b sends one changed contact and takes in the line from editA. The next sync of a then brings
    // that contact back.
    const TTimed editB = syncOnce(b, acc, [](TdmMain& dm) {
        exec(dm, QStringLiteral("UPDATE pims_addr SET tel1 = '010-9999-0000' "
                                "WHERE seq = (SELECT MIN(seq) FROM pims_addr)"));
    });
    print("one contact changed, one line to take in", editB);
    const TTimed back = syncOnce(a, acc);
    print("the contact taken in on the first side", back);

    // growth
    QTemporaryDir s, l;
    if (!linesInstall(s, small) || !linesInstall(l, large)) return 1;
    // Each size gets its own fresh account, so its server collections start empty.
    const TTimed ts = syncOnce(s, freshAccount());
    std::printf("%-44s %9.0f ms  %.2f ms/item\n",
                qPrintable(QStringLiteral("first sync, %1 items").arg(small)), ts.Ms,
                ts.Ms / small);
    const TTimed tl = syncOnce(l, freshAccount());
    std::printf("%-44s %9.0f ms  %.2f ms/item\n",
                qPrintable(QStringLiteral("first sync, %1 items").arg(large)), tl.Ms,
                tl.Ms / large);
    // Ratio of per-item times. For example, 2,000 ms for 1,000 items and 20,000 ms for 10,000
    // gives 2.0 / 2.0 = 1.0; a result above 1 means the cost per item grows with size.
    std::printf("per-item ratio large/small: %.2f (linear: 1.0)\n",
                (tl.Ms / large) / (ts.Ms / small));
    return 0;
}
