#pragma once
#include "reports/ReportData.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// A banded report: bands of printable items over a data source, laid out
// into pages (ReportLayout.h) and then painted (ReportPaint.h). Lengths are
// millimetres; an item's position is relative to its band's top left.

enum class TBandKind {
    PageHeader,
    ColumnHeader,
    Title,
    GroupHeader,
    Detail,
    GroupFooter,
    Summary,
    PageFooter
};

// What an expression can read while its band is laid out.
class TReportContext {
public:
    TReportContext(const TReportData* AData, int ARow, int AFirst, int ALast, int APage,
                   const QDateTime& ANow)
        : data_(AData), row_(ARow), first_(AFirst), last_(ALast), page_(APage), now_(ANow) {}
    // A field of the current row; null when the data set is empty.
    QVariant Value(const QString& AField) const;
    QString Text(const QString& AField) const { return Value(AField).toString(); }
    // Over the rows the band stands for: its group in group bands, all rows
    // in the title and summary, the row itself in a detail band.
    double Sum(const QString& AField) const;
    int Count() const { return row_ < 0 ? 0 : last_ - first_ + 1; }
    int Row() const { return row_; }
    int PageNumber() const { return page_; }
    const QDateTime& Now() const { return now_; }

private:
    const TReportData* data_;
    int row_, first_, last_, page_;
    QDateTime now_;
};

using TReportExpr = std::function<QString(const TReportContext&)>;
using TReportImageExpr = std::function<QImage(const TReportContext&)>;

// Expressions the reports use most.
TReportExpr UF_Const(const QString& AText);
TReportExpr UF_FieldText(const QString& AField);
TReportExpr UF_PageText(const QString& APrefix);     // "Page 3"
TReportExpr UF_DateTimeText(const QString& APrefix); // the print date and time

struct TReportItem {
    enum TKind { Text, Rule, Picture };
    TKind Kind = Text;
    QRectF Rect;
    TReportExpr Value;
    TReportImageExpr Image;
    QFont Font;
    Qt::Alignment Align = Qt::AlignLeft | Qt::AlignTop;
    QColor Color = Qt::black;
    double LineWidth = 0.2; // rules
    // A stretching text wraps within its width and makes the band as tall as
    // it needs, continuing in the next column or page; a stretching rule
    // follows the band's height. Other texts print on their rect's lines.
    bool Stretch = false;
    // Of a stretching text: the font each of its lines prints in; it may
    // take a style marker off the line.
    std::function<QFont(QString& ALine)> LineFont;

    static TReportItem UF_Text(const QRectF& ARect, const TReportExpr& AValue, const QFont& AFont,
                               Qt::Alignment AAlign = Qt::AlignLeft | Qt::AlignTop);
    static TReportItem UF_Memo(const QRectF& ARect, const TReportExpr& AValue, const QFont& AFont);
    // A rule from the rect's top left to its bottom right (one side is 0).
    static TReportItem UF_Rule(const QRectF& ARect, bool AStretch = false);
    static TReportItem UF_Picture(const QRectF& ARect, const TReportImageExpr& AImage);
};

struct TReportBand {
    double Height = 0; // the least height
    QList<TReportItem> Items;
    // Printed right after this band, each in turn, with the same data.
    std::vector<TReportBand> Children;
    // Left out when every stretching text is empty.
    bool CollapseEmpty = false;
};

// Consecutive rows with the same key make one group.
struct TReportGroup {
    TReportExpr Key;
    TReportBand Header;
    std::optional<TReportBand> Footer;
    bool NewPage = false; // every group but the first starts a new page
};

struct TReport {
    QString Title; // the document's name (preview, PDF)
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    QMarginsF Margins{12, 15, 12, 15};
    int Columns = 1;
    double ColumnSpace = 6;
    // Without rows the report still prints its title, headers and summary.
    bool PrintIfEmpty = false;
    const TReportData* Data = nullptr;

    std::optional<TReportBand> PageHeader; // every page, across all columns
    // Tops every column below the page header. Its children go with it while
    // they leave most of the page to the body; taller ones print once, in the
    // body of the first page, and later columns carry the band alone.
    std::optional<TReportBand> ColumnHeader;
    std::optional<TReportBand> TitleBand; // once, before the first row
    QList<TReportGroup> Groups;           // outermost first
    TReportBand Detail;
    std::optional<TReportBand> Summary;
    std::optional<TReportBand> PageFooter; // every page, at its foot

    // A4 in millimetres, or the paper chosen in the preview (TPaperScope).
    QPageLayout PageLayout() const;
    double PageWidth() const; // between the side margins
    double ColumnWidth() const;
};

// While alive, every report designed on this thread is laid out on APaper
// (size, orientation, margins) instead of its own: the paper the user chose
// in the preview.
class TPaperScope {
public:
    explicit TPaperScope(const QPageLayout& APaper);
    ~TPaperScope();
    TPaperScope(const TPaperScope&) = delete;
    TPaperScope& operator=(const TPaperScope&) = delete;

private:
    std::optional<QPageLayout> u_Saved;
};
