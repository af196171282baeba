// The schedule tools on ten years of demo data: a batch register on every
// Monday of ten years (about 520 days, applied in one transaction) and the
// removal of the same text again, and a schedule search over the ten years.
// Goals: the batch under 200 ms, the search under 100 ms.
// Usage: build/bench/bench_schtools
#include "bench/BenchInstall.h"
#include "bench/BenchUtil.h"
#include "core/MainDM.h"
#include "core/lib/Clock.h"
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"
#include "schedule/SchBatchDlg.h"
#include "schedule/SchFindDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {
// One batch run over the ten years up to this year's December; its time in ms.
double batch(bool AIsReg, int& ADays) {
    TdlgSchBatch d;
    d.d_IsReg = AIsReg;
    const int year = UF_Today().year();
    d.cbxType->setCurrentIndex(1);
    d.edFrom->setValue(year - 9);
    d.cbxFrom->setCurrentIndex(0);
    d.edTo->setValue(year);
    d.cbxTo->setCurrentIndex(11);
    d.cbxSet->setCurrentIndex(0);
    d.cbxValue->setCurrentIndex(2); // Mondays
    d.memCont->setPlainText(QStringLiteral("주간 회의 (벤치마크)"));
    const auto [from, to] = d.UF_Period();
    ADays = int(UF_BatchDays(from, to, d.UF_Rule()).size());
    QElapsedTimer t;
    t.start();
    d.btnOKClick();
    const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    if (!d.r_OK) std::fprintf(stderr, "the batch run failed\n");
    return ms;
}
} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    if (!UF_BenchInstall(tmp, true, true)) return 1;
    TdmMain dm;
    // every question of the runs is answered yes; an error is printed
    UF_SetUiHandler([](const TUiRequest& r) {
        TUiAnswer a;
        if (r.kind == TUiRequest::YesNo) a.code = C_IdYes;
        if (r.kind == TUiRequest::Error)
            std::fprintf(stderr, "error: %s %s\n", qPrintable(r.text), qPrintable(r.detail));
        return a;
    });

    QVector<double> reg, del;
    int days = 0;
    for (int i = 0; i < 7; ++i) {
        reg << batch(true, days);
        del << batch(false, days);
    }
    std::printf("batch over ten years of Mondays (%d days, demo data): register median %.1f ms "
                "(max %.1f), delete median %.1f ms (max %.1f); goal under 200 ms\n",
                days, UF_Median(reg), *std::max_element(reg.begin(), reg.end()), UF_Median(del),
                *std::max_element(del.begin(), del.end()));

    QVector<double> find;
    int found = 0;
    for (const char* text : {"회의", "없는 말", "생일"}) {
        for (int i = 0; i < 5; ++i) {
            TdlgSchFind d;
            d.dteTo->setDate(QDate(UF_Today().year(), 12, 31));
            d.dteFrom->setDate(QDate(UF_Today().year() - 9, 1, 1));
            d.edFind->setText(QString::fromUtf8(text));
            QElapsedTimer t;
            t.start();
            d.btnViewClick();
            find << static_cast<double>(t.nsecsElapsed()) / 1e6;
            found = d.lxDate->count();
        }
        std::printf("  search \"%s\": %d days found\n", text, found);
    }
    std::printf("search over ten years (demo data, %lld runs): median %.1f ms, max %.1f ms; goal "
                "under 100 ms\n",
                static_cast<long long>(find.size()), UF_Median(find),
                *std::max_element(find.begin(), find.end()));
    return 0;
}
