// Start-up of Larkspur8 on ten years of demo data against the floor
// (bench_bare_window: a bare window of the same size painting one line of
// Korean text in the same font family). The two run alternately, pair by
// pair, each as a whole process: spawn, first painted window, exit. Per pair
// the ratios of whole-process time, time to the first paint and peak memory
// are taken; the medians of those ratios are the result. Usage:
//   build/bench/bench_startup [--pairs N] [INSTALLATION]
// Without INSTALLATION a demo installation is set up in a temporary folder.
// The platform is offscreen with a 1920 x 1080 screen unless QT_QPA_PLATFORM
// says otherwise; under an X server, start it with -noreset (without it the
// server resets after every client, about 80 ms per run).
#include "bench/BenchUtil.h"
#include "setup/SetupDb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
struct TSeries {
    QVector<double> total, paint, peak;
    void add(const TRunResult& r) {
        total << r.TotalMs;
        paint << r.PaintMs;
        peak << r.PeakMiB;
    }
};

void printRow(const char* what, const char* unit, const QVector<double>& floor,
              const QVector<double>& lark) {
    QVector<double> ratio;
    for (qsizetype i = 0; i < floor.size(); ++i)
        ratio << lark[i] / floor[i];
    std::printf("  %-15s %-4s %9.1f %11.1f %8.2f   (%.2f .. %.2f)\n", what, unit, UF_Median(floor),
                UF_Median(lark), UF_Median(ratio), UF_Quantile(ratio, 0.25),
                UF_Quantile(ratio, 0.75));
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int pairs = 21;
    QString home;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--pairs") && i + 1 < args.size())
            pairs = std::max(1, args[++i].toInt());
        else
            home = args[i];
    }
    QTemporaryDir tmp;
    if (home.isEmpty()) home = tmp.path();
    const QString benchDir = QCoreApplication::applicationDirPath();
    const QString lark = benchDir + QStringLiteral("/../bin/Larkspur8");
    const QString floor = benchDir + QStringLiteral("/bench_bare_window");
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
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM"))) {
        // a desktop-sized screen: on offscreen's own 800 x 600 the main window
        // would shrink to its minimum size, smaller than the floor
        QFile screen(tmp.filePath(QStringLiteral("screen.json")));
        if (!screen.open(QIODevice::WriteOnly) ||
            screen.write(
                R"({ "screens": [ { "name": "desk", "x": 0, "y": 0, "width": 1920,)"
                R"( "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 } ] })") < 0)
            return 1;
        screen.close();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"),
                   QStringLiteral("offscreen:configfile=") + screen.fileName());
    }

    // file cache, font cache and the first user.ini
    for (int i = 0; i < 2; ++i)
        for (const QString& p : {lark, floor})
            if (const TRunResult r = UF_RunChild(p, {}, env); !r.Ok) {
                std::fprintf(stderr, "%s\n", qPrintable(r.Error));
                return 1;
            }
    TSeries f, l;
    for (int i = 0; i < pairs; ++i) {
        // which one goes first alternates, so neither always follows the other
        const bool floorFirst = i % 2 == 0;
        TRunResult a = UF_RunChild(floorFirst ? floor : lark, {}, env);
        TRunResult b = UF_RunChild(floorFirst ? lark : floor, {}, env);
        if (!floorFirst) std::swap(a, b);
        for (const TRunResult* r : {&a, &b})
            if (!r->Ok) {
                std::fprintf(stderr, "%s\n", qPrintable(r->Error));
                return 1;
            }
        f.add(a);
        l.add(b);
    }
    std::printf("start-up on ten years of demo data, platform %s, %d pairs\n",
                qPrintable(env.value(QStringLiteral("QT_QPA_PLATFORM")).section(u':', 0, 0)),
                pairs);
    std::printf("  %-20s %9s %11s %8s   %s\n", "median", "floor", "Larkspur8", "ratio",
                "(quartiles of the ratio)");
    printRow("whole process", "ms", f.total, l.total);
    printRow("first paint", "ms", f.paint, l.paint);
    printRow("peak memory", "MiB", f.peak, l.peak);
    return 0;
}
