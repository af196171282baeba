// The bills and work manager pages on demo data: (a) the work manager with
// 10,000 tasks loaded: one alarm tick (goal: under 5 ms) and a full repaint
// of the coloured grid (goal: under 10 ms); (b) the bills page grouped by
// kind over ten years of demo bills, from creation to the first paint
// (goal: under 100 ms).
// Usage: build/bench/bench_taxes
#include "bench/BenchInstall.h"
#include "bench/BenchUtil.h"
#include "core/MainDM.h"
#include "core/grid/DBGrid.h"
#include "core/lib/Clock.h"
#include "core/lib/UiHook.h"
#include "modules/taxes/TaxesFrm.h"
#include "modules/workman/WorkGrid.h"
#include "modules/workman/WorkManFrm.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QPixmap>
#include <QSpinBox>
#include <QTemporaryDir>
#include <algorithm>
#include <clocale>
#include <cstdio>

namespace {

// 10,000 tasks over the last year, every tenth with an alarm, most checked for lateness.
void addTasks(TdmMain& dm, const QDateTime& now) {
    dm.dbMain.StartTransaction();
    TQuery q(&dm.dbMain);
    q.SQL = {QStringLiteral("INSERT INTO pims_wrk (seq, ttl, state, grd, gbn, tchk_yn, s_dt, e_dt, "
                            "alarm_gbn, cont) VALUES (:seq, :ttl, :state, 1, 1, :tchk, :s, :e, "
                            ":alarm, NULL)")};
    for (int i = 0; i < 10000; ++i) {
        const QDateTime s = now.addSecs(-qint64(i) * 3000);
        q.SetParam(QStringLiteral("seq"), 100000 + i);
        q.SetParam(QStringLiteral("ttl"), QStringLiteral("작업 %1").arg(i));
        q.SetParam(QStringLiteral("state"), 1 + i % 5);
        q.SetParam(QStringLiteral("tchk"), i % 3 ? QStringLiteral("1") : QStringLiteral("0"));
        q.SetParam(QStringLiteral("s"), UF_WrkStamp(s));
        q.SetParam(QStringLiteral("e"), UF_WrkStamp(s.addSecs(7200)));
        q.SetParam(QStringLiteral("alarm"), i % 10 == 0   ? C_AlarmStart
                                            : i % 10 == 5 ? C_AlarmEnd
                                                          : C_AlarmNone);
        q.ExecSQL();
    }
    dm.dbMain.Commit();
}
} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    if (!UF_BenchInstall(tmp, true)) return 1;
    TdmMain dm;
    // announcements are answered at once
    UF_SetUiHandler([](const TUiRequest&) { return TUiAnswer{}; });

    // (a) the work manager with every task listed (the to-do view, no search text)
    const QDateTime now = UF_Now();
    addTasks(dm, now);
    {
        TfrmWorkMan page(&dm);
        page.resize(1280, 720);
        page.cbxType->setCurrentIndex(1);
        page.show();
        page.repaint();
        page.edGap->setValue(10);
        page.UP_SetAlarm(true);
        QVector<double> ticks, paints;
        for (int i = 1; i <= 30; ++i) {
            UP_SetNow(now.addSecs(60 * i));
            QElapsedTimer t;
            t.start();
            page.UP_AlarmTick();
            ticks << UF_MsSince(t);
        }
        for (int i = 0; i < 30; ++i) {
            QElapsedTimer t;
            t.start();
            // rendered into a picture, so that every visible cell is drawn
            const QPixmap shot = page.cxgWork->grab();
            if (shot.isNull()) return 1;
            paints << UF_MsSince(t);
        }
        std::printf("work manager, %d tasks loaded: alarm tick median %.3f ms (max %.3f), full "
                    "grid repaint median %.2f ms (goals < 5 ms and < 10 ms)\n",
                    page.qrWork->RecordCount(), UF_Median(ticks),
                    *std::max_element(ticks.begin(), ticks.end()), UF_Median(paints));
        page.UP_SetAlarm(false);
        UP_SetNow(QDateTime());
    }

    // (b) the bills page grouped by kind over ten years
    QVector<double> opens;
    int rows = 0, lines = 0;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer t;
        t.start();
        auto* page = new TfrmTaxes(&dm);
        page->resize(1280, 720);
        page->dteFrom->setDate(UF_Today().addYears(-11));
        page->dteTo->setDate(UF_Today());
        page->cxgTaxes->GroupBy({page->cxgTaxes->ColumnIndex(QStringLiteral("gbn_nm"))});
        page->show();
        page->repaint();
        opens << UF_MsSince(t);
        rows = page->qrTaxes->RecordCount();
        lines = page->cxgTaxes->model()->rowCount();
        page->setAttribute(Qt::WA_DeleteOnClose, false);
        delete page;
    }
    std::printf("bills page grouped by kind over ten years (%d bills, %d lines): open to first "
                "paint median %.1f ms (goal < 100 ms)\n",
                rows, lines, UF_Median(opens));
    return 0;
}
