/*
 * Builds the bands that the list reports share: a page header, a page footer and a row of column
 * headings, all in millimetres and all in one font family made by UF_ReportFont. The header and
 * footer take their texts from the print time, the title and the page number. The headings band
 * draws rules between its columns and a rule below them.
 */
#include "reports/ReportTemplate.h"

#include "core/lib/LarkLib.h"

namespace {
const QString kPrintedAt = QStringLiteral("출력일자: ");
const QString kPage = QStringLiteral("Page ");
constexpr double kRule = 0.3;
} // namespace

QFont UF_ReportFont(double APoints, bool ABold) {
    QFont f = UF_Font(QStringLiteral("굴림체"));
    f.setPointSizeF(APoints);
    f.setBold(ABold);
    return f;
}

TReportBand UF_PageHeaderBand(const QString& ATitle, double AWidth) {
    TReportBand b;
    // Texts sit at y 2 to 10 and align to the bottom, and the rule at y 11 stays inside the 12 mm
    // band.
    b.Height = 12;
    const auto bottom = Qt::AlignBottom;
    // The title's box spans the whole width and is centred over the date and page boxes. With
    // AWidth 190, the page number's box runs from 150 to 190 mm.
    b.Items << TReportItem::UF_Text(QRectF(0, 2, 70, 8), UF_DateTimeText(kPrintedAt),
                                    UF_ReportFont(), Qt::AlignLeft | bottom)
            << TReportItem::UF_Text(QRectF(0, 2, AWidth, 8), UF_Const(ATitle),
                                    UF_ReportFont(12, true), Qt::AlignHCenter | bottom)
            << TReportItem::UF_Text(QRectF(AWidth - 40, 2, 40, 8), UF_PageText(kPage),
                                    UF_ReportFont(), Qt::AlignRight | bottom)
            << TReportItem::UF_Rule(QRectF(0, 11, AWidth, 0));
    // The rule is the last item added, so this sets only its width to 0.3 mm.
    b.Items.last().LineWidth = kRule;
    return b;
}

TReportBand UF_PageFooterBand(double AWidth) {
    TReportBand b;
    b.Height = 8;
    // The footer's rule sits at the top of the band, above the texts at y 3 to 8.
    b.Items << TReportItem::UF_Rule(QRectF(0, 1, AWidth, 0))
            << TReportItem::UF_Text(QRectF(0, 3, 70, 5), UF_DateTimeText(kPrintedAt),
                                    UF_ReportFont())
            << TReportItem::UF_Text(QRectF(AWidth - 40, 3, 40, 5), UF_PageText(kPage),
                                    UF_ReportFont(), Qt::AlignRight);
    return b;
}

TReportBand UF_ColumnHeadingsBand(const QList<TColumnHeading>& AColumns, double AWidth) {
    TReportBand b;
    b.Height = 7;
    for (int i = 0; i < AColumns.size(); ++i) {
        const TColumnHeading& c = AColumns[i];
        // Labels are inset 1 mm on each side, so a column at Left 20 with Width 30 gets a text box
        // from 21 to 49 mm.
        b.Items << TReportItem::UF_Text(QRectF(c.Left + 1, 1, c.Width - 2, 5), UF_Const(c.Label),
                                        UF_ReportFont(9, true), c.Align | Qt::AlignVCenter);
        // Each column except the first gets a vertical rule on its left edge, so rules fall only
        // between columns.
        if (i > 0) b.Items << TReportItem::UF_Rule(QRectF(c.Left, 0, 0, b.Height));
    }
    // The bottom rule lies on the band's lower edge, at the band's 7 mm height.
    b.Items << TReportItem::UF_Rule(QRectF(0, b.Height, AWidth, 0));
    return b;
}
