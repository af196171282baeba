/*
 * Lays out mailing labels directly as laid pages, without bands. The constructor reads the sheet
 * settings and prepares the query, and UP_Open applies the address book's filter. UF_Layout asks
 * TLabelSheet for each row's page and label rectangle. It breaks the address to the label's inner
 * width, cuts it at the label's height, and right-aligns the name with its honorific and the
 * postcode near the bottom. UP_PreviewLaid shows the pages, or shows a message when there are
 * none.
 */
#include "core/MainDM.h"
#include "core/lib/IniFile.h"
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"
#include "reports/QrptAddr.h"
#include "reports/ReportPreview.h"
#include "reports/ReportText.h"

#include <QPageSize>

namespace {
// The label's inner distances were designed in screen pixels at 96 per inch.
constexpr double kPx = 25.4 / 96;

// This is a detail text item in column 0, so the preview treats each label line like a report
// text.
TLaidItem textItem(const QRectF& ARect, const QString& AText, const QFont& AFont,
                   Qt::Alignment AAlign) {
    TLaidItem i;
    i.Kind = TReportItem::Text;
    i.Band = TBandKind::Detail;
    i.Column = 0;
    i.Rect = ARect;
    i.Text = AText;
    i.Font = AFont;
    i.Align = AAlign;
    return i;
}
} // namespace

// u_DM is declared before qrLst and own_, so the settings are read first. own_ then takes
// ownership of the query.
TqrptAddr3::TqrptAddr3(TdmMain* ADM)
    : u_DM(TDMSettings::UF_Read(UF_UserIniPath())), qrLst(new TQuery(&ADM->dbMain)), own_(qrLst) {
    qrLst->ReadOnly = true;
    // The empty third piece is the slot left for the caller's address condition.
    qrLst->SQL = {QStringLiteral("SELECT seq, nm, gbn, zip_home, addr_home, comp, zip_comp, "
                                 "addr_comp, tel1, tel2, tel3, tel4"),
                  QStringLiteral("FROM pims_addr"), QString(), QStringLiteral("ORDER BY nm, seq")};
}

TqrptAddr3::~TqrptAddr3() = default;

void TqrptAddr3::UP_Open() {
    qrLst->Close();
    qrLst->Filter = UF_AddrFilter(d_Type, d_Find);
    qrLst->Open();
    qrLst->SetFiltered(true);
}

TLaidReport TqrptAddr3::UF_Layout() const {
    TLaidReport out;
    out.Title = d_Title;
    const TDMSettings& s = u_DM;
    // Each side of the paper is at least 10 mm. A width of 0 in the settings gives 10 mm.
    const QSizeF paper(std::max(10.0, s.Width), std::max(10.0, s.Height));
    // a custom size keeps its own proportions under Portrait, also when wider than high
    out.Layout =
        QPageLayout(QPageSize(paper, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                    QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter);

    const TLabelSheet sheet(s);
    QFont font(s.FontName);
    font.setPointSizeF(s.FontSize);
    QFont bold = font;
    bold.setBold(true);
    const double lineH = UF_LineHeight(font);
    const double w = sheet.LabelWidth(), h = sheet.LabelHeight();
    const int nm = qrLst->FieldIndex(QStringLiteral("nm"));
    const int zip =
        qrLst->FieldIndex(d_IsHome ? QStringLiteral("zip_home") : QStringLiteral("zip_comp"));
    const int addr =
        qrLst->FieldIndex(d_IsHome ? QStringLiteral("addr_home") : QStringLiteral("addr_comp"));
    // A closed query gives no rows and therefore no pages, which UP_PreviewLaid reports as nothing
    // to print.
    const int rows = qrLst->Active() ? qrLst->RecordCount() : 0;
    for (int r = 0; r < rows; ++r) {
        // A page is appended only when the index reaches the count, so PageOf must grow by at most
        // one page from one row to the next.
        const int page = sheet.PageOf(r);
        if (page >= out.Pages.size()) out.Pages.append(TLaidPage());
        const QRectF box = sheet.LabelRect(r);
        TLaidPage& p = out.Pages[page];
        // the address from the top, as many lines as the label holds
        const double addrW = std::max(1.0, w - 20 * kPx), addrH = h - 10 * kPx;
        const QStringList lines =
            UF_BreakText(qrLst->RowValue(r, addr).toString(), font, addrW, true);
        double y = box.top() + 5 * kPx;
        for (const QString& l : lines) {
            // Lines stop once the next one would pass the address area, and the 1e-6 tolerance
            // absorbs rounding. For example, with addrH 20 and lineH 4.5, lines start at 0, 4.5, 9
            // and 13.5, but the fifth would end at 22.5, so four lines print.
            if (y + lineH > box.top() + 5 * kPx + addrH + 1e-6) break;
            p.Items << textItem(QRectF(box.left() + 10 * kPx, y, addrW, lineH), l, font,
                                Qt::AlignLeft);
            y += lineH;
        }
        // The name sits two lines plus 10 px above the label's bottom. The postcode follows one
        // line plus 5 px below the name, so it ends 5 px above the bottom.
        const double nameTop = box.top() + h - 2 * lineH - 10 * kPx;
        const QRectF nameBox(box.left() + 10 * kPx, nameTop, addrW, lineH);
        p.Items << textItem(nameBox, UF_LabelName(qrLst->RowValue(r, nm).toString(), s.Title), bold,
                            Qt::AlignRight)
                << textItem(nameBox.translated(0, lineH + 5 * kPx),
                            qrLst->RowValue(r, zip).toString(), bold, Qt::AlignRight);
    }
    return out;
}

void UP_PreviewLaid(QWidget* AOwner, const TLaidReport& AReport) {
    // Without pages, only the message is shown and the preview does not open.
    if (AReport.Pages.isEmpty()) {
        UP_MsgInfo(AOwner, G_AppTitle, QStringLiteral("출력할 자료가 없습니다!"));
        return;
    }
    UP_ShowPreview(AOwner, AReport);
}
