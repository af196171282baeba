// The cash book on one account of 20,000 rows over ten years: (a) the page
// opened on a period that starts in the first year, so every row is loaded
// (goal: under 300 ms); (b) one amount of the first row changed, which
// rebalances every loaded row (goal: under 50 ms); (c) the statistics over
// all rows grouped by year and month (goal: under 200 ms).
// Usage: build/bench/bench_acnt
#include "bench/BenchInstall.h"
#include "bench/BenchUtil.h"
#include "core/MainDM.h"
#include "core/grid/DBGrid.h"
#include "core/lib/Clock.h"
#include "core/lib/IniFile.h"
#include "modules/acnt/AcntBook.h"
#include "modules/acnt/AcntDlg.h"
#include "modules/acnt/AcntFrm.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <clocale>
#include <cstdio>

namespace {
constexpr int kRows = 20000;
} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    if (!UF_BenchInstall(tmp, false)) return 1;
    TdmMain dm;
    // every fifth row an income of 1,000, the others a spending of 100
    dm.dbMain.ExecSQL(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO pims_acnt (grp, seq, reg_date, gbn, cont, i_amt, o_amt, r_amt) "
            "SELECT 1, i, date('2015-01-01', '+' || ((i - 1) * 3652 / %1) || ' days'), 3, "
            "'내역 ' || i, CASE WHEN i % 5 = 0 THEN 1000 ELSE 0 END, "
            "CASE WHEN i % 5 = 0 THEN 0 ELSE 100 END, (i / 5) * 1000 - (i - i / 5) * 100 FROM n")
            .arg(kRows));
    dm.dbMain.ExecSQL(
        QStringLiteral("UPDATE pims_env SET i_value = %1 WHERE gbn = 11 AND base_code = 1")
            .arg(kRows));
    UP_SetNow(QDateTime(QDate(2015, 6, 30), QTime(12, 0)));
    TIniFile(UF_UserIniPath()).WriteInteger(QStringLiteral("TfrmAcnt"), QStringLiteral("Group"), 1);

    // (a) the page on the first year: all 20,000 rows loaded, one year shown
    QElapsedTimer t;
    QVector<double> opens;
    TfrmAcnt* page = nullptr;
    for (int run = 0; run < 5; ++run) {
        delete page;
        t.start();
        page = new TfrmAcnt(&dm);
        page->resize(1280, 720);
        page->show();
        page->dteFrom->setDate({2015, 1, 1});
        page->dteTo->setDate({2015, 12, 31});
        page->UP_Refresh();
        page->repaint();
        opens << UF_MsSince(t);
    }
    TQuery* q = page->u_Book->qrAcnt;
    std::printf("page opened, %d rows loaded, %d shown: median %.1f ms (goal < 300 ms)\n",
                q->RawRowCount(), q->RecordCount(), UF_Median(opens));

    // (b) the first row's amount changed: every loaded row rebalanced
    QVector<double> calcs;
    for (int run = 0; run < 9; ++run) {
        q->First();
        q->FieldByName(QStringLiteral("o_amt")).SetValue(100.0 + run + 1);
        t.restart();
        q->Post(); // rebalances every loaded row
        calcs << UF_MsSince(t);
        std::printf(" %.1f", calcs.last());
    }
    q->SetFiltered(false);
    const double last =
        q->RowValue(q->RecordCount() - 1, q->FieldIndex(QStringLiteral("r_amt"))).toDouble();
    q->SetFiltered(true);
    std::printf("one amount changed, %d rows rebalanced: median %.1f ms (goal < 50 ms); last "
                "balance %.0f\n",
                q->RawRowCount(), UF_Median(calcs), last);
    delete page;

    // (c) the statistics over every row, grouped by year and month
    TdlgAcnt dlg(&dm);
    dlg.show();
    dlg.dteFrom->setDate({2015, 1, 1});
    dlg.dteTo->setDate({2024, 12, 31});
    QVector<double> stats, reads;
    for (int run = 0; run < 5; ++run) {
        dlg.cxgAcnt->GroupBy({});
        t.restart();
        dlg.btnViewClick();
        reads << UF_MsSince(t);
        dlg.cxgAcnt->GroupBy({dlg.cxgAcnt->ColumnIndex(QStringLiteral("yyyy")),
                              dlg.cxgAcnt->ColumnIndex(QStringLiteral("mm"))});
        dlg.repaint();
        stats << UF_MsSince(t);
    }
    std::printf("statistics of %d rows read and grouped by year and month: median %.1f ms (goal "
                "< 200 ms), of which reading %.1f ms\n",
                dlg.qrAcnt->RecordCount(), UF_Median(stats), UF_Median(reads));
    return 0;
}
