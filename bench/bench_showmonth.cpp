// The schedule board's month change end to end (three queries, 42 day
// records, repaint of the calendar) on ten years of demo data, and the
// start-up of Larkspur8 on that data. Usage: build/bench/bench_showmonth
#include "bench/BenchUtil.h"
#include "calendar/QelCalendar.h"
#include "core/lib/Clock.h"
#include "core/MainDM.h"
#include "main/SchBoard.h"
#include "setup/SetupDb.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    QString report;
    if (!UF_SetupInstallation(tmp.path(), true, report)) {
        std::fprintf(stderr, "%s", qPrintable(report));
        return 1;
    }
    QFile::copy(QCoreApplication::applicationDirPath() + "/../bin/lunar.lst",
                tmp.filePath("lunar.lst"));
    qputenv("LARKSPUR_HOME", tmp.path().toUtf8());
    TdmMain dm;
    TSchBoard board;
    board.resize(1280, 720);
    board.show();
    QCoreApplication::processEvents();

    const QDate today = UF_Today();
    QVector<double> ms;
    for (int pass = 0; pass < 3; ++pass)
        for (int i = 0; i < 120; ++i) {
            const QDate d = QDate(today.year() - 9, 1, 1).addMonths(i);
            QElapsedTimer t;
            t.start();
            board.UP_ShowMonth(d);
            board.qelCalMain->repaint();
            ms << t.nsecsElapsed() / 1e6;
        }
    std::sort(ms.begin(), ms.end());
    std::printf("month change on ten years of demo data (%lld changes): median %.2f ms, 90th %.2f "
                "ms, max %.2f ms\n",
                static_cast<long long>(ms.size()), ms[ms.size() / 2], ms[ms.size() * 9 / 10],
                ms.last());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LARKSPUR_HOME", tmp.path());
    env.insert("LARKSPUR_QUIT_AFTER_PAINT", "1");
    const QString bin = QCoreApplication::applicationDirPath() + "/../bin/";
    UF_MedianRunMs(bin + "Larkspur8", env, 2);
    const double floor =
        UF_MedianRunMs(QCoreApplication::applicationDirPath() + "/bench_bare_window", env, 15);
    const double lark = UF_MedianRunMs(bin + "Larkspur8", env, 15);
    std::printf("start-up on the demo data, median of 15: bare window %.1f ms, Larkspur8 %.1f ms, "
                "ratio %.2f\n",
                floor, lark, lark / floor);
    return 0;
}
