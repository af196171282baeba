// The schedule board's month change end to end (the month's queries, 42 day
// records, repaint of the calendar) on ten years of demo data. Start-up is
// measured by bench_startup. Usage: build/bench/bench_showmonth
#include "bench/BenchInstall.h"
#include "calendar/QelCalendar.h"
#include "core/MainDM.h"
#include "core/lib/Clock.h"
#include "main/SchBoard.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    if (!UF_BenchInstall(tmp, true, true)) return 1;
    TdmMain dm;
    TSchBoard board;
    board.resize(1280, 720);
    board.show();
    QCoreApplication::processEvents();

    // with the note panes closed (their notes are not read then), and open
    const QDate today = UF_Today();
    for (const bool panes : {false, true}) {
        if (panes) {
            board.UP_ToggleMonth();
            board.UP_ToggleWeek();
            QCoreApplication::processEvents();
        }
        QVector<double> ms;
        for (int pass = 0; pass < 3; ++pass)
            for (int i = 0; i < 120; ++i) {
                const QDate d = QDate(today.year() - 9, 1, 1).addMonths(i);
                QElapsedTimer t;
                t.start();
                board.UP_ShowMonth(d);
                board.qelCalMain->repaint();
                ms << static_cast<double>(t.nsecsElapsed()) / 1e6;
            }
        std::sort(ms.begin(), ms.end());
        std::printf("month change on ten years of demo data, note panes %s (%lld changes): median "
                    "%.2f ms, 90th %.2f ms, max %.2f ms\n",
                    panes ? "open" : "closed", static_cast<long long>(ms.size()), ms[ms.size() / 2],
                    ms[ms.size() * 9 / 10], ms.last());
    }
    std::printf("  goal: under 5 ms\n");
    return 0;
}
