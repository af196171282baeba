/*
 * Checks the address-book reports against a test database. Before each test the database is
 * opened, the clock is fixed and two contacts are inserted: one with a post code and two phones,
 * one with neither post code nor second phone. After each test the database is closed. Each test
 * prepares a report and reads back its laid-out items. rowOf picks one detail row out of a page,
 * and textWidth measures how wide a text is drawn, in the millimetres that item rectangles use.
 */
#include "core/MainDM.h"
#include "core/lib/Clock.h"
#include "reports/QrptAddr.h"
#include "reports/QrptAddrData.h"
#include "reports/ReportText.h"
#include "tests/common/TestEnv.h"

#include <QTest>

namespace {
// The detail line of the row whose first text is ANm, in column order.
QList<TLaidItem> rowOf(const TLaidReport& AReport, const QString& ANm) {
    // Walks each page's detail texts in order. The row starts at the text equal to ANm and ends
    // before the first text lying left of the one before it, where the next row begins. With texts
    // at x 0, 40, 80 and then 0, the first three come back. A row reaching the page end comes back
    // whole, and an absent name gives an empty list.
    for (const TLaidPage& page : AReport.Pages) {
        QList<TLaidItem> row;
        bool found = false;
        for (const TLaidItem& i : page.Items) {
            if (i.Kind != TReportItem::Text || i.Band != TBandKind::Detail) continue;
            // A later text equal to ANm starts the row again.
            if (i.Text == ANm) found = true, row.clear();
            if (found) row << i;
            if (found && row.size() > 1 && i.Rect.left() < row[row.size() - 2].Rect.left()) {
                row.removeLast();
                return row;
            }
        }
        if (found) return row;
    }
    return {};
}

double textWidth(const TLaidItem& AItem) {
    return UF_UnitMetrics(AItem.Font).horizontalAdvance(AItem.Text) / C_UnitsPerMm;
}
} // namespace

class TestAddrReports : public QObject, public TDbFixture {
    Q_OBJECT

    void sql(const QString& s) { QVERIFY(dm->dbMain.ExecSQL(s) >= 0); }
    void contact(int ASeq, const QString& ANm, const QString& ATel1, const QString& ATel2,
                 const QString& AZip) {
        // After %1 takes ASeq, the remaining markers take ANm, ATel1, ATel2 and AZip in order, so
        // tel3 and tel4 repeat tel1 and tel2. Values go into the SQL as typed and must hold no
        // single quote.
        sql(QStringLiteral("INSERT INTO pims_addr (seq, nm, sex, zip_home, addr_home, zip_comp, "
                           "addr_comp, tel1, tel2, tel3, tel4) VALUES (%1, '%2', '남자', '%5', "
                           "'서울 집', '', '부산 회사', '%3', '%4', '%3', '%4')")
                .arg(ASeq)
                .arg(ANm, ATel1, ATel2, AZip));
    }

private slots:
    void initTestCase() { UP_InitFonts(); }
    void init() {
        UP_OpenDb();
        UP_SetNow(QDateTime(QDate(2026, 5, 4), QTime(10, 0)));
        contact(1, QStringLiteral("김철수"), QStringLiteral("010-9876-5432"),
                QStringLiteral("031-1234-5678"), QStringLiteral("12345"));
        // This contact drives the case of an address printed without a post code.
        contact(2, QStringLiteral("이영희"), QStringLiteral("02-1"), QString(), QString());
    }
    void cleanup() { UP_CloseDb(); }

    // Every phone number fits its column, whatever the font draws it as,
    // and the columns stay within the page.
    void phoneColumnsFitTheirTexts() {
        TqrptAddr1 list(dm.get());
        // The third line of the list's query is swapped for C_AddrHomeWhere before the report is
        // prepared.
        list.qrLst->SQL[2] = C_AddrHomeWhere;
        TqrptAddr2 phones(dm.get());
        for (TPrintReport* r :
             {static_cast<TPrintReport*>(&list), static_cast<TPrintReport*>(&phones)}) {
            const auto laid = r->UF_Prepare();
            QVERIFY(laid && !laid->Pages.isEmpty());
            const QList<TLaidItem> row = rowOf(*laid, QStringLiteral("김철수"));
            QVERIFY(row.size() >= 4);
            for (int i = 0; i < row.size(); ++i) {
                // The 1e-6 allows for rounding in the millimetre arithmetic.
                QVERIFY2(textWidth(row[i]) <= row[i].Rect.width() + 1e-6, qPrintable(row[i].Text));
                if (i > 0) QVERIFY(row[i - 1].Rect.right() <= row[i].Rect.left());
            }
            // The right limit is the full page width less its right margin, in millimetres.
            const double right = laid->Layout.fullRect(QPageLayout::Millimeter).width() -
                                 laid->Layout.margins(QPageLayout::Millimeter).right();
            QVERIFY(row.last().Rect.right() <= right + 1e-6);
        }
    }

    // The detailed print leaves the brackets out where there is no post code.
    void detailWithoutPostCode() {
        TqrptAddr0 r(dm.get());
        const auto laid = r.UF_Prepare();
        QVERIFY(laid);
        QStringList texts;
        for (const TLaidPage& p : laid->Pages)
            texts << p.Texts(TBandKind::Detail);
        QVERIFY(texts.contains(QStringLiteral("(12345) 서울 집")));
        QVERIFY(texts.contains(QStringLiteral("서울 집")));
        QVERIFY(texts.contains(QStringLiteral("부산 회사")));
        QVERIFY(!texts.contains(QStringLiteral("() 서울 집")));
        QVERIFY(!texts.contains(QStringLiteral("() 부산 회사")));
    }
};

QTEST_MAIN(TestAddrReports)
#include "test_addrreports.moc"
