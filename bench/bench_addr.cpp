// The address book on 20,000 contacts: (a) the page opened (goal: under
// 300 ms), (b) the list re-filtered by a search text (goal: under 30 ms),
// (c) an exported file of 20,000 lines read into the import dialog and
// stored (goal: under 2 s).
// Usage: build/bench/bench_addr
#include "bench/BenchInstall.h"
#include "bench/BenchUtil.h"
#include "core/MainDM.h"
#include "core/lib/UiHook.h"
#include "modules/addr/AddrFrm.h"
#include "modules/addr/AddrImportDlg.h"
#include "reports/QrptAddrData.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <clocale>
#include <cstdio>

namespace {
// The name of row i joins kSurnames[i % 8], kGiven[(i / 8) % 8] and i itself. For example, i = 9
// gives surname index 1, given index 1 and the suffix 9, so every name is distinct. Rows whose (i
// / 8) % 8 is 6 or 7 get a Latin given name.
const char16_t* const kSurnames[] = {u"김", u"이", u"박", u"최", u"정", u"강", u"조", u"윤"};
const char16_t* const kGiven[] = {u"민준", u"서연", u"도윤", u"지우",
                                  u"하준", u"서윤", u"Kim",  u"Lee"};
} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    if (!UF_BenchInstall(tmp, false)) return 1;
    TdmMain dm;
    const int n = 20000;
    {
        // All 20,000 inserts run inside one transaction, which is committed once after the loop.
        dm.dbMain.StartTransaction();
        TQuery ins(&dm.dbMain);
        ins.SQL = {QStringLiteral(
            "INSERT INTO pims_addr (seq, nm, sex, y, m, d, birth_type, gbn, zip_home, addr_home, "
            "comp, tel1, tel2, tel3, email, reg_date, remark) VALUES (:s, :n, '남자', 1980, :m, "
            ":d, '양력', :g, '06236', :a, :c, :t1, '02-555-1234', :t3, 'x@example.kr', "
            "'2020-01-02', :r)")};
        // Month 1 + i % 12 and day 1 + i % 28 always form a valid date. Every third row (i % 3 ==
        // 0) gets the second group. Phone, address and company numbers cycle, so searches match
        // many rows.
        for (int i = 1; i <= n; ++i) {
            ins.SetParam("s", i);
            ins.SetParam("n", QString::fromUtf16(kSurnames[i % 8]) +
                                  QString::fromUtf16(kGiven[(i / 8) % 8]) + QString::number(i));
            ins.SetParam("m", 1 + i % 12);
            ins.SetParam("d", 1 + i % 28);
            ins.SetParam("g", i % 3 ? QStringLiteral("친구") : QStringLiteral("회사"));
            ins.SetParam("a", QStringLiteral("서울 강남구 테헤란로 %1길").arg(i % 500));
            ins.SetParam("c", QStringLiteral("한빛상사 %1").arg(i % 97));
            ins.SetParam("t1", QStringLiteral("010-%1-%2").arg(1000 + i % 9000).arg(i % 10000));
            ins.SetParam("t3", QStringLiteral("031-%1").arg(i));
            // Only every tenth row gets a remark, and that remark holds a CR LF line break. The
            // others get an empty string.
            ins.SetParam("r", i % 10 ? QString() : QStringLiteral("메모\r\n둘째 줄"));
            ins.ExecSQL();
        }
        dm.dbMain.Commit();
    }

    // (a) open
    QVector<double> opens;
    // The page is declared inside the loop, so it is destroyed after each sample is taken. The
    // time covers construction, show and repaint, but not teardown.
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        TfrmAddr page(&dm);
        page.resize(1280, 720);
        page.show();
        page.repaint();
        opens << UF_MsSince(t);
    }
    std::printf("address page opened on %d contacts: median %.1f ms (goal < 300 ms)\n", n,
                UF_Median(opens));

    // (b) re-filter
    TfrmAddr page(&dm);
    page.resize(1280, 720);
    page.show();
    QVector<double> filters;
    const QStringList texts = {QStringLiteral("kim"), QStringLiteral("테헤란로 12"),
                               QStringLiteral("010-12"), QString()};
    int shown = 0;
    // There are 3 passes over 4 texts, so 12 samples. The first text searches by name only and the
    // others search all kinds. The last, empty text lifts the filter again.
    for (int pass = 0; pass < 3; ++pass)
        for (int k = 0; k < texts.size(); ++k) {
            page.cbxFind->setCurrentIndex(k == 0 ? fkName : fkAll);
            page.edFind->setText(texts[k]);
            QElapsedTimer t;
            t.start();
            page.UP_ApplyFind();
            page.repaint();
            filters << UF_MsSince(t);
            // The count is kept only for the second text. The last pass leaves its value.
            if (k == 1) shown = page.qrAddr->RecordCount();
        }
    std::printf("re-filtered by a search text (all kinds, \"테헤란로 12\" shows %d): median %.2f "
                "ms, max %.2f ms (goal < 30 ms)\n",
                shown, UF_Median(filters), *std::max_element(filters.begin(), filters.end()));

    // (c) export, then import of the whole file into an empty book
    const QString file = tmp.filePath("주소록.txt");
    page.edFind->setText(QString());
    page.UP_ApplyFind();
    // Every UI request is answered with code 6 and accepted, and open and save dialogs receive the
    // same file path. This lets the export and the import run without waiting on a user.
    UF_SetUiHandler([&](const TUiRequest& r) {
        TUiAnswer a;
        a.code = 6;
        a.accepted = true;
        if (r.kind == TUiRequest::SaveFile || r.kind == TUiRequest::OpenFile) a.text = file;
        return a;
    });
    page.UP_Export();
    // The table is emptied so that the import stores into an empty book. The count read afterwards
    // is then just what the import stored.
    dm.dbMain.ExecSQL("DELETE FROM pims_addr");
    QElapsedTimer t;
    t.start();
    TdlgAddrImport dlg(&dm);
    dlg.show();
    dlg.UF_LoadFile(file);
    // The read time covers building the dialog and loading the file. The second time adds storing
    // on top.
    const double readMs = UF_MsSince(t);
    dlg.btnStoreClick();
    const double allMs = UF_MsSince(t);
    // The empty handler ends the automatic answers.
    UF_SetUiHandler({});
    TQuery count(&dm.dbMain);
    count.SQL = {"SELECT COUNT(*) FROM pims_addr"};
    count.Open();
    std::printf("import of an exported file of %d lines: read %.0f ms, read and stored %.0f ms "
                "(%lld contacts stored; goal: read and stored < 2 s)\n",
                dlg.tblImport->rowCount(), readMs, allMs,
                static_cast<long long>(count.Fields(0).AsLargeInt()));
    return 0;
}
