#pragma once
// A program against its start-up floor: whole processes, run pair by pair
// (which one goes first alternates), medians of the per-pair ratios; and
// both once under callgrind for their instruction counts, which a shared,
// noisy machine does not move.
#include "bench/BenchUtil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

struct TPairSeries {
    QVector<double> total, paint, peak;
    void add(const TRunResult& r) {
        total << r.TotalMs;
        paint << r.PaintMs;
        peak << r.PeakMiB;
    }
};

// Runs AFloor and AProgram APairs times each, after two warm-up runs of each;
// false (said) when a run failed.
inline bool UF_RunPairs(const QString& AFloor, const QString& AProgram,
                        const QProcessEnvironment& AEnv, int APairs, TPairSeries& AFloorOut,
                        TPairSeries& AProgramOut) {
    for (int i = 0; i < 2; ++i) // file cache, font cache, the first user.ini
        for (const QString& p : {AProgram, AFloor})
            if (const TRunResult r = UF_RunChild(p, {}, AEnv); !r.Ok) {
                std::fprintf(stderr, "%s\n", qPrintable(r.Error));
                return false;
            }
    for (int i = 0; i < APairs; ++i) {
        const bool floorFirst = i % 2 == 0;
        TRunResult a = UF_RunChild(floorFirst ? AFloor : AProgram, {}, AEnv);
        TRunResult b = UF_RunChild(floorFirst ? AProgram : AFloor, {}, AEnv);
        if (!floorFirst) std::swap(a, b);
        for (const TRunResult* r : {&a, &b})
            if (!r->Ok) {
                std::fprintf(stderr, "%s\n", qPrintable(r->Error));
                return false;
            }
        AFloorOut.add(a);
        AProgramOut.add(b);
    }
    return true;
}

inline void UP_PrintPairRow(const char* AWhat, const char* AUnit, const QVector<double>& AFloor,
                            const QVector<double>& AProgram) {
    QVector<double> ratio;
    for (qsizetype i = 0; i < AFloor.size(); ++i)
        ratio << AProgram[i] / AFloor[i];
    std::printf("  %-15s %-4s %9.1f %11.1f %8.2f   (%.2f .. %.2f)\n", AWhat, AUnit,
                UF_Median(AFloor), UF_Median(AProgram), UF_Median(ratio), UF_Quantile(ratio, 0.25),
                UF_Quantile(ratio, 0.75));
}

inline void UP_PrintPairs(const char* AName, const TPairSeries& AFloor,
                          const TPairSeries& AProgram) {
    std::printf("  %-20s %9s %11s %8s   %s\n", "median", "floor", AName, "ratio",
                "(quartiles of the ratio)");
    UP_PrintPairRow("whole process", "ms", AFloor.total, AProgram.total);
    UP_PrintPairRow("first paint", "ms", AFloor.paint, AProgram.paint);
    UP_PrintPairRow("peak memory", "MiB", AFloor.peak, AProgram.peak);
}

// Instructions of one whole run of AProgram under callgrind (its "totals"
// line); 0 when valgrind is missing or the run failed.
inline double UF_CallgrindTotal(const QString& AProgram, const QProcessEnvironment& AEnv,
                                const QString& AOutFile) {
    QProcess p;
    p.setProcessEnvironment(AEnv);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("valgrind"),
            {QStringLiteral("--tool=callgrind"), QStringLiteral("--callgrind-out-file=") + AOutFile,
             AProgram});
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "callgrind of %s failed: %s\n", qPrintable(AProgram),
                     p.readAll().right(1000).constData());
        return 0;
    }
    QFile f(AOutFile);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    double total = 0;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine();
        if (line.startsWith("totals:") || line.startsWith("summary:"))
            total = line.mid(line.indexOf(':') + 1).trimmed().split(' ').first().toDouble();
    }
    return total;
}

// Both under callgrind, one run each after the timed pairs; prints millions of
// instructions and their ratio. The out files are kept in AKeepDir when given
// (callgrind_annotate reads them), else dropped.
inline void UP_CallgrindPair(const char* AName, const QString& AFloor, const QString& AProgram,
                             const QProcessEnvironment& AEnv, const QString& AKeepDir) {
    QTemporaryDir tmp;
    const QString dir = AKeepDir.isEmpty() ? tmp.path() : AKeepDir;
    const double f = UF_CallgrindTotal(AFloor, AEnv, dir + QStringLiteral("/callgrind.floor"));
    const double p = UF_CallgrindTotal(AProgram, AEnv, dir + QStringLiteral("/callgrind.program"));
    if (f <= 0 || p <= 0) return;
    std::printf("  instructions (callgrind): floor %.1f M, %s %.1f M, ratio %.2f\n", f / 1e6, AName,
                p / 1e6, p / f);
}

// A 1920 x 1080 offscreen screen unless QT_QPA_PLATFORM is set: on
// offscreen's own 800 x 600 the main window would shrink to its minimum size.
inline bool UF_DesktopScreen(QProcessEnvironment& AEnv, const QTemporaryDir& ATmp) {
    if (AEnv.contains(QStringLiteral("QT_QPA_PLATFORM")) &&
        AEnv.value(QStringLiteral("QT_QPA_PLATFORM")) != QLatin1String("offscreen"))
        return true;
    QFile screen(ATmp.filePath(QStringLiteral("screen.json")));
    if (!screen.open(QIODevice::WriteOnly) ||
        screen.write(R"({ "screens": [ { "name": "desk", "x": 0, "y": 0, "width": 1920,)"
                     R"( "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 } ] })") <
            0)
        return false;
    AEnv.insert(QStringLiteral("QT_QPA_PLATFORM"),
                QStringLiteral("offscreen:configfile=") + screen.fileName());
    return true;
}
