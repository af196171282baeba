// The diary on ten years of demo data with pictures on 200 days: (a) the
// page opened on one month, then moving through 100 entries with the picture
// column on, repaint and thumbnails included (goal: median under 15 ms a
// move); (b) a search over all ten years (goal: under 100 ms).
// Usage: build/bench/bench_diary
#include "bench/BenchInstall.h"
#include "bench/BenchUtil.h"
#include "core/MainDM.h"
#include "core/grid/CardView.h"
#include "core/lib/Clock.h"
#include "modules/diary/DiaryFindDlg.h"
#include "modules/diary/DiaryFrm.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <algorithm>
#include <clocale>
#include <cstdio>

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    if (!UF_BenchInstall(tmp, true)) return 1;
    TdmMain dm;

    // (a) one month first, as the page opens; then a period of 100 entries and more
    QElapsedTimer t;
    t.start();
    TfrmDiary page(&dm);
    page.resize(1280, 720);
    page.show();
    page.repaint();
    const double openMs = UF_MsSince(t);
    const QDate today = UF_Today();
    page.dteFrom->setDate(today.addMonths(-8));
    page.UP_Refresh();
    const int rows = std::min(100, page.cxgDiary->model()->rowCount() - 1);
    QVector<double> moves, withPictures;
    for (int pass = 0; pass < 3; ++pass)
        for (int i = 1; i <= rows; ++i) {
            const int row = pass % 2 ? rows - i : i;
            t.restart();
            page.cxgDiary->SetCurrentRow(row);
            page.repaint();
            const double ms = UF_MsSince(t);
            moves << ms;
            if (page.tblPhoto->rowCount() > 0) withPictures << ms;
        }
    std::printf("diary page opened on one month: %.1f ms\n", openMs);
    std::printf("moving through %d entries (%lld moves, %lld onto days with pictures): median %.2f "
                "ms, with pictures %.2f ms, max %.2f ms\n",
                rows, static_cast<long long>(moves.size()),
                static_cast<long long>(withPictures.size()), UF_Median(moves),
                UF_Median(withPictures), *std::max_element(moves.begin(), moves.end()));

    // (b) ten years searched
    TdlgDiaryFind find(&dm);
    find.show();
    find.dteFrom->setDate(QDate(today.year() - 9, 1, 1));
    find.dteTo->setDate(today);
    find.edFind->setText(QStringLiteral("회의"));
    QVector<double> searches;
    int found = 0;
    for (int i = 0; i < 9; ++i) {
        t.restart();
        find.btnViewClick();
        searches << UF_MsSince(t);
        found = find.lstDate->count();
    }
    std::printf("search over ten years (%lld entries, %d found): median %.2f ms\n",
                static_cast<long long>(find.qrFind->RecordCount()), found, UF_Median(searches));
    return 0;
}
