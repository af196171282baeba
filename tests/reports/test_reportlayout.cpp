/*
 * Tests the report layout engine on reports built in code over in-memory tables, with no database.
 * listReport gives a basic list report that each test extends with groups, bands and items. layout
 * runs UF_LayoutReport on it, and bodyTexts and top read the laid pages back. The clock is fixed
 * for the whole suite so the printed date in the page header is known, and it is cleared after the
 * last test.
 */
#include "core/lib/Clock.h"
#include "core/lib/LarkLib.h"
#include "reports/ReportLayout.h"
#include "reports/ReportTemplate.h"
#include "tests/common/TestEnv.h"

#include <QRegularExpression>
#include <QTest>

namespace {
constexpr double kEps = 1e-6;

// A list report over ATable: page header with column headings, one text per row.
TReport listReport(const TReportData* ATable, int AColumns = 1,
                   QPageLayout::Orientation AOrientation = QPageLayout::Portrait) {
    // Orientation and Columns are set before the page bands are built from PageWidth().
    TReport r;
    r.Title = QStringLiteral("목록");
    r.Orientation = AOrientation;
    r.Columns = AColumns;
    r.Data = ATable;
    r.PageHeader = UF_PageHeaderBand(r.Title, r.PageWidth());
    r.PageFooter = UF_PageFooterBand(r.PageWidth());
    // Each row is 6 mm high, with its text in the lower 5 mm.
    r.Detail.Height = 6;
    r.Detail.Items << TReportItem::UF_Text(QRectF(0, 1, 60, 5),
                                           UF_FieldText(QStringLiteral("name")), UF_ReportFont());
    return r;
}

TLaidReport layout(const TReport& AReport) {
    const std::optional<TLaidReport> laid = UF_LayoutReport(AReport);
    // A cancelled layout ends the whole test run here instead of returning an empty report.
    if (!laid) qFatal("layout cancelled");
    return *laid;
}

QStringList bodyTexts(const TLaidPage& APage) {
    QStringList out;
    // Only texts placed in a column count; the expected lists show that page header and footer
    // texts are not among them.
    for (const TLaidItem& i : APage.Items)
        if (i.Kind == TReportItem::Text && i.Column >= 0) out << i.Text;
    return out;
}

double top(const TLaidPage& APage, TBandKind ABand) {
    // A band with no item on the page gives 1e9, below any real item.
    double y = 1e9;
    for (const TLaidItem& i : APage.Items)
        if (i.Band == ABand) y = std::min(y, i.Rect.top());
    return y;
}
} // namespace

class TestReportLayout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        UP_InitFonts();
        UP_SetNow(QDateTime(QDate(2015, 3, 10), QTime(9, 5, 7)));
    }
    void cleanupTestCase() { UP_SetNow(QDateTime()); }

    // Groups get their header and a footer with their own sums; the summary
    // sums every row; a memo band is left out where its text is empty.
    void groupsTotalsAndCollapsedBands() {
        // The first memo is an empty string and the third a null value. The expected texts show
        // only 비고 gets a memo line, so both count as empty for the collapsing band.
        TMemTable t({"day", "name", "amt", "memo"});
        t.Append({"3월 1일", "사과", 1000, ""});
        t.Append({"3월 1일", "배", 2500.5, "비고"});
        t.Append({"3월 2일", "감", 300, QVariant()});
        TReport r = listReport(&t);
        r.PageHeader->Children.push_back(UF_ColumnHeadingsBand(
            {{QStringLiteral("품 목"), 0, 60}, {QStringLiteral("금 액"), 60, 40}}, r.PageWidth()));
        r.Detail.Items << TReportItem::UF_Text(QRectF(60, 1, 40, 5),
                                               UF_FieldText(QStringLiteral("amt")), UF_ReportFont(),
                                               Qt::AlignRight);
        TReportBand memo;
        memo.Height = 5;
        memo.CollapseEmpty = true;
        memo.Items << TReportItem::UF_Memo(QRectF(5, 0, 100, 5),
                                           UF_FieldText(QStringLiteral("memo")), UF_ReportFont());
        r.Detail.Children.push_back(memo);
        // One sum item serves both group footer and summary. Per the expected texts it sums the
        // group's rows in the footer and every row in the summary: 1000 + 2500.5 = 3500.5, then
        // 300, and 3800.5 in all.
        auto sum = [](const TReportContext& C) { return QString::number(C.Sum("amt")); };
        TReportGroup day;
        day.Key = UF_FieldText(QStringLiteral("day"));
        day.Header.Height = 6;
        day.Header.Items << TReportItem::UF_Text(QRectF(0, 1, 60, 5), day.Key, UF_ReportFont());
        day.Footer.emplace();
        day.Footer->Height = 6;
        day.Footer->Items << TReportItem::UF_Text(QRectF(0, 1, 60, 5),
                                                  UF_Const(QStringLiteral("일 계")),
                                                  UF_ReportFont())
                          << TReportItem::UF_Text(QRectF(60, 1, 40, 5), sum, UF_ReportFont());
        r.Groups << day;
        r.Summary = day.Footer;
        // The expected texts still show 일 계 in the group footers, so the summary holds its own
        // copy of the footer band and only that copy is renamed.
        r.Summary->Items[0].Value = UF_Const(QStringLiteral("총 계"));

        const TLaidReport laid = layout(r);
        QCOMPARE(laid.Pages.size(), 1);
        // Group header first, then each row with its amount and any memo, then the group footer,
        // and the summary after the last group.
        QCOMPARE(bodyTexts(laid.Pages[0]),
                 (QStringList{"3월 1일", "사과", "1000", "배", "2500.5", "비고", "일 계", "3500.5",
                              "3월 2일", "감", "300", "일 계", "300", "총 계", "3800.5"}));
        // The page header holds the printed date, the title and the page number, then the texts of
        // the column headings band.
        QCOMPARE(
            laid.Pages[0].Texts(TBandKind::PageHeader),
            (QStringList{"출력일자: 2015-03-10 09:05:07", "목록", "Page 1", "품 목", "금 액"}));
    }

    void emptyData_data() {
        QTest::addColumn<bool>("printIfEmpty");
        QTest::addColumn<int>("pages");
        QTest::newRow("prints nothing") << false << 0;
        QTest::newRow("printed even when empty") << true << 1;
    }
    void emptyData() {
        QFETCH(bool, printIfEmpty);
        QFETCH(int, pages);
        TMemTable t({"name"});
        TReport r = listReport(&t);
        // With no rows, PrintIfEmpty alone decides whether a page is made; when one is, the title
        // band is its only body text.
        r.PrintIfEmpty = printIfEmpty;
        r.TitleBand.emplace();
        r.TitleBand->Height = 6;
        r.TitleBand->Items << TReportItem::UF_Text(
            QRectF(0, 0, 60, 6), UF_Const(QStringLiteral("머리말")), UF_ReportFont());
        const TLaidReport laid = layout(r);
        QCOMPARE(laid.Pages.size(), pages);
        if (pages) QCOMPARE(bodyTexts(laid.Pages[0]), QStringList{"머리말"});
    }

    // A text longer than several pages continues page after page, whole and
    // in order, between the page header and footer; the next row follows it.
    void stretchingTextAcrossPages() {
        QStringList words;
        // Every 97th word (i = 0, 97, up to 873, ten in all) ends in a line break, so the memo
        // breaks there as well as where it wraps.
        for (int i = 0; i < 900; ++i)
            words << QStringLiteral("낱말%1").arg(i) + (i % 97 == 0 ? "\r\n" : "");
        const QString body = words.join(u' ');
        TMemTable t({"name", "memo"});
        t.Append({"앞", ""});
        t.Append({"본문", body});
        t.Append({"뒤", ""});
        TReport r = listReport(&t);
        r.Detail.Items << TReportItem::UF_Memo(
            QRectF(20, 1, 80, 5), UF_FieldText(QStringLiteral("memo")), UF_ReportFont());
        const TLaidReport laid = layout(r);
        QVERIFY(laid.Pages.size() >= 3);

        QString printed;
        for (int p = 0; p < laid.Pages.size(); ++p) {
            const TLaidPage& page = laid.Pages[p];
            // The page number is the last text of both the header and the footer.
            QCOMPARE(page.Texts(TBandKind::PageHeader).last(),
                     QStringLiteral("Page %1").arg(p + 1));
            QCOMPARE(page.Texts(TBandKind::PageFooter).last(),
                     QStringLiteral("Page %1").arg(p + 1));
            const double footerTop = top(page, TBandKind::PageFooter);
            for (const TLaidItem& i : page.Items)
                if (i.Band == TBandKind::Detail) {
                    QVERIFY(i.Rect.bottom() <= footerTop + kEps);
                    QVERIFY(i.Rect.top() >= 15 + 12 - kEps); // below the header
                }
            const QStringList texts = bodyTexts(page);
            printed += texts.join(QString());
            // From the second page on, the continued detail starts at the same height on every
            // page.
            if (p > 0)
                QCOMPARE(top(page, TBandKind::Detail), top(laid.Pages[1], TBandKind::Detail));
        }
        const QRegularExpression space(QStringLiteral("\\s"));
        QString expected = "앞본문" + body + "뒤";
        // Whitespace is removed on both sides so only the characters and their order are compared,
        // not where lines were cut.
        QCOMPARE(printed.remove(space), expected.remove(space));
        // The row after the long memo prints after it, last on the last page.
        QCOMPARE(bodyTexts(laid.Pages.last()).last(), QStringLiteral("뒤"));
    }

    // Rows fill the left column top to bottom, then the right one, then the
    // next sheet; page header and footer span the sheet.
    void columnsFlow_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<double>("rightColumnX");
        // A4 less 12 mm margins each side, 6 mm between the columns
        QTest::newRow("portrait") << int(QPageLayout::Portrait) << 12 + (186 - 6) / 2.0 + 6;
        QTest::newRow("landscape") << int(QPageLayout::Landscape) << 12 + (273 - 6) / 2.0 + 6;
    }
    void columnsFlow() {
        QFETCH(int, orientation);
        QFETCH(double, rightColumnX);
        TMemTable t({"name"});
        QStringList all;
        for (int i = 1; i <= 150; ++i) {
            all << QStringLiteral("항목 %1").arg(i);
            t.Append({all.last()});
        }
        // The test expects 150 rows to need at least two sheets in either orientation.
        const TLaidReport laid = layout(listReport(&t, 2, QPageLayout::Orientation(orientation)));
        QCOMPARE(laid.Layout.orientation(), QPageLayout::Orientation(orientation));
        QVERIFY(laid.Pages.size() >= 2);
        QStringList flowed;
        for (const TLaidPage& page : laid.Pages) {
            // Column 0 then column 1 of each page, page after page, must give back the rows in
            // input order.
            flowed << page.ColumnTexts(0) << page.ColumnTexts(1);
            for (const TLaidItem& i : page.Items)
                if (i.Column == 1) QCOMPARE(i.Rect.left(), rightColumnX);
        }
        QCOMPARE(flowed, all);
        // a full left column before anything goes right
        const TLaidPage& first = laid.Pages[0];
        // Equal counts on the first, full sheet show the left column was filled to the bottom
        // before the right one began.
        QCOMPARE(first.ColumnTexts(0).size(), first.ColumnTexts(1).size());
    }
};

QTEST_MAIN(TestReportLayout)
#include "test_reportlayout.moc"
