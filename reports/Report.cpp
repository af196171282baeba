/*
 * Implements the report model's helpers: the data an expression can read, the ready-made
 * expressions and item builders, and the page geometry. A thread-local paper, set while a
 * TPaperScope lives, replaces each report's own A4 layout. Reports designed or laid out on that
 * thread then use the paper chosen in the preview.
 */
#include "reports/Report.h"

#include <QPageSize>

QVariant TReportContext::Value(const QString& AField) const {
    // A negative row marks an empty data set, because the pager passes -1 when there are no rows.
    // The result is then a null value and no row is read.
    if (!data_ || row_ < 0) return {};
    return data_->Value(row_, AField);
}

double TReportContext::Sum(const QString& AField) const {
    // Adds rows first_ through last_ inclusive. A value that does not convert to a number adds 0.
    double total = 0;
    if (!data_ || row_ < 0) return total;
    for (int r = first_; r <= last_; ++r)
        total += data_->Value(r, AField).toDouble();
    return total;
}

TReportExpr UF_Const(const QString& AText) {
    return [AText](const TReportContext&) { return AText; };
}

TReportExpr UF_FieldText(const QString& AField) {
    return [AField](const TReportContext& C) { return C.Text(AField); };
}

TReportExpr UF_PageText(const QString& APrefix) {
    return [APrefix](const TReportContext& C) { return APrefix + QString::number(C.PageNumber()); };
}

TReportExpr UF_DateTimeText(const QString& APrefix) {
    return [APrefix](const TReportContext& C) {
        return APrefix + C.Now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    };
}

TReportItem TReportItem::UF_Text(const QRectF& ARect, const TReportExpr& AValue, const QFont& AFont,
                                 Qt::Alignment AAlign) {
    TReportItem i;
    i.Rect = ARect;
    i.Value = AValue;
    i.Font = AFont;
    i.Align = AAlign;
    return i;
}

TReportItem TReportItem::UF_Memo(const QRectF& ARect, const TReportExpr& AValue,
                                 const QFont& AFont) {
    TReportItem i = UF_Text(ARect, AValue, AFont);
    i.Stretch = true;
    return i;
}

TReportItem TReportItem::UF_Rule(const QRectF& ARect, bool AStretch) {
    TReportItem i;
    i.Kind = Rule;
    i.Rect = ARect;
    i.Stretch = AStretch;
    return i;
}

TReportItem TReportItem::UF_Picture(const QRectF& ARect, const TReportImageExpr& AImage) {
    TReportItem i;
    i.Kind = Picture;
    i.Rect = ARect;
    i.Image = AImage;
    return i;
}

namespace {
thread_local std::optional<QPageLayout> t_Paper;
} // namespace

TPaperScope::TPaperScope(const QPageLayout& APaper) : u_Saved(t_Paper) {
    // The layout is rebuilt in millimetres so that later reads of its margins and paint rect in
    // millimetres match what was chosen.
    t_Paper = QPageLayout(APaper.pageSize(), APaper.orientation(),
                          APaper.margins(QPageLayout::Millimeter), QPageLayout::Millimeter);
}

TPaperScope::~TPaperScope() {
    // Restores whatever paper was active before, so nested scopes unwind in order.
    t_Paper = u_Saved;
}

QPageLayout TReport::PageLayout() const {
    if (t_Paper) return *t_Paper;
    return QPageLayout(QPageSize(QPageSize::A4), Orientation, Margins, QPageLayout::Millimeter);
}

double TReport::PageWidth() const {
    return PageLayout().paintRect(QPageLayout::Millimeter).width();
}

double TReport::ColumnWidth() const {
    const int n = std::max(1, Columns);
    // Example: a 186 mm page width, 2 columns and a 6 mm space give (186 − 6) / 2 = 90 mm per
    // column. A column count of zero or less counts as one.
    return (PageWidth() - (n - 1) * ColumnSpace) / n;
}
