// The grid grouped by year and month over 20,000 cash-book rows of ten years,
// with counts and sums per group and in the footer: (a) grouping from the
// plain grid until the grid has repainted (goal: under 200 ms), (b) the
// regrouping after a refresh of the query, (c) collapse all, (d) the
// spreadsheet export of the expanded grid.
// Usage: build/bench/bench_gridgroup
#include "bench/BenchInstall.h"
#include "bench/BenchUtil.h"
#include "core/MainDM.h"
#include "core/db/Query.h"
#include "core/grid/DBGrid.h"
#include "core/grid/GridExport.h"
#include "core/grid/GridPanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <clocale>
#include <cstdio>

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    if (!UF_BenchInstall(tmp, false)) return 1;
    TdmMain dm;

    // 20,000 rows spread over ten years, in three accounts
    const int rows = 20000;
    // All 20,000 inserts run in one transaction and are committed once.
    dm.dbMain.StartTransaction();
    {
        TQuery ins(&dm.dbMain);
        ins.SQL = QStringList{"INSERT INTO pims_acnt (grp, seq, reg_date, gbn, cont, i_amt, o_amt, "
                              "r_amt) VALUES (:grp, :seq, :reg_date, :gbn, :cont, :i, :o, 0)"};
        const QDate first(2016, 1, 1);
        for (int i = 0; i < rows; ++i) {
            ins.SetParam("grp", 1 + i % 3);
            ins.SetParam("seq", i + 1);
            // Dates spread evenly over ten years at i * 3650 / 20000 days: row 10000 falls 1825
            // days after 2016-01-01, the last row 3649 days after, about five or six rows a day.
            ins.SetParam("reg_date", first.addDays(qint64(i) * 3650 / rows));
            ins.SetParam("gbn", 1 + i % 7);
            ins.SetParam("cont", QStringLiteral("내용 %1").arg(i));
            // Every fourth row is income of 1000 + i; the others are outflow of 10.5 * (i % 50),
            // which is 0 when i is a multiple of 50.
            ins.SetParam("i", i % 4 == 0 ? 1000.0 + i : 0.0);
            ins.SetParam("o", i % 4 == 0 ? 0.0 : 10.5 * (i % 50));
            ins.ExecSQL();
        }
    }
    dm.dbMain.Commit();

    TQuery q(&dm.dbMain);
    q.SQL = QStringList{"SELECT a.grp, a.seq, a.reg_date, a.gbn, a.cont, a.i_amt, a.o_amt,",
                        "( SELECT z.s_value FROM pims_env z WHERE z.gbn = 12 AND z.base_code = "
                        "a.gbn ) AS gbn_nm",
                        "FROM pims_acnt a", "ORDER BY a.grp, a.reg_date, a.seq"};
    q.ReadOnly = true;
    // yyyy and mm are calculated fields filled for each row by OnCalcFields from reg_date; they
    // are the group keys used below.
    q.AddCalcField("yyyy", TFieldType::Integer, QStringLiteral("연도"));
    q.AddCalcField("mm", TFieldType::Integer, QStringLiteral("월"));
    q.OnCalcFields = [](TCalcRow& r) {
        const QDate d = r.Value("reg_date").toDate();
        r.SetValue("yyyy", d.year());
        r.SetValue("mm", d.month());
    };
    TGridPanel panel;
    TDBGrid* g = panel.Grid();
    g->SetStyles(&dm.styCont, &dm.stySelected, &dm.styTitle);
    panel.SetPanelStyles(&dm.styFooter, &dm.styGroupBox);
    panel.SetGroupBoxVisible(true);
    panel.SetFooterVisible(true);
    g->SetRowSelect(true);
    g->SetDataSet(&q);
    // Each column gets the same summary kind for its groups and the footer. The index AddColumn
    // returns is kept for GroupBy.
    auto add = [&](const char* AField, int AWidth, TSummaryKind AGroup, const QString& AFormat) {
        TGridColumn c;
        c.FieldName = QString::fromLatin1(AField);
        c.Width = AWidth;
        c.GroupSummary = c.FooterSummary = AGroup;
        c.DisplayFormat = AFormat;
        return g->AddColumn(c);
    };
    add("gbn_nm", 120, TSummaryKind::None, {});
    const int colY = add("yyyy", 50, TSummaryKind::None, {});
    const int colM = add("mm", 32, TSummaryKind::None, {});
    add("reg_date", 86, TSummaryKind::None, {});
    add("cont", 260, TSummaryKind::Count, {});
    add("i_amt", 96, TSummaryKind::Sum, QStringLiteral("#,##0.##"));
    add("o_amt", 96, TSummaryKind::Sum, QStringLiteral("#,##0.##"));
    panel.resize(1000, 700);
    panel.show();
    QElapsedTimer t;
    t.start();
    // The open time includes the first repaint.
    q.Open();
    panel.repaint();
    const double openMs = UF_MsSince(t);

    QVector<double> group, regroup, collapse;
    // Each of the 7 rounds first ungroups untimed, so grouping starts from the plain grid. It then
    // times the grouping, a refresh while grouped, and collapse all. ExpandAll is untimed, so the
    // next round and the export start expanded.
    for (int i = 0; i < 7; ++i) {
        g->GroupBy({});
        panel.repaint();
        t.restart();
        g->GroupBy({colY, colM});
        panel.repaint();
        group << UF_MsSince(t);
        t.restart();
        q.Refresh();
        panel.repaint();
        regroup << UF_MsSince(t);
        t.restart();
        g->CollapseAll();
        panel.repaint();
        collapse << UF_MsSince(t);
        g->ExpandAll();
    }
    t.restart();
    QString error;
    const bool ok = UF_WriteGridXlsx(g, tmp.filePath("grid.xlsx"), "bench", error);
    const double exportMs = UF_MsSince(t);
    // i_amt is the sixth column added, index 5, so its footer sum is printed.
    std::printf("rows %d, lines grouped %d, footer income %s\n", q.RecordCount(),
                g->model()->rowCount(), qPrintable(g->FooterText(5)));
    std::printf("open the query and paint:            %8.1f ms\n", openMs);
    std::printf("group by year and month (median of 7): %7.1f ms  (goal < 200)\n",
                UF_Median(group));
    std::printf("refresh while grouped (median):      %8.1f ms\n", UF_Median(regroup));
    std::printf("collapse all (median):               %8.1f ms\n", UF_Median(collapse));
    std::printf("export expanded grid to .xlsx:       %8.1f ms %s\n", exportMs,
                ok ? "" : qPrintable(error));
    return 0;
}
