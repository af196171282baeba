// Full repaint of a month grid at 1280 x 720 with lunar dates, markers and
// three text blocks in every cell; prints the median time of several runs.
#include "calendar/QelCalendar.h"
#include "core/lib/LarkLib.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    // An empty value counts as unset, so the bench then runs offscreen without a display; any
    // other platform already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    UP_InitFonts();
    G_AppPath = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/"));
    G_FontName = QStringLiteral("굴림체");
    G_FontSize = 9;

    TQelCalendar cal;
    cal.resize(1280, 720);
    cal.SetYear(2024);
    cal.SetMonth(5);
    cal.SetVisibleLunar(true);
    QPixmap mark(10, 11);
    mark.fill(Qt::darkCyan);
    cal.SetBitmap1(mark);
    cal.SetBitmap2(mark);
    cal.SetBitmap3(mark);
    // Every visible day gets three text blocks, so all of the grid's cells are full; the flag
    // arguments vary with the day (only the 15th, Sundays since dayOfWeek is 7, odd days, days
    // divisible by 3), so cells in different states get painted.
    for (QDate d = cal.StartDate(); d <= cal.EndDate(); d = d.addDays(1))
        cal.SetText(d, QStringLiteral("+생일: 홍길동\r\n결혼기념일"),
                    QStringLiteral("~제사 (음 %1)").arg(d.day()),
                    QStringLiteral("10:00 팀 회의\r\n_치과 예약\r\n-취소된 약속"),
                    d == QDate(2024, 5, 15), d.dayOfWeek() == 7, true, d.day() % 2,
                    d.day() % 3 == 0, Qt::white);
    if (cal.Lunar()->RecCnt() == 0) std::fprintf(stderr, "warning: no lunar table found\n");

    // One image is reused for every render, so only painting is timed and not allocation.
    QImage image(cal.size(), QImage::Format_ARGB32_Premultiplied);
    for (int k = 0; k < 5; ++k)
        cal.render(&image); // warm the font caches
    // An odd run count makes ms[runs / 2], ms[15] of 31, the exact middle element once the times
    // are sorted.
    const int runs = 31;
    std::vector<double> ms;
    for (int r = 0; r < runs; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        cal.render(&image);
        const auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    // After sorting, front and back are the minimum and maximum.
    std::sort(ms.begin(), ms.end());
    std::printf("month grid 1280x720, 42 cells with 3 text blocks: median %.3f ms per full repaint "
                "(min %.3f, max %.3f, %d runs)\n",
                ms[runs / 2], ms.front(), ms.back(), runs);
    return 0;
}
