/*
 * Prints payment bills over a date range in two layouts that share one query. TqrptTaxes0 groups
 * the bills by a chosen field and adds a remark line under each bill; TqrptTaxes1 groups them by
 * kind. Helpers build the shared parts: the page header with column headings, a detail line of
 * three texts and four amounts, and total lines that sum the amounts. UP_SetPeriod binds the
 * dates, UP_Open reopens the query, and tot_amt is calculated for each row.
 */
#include "reports/QrptTaxes.h"

#include "core/MainDM.h"
#include "core/grid/GridFormat.h"
#include "reports/ReportTemplate.h"

namespace {
const QString kAmountFormat = QStringLiteral("#,##0.##");
// The order matches kAmount, so the i-th field prints in the i-th amount column.
const QStringList kAmountFields = {QStringLiteral("amt"), QStringLiteral("interest"),
                                   QStringLiteral("fee"), QStringLiteral("tot_amt")};

// Column positions: three text columns, then the four amounts.
struct TCol {
    double Left, Width;
};
// The columns sit edge to edge, each Left being the previous Left plus Width, from 0 to 186 mm.
// Headings, detail and total bands all use these positions, so their cells line up.
constexpr TCol kText[3] = {{0, 30}, {30, 56}, {86, 22}};
constexpr TCol kAmount[4] = {{108, 21}, {129, 18}, {147, 18}, {165, 21}};

TReportExpr amountOf(const QString& AField) {
    return [AField](const TReportContext& C) {
        return UF_FormatFloat(kAmountFormat, C.Value(AField).toDouble());
    };
}
TReportExpr sumOf(const QString& AField) {
    return
        [AField](const TReportContext& C) { return UF_FormatFloat(kAmountFormat, C.Sum(AField)); };
}

// ATexts needs at least seven entries: three for the text columns, then four for the amounts.
QList<TColumnHeading> headings(const QStringList& ATexts) {
    QList<TColumnHeading> out;
    for (int i = 0; i < 3; ++i)
        out.append({ATexts[i], kText[i].Left, kText[i].Width});
    for (int i = 0; i < 4; ++i)
        out.append({ATexts[3 + i], kAmount[i].Left, kAmount[i].Width});
    return out;
}

// One line of the three texts and the four amounts of a bill.
TReportBand detailBand(const QList<TReportExpr>& ATexts) {
    TReportBand b;
    b.Height = 5.5;
    const QFont font = UF_ReportFont();
    // Each cell is inset 1 mm on both sides of its column, and only the third text column is
    // centred.
    for (int i = 0; i < 3; ++i)
        b.Items << TReportItem::UF_Text(QRectF(kText[i].Left + 1, 0.8, kText[i].Width - 2, 4),
                                        ATexts[i], font, i == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
    for (int i = 0; i < 4; ++i)
        b.Items << TReportItem::UF_Text(QRectF(kAmount[i].Left + 1, 0.8, kAmount[i].Width - 2, 4),
                                        amountOf(kAmountFields[i]), font, Qt::AlignRight);
    return b;
}

// A total line: its label under the text columns and the four sums.
TReportBand sumBand(const QString& ALabel, double AWidth) {
    TReportBand b;
    b.Height = 7;
    const QFont font = UF_ReportFont(9, true);
    b.Items << TReportItem::UF_Rule(QRectF(0, 0.5, AWidth, 0))
            << TReportItem::UF_Text(QRectF(kText[1].Left, 1.5, kText[1].Width, 4), UF_Const(ALabel),
                                    font, Qt::AlignHCenter);
    // The same band serves as group footer and report summary; each amount cell shows C.Sum of its
    // field.
    for (int i = 0; i < 4; ++i)
        b.Items << TReportItem::UF_Text(QRectF(kAmount[i].Left + 1, 1.5, kAmount[i].Width - 2, 4),
                                        sumOf(kAmountFields[i]), font, Qt::AlignRight);
    return b;
}

TReport common(const TReportData* AData, const QString& ATitle, const QStringList& AHeadings) {
    TReport r;
    r.Title = ATitle;
    r.Data = AData;
    r.PageHeader = UF_PageHeaderBand(r.Title, r.PageWidth());
    // The column headings are a child of the page header, so they print under the title wherever
    // that header prints.
    r.PageHeader->Children.push_back(UF_ColumnHeadingsBand(headings(AHeadings), r.PageWidth()));
    r.PageFooter = UF_PageFooterBand(r.PageWidth());
    return r;
}

TReportBand groupHeader(const TReportExpr& AText, double AWidth) {
    TReportBand h;
    h.Height = 6.5;
    h.Items << TReportItem::UF_Text(QRectF(1, 1.5, AWidth - 2, 4.5), AText, UF_ReportFont(9, true));
    return h;
}
} // namespace

TqrptTaxesBase::TqrptTaxesBase(TdmMain* ADM)
    : qrLst(new TQuery(&ADM->dbMain)), query_(qrLst), data_(new TQueryData(qrLst)) {
    qrLst->ReadOnly = true;
    qrLst->SQL = QStringList{
        QStringLiteral("SELECT a.seq, a.pay_date, a.gbn, a.cont, a.use_date, a.amt, a.interest, "
                       "a.fee, a.remark,"),
        QStringLiteral(
            "( SELECT z.s_value FROM pims_env z WHERE z.gbn = 31 AND z.base_code = a.gbn ) AS "
            "gbn_nm"),
        QStringLiteral("FROM pims_tax a"),
        QStringLiteral("WHERE a.pay_date BETWEEN :f_date AND :t_date"),
        QString(),
        QStringLiteral("ORDER BY a.pay_date")};
    qrLst->AddCalcField(QStringLiteral("tot_amt"), TFieldType::Float, QStringLiteral("지불금액"));
    qrLst->OnCalcFields = [](TCalcRow& R) {
        const QVariant a = R.Value(QStringLiteral("amt")), i = R.Value(QStringLiteral("interest")),
                       f = R.Value(QStringLiteral("fee"));
        // tot_amt is 0 when any of amt, interest or fee is NULL, and otherwise their sum. For
        // example, 10000, 0 and 500 give 10500, but 10000, NULL and 500 give 0.
        R.SetValue(QStringLiteral("tot_amt"), a.isNull() || i.isNull() || f.isNull()
                                                  ? 0.0
                                                  : a.toDouble() + i.toDouble() + f.toDouble());
    };
}

TqrptTaxesBase::~TqrptTaxesBase() = default;

void TqrptTaxesBase::UP_SetPeriod(const QDate& AFrom, const QDate& ATo) {
    // UP_Open sets no parameters, so the query opens with the period from the last call here.
    qrLst->SetParam(QStringLiteral("f_date"), AFrom);
    qrLst->SetParam(QStringLiteral("t_date"), ATo);
}

void TqrptTaxesBase::UP_Open() {
    qrLst->Close();
    qrLst->Open();
}

TReport TqrptTaxes0::UF_Design() const {
    TReport r = common(data_.get(), QStringLiteral("공과금 상세내역"),
                       {QStringLiteral("분 류"), QStringLiteral("내 용"), d_OtherHeading,
                        QStringLiteral("결재금액"), QStringLiteral("이 자"),
                        QStringLiteral("수수료"), QStringLiteral("지불금액")});
    const double w = r.PageWidth();
    TReportGroup day;
    // The group breaks on d_GroupField and its heading shows the same field's text.
    day.Key = UF_FieldText(d_GroupField);
    day.Header = groupHeader(UF_FieldText(d_GroupField), w);
    day.Footer = sumBand(QStringLiteral("일 계"), w);
    r.Groups << day;
    r.Detail = detailBand({UF_FieldText(QStringLiteral("gbn_nm")),
                           UF_FieldText(QStringLiteral("cont")), UF_FieldText(d_OtherField)});
    // the remark, only where the bill has one
    TReportBand remark;
    remark.CollapseEmpty = true;
    remark.Height = 5;
    // The remark runs from the second text column to the right edge of the page, wider than any
    // detail cell.
    remark.Items << TReportItem::UF_Memo(QRectF(kText[1].Left + 1, 0.3, w - kText[1].Left - 2, 4.4),
                                         UF_FieldText(QStringLiteral("remark")), UF_ReportFont());
    r.Detail.Children.push_back(remark);
    r.Summary = sumBand(QStringLiteral("총 계"), w);
    return r;
}

TReport TqrptTaxes1::UF_Design() const {
    TReport r =
        common(data_.get(), QStringLiteral("공과금 분류별 내역"),
               {QStringLiteral("지불일자"), QStringLiteral("내 용"), QStringLiteral("사용일자"),
                QStringLiteral("결재금액"), QStringLiteral("이 자"), QStringLiteral("수수료"),
                QStringLiteral("지불금액")});
    const double w = r.PageWidth();
    TReportGroup kind;
    kind.Key = UF_FieldText(QStringLiteral("gbn"));
    // The group breaks on the kind code gbn, but its heading shows gbn_nm, the name that the query
    // looks up in pims_env.
    kind.Header = groupHeader(UF_FieldText(QStringLiteral("gbn_nm")), w);
    kind.Footer = sumBand(QStringLiteral("소 계"), w);
    r.Groups << kind;
    r.Detail =
        detailBand({UF_FieldText(QStringLiteral("pay_date")), UF_FieldText(QStringLiteral("cont")),
                    UF_FieldText(QStringLiteral("use_date"))});
    r.Summary = sumBand(QStringLiteral("총 계"), w);
    return r;
}
