// A printed report laid out and written as a PDF at 50 and 500 pages: the
// anniversary report of both sets on demo data, its rows repeated year after
// year, half the pages solar and half lunar (with the leap-month lines).
// Usage: build/bench/bench_report [PDF-FILE] (writes the 500 pages there)
#include "bench/BenchInstall.h"
#include "core/MainDM.h"
#include "core/lib/LarkLib.h"
#include "reports/QrptSchMDay.h"
#include "reports/ReportPaint.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {
// These columns are copied from each row of the query, and their order fixes the column layout of
// both the stored year and the repeated table.
const QStringList kFields = {"gbn", "md", "cont", "cont_leap", "off_yn", "m", "d"};

// The report of one set over its rows read once and repeated.
class TRepeatedMDay : public TqrptSchMDay {
public:
    // d_Gbn is set before the base UP_Open is called explicitly, because this class's own UP_Open
    // does nothing; every row of qrHDay is then copied once into year_.
    TRepeatedMDay(TdmMain* ADM, const QString& AGbn) : TqrptSchMDay(ADM), rows_(kFields) {
        d_Gbn = AGbn;
        TqrptSchMDay::UP_Open();
        const TQueryData data(qrHDay);
        for (int r = 0; r < data.RowCount(); ++r) {
            QVariantList row;
            for (const QString& f : kFields)
                row << data.Value(r, f);
            year_ << row;
        }
    }
    // Rows cycle through the stored year; with 3 stored rows, ACount 7 gives rows 0, 1, 2, 0, 1,
    // 2, 0.
    void UP_SetRows(int ACount) {
        rows_.Clear();
        for (int i = 0; i < ACount; ++i)
            rows_.Append(year_[i % year_.size()]);
    }
    // A full layout runs through UF_Prepare each time, so each call costs as much as one measured
    // layout.
    int UF_Pages() { return int(UF_Prepare()->Pages.size()); }

protected:
    void UP_Open() override {} // read before the clock starts
    // The base design is kept, and only its data is pointed at the repeated rows, so the layout
    // reads whatever UP_SetRows last built.
    TReport UF_Design() const override {
        TReport r = TqrptSchMDay::UF_Design();
        r.Data = &rows_;
        return r;
    }

private:
    QList<QVariantList> year_;
    TMemTable rows_;
};

// The fewest rows that fill APages pages.
void fill(TRepeatedMDay& AReport, int APages) {
    // The row count doubles until the pages reach APages, then a binary search over 1..hi finds
    // the smallest count that still does. For example, if 64 rows reach 25 pages and 32 do not,
    // the search narrows within 1..64. The search relies on pages never dropping as rows grow.
    int lo = 1, hi = 1;
    for (AReport.UP_SetRows(hi); AReport.UF_Pages() < APages; AReport.UP_SetRows(hi))
        hi *= 2;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        AReport.UP_SetRows(mid);
        if (AReport.UF_Pages() < APages)
            lo = mid + 1;
        else
            hi = mid;
    }
    // The table is set again to lo because the last row count tried in the search may have been
    // mid.
    AReport.UP_SetRows(lo);
}

struct TRun {
    int Pages = 0;
    double LayoutMs = 0, PdfMs = 0;
    qsizetype Bytes = 0;
    double Total() const { return LayoutMs + PdfMs; }
};

TRun measure(TRepeatedMDay& ASolar, TRepeatedMDay& ALunar, QByteArray* APdf) {
    TRun run;
    QElapsedTimer t;
    t.start();
    // The solar pages are copied and the lunar pages appended, so one PDF holds both sets; the
    // layout time covers both preparations and the copy.
    TLaidReport all = *ASolar.UF_Prepare();
    all.Pages += ALunar.UF_Prepare()->Pages;
    run.LayoutMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
    t.restart();
    const QByteArray pdf = UF_ReportPdf(all);
    run.PdfMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
    run.Pages = int(all.Pages.size());
    run.Bytes = pdf.size();
    if (APdf) *APdf = pdf;
    return run;
}
} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    UP_InitFonts();
    QTemporaryDir tmp;
    if (!UF_BenchInstall(tmp, true)) return 1;
    TdmMain dm;
    TRepeatedMDay solar(&dm, QStringLiteral("+")), lunar(&dm, QStringLiteral("-"));

    double totals[2] = {0, 0};
    int i = 0;
    for (int pages : {50, 500}) {
        // Pages are split in half, with an odd page going to the lunar set; 50 gives 25 and 25.
        fill(solar, pages / 2);
        fill(lunar, pages - pages / 2);
        measure(solar, lunar, nullptr); // warm the font caches
        QVector<TRun> runs;
        QByteArray pdf;
        for (int r = 0; r < 5; ++r)
            runs << measure(solar, lunar, &pdf);
        std::sort(runs.begin(), runs.end(),
                  [](const TRun& A, const TRun& B) { return A.Total() < B.Total(); });
        // Five runs sorted by total give the median at index 2, and its total is kept for the
        // ratio below.
        const TRun& m = runs[runs.size() / 2];
        totals[i++] = m.Total();
        std::printf("%3d pages: layout %7.1f ms, PDF %7.1f ms (%lld KB), total %7.1f ms "
                    "(median of %lld)\n",
                    m.Pages, m.LayoutMs, m.PdfMs, static_cast<long long>(m.Bytes / 1024), m.Total(),
                    static_cast<long long>(runs.size()));
        // Only the 500-page PDF is written, taken from the last of its five runs.
        if (pages == 500 && argc > 1) {
            QFile out(QString::fromLocal8Bit(argv[1]));
            if (!out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size()) {
                std::fprintf(stderr, "cannot write %s\n", argv[1]);
                return 1;
            }
        }
    }
    // The ratio is the 500-page median total over the 50-page one; for example, 1500 ms over 200
    // ms gives 7.5.
    std::printf("500 / 50 pages: %.2f times the time (10 would be linear); goal: 500 pages "
                "under 2000 ms\n",
                totals[1] / totals[0]);
    return 0;
}
