/*
 * Builds the account detail report. UP_Open runs the row query, adding the category and text
 * conditions only when they are set, and copies the period's memos into memo_ by day. UF_Design
 * then declares the bands: a page header with column headings, a group per day with its heading,
 * totals and memo, one detail line per row, and a summary of the grand totals. Every band reads
 * qrAcnt's rows through data_, but the memo band reads memo_. UP_Open must therefore run before
 * the report is laid out, as UF_Prepare does.
 */
#include "reports/QrptAcnt.h"

#include "core/MainDM.h"
#include "core/grid/GridFormat.h"
#include "reports/ReportTemplate.h"

namespace {
// The row and memo queries share this field name. It keys the day group, prints in the day
// heading, and looks up the day's memo.
const QString kDate = QStringLiteral("reg_date");

// Column positions in millimetres: category, text, income, spending, balance.
constexpr double kGbnX = 0, kContX = 38, kInX = 110, kOutX = 135, kBalX = 160, kAmtW = 25;

// A null amount prints as empty text rather than a formatted zero, so a row with only an income
// leaves its spending cell blank.
TReportExpr amount(const QString& AField, const QString& AFormat) {
    return [AField, AFormat](const TReportContext& C) {
        const QVariant v = C.Value(AField);
        return v.isNull() ? QString() : UF_FormatFloat(AFormat, v.toDouble());
    };
}
// The day footer and the summary use the same expression. The rows that are summed are whatever
// the context C covers for the band being printed. The "#,##0.##" format keeps up to two decimals,
// while the rows use "#,##0".
TReportExpr daySum(const QString& AField) {
    return [AField](const TReportContext& C) {
        return UF_FormatFloat(QStringLiteral("#,##0.##"), C.Sum(AField));
    };
}
} // namespace

// The queries are owned by rows_ and memos_, so they are deleted with the report. qrAcnt and
// qrMemo are declared before rows_, memos_ and data_, which is why the pointers are already set
// when those members are built.
TqrptAcnt::TqrptAcnt(TdmMain* ADM)
    : qrAcnt(new TQuery(&ADM->dbMain)), qrMemo(new TQuery(&ADM->dbMain)), rows_(qrAcnt),
      memos_(qrMemo), data_(qrAcnt) {
    qrAcnt->ReadOnly = true;
    qrMemo->ReadOnly = true;
    // This statement is fixed, and only its parameters change on each open. Ordering by reg_date
    // puts each day's memos in sequence.
    qrMemo->SQL = {QStringLiteral("SELECT grp, reg_date, cont FROM pims_memo WHERE grp = :grp AND "
                                  "reg_date BETWEEN :f_date AND :t_date ORDER BY reg_date")};
}

// The destructor is defined here, where TQuery is complete, so the unique_ptr members can delete
// it.
TqrptAcnt::~TqrptAcnt() = default;

// For example, "생활비" gives "금전출납부 상세내역 (생활비)".
QString TqrptAcnt::UF_Title(const QString& AGrpName) {
    return QStringLiteral("금전출납부 상세내역 (") + AGrpName + u')';
}

void TqrptAcnt::UP_Open() {
    // the conditions are bound, never pasted into the statement
    QString cond;
    // The default of -1 means every category, so no condition is added.
    if (d_Gbn >= 0) cond += QStringLiteral("AND a.gbn = :gbn ");
    if (!d_Cont.isEmpty()) cond += QStringLiteral("AND a.cont LIKE :cont ");
    // The query is closed before its statement is replaced.
    qrAcnt->Close();
    // The three pieces form the statement, and cond may be empty. gbn_nm is the category's name,
    // taken from the pims_env rows with gbn 12. Ordering by reg_date keeps each day's rows
    // together, so the date group starts once per day.
    qrAcnt->SQL = {
        QStringLiteral("SELECT a.grp, a.seq, a.reg_date, a.gbn, a.cont, a.i_amt, a.o_amt, a.r_amt, "
                       "( SELECT z.s_value FROM pims_env z WHERE z.gbn = 12 AND z.base_code = "
                       "a.gbn ) AS gbn_nm FROM pims_acnt a WHERE a.grp = :grp AND a.reg_date "
                       "BETWEEN :f_date AND :t_date"),
        cond, QStringLiteral("ORDER BY a.grp, a.reg_date, a.seq")};
    qrAcnt->SetParam(QStringLiteral("grp"), d_Grp);
    qrAcnt->SetParam(QStringLiteral("f_date"), d_SDate);
    qrAcnt->SetParam(QStringLiteral("t_date"), d_EDate);
    qrAcnt->SetParam(QStringLiteral("gbn"), d_Gbn);
    // The text is wrapped in % so that it matches anywhere in cont. For example, "rice" becomes
    // "%rice%".
    qrAcnt->SetParam(QStringLiteral("cont"), u'%' + d_Cont + u'%');
    qrAcnt->Open();
    // The memos use the same account and period as the rows.
    qrMemo->Close();
    qrMemo->SetParam(QStringLiteral("grp"), d_Grp);
    qrMemo->SetParam(QStringLiteral("f_date"), d_SDate);
    qrMemo->SetParam(QStringLiteral("t_date"), d_EDate);
    qrMemo->Open();
    // memo_ is cleared so that reopening with another period drops the days of the previous one.
    memo_.clear();
    const int fd = qrMemo->FieldIndex(kDate), fc = qrMemo->FieldIndex(QStringLiteral("cont"));
    for (int i = 0; i < qrMemo->RecordCount(); ++i) {
        const QVariant c = qrMemo->RowValue(i, fc);
        // Null memos are skipped, so only days with a memo have an entry. QHash::insert replaces
        // an existing key, so when one day has several memos, the last one in reg_date order is
        // kept.
        if (!c.isNull()) memo_.insert(qrMemo->RowValue(i, fd).toDate(), c.toString());
    }
    // The memo query is closed once copied, because the memo band reads memo_ and not qrMemo.
    qrMemo->Close();
}

TReport TqrptAcnt::UF_Design() const {
    TReport r;
    r.Title = UF_Title(d_GrpName);
    r.Data = &data_;
    const double w = r.PageWidth();
    r.PageHeader = UF_PageHeaderBand(r.Title, w);
    // The heading widths follow the column positions: category 38 mm, text 72 mm, income and
    // spending 25 mm each, and balance w - 160. The balance heading is added even when the balance
    // column is left out.
    r.PageHeader->Children.push_back(
        UF_ColumnHeadingsBand({{QStringLiteral("분  류"), kGbnX, kContX - kGbnX},
                               {QStringLiteral("내  용"), kContX, kInX - kContX},
                               {QStringLiteral("수 입"), kInX, kAmtW},
                               {QStringLiteral("지 출"), kOutX, kAmtW},
                               {QStringLiteral("잔 액"), kBalX, w - kBalX}},
                              w));
    const QFont font = UF_ReportFont();
    const QFont bold = UF_ReportFont(9, true);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;
    // Only the all-category listing (d_Gbn -1) shows balances.
    const bool balances = d_Gbn < 0;

    // Consecutive rows whose date text is equal form one day group.
    TReportGroup day;
    day.Key = UF_FieldText(kDate);
    day.Header.Height = 6;
    day.Header.Items << TReportItem::UF_Text(
        QRectF(1, 1.2, 40, 4.5),
        [](const TReportContext& C) {
            return C.Value(kDate).toDate().toString(QStringLiteral("yyyy-MM-dd"));
        },
        bold);
    // The footer draws a rule from the text column to the right edge, then the label and the day's
    // income and spending sums. It has no balance cell.
    TReportBand foot;
    foot.Height = 6;
    foot.Items << TReportItem::UF_Rule(QRectF(kContX, 0.3, w - kContX, 0))
               << TReportItem::UF_Text(QRectF(kContX + 1, 1.2, kInX - kContX - 2, 4.5),
                                       UF_Const(QStringLiteral("일  계")), bold)
               << TReportItem::UF_Text(QRectF(kInX, 1.2, kAmtW - 1, 4.5),
                                       daySum(QStringLiteral("i_amt")), font, right)
               << TReportItem::UF_Text(QRectF(kOutX, 1.2, kAmtW - 1, 4.5),
                                       daySum(QStringLiteral("o_amt")), font, right);
    // the day's memo under its totals; no line at all on a day without one
    TReportBand memo;
    memo.CollapseEmpty = true;
    memo.Height = 5;
    // The lambda reads memo_ when the report is laid out, not when the report is designed.
    memo.Items << TReportItem::UF_Memo(
        QRectF(kContX + 1, 0.5, w - kContX - 2, 4.5),
        [this](const TReportContext& C) { return memo_.value(C.Value(kDate).toDate()); }, font);
    // As a child of the footer, the memo prints right below the day's totals.
    foot.Children.push_back(memo);
    day.Footer = foot;
    r.Groups << day;

    // The cells are inset 1 mm from the column's left edge. For example, the text cell starts at
    // 39 mm and is 70 mm wide inside its 72 mm column.
    TReportBand& d = r.Detail;
    d.Height = 5;
    d.Items << TReportItem::UF_Text(QRectF(kGbnX + 1, 0.5, kContX - kGbnX - 2, 4.5),
                                    UF_FieldText(QStringLiteral("gbn_nm")), font)
            << TReportItem::UF_Text(QRectF(kContX + 1, 0.5, kInX - kContX - 2, 4.5),
                                    UF_FieldText(QStringLiteral("cont")), font)
            << TReportItem::UF_Text(QRectF(kInX, 0.5, kAmtW - 1, 4.5),
                                    amount(QStringLiteral("i_amt"), QStringLiteral("#,##0")), font,
                                    right)
            << TReportItem::UF_Text(QRectF(kOutX, 0.5, kAmtW - 1, 4.5),
                                    amount(QStringLiteral("o_amt"), QStringLiteral("#,##0")), font,
                                    right);
    // With a single category, the row's r_amt is not printed.
    if (balances)
        d.Items << TReportItem::UF_Text(QRectF(kBalX, 0.5, w - kBalX - 1, 4.5),
                                        amount(QStringLiteral("r_amt"), QStringLiteral("#,##0")),
                                        font, right);

    // The summary has a full-width rule at 0.5 mm and the grand total label. The income and
    // spending sums come from the same expression as the day footer.
    TReportBand sum;
    sum.Height = 8;
    sum.Items << TReportItem::UF_Rule(QRectF(0, 0.5, w, 0))
              << TReportItem::UF_Text(QRectF(kContX + 1, 2, kInX - kContX - 2, 4.5),
                                      UF_Const(QStringLiteral("총  계")), bold)
              << TReportItem::UF_Text(QRectF(kInX, 2, kAmtW - 1, 4.5),
                                      daySum(QStringLiteral("i_amt")), font, right)
              << TReportItem::UF_Text(QRectF(kOutX, 2, kAmtW - 1, 4.5),
                                      daySum(QStringLiteral("o_amt")), font, right);
    // The closing balance is the last row's r_amt, not a sum. For example, rows with r_amt 100,
    // 250 and 180 print 180. With no rows, v is null and the cell stays empty.
    if (balances)
        sum.Items << TReportItem::UF_Text(
            QRectF(kBalX, 2, w - kBalX - 1, 4.5),
            [this](const TReportContext&) {
                const int n = data_.RowCount();
                const QVariant v = n > 0 ? data_.Value(n - 1, QStringLiteral("r_amt")) : QVariant();
                return v.isNull() ? QString()
                                  : UF_FormatFloat(QStringLiteral("#,##0"), v.toDouble());
            },
            font, right);
    r.Summary = sum;
    return r;
}
