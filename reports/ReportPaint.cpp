/*
 * Paints laid-out pages on any Qt paint device, working in hundredths of a millimetre so the text
 * lands where the layout measured it. UF_ReportPdf opens a PDF writer on a memory buffer and hands
 * it to UF_PaintReport. UF_PaintReport chooses the page range, opens one painter and calls
 * UP_PaintPage for each sheet. UP_PaintPage scales that painter from units to device dots and
 * paints each item according to its kind.
 */
#include "reports/ReportPaint.h"

#include "core/lib/LarkLib.h"
#include "reports/ReportText.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace {
constexpr double kMmPerInch = 25.4;

QRectF units(const QRectF& AMm) {
    // Millimetres to units; for example a 5 by 2 mm box at (10, 20) becomes 500 by 200 units at
    // (1000, 2000).
    return QRectF(AMm.topLeft() * C_UnitsPerMm, AMm.size() * C_UnitsPerMm);
}

// Word by word, leaving the spaces as gaps: the space glyph of the Korean
// fonts maps back to a control character in a PDF, so text copied from it
// would lose its spaces. Readers turn the gaps back into spaces.
void paintText(QPainter& APainter, const TLaidItem& AItem) {
    const QFontMetricsF& fm = UF_UnitMetrics(AItem.Font);
    const QRectF box = units(AItem.Rect);
    const double width = fm.horizontalAdvance(AItem.Text);
    double x = box.left();
    if (AItem.Align & Qt::AlignRight) x = box.right() - width;
    if (AItem.Align & Qt::AlignHCenter) x = box.center().x() - width / 2;
    const double baseline = box.top() + fm.ascent();
    APainter.setFont(UF_UnitFont(AItem.Font));
    APainter.setPen(AItem.Color);
    // For "ab cd" the first pass draws "ab" at x. The second draws "cd" at x plus the advance of
    // "ab ", so each word keeps its place on the measured line. Where two spaces meet, end equals
    // from and nothing is drawn.
    qsizetype from = 0;
    while (from < AItem.Text.size()) {
        qsizetype end = AItem.Text.indexOf(u' ', from);
        if (end < 0) end = AItem.Text.size();
        if (end > from)
            APainter.drawText(QPointF(x + fm.horizontalAdvance(AItem.Text.left(from)), baseline),
                              AItem.Text.mid(from, end - from));
        from = end + 1;
    }
}

void paintItem(QPainter& APainter, const TLaidItem& AItem) {
    switch (AItem.Kind) {
    case TReportItem::Text:
        paintText(APainter, AItem);
        break;
    case TReportItem::Rule:
        // The line width is held in millimetres, so it is scaled to units like the rule's end
        // points.
        APainter.setPen(QPen(AItem.Color, AItem.LineWidth * C_UnitsPerMm));
        APainter.drawLine(AItem.Rect.topLeft() * C_UnitsPerMm,
                          AItem.Rect.bottomRight() * C_UnitsPerMm);
        break;
    case TReportItem::Picture:
        APainter.drawImage(units(AItem.Rect), AItem.Image);
        break;
    }
}
} // namespace

void UP_PaintPage(QPainter& APainter, const TLaidPage& APage, double ADotsPerMmX,
                  double ADotsPerMmY) {
    APainter.save();
    APainter.setRenderHint(QPainter::Antialiasing);
    APainter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Items are in units, so the scale turns units into dots. At 600 dpi (about 23.62 dots per mm)
    // the factor is 0.2362, and 100 units (1 mm) become about 23.6 dots. The save and restore
    // leave the caller's painter as it was.
    APainter.scale(ADotsPerMmX / C_UnitsPerMm, ADotsPerMmY / C_UnitsPerMm);
    for (const TLaidItem& item : APage.Items)
        paintItem(APainter, item);
    APainter.restore();
}

bool UF_PaintReport(const TLaidReport& AReport, QPagedPaintDevice* ADevice) {
    // Page numbers are 1-based here, as in a printer's page range; Pages[i - 1] is the sheet for
    // number i.
    int first = 1, last = int(AReport.Pages.size());
    // by the device's kind: the print library's type information is not linked in
    if (ADevice->devType() == QInternal::Printer) {
        auto* printer = static_cast<QPrinter*>(ADevice);
        // coordinates are the paper's, whatever the printer cannot reach
        printer->setFullPage(true);
        // A chosen range is clipped to the pages there are. For a 5-page report with pages 3 to 9
        // chosen, pages 3 to 5 are painted.
        if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
            first = std::max(first, printer->fromPage());
            last = std::min(last, printer->toPage());
        }
    }
    // Nothing to paint counts as success: an empty report gives first 1 and last 0, and so does a
    // range that starts past the last page.
    if (first > last) return true;
    QPainter painter;
    if (!painter.begin(ADevice)) return false;
    // Dots per millimetre from the device's logical resolution; 600 dpi gives 600 / 25.4 ≈ 23.62.
    const double x = ADevice->logicalDpiX() / kMmPerInch, y = ADevice->logicalDpiY() / kMmPerInch;
    for (int i = first; i <= last; ++i) {
        // A new sheet is started only between pages, so the first page goes on the sheet the
        // device already has open.
        if (i > first && !ADevice->newPage()) return false;
        UP_PaintPage(painter, AReport.Pages[i - 1], x, y);
    }
    return painter.end();
}

QByteArray UF_ReportPdf(const TLaidReport& AReport) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setTitle(AReport.Title);
        pdf.setCreator(G_AppTitle);
        QPageLayout layout = AReport.Layout;
        // Zero margins put the writer's origin on the paper's top left, where the laid-out
        // coordinates start, as setFullPage does for a printer.
        layout.setMargins(QMarginsF());
        pdf.setPageLayout(layout);
        if (!UF_PaintReport(AReport, &pdf)) return {};
    }
    return buffer.data();
}
