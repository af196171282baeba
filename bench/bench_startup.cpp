// Start-up of Larkspur8, from process start to its first painted main
// window, against a bare Qt window (the floor). Usage:
//   build/bench/bench_startup [INSTALLATION] [RUNS]
// Without INSTALLATION a new one is set up in a temporary folder.
#include "bench/BenchUtil.h"
#include "setup/SetupDb.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString bin = QCoreApplication::applicationDirPath() + "/../bin/";
    QTemporaryDir tmp;
    QString home = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    const int runs = argc > 2 ? atoi(argv[2]) : 15;
    QString report;
    if (!UF_SetupInstallation(home, false, report)) {
        std::fprintf(stderr, "%s", qPrintable(report));
        return 1;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LARKSPUR_HOME", QDir(home).absolutePath());
    env.insert("LARKSPUR_QUIT_AFTER_PAINT", "1");
    if (!env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "offscreen");

    UF_MedianRunMs(bin + "Larkspur8", env, 2); // warm the file cache
    const double floor =
        UF_MedianRunMs(QCoreApplication::applicationDirPath() + "/bench_bare_window", env, runs);
    const double text = UF_MedianRunMs(
        QCoreApplication::applicationDirPath() + "/bench_bare_window", env, runs, {"text"});
    const double lark = UF_MedianRunMs(bin + "Larkspur8", env, runs);
    std::printf("platform %s, %d runs each, median:\n", qPrintable(env.value("QT_QPA_PLATFORM")),
                runs);
    std::printf("  bare window            %8.1f ms\n  bare window with text  %8.1f ms\n"
                "  Larkspur8              %8.1f ms\n  ratio to the bare window %6.2f\n",
                floor, text, lark, lark / floor);
    return 0;
}
