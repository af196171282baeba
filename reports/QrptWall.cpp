#include "reports/QrptWall.h"

#include "calendar/WallSize.h"
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"
#include "reports/ReportPreview.h"

#include <QPageSize>

TLaidReport UF_WallReport(const QImage& APicture) {
    TLaidReport r;
    r.Title = QStringLiteral("일별일정(달력) 인쇄");
    r.Layout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF());
    const QSizeF paper = r.Layout.fullRect(QPageLayout::Millimeter).size();
    TLaidItem item;
    item.Kind = TReportItem::Picture;
    item.Band = TBandKind::Detail;
    item.Rect = QRectF(QPointF(0, 0), paper);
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
    TdlgReportPreview dlg(UF_WallReport(picture), AOwner);
    UF_ExecModal(&dlg);
}
