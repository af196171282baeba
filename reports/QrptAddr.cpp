/*
 * Holds the three band-based address prints and the helpers they share. TqrptAddrBase owns the
 * query and opens it with the address book's filter. Each design points the report's data at
 * data_, which wraps qrLst. TqrptAddr0 declares a framed block per contact with a photo.
 * TqrptAddr1 and TqrptAddr2 describe their columns as TCell lists, and tableBands turns those into
 * headings and detail cells. The widths come from columnWidths, which measures the rows already
 * read, so the query must be open before UF_Design runs, as UF_Prepare ensures.
 */
#include "reports/QrptAddr.h"

#include "core/MainDM.h"
#include "reports/ReportTemplate.h"
#include "reports/ReportText.h"

#include <QImageReader>
#include <algorithm>

namespace {
// These are the FROM and ORDER BY pieces that all three statements share.
const QString kFrom = QStringLiteral("FROM pims_addr");
const QString kOrder = QStringLiteral("ORDER BY nm, seq");

// Only items above 9 pt, which is the title, are changed to 14 pt bold. Smaller items keep their
// fonts.
TReportBand pageHeader(const QString& ATitle, double AWidth) {
    TReportBand b = UF_PageHeaderBand(ATitle, AWidth);
    for (TReportItem& i : b.Items)
        if (i.Font.pointSizeF() > 9) i.Font = UF_ReportFont(14, true);
    return b;
}

// A table: bold headings framed, one line per contact with rules between
// the columns and below the row.
struct TCell {
    // The text printed centred in the column's framed heading.
    QString Heading;
    // The design width in millimetres. It is the minimum the column gets before any page-wide
    // shrinking.
    double Width;
    // The cell's text for each row. columnWidths also evaluates it to measure every row.
    TReportExpr Value;
    Qt::Alignment Align = Qt::AlignLeft;
};

// Each column is as wide as its widest text in the report's font, at least
// its design width; column AFlex takes what is left of the page. Columns
// that together outgrow the page shrink in proportion.
QList<double> columnWidths(const TReport& AReport, const QList<TCell>& ACells, int AFlex) {
    const QFont body = UF_ReportFont(), bold = UF_ReportFont(9, true);
    // Converts the text's advance from layout units to millimetres and adds 2.5 mm of padding. A
    // text 40 mm wide needs 42.5 mm.
    const auto width = [](const QFont& AFont, const QString& AText) {
        return UF_UnitMetrics(AFont).horizontalAdvance(AText) / C_UnitsPerMm + 2.5;
    };
    // Without data, the widths come from the design widths and headings alone.
    const int rows = AReport.Data ? AReport.Data->RowCount() : 0;
    QList<double> out;
    double fixed = 0;
    for (int i = 0; i < ACells.size(); ++i) {
        double w = std::max(ACells[i].Width, width(bold, ACells[i].Heading));
        // The flex column is not measured against the rows, because it is given the leftover page
        // width instead.
        if (i != AFlex)
            for (int row = 0; row < rows; ++row)
                w = std::max(w, width(body, ACells[i].Value(TReportContext(AReport.Data, row, row,
                                                                           row, 0, QDateTime()))));
        out << w;
        if (i != AFlex) fixed += w;
    }
    const double page = AReport.PageWidth();
    // The flex column takes what the other columns leave, but never less than its own width. For
    // example, on a 267 mm page with 130 mm fixed, it gets max(137, 137) = 137 mm.
    if (AFlex >= 0) out[AFlex] = std::max(out[AFlex], page - fixed);
    double total = 0;
    for (double w : out)
        total += w;
    // When the columns overflow the page, all of them scale by page/total. For example, 300 mm on
    // a 270 mm page multiplies each width by 0.9.
    if (total > page)
        for (double& w : out)
            w *= page / total;
    return out;
}

// AFlex -1 means no column is stretched, so the table may end short of the page's right edge. Each
// cell is inset 1 mm on both sides.
void tableBands(TReport& AReport, const QList<TCell>& ACells, int AFlex = -1) {
    const QList<double> widths = columnWidths(AReport, ACells, AFlex);
    QList<TColumnHeading> heads;
    double x = 0;
    for (int i = 0; i < ACells.size(); ++i) {
        heads << TColumnHeading{ACells[i].Heading, x, widths[i], Qt::AlignHCenter};
        x += widths[i];
    }
    const double total = x;
    TReportBand h = UF_ColumnHeadingsBand(heads, total);
    // These rules add a top rule and the left and right edges to the heading band.
    h.Items << TReportItem::UF_Rule(QRectF(0, 0, total, 0))
            << TReportItem::UF_Rule(QRectF(0, 0, 0, h.Height))
            << TReportItem::UF_Rule(QRectF(total, 0, 0, h.Height));
    // The design must set AReport.PageHeader before calling this function, because the headings
    // are added as its child.
    AReport.PageHeader->Children.push_back(h);

    TReportBand& d = AReport.Detail;
    d.Height = 6;
    x = 0;
    for (int i = 0; i < ACells.size(); ++i) {
        d.Items << TReportItem::UF_Text(QRectF(x + 1, 0.8, widths[i] - 2, 4.5), ACells[i].Value,
                                        UF_ReportFont(), ACells[i].Align | Qt::AlignVCenter);
        // Each column gets a rule at its left edge. The rule at the table's right edge is added
        // after the loop.
        d.Items << TReportItem::UF_Rule(QRectF(x, 0, 0, d.Height), true);
        x += widths[i];
    }
    d.Items << TReportItem::UF_Rule(QRectF(total, 0, 0, d.Height), true)
            << TReportItem::UF_Rule(QRectF(0, d.Height, total, 0));
}

// A row without a seq has no photo. Otherwise the photo file is found from the seq.
QImage photoOf(const TReportContext& C) {
    const QVariant seq = C.Value(QStringLiteral("seq"));
    if (seq.isNull()) return {};
    QImageReader r(UF_AddrPhotoPath(seq.toLongLong()));
    // a photo that cannot be decoded prints as none
    return r.read();
}
} // namespace

// own_ owns qrLst, which is declared before own_ and data_, so both of them receive the new query.
TqrptAddrBase::TqrptAddrBase(TdmMain* ADM, const QStringList& ASQL)
    : qrLst(new TQuery(&ADM->dbMain)), own_(qrLst), data_(qrLst) {
    qrLst->ReadOnly = true;
    qrLst->SQL = ASQL;
}

TqrptAddrBase::~TqrptAddrBase() = default;

// The filter is set before Open and switched on after it. It keeps only the contacts that the
// d_Type and d_Find search shows.
void TqrptAddrBase::UP_Open() {
    qrLst->Close();
    qrLst->Filter = UF_AddrFilter(d_Type, d_Find);
    qrLst->Open();
    qrLst->SetFiltered(true);
}

// This statement has only three pieces, the select, kFrom and kOrder, with no empty condition
// line.
TqrptAddr0::TqrptAddr0(TdmMain* ADM)
    : TqrptAddrBase(ADM, {QStringLiteral("SELECT seq, nm, sex, y, m, d, birth_type, gbn, zip_home, "
                                         "addr_home, comp, pos, duty, zip_comp, addr_comp, tel1, "
                                         "tel2, tel3, tel4, email, http, reg_date, remark"),
                          kFrom, kOrder}) {}

// Each contact is a 47 mm block. The photo sits in a 36 x 45 mm frame on the left, and a rule at
// 37 mm separates it from eight caption and value lines.
TReport TqrptAddr0::UF_Design() const {
    TReport r;
    r.Title = QStringLiteral("주 소 록 ( 상 세 )");
    r.Margins = QMarginsF(11, 15, 11, 11);
    r.Data = &data_;
    const double w = r.PageWidth();
    r.PageHeader = pageHeader(r.Title, w);

    const QFont cap = UF_ReportFont(9, true), val = UF_ReportFont();
    // Eight lines of 5.6 mm, starting 1 mm down, end at 45.8 mm, which is inside the 47 mm block.
    const double rowH = 5.6, top = 1, left = 38, right = w;
    TReportBand& b = r.Detail;
    b.Height = 47;
    b.Items << TReportItem::UF_Rule(QRectF(0, 0, w, 0)) << TReportItem::UF_Rule(QRectF(0, 0, 0, 47))
            << TReportItem::UF_Rule(QRectF(w, 0, 0, 47))
            << TReportItem::UF_Rule(QRectF(left - 1, 0, 0, 47))
            << TReportItem::UF_Picture(QRectF(1, 1, 36, 45), photoOf);
    auto field = [](const char* AName) { return UF_FieldText(QLatin1String(AName)); };
    // "(post code) address", without the brackets when there is no post code
    auto address = [](const char* AZip, const char* AAddr) -> TReportExpr {
        return [AZip, AAddr](const TReportContext& C) {
            const QString zip = C.Text(QLatin1String(AZip)).trimmed();
            const QString addr = C.Text(QLatin1String(AAddr));
            return zip.isEmpty() ? addr : u'(' + zip + QStringLiteral(") ") + addr;
        };
    };
    // caption and value pairs across a line of the block
    auto line = [&](int ARow, const QList<QPair<QString, TReportExpr>>& APairs) {
        const double y = top + ARow * rowH;
        const double each = (right - left) / static_cast<double>(APairs.size());
        for (int i = 0; i < APairs.size(); ++i) {
            const double x = left + i * each;
            const double capW = APairs[i].first.isEmpty() ? 0 : 17;
            if (capW > 0)
                b.Items << TReportItem::UF_Text(QRectF(x + 1, y + 0.6, capW, 4.5),
                                                UF_Const(APairs[i].first), cap);
            b.Items << TReportItem::UF_Text(QRectF(x + 1 + capW, y + 0.6, each - capW - 2, 4.5),
                                            APairs[i].second, val);
        }
        b.Items << TReportItem::UF_Rule(QRectF(left - 1, y + rowH, right - left + 1, 0));
    };
    // The name prints with the sex in brackets, as in "name (sex)".
    line(0, {{QStringLiteral("성 명"),
              [](const TReportContext& C) {
                  return C.Text(QStringLiteral("nm")) + QStringLiteral(" (") +
                         C.Text(QStringLiteral("sex")) + u')';
              }},
             {QStringLiteral("분 류"), field("gbn")}});
    // The birth type prints in brackets, followed by the year, month and day with their units.
    line(1, {{QStringLiteral("생년월일"),
              [](const TReportContext& C) {
                  return u'(' + C.Text(QStringLiteral("birth_type")) + QStringLiteral(") ") +
                         C.Text(QStringLiteral("y")) + QStringLiteral("년 ") +
                         C.Text(QStringLiteral("m")) + QStringLiteral("월 ") +
                         C.Text(QStringLiteral("d")) + u'일';
              }},
             {QStringLiteral("회 사 명"), field("comp")}});
    line(2, {{QStringLiteral("E-Mail"), field("email")}, {QStringLiteral("부 서"), field("pos")}});
    line(3,
         {{QStringLiteral("홈페이지"), field("http")}, {QStringLiteral("직 책"), field("duty")}});
    // The third cell holds only the 등록일자 caption, with an empty value. The next line's third cell,
    // which has no caption, prints the date under it.
    line(4, {{QStringLiteral("Tel.1"), field("tel1")},
             {QStringLiteral("Tel.3"), field("tel3")},
             {QStringLiteral("등록일자"), UF_Const(QString())}});
    line(5, {{QStringLiteral("Tel.2"), field("tel2")},
             {QStringLiteral("Tel.4"), field("tel4")},
             {QString(), [](const TReportContext& C) {
                  return C.Value(QStringLiteral("reg_date"))
                      .toDate()
                      .toString(QStringLiteral("yyyy-MM-dd"));
              }}});
    line(6, {{QStringLiteral("회사주소"), address("zip_comp", "addr_comp")}});
    line(7, {{QStringLiteral("집 주 소"), address("zip_home", "addr_home")}});

    // The remark band is a child of the block, so it prints below it, framed at the sides. CRLF
    // pairs become single line feeds, so each line break prints only once.
    TReportBand remark;
    remark.Height = 6;
    remark.Items << TReportItem::UF_Memo(
                        QRectF(2, 0.8, w - 4, 4.5),
                        [](const TReportContext& C) {
                            return C.Text(QStringLiteral("remark"))
                                .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                        },
                        val)
                 << TReportItem::UF_Rule(QRectF(0, 0, 0, 6), true)
                 << TReportItem::UF_Rule(QRectF(w, 0, 0, 6), true)
                 << TReportItem::UF_Rule(QRectF(0, 0, w, 0));
    TReportBand foot; // the frame's bottom edge, then the gap to the next contact
    foot.Height = 4;
    foot.Items << TReportItem::UF_Rule(QRectF(0, 0, w, 0));
    // The remark must come before foot, so that the frame's bottom edge and the gap follow the
    // remark.
    b.Children.push_back(remark);
    b.Children.push_back(foot);
    return r;
}

// The empty third piece sits between FROM and ORDER BY and is left for the caller's address
// condition.
TqrptAddr1::TqrptAddr1(TdmMain* ADM)
    : TqrptAddrBase(ADM, {QStringLiteral("SELECT seq, nm, sex, gbn, zip_home, addr_home, comp, "
                                         "zip_comp, addr_comp, tel1, tel2, tel3, tel4"),
                          kFrom, QString(), kOrder}) {}

// The address column (index 5) takes what is left of the landscape page. The design widths add up
// to 257 mm before measuring. d_ZipField and d_AddrField choose the home or the company fields.
TReport TqrptAddr1::UF_Design() const {
    TReport r;
    r.Title = d_Title;
    r.Orientation = QPageLayout::Landscape;
    r.Margins = QMarginsF(15, 15, 11, 11);
    r.Data = &data_;
    r.PageHeader = pageHeader(r.Title, r.PageWidth());
    tableBands(r,
               {{QStringLiteral("성 명"), 38, UF_FieldText(QStringLiteral("nm"))},
                {QStringLiteral("성별"), 10, UF_FieldText(QStringLiteral("sex")), Qt::AlignHCenter},
                {QStringLiteral("Tel.1"), 22, UF_FieldText(QStringLiteral("tel1"))},
                {QStringLiteral("Tel.2"), 34, UF_FieldText(QStringLiteral("tel2"))},
                {QStringLiteral("우편번호"), 16, UF_FieldText(d_ZipField)},
                {QStringLiteral("주 소"), 137, UF_FieldText(d_AddrField)}},
               5);
    return r;
}

TqrptAddr2::TqrptAddr2(TdmMain* ADM)
    : TqrptAddrBase(ADM, {QStringLiteral("SELECT seq, nm, sex, gbn, addr_home, comp, addr_comp, "
                                         "tel1, tel2, tel3, tel4"),
                          kFrom, kOrder}) {}

// No column stretches here. The design widths total 176 mm, and measuring can only widen them, up
// to the page width.
TReport TqrptAddr2::UF_Design() const {
    TReport r;
    r.Title = QStringLiteral("전 화 번 호 부");
    r.Margins = QMarginsF(10, 13, 10, 10);
    r.Data = &data_;
    r.PageHeader = pageHeader(r.Title, r.PageWidth());
    tableBands(r,
               {{QStringLiteral("성 명"), 46, UF_FieldText(QStringLiteral("nm"))},
                {QStringLiteral("성별"), 10, UF_FieldText(QStringLiteral("sex")), Qt::AlignHCenter},
                {QStringLiteral("Tel.1"), 30, UF_FieldText(QStringLiteral("tel1"))},
                {QStringLiteral("Tel.2"), 30, UF_FieldText(QStringLiteral("tel2"))},
                {QStringLiteral("Tel.3"), 30, UF_FieldText(QStringLiteral("tel3"))},
                {QStringLiteral("Tel.4"), 30, UF_FieldText(QStringLiteral("tel4"))}});
    return r;
}
