// iCalendar and vCard on real amounts of data: the export of ten years of
// demo data (schedules, anniversaries, tasks, diary) and of its contacts,
// and the import of a file of 10,000 events (timed ones in a zone of their
// own, all-day ones, some over several days) into an empty installation,
// then the same file again (everything present already).
// Goals: the export under 1 s, the import under 2 s.
// Usage: build/bench/bench_interop [--runs N]
#include "bench/BenchInstall.h"
#include "core/MainDM.h"
#include "interop/InteropFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

// Processor time of this process in ms: on a busy machine the wall time
// also holds the waits for a core.
double cpuMs() {
    // CLOCK_PROCESS_CPUTIME_ID counts the processor time of all threads of the process.
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The vector is taken by value, so sorting leaves the caller's order alone. An even count gives
// the upper middle (index 2 of 4). It must not be empty.
double median(std::vector<double> AValues) {
    std::sort(AValues.begin(), AValues.end());
    return AValues[AValues.size() / 2];
}

// 10,000 events as a web calendar writes them.
QByteArray eventsFile(int ACount) {
    // The VTIMEZONE block defines the daylight and standard rules for the TZID that the timed
    // events below refer to.
    QByteArray d = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//bench//EN\r\n"
                   "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:DAYLIGHT\r\n"
                   "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nTZNAME:CEST\r\n"
                   "DTSTART:19700329T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\n"
                   "END:DAYLIGHT\r\nBEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
                   "TZNAME:CET\r\nDTSTART:19701025T030000\r\n"
                   "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
    const QDate first(2024, 1, 1);
    for (int i = 0; i < ACount; ++i) {
        // Days cycle over 1000 days from 2024-01-01, the last on 2026-09-26, so the import range
        // up to 2026-12-31 covers every event; event 1000 falls on the same day as event 0.
        const QDate day = first.addDays(i % 1000);
        const QByteArray ymd = day.toString(QStringLiteral("yyyyMMdd")).toLatin1();
        d += "BEGIN:VEVENT\r\nUID:bench-" + QByteArray::number(i) +
             "@example.com\r\nDTSTAMP:20240101T000000Z\r\n";
        // i % 4 picks the kind. With 0 or 1 it is a timed one-hour event starting at 10 + i % 9
        // o'clock; i = 5 gives 150000 to 160000, 15:00 to 16:00. With 2 it is one all-day date,
        // and with 3 it is three all-day dates, since DTEND is exclusive.
        switch (i % 4) {
        case 0:
        case 1:
            d += "DTSTART;TZID=Europe/Berlin:" + ymd + "T" +
                 QByteArray::number(100000 + (i % 9) * 10000) +
                 "\r\nDTEND;TZID=Europe/Berlin:" + ymd + "T" +
                 QByteArray::number(110000 + (i % 9) * 10000) + "\r\n";
            break;
        case 2:
            d += "DTSTART;VALUE=DATE:" + ymd + "\r\nDTEND;VALUE=DATE:" +
                 day.addDays(1).toString(QStringLiteral("yyyyMMdd")).toLatin1() + "\r\n";
            break;
        default:
            d += "DTSTART;VALUE=DATE:" + ymd + "\r\nDTEND;VALUE=DATE:" +
                 day.addDays(3).toString(QStringLiteral("yyyyMMdd")).toLatin1() + "\r\n";
        }
        // The number in the summary, like the UID, makes each event distinct.
        d += "SUMMARY:" + QStringLiteral("일정 %1번 - 회의실 예약과 자료 준비").arg(i).toUtf8() +
             "\r\nEND:VEVENT\r\n";
    }
    return d + "END:VCALENDAR\r\n";
}

} // namespace

int main(int argc, char** argv) {
    // Unlike the other benches, this one always forces offscreen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int runs = 5;
    const QStringList args = app.arguments();
    // The index must be above 0 and have a value after it; a non-numeric value gives 0, raised to
    // 1.
    if (const qsizetype i = args.indexOf(QStringLiteral("--runs")); i > 0 && i + 1 < args.size())
        runs = std::max(1, args.at(i + 1).toInt());

    // files outlives both timed sections, so the exported files and the events file stay until the
    // end.
    QTemporaryDir files;
    // export of the ten-year demo
    double exportMs = 0, exportCpu = 0, vcfMs = 0;
    int items = 0, contacts = 0;
    {
        // dm is declared after dir, so the data module is destroyed before its installation
        // directory is removed.
        QTemporaryDir dir;
        if (!UF_BenchInstall(dir, true, true)) return 1;
        auto dm = std::make_unique<TdmMain>();
        std::vector<double> ics, vcf, icsCpu;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            const double c0 = cpuMs();
            const TInteropSummary s =
                UF_ExportIcs(*dm, files.filePath(QStringLiteral("demo.ics")), {}, {});
            ics.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
            icsCpu.push_back(cpuMs() - c0);
            // items and contacts keep the counts from the last run.
            items = s.Added;
            t.restart();
            const TInteropSummary c = UF_ExportVcf(*dm, files.filePath(QStringLiteral("demo.vcf")));
            vcf.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
            contacts = c.Added;
            if (!s.Error.isEmpty() || !c.Error.isEmpty()) {
                std::fprintf(stderr, "export failed: %s%s\n", qPrintable(s.Error),
                             qPrintable(c.Error));
                return 1;
            }
        }
        exportMs = median(ics);
        exportCpu = median(icsCpu);
        vcfMs = median(vcf);
    }
    // The size printed is that of demo.ics as the last run wrote it.
    std::printf("export of the ten-year demo: %d items, %.1f MB, %.0f ms, processor %.0f ms (goal: "
                "under 1000 ms)\n",
                items,
                static_cast<double>(QFile(files.filePath(QStringLiteral("demo.ics"))).size()) / 1e6,
                exportMs, exportCpu);
    std::printf("export of its contacts: %d cards, %.0f ms\n", contacts, vcfMs);

    // import of 10,000 events into an empty installation
    const QString big = files.filePath(QStringLiteral("events.ics"));
    {
        QFile f(big);
        if (!f.open(QIODevice::WriteOnly) || f.write(eventsFile(10000)) < 0) return 1;
    }
    std::vector<double> first, again, firstCpu;
    int added = 0, present = 0;
    // Half as many import runs as export runs, at least one; each builds a fresh empty
    // installation, so the first import always starts from nothing.
    for (int r = 0; r < std::max(1, runs / 2); ++r) {
        QTemporaryDir dir;
        if (!UF_BenchInstall(dir, false, true)) return 1;
        auto dm = std::make_unique<TdmMain>();
        QElapsedTimer t;
        t.start();
        const double c0 = cpuMs();
        const TInteropSummary s = UF_ImportIcs(*dm, big, QDate(2024, 1, 1), QDate(2026, 12, 31));
        first.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        firstCpu.push_back(cpuMs() - c0);
        t.restart();
        // The second import of the same file into the same installation measures the case where
        // everything is present; its count comes from Present.
        const TInteropSummary s2 = UF_ImportIcs(*dm, big, QDate(2024, 1, 1), QDate(2026, 12, 31));
        again.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        // Only the first import's errors and skipped items stop the bench.
        if (!s.Error.isEmpty() || !s.Skipped.isEmpty()) {
            std::fprintf(stderr, "import failed: %s\n", qPrintable(s.UF_Text()));
            return 1;
        }
        added = s.Added;
        present = s2.Present;
    }
    std::printf(
        "import of 10,000 events: %d added, %.0f ms, processor %.0f ms (goal: under 2000 ms)\n",
        added, median(first), median(firstCpu));
    std::printf("the same file again: %d present, %.0f ms\n", present, median(again));
    return 0;
}
