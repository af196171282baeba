// Start-up of Larkspur8 on ten years of demo data against its floor
// (bench_floor_month: opens the same encrypted database, reads the shown
// month's schedule rows and paints a month grid of the same size in the
// calendar's font family). The two run alternately, pair by pair, each as a
// whole process: spawn, first painted window, exit. Per pair the ratios of
// whole-process time, time to the first paint and peak memory are taken; the
// medians of those ratios are the result. Usage:
//   build/bench/bench_startup [--pairs N] [--callgrind] [--callgrind-out DIR] [INSTALLATION]
// --callgrind also runs each once under valgrind's callgrind and prints the
// instruction counts; --callgrind-out keeps the out files in DIR for
// callgrind_annotate.
// Without INSTALLATION a demo installation is set up in a temporary folder.
// The platform is offscreen with a 1920 x 1080 screen unless QT_QPA_PLATFORM
// says otherwise; under an X server, start it with -noreset (without it the
// server resets after every client, about 80 ms per run).
#include "bench/BenchPairs.h"
#include "core/AppInit.h"
#include "setup/SetupDb.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int pairs = 21;
    bool callgrind = false;
    QString home, keep;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--pairs") && i + 1 < args.size()) {
            pairs = std::max(1, args[++i].toInt());
        } else if (args[i] == QLatin1String("--callgrind")) {
            callgrind = true;
        } else if (args[i] == QLatin1String("--callgrind-out") && i + 1 < args.size()) {
            callgrind = true;
            keep = QDir(args[++i]).absolutePath();
        } else {
            home = args[i];
        }
    }
    QTemporaryDir tmp;
    if (home.isEmpty()) home = tmp.path();
    const QString benchDir = QCoreApplication::applicationDirPath();
    const QString lark = benchDir + QStringLiteral("/../bin/Larkspur8");
    const QString floor = benchDir + QStringLiteral("/bench_floor_month");
    QString report;
    if (!UF_SetupInstallation(home, true, report)) {
        std::fprintf(stderr, "%s", qPrintable(report));
        return 1;
    }
    QFile::copy(benchDir + QStringLiteral("/../bin/lunar.lst"),
                home + QStringLiteral("/lunar.lst"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LARKSPUR_HOME"), QDir(home).absolutePath());
    env.insert(QStringLiteral("LARKSPUR_QUIT_AFTER_PAINT"), QStringLiteral("1"));
    env.insert(QStringLiteral("LARKSPUR_FLOOR_KEY"), UF_DbKey());
    if (!UF_DesktopScreen(env, tmp)) return 1;

    TPairSeries f, l;
    if (!UF_RunPairs(floor, lark, env, pairs, f, l)) return 1;
    std::printf("start-up on ten years of demo data against the month floor, platform %s, %d "
                "pairs\n",
                qPrintable(env.value(QStringLiteral("QT_QPA_PLATFORM")).section(u':', 0, 0)),
                pairs);
    UP_PrintPairs("Larkspur8", f, l);
    std::printf("  goal: whole process and peak memory at most 1.3 and 1.15 times the floor\n");
    if (callgrind) UP_CallgrindPair("Larkspur8", floor, lark, env, keep);
    return 0;
}
