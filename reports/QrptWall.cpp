/*
 * Builds a one-page laid-out report that holds only the calendar picture, and opens it in the
 * print preview after a yes/no question. UF_WallReport runs once without a paper for the first
 * preview, then again from the preview's callback with the paper the user chose.
 */
#include "reports/QrptWall.h"

#include "calendar/WallSize.h"
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"
#include "reports/ReportPreview.h"

#include <QPageSize>

TLaidReport UF_WallReport(const QImage& APicture, const std::optional<QPageLayout>& APaper) {
    TLaidReport r;
    r.Title = QStringLiteral("일별일정(달력) 인쇄");
    r.Layout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF());
    TLaidItem item;
    item.Kind = TReportItem::Picture;
    item.Band = TBandKind::Detail;
    // Without a paper, the picture covers the whole margin-free A4 landscape sheet and is
    // stretched whatever its proportions.
    item.Rect = QRectF(QPointF(0, 0), r.Layout.fullRect(QPageLayout::Millimeter).size());
    if (APaper) {
        r.Layout = *APaper;
        const QRectF room = r.Layout.paintRect(QPageLayout::Millimeter);
        QSizeF size = APicture.size();
        // Example: a 1200×800 picture in a 180×267 mm room scales to 180×120 mm and is centred
        // 73.5 mm from the top and from the bottom.
        size.scale(room.size(), Qt::KeepAspectRatio);
        item.Rect = QRectF(room.center() - QPointF(size.width() / 2, size.height() / 2), size);
    }
    item.Image = APicture;
    TLaidPage page;
    page.Items << item;
    r.Pages << page;
    return r;
}

void UP_PrintWall(QWidget* AOwner, const TQelCalendar* ABoard) {
    if (UF_MsgYesNo(AOwner, G_AppTitle, QStringLiteral("일별일정(달력)을 인쇄 하시겠습니까?"),
                    false) != C_IdYes)
        return;
    const QImage picture = UF_WallPrintPicture(ABoard);
    UP_ShowPreview(AOwner, UF_WallReport(picture),
                   [picture](const QPageLayout& APaper) { return UF_WallReport(picture, APaper); });
}
