// Converts every civil day of the delivered lunar table; prints the median
// time per conversion over several runs.
#include "calendar/QelLunar.h"

#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // With no argument the table is looked for at ../bin/lunar.lst beside the executable's folder,
    // so the benchmark runs from the build tree without arguments.
    const QString file = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                  : QDir(QCoreApplication::applicationDirPath())
                                        .filePath(QStringLiteral("../bin/lunar.lst"));
    TQelLunar lunar(file);
    // A record count of zero is taken to mean no table was loaded, and the run stops with exit
    // status 1 before any timing.
    if (lunar.RecCnt() == 0) {
        std::fprintf(stderr, "no lunar table at %s\n", qPrintable(file));
        return 1;
    }
    std::vector<QDate> days;
    // Every date from StartDate to EndDate, both ends included, is built once before timing, so
    // QDate stepping stays out of the measured loops.
    for (QDate d = lunar.StartDate(); d <= lunar.EndDate(); d = d.addDays(1))
        days.push_back(d);

    const int runs = 9;
    std::vector<double> perCall;
    // Each result is added into check and printed at the end, so the conversion results are used
    // and not just computed.
    long long check = 0;
    for (int r = 0; r < runs; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        for (const QDate& d : days)
            check += lunar.GetLunarI(d);
        const auto t1 = std::chrono::steady_clock::now();
        // Nanoseconds per call are the run's total divided by the day count; for example,
        // 2,000,000 ns over 40,000 days gives 50 ns.
        perCall.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() /
                          static_cast<double>(days.size()));
    }
    // After sorting the nine runs, runs / 2 = 4 picks the fifth, the median, while front and back
    // give the minimum and maximum.
    std::sort(perCall.begin(), perCall.end());
    std::printf("lunar table: %d years (%d-%d), %zu days\n", lunar.RecCnt(), int(lunar.StartYear()),
                int(lunar.EndYear()), days.size());
    std::printf(
        "GetLunarI: median %.1f ns per conversion (min %.1f, max %.1f, %d runs; check %lld)\n",
        perCall[runs / 2], perCall.front(), perCall.back(), runs, check);

    std::vector<double> perText;
    for (int r = 0; r < runs; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        for (const QDate& d : days)
            check += lunar.GetLunarS(d, true).size();
        const auto t1 = std::chrono::steady_clock::now();
        perText.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() /
                          static_cast<double>(days.size()));
    }
    std::sort(perText.begin(), perText.end());
    std::printf("GetLunarS (long): median %.1f ns per conversion\n", perText[runs / 2]);
    return 0;
}
