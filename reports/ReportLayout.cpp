/*
 * Turns a banded TReport into pages of positioned items. measure evaluates one band for one row
 * into a TBlock of pieces: fixed items, wrapped text lines, and rules that follow the band's
 * height. TPager walks the rows in order and places group headers, the detail band and group
 * footers, each with its child bands. When a block does not fit, it moves to the next column or
 * page and splits stretching text with split. startPage places the page header and column header
 * on every new page and measures the footer, which endPage then puts at the foot.
 */
#include "reports/ReportLayout.h"

#include "core/lib/Clock.h"
#include "reports/ReportText.h"

#include <QVector>
#include <cmath>

namespace {

// The tolerance for comparing millimetre positions, so that rounding does not push an exactly
// fitting band on.
constexpr double kEps = 1e-6;
constexpr int kMinLines = 2; // of a text split between columns, on either side

// One laid-out piece of a band, positioned from the band's top left.
struct TPiece {
    // Fixed pieces stay where they were measured and go with the first part of a split. Line
    // pieces may move on to a later column. StretchRule pieces are copied into both parts and get
    // their height when put.
    enum TRole { Fixed, Line, StretchRule };
    TRole Role = Fixed;
    int Source = -1;    // the stretching text a line belongs to
    double ItemTop = 0; // where that text starts in the band
    double Pad = 0;     // room the item keeps below it in the band
    TLaidItem Item;
};

// A band measured for one row: what it prints and how tall it is.
struct TBlock {
    QVector<TPiece> Pieces;
    double Height = 0;
    double MinHeight = 0; // the fixed items need this much
    // Set when the band has CollapseEmpty and none of its stretching texts has content. Callers
    // drop such a block but still handle its children.
    bool Collapsed = false;
};

QRectF fitted(const QRectF& ABox, const QSizeF& ASize) {
    // An image with no size fills the whole box.
    if (ASize.isEmpty()) return ABox;
    // Example: a 100×100 image in a 40×20 box becomes 20×20, placed 10 mm in from the box's left.
    const QSizeF s = ASize.scaled(ABox.size(), Qt::KeepAspectRatio);
    return QRectF(ABox.center() - QPointF(s.width() / 2, s.height() / 2), s);
}

TLaidItem laidText(const TReportItem& AItem, const QString& AText, const QRectF& ARect) {
    TLaidItem l;
    l.Kind = TReportItem::Text;
    l.Rect = ARect;
    l.Text = AText;
    l.Font = AItem.Font;
    // Vertical alignment is dropped here because measureText has already placed each line
    // vertically.
    l.Align = AItem.Align & Qt::AlignHorizontal_Mask;
    l.Color = AItem.Color;
    return l;
}

void measureText(const TReportBand& ABand, int AIndex, const QString& AText, TBlock& ABlock) {
    const TReportItem& item = ABand.Items[AIndex];
    const QRectF& r = item.Rect;
    const double lh = UF_LineHeight(item.Font);
    if (item.Stretch) {
        QStringList lines;
        QList<QFont> fonts;
        if (item.LineFont) {
            // Each line of the first break goes to LineFont, which may change it (take off a
            // marker). The line is then broken again in the returned font, and fonts keeps one
            // font per resulting line.
            for (QString source : UF_BreakText(AText, item.Font, r.width(), false)) {
                const QFont f = item.LineFont(source);
                for (const QString& l : UF_BreakText(source, f, r.width(), true))
                    lines << l, fonts << f;
            }
        } else {
            lines = UF_BreakText(AText, item.Font, r.width(), true);
        }
        // The pad is the room the band keeps below the text. In a 5 mm band with the text rect
        // ending at 4.7, it is 0.3, and it stays below the last line however many lines there are.
        const double pad = std::max(0.0, ABand.Height - r.bottom());
        for (int i = 0; i < lines.size(); ++i) {
            TPiece p{TPiece::Line, AIndex, r.top(), pad,
                     laidText(item, lines[i], QRectF(r.left(), r.top() + i * lh, r.width(), lh))};
            // Without LineFont, fonts is empty and every line keeps the item's font.
            if (i < fonts.size()) p.Item.Font = fonts[i];
            ABlock.Pieces.append(p);
        }
        // The height only grows, so a short text never makes the band shorter than its least
        // height.
        ABlock.Height =
            std::max(ABlock.Height, r.top() + static_cast<double>(lines.size()) * lh + pad);
        return;
    }
    // a fixed text shows the lines its box has room for
    QStringList lines = UF_BreakText(AText, item.Font, r.width(), false);
    // A box always shows at least one line, even if it is shorter than one. The epsilon keeps a
    // box exactly two lines tall from losing its second line to rounding.
    const int room = std::max(1, int(std::floor(r.height() / lh + kEps)));
    if (lines.size() > room) lines = lines.mid(0, room);
    double top = r.top();
    const double spare = r.height() - static_cast<double>(lines.size()) * lh;
    // Example: one 4 mm line in a 10 mm box leaves 6 mm spare, so with AlignVCenter it starts 3 mm
    // below the box top. The spare is negative when the lines overflow the box.
    if (item.Align & Qt::AlignVCenter) top += spare / 2;
    if (item.Align & Qt::AlignBottom) top += spare;
    // Empty lines keep their slot but add no piece.
    for (int i = 0; i < lines.size(); ++i)
        if (!lines[i].isEmpty())
            ABlock.Pieces.append(
                {TPiece::Fixed, -1, 0, 0,
                 laidText(item, lines[i], QRectF(r.left(), top + i * lh, r.width(), lh))});
}

TBlock measure(const TReportBand& ABand, const TReportContext& ACtx) {
    TBlock b;
    // MinHeight stays the band's own height. Only stretching text raises Height.
    b.Height = b.MinHeight = ABand.Height;
    bool stretching = false, filled = false;
    for (int i = 0; i < ABand.Items.size(); ++i) {
        const TReportItem& item = ABand.Items[i];
        if (item.Kind == TReportItem::Text) {
            // An item without an expression counts as empty text.
            const QString text = item.Value ? item.Value(ACtx) : QString();
            // Any stretching text, even an empty one, sets stretching, and only a non-empty one
            // sets filled. A band without stretching text therefore never collapses.
            stretching = stretching || item.Stretch;
            if (text.isEmpty()) continue;
            filled = filled || item.Stretch;
            measureText(ABand, i, text, b);
        } else {
            TLaidItem l;
            l.Kind = item.Kind;
            l.Rect = item.Rect;
            l.Color = item.Color;
            l.LineWidth = item.LineWidth;
            TPiece p{TPiece::Fixed, -1, 0, 0, l};
            if (item.Kind == TReportItem::Picture) {
                p.Item.Image = item.Image ? item.Image(ACtx) : QImage();
                // A null image, from no expression or an empty result, prints nothing.
                if (p.Item.Image.isNull()) continue;
                p.Item.Rect = fitted(item.Rect, p.Item.Image.size());
            } else if (item.Stretch) {
                p.Role = TPiece::StretchRule;
                // Like a text's pad, this keeps the rule ending that far above the band's bottom
                // when it is put.
                p.Pad = std::max(0.0, ABand.Height - item.Rect.bottom());
            }
            b.Pieces.append(p);
        }
    }
    b.Collapsed = ABand.CollapseEmpty && stretching && !filled;
    return b;
}

// The part of a block that fits in AHeight, and the rest, whose lines move
// up to where their texts started. Fixed items stay with the first part.
std::pair<TBlock, TBlock> split(const TBlock& ABlock, double AHeight) {
    TBlock first, rest;
    QHash<int, double> shift; // per text: how far its remaining lines move up
    for (const TPiece& p : ABlock.Pieces) {
        // The first line of a text that falls past the cut sets that text's shift, so it lands
        // where the text started. Example: lines of 4 mm starting at 0.3 and a cut at 10 keep the
        // lines ending at 4.3 and 8.3, and the line from 8.3 to 12.3 moves up by 8 to 0.3.
        if (p.Role == TPiece::Line && p.Item.Rect.bottom() > AHeight + kEps) {
            if (!shift.contains(p.Source)) shift[p.Source] = p.Item.Rect.top() - p.ItemTop;
            TPiece moved = p;
            moved.Item.Rect.translate(0, -shift[p.Source]);
            rest.Pieces.append(moved);
            rest.Height = std::max(rest.Height, moved.Item.Rect.bottom() + p.Pad);
            continue;
        }
        first.Pieces.append(p);
        // Stretching rules go into both parts, so each part draws the rule along its own height.
        if (p.Role == TPiece::StretchRule) rest.Pieces.append(p);
        if (p.Role == TPiece::Line)
            first.Height = std::max(first.Height, p.Item.Rect.bottom() + p.Pad);
    }
    // The first part is at least as tall as its fixed items need, but never taller than the cut.
    // The rest has no fixed items, so its MinHeight stays 0.
    first.Height = std::min(std::max(first.Height, ABlock.MinHeight), AHeight);
    first.MinHeight = first.Height;
    return {first, rest};
}

// Counts the lines that end at or above AHeight, which are the lines that would stay before a cut
// there.
int linesWithin(const TBlock& ABlock, double AHeight) {
    int n = 0;
    for (const TPiece& p : ABlock.Pieces)
        if (p.Role == TPiece::Line && p.Item.Rect.bottom() <= AHeight + kEps) ++n;
    return n;
}

// Where the first line of text ends; the whole block when it has none.
double firstLineBottom(const TBlock& ABlock) {
    double bottom = ABlock.Height;
    for (const TPiece& p : ABlock.Pieces)
        if (p.Role == TPiece::Line) bottom = std::min(bottom, p.Item.Rect.bottom());
    return bottom;
}

// Walks the rows and fills pages column by column.
class TPager {
public:
    // The paper and margins are read once, at construction, so a TPaperScope must already be
    // alive. With no data, rows_ is 0.
    TPager(const TReport& AReport, const QDateTime& ANow)
        : r_(AReport), now_(ANow), rows_(AReport.Data ? AReport.Data->RowCount() : 0),
          paper_(AReport.PageLayout().fullRect(QPageLayout::Millimeter)),
          margins_(AReport.PageLayout().margins(QPageLayout::Millimeter)),
          columns_(std::max(1, AReport.Columns)) {}

    std::optional<TLaidReport> Run(const TLayoutProgress& AProgress);

private:
    TReportContext ctx(int ARow, int AFirst, int ALast) const {
        // The page number is the count of pages so far. Because startPage appends the page before
        // placing anything, this is the current page's 1-based number. With no rows, the row
        // passed is -1.
        return TReportContext(r_.Data, rows_ ? ARow : -1, AFirst, ALast, int(out_.Pages.size()),
                              now_);
    }
    TReportContext allRows(int ARow) const { return ctx(ARow, 0, rows_ - 1); }
    void startPage();
    void endPage();
    void nextColumn();
    // This is true while nothing has been placed in the current column's body.
    bool atColumnTop() const { return y_ <= bodyTop_ + kEps; }
    // This is false only in the first column of a page whose body is still empty. It keeps a
    // NewPage group from leaving a blank page.
    bool bodyUsed() const { return column_ > 0 || !atColumnTop(); }
    void placeAcross(const TReportBand& ABand, TBandKind AKind, const TReportContext& ACtx);
    void placeColumnHeader();
    double columnX() const {
        // Example: a 12 mm left margin, 90 mm columns and a 6 mm space put column 1 at 12 + 96 =
        // 108 mm from the paper's left edge.
        return paper_.left() + margins_.left() + column_ * (r_.ColumnWidth() + r_.ColumnSpace);
    }
    void put(const TBlock& ABlock, TBandKind AKind, double AX, double AY, int AColumn);
    // Places a band and its children in the columns; AKeep asks for that
    // much room below the band as well (a heading stays with its first row).
    void place(const TReportBand& ABand, TBandKind AKind, const TReportContext& ACtx,
               double AKeep = 0);
    void measureTree(const TReportBand& ABand, const TReportContext& ACtx,
                     QVector<TBlock>& AOut) const;
    void placeBlock(TBlock ABlock, TBandKind AKind);
    void groupRanges();

    const TReport& r_;
    QDateTime now_;
    int rows_;
    QRectF paper_;
    QMarginsF margins_;
    int columns_;
    bool headerChildrenRepeat_ = true; // the column header's children top every column
    TLaidReport out_;
    int column_ = 0, row_ = 0;
    double y_ = 0, columnTop_ = 0, bodyTop_ = 0, bodyBottom_ = 0;
    TBlock footer_;
    QVector<QVector<int>> first_, last_; // per group level and row: the group's rows
};

void TPager::groupRanges() {
    const int levels = int(r_.Groups.size());
    first_ = last_ = QVector<QVector<int>>(levels, QVector<int>(rows_));
    QVector<bool> starts(rows_, false);
    for (int g = 0; g < levels; ++g) {
        QString previous;
        for (int row = 0; row < rows_; ++row) {
            const QString key = r_.Groups[g].Key ? r_.Groups[g].Key(allRows(row)) : QString();
            // Starts build up across levels, so a row that starts an outer group also starts every
            // inner group, even when the inner key is unchanged. With outer keys A, A, B and inner
            // keys x, x, x, row 2 starts an inner group too.
            starts[row] = starts[row] || row == 0 || key != previous;
            previous = key;
            // Each row gets its group's first row, carried down from the row above.
            first_[g][row] = starts[row] ? row : first_[g][row - 1];
        }
        // Walking backwards, a row ends its group when it is the last row or when the next row
        // starts a group.
        for (int row = rows_ - 1; row >= 0; --row)
            last_[g][row] = row == rows_ - 1 || starts[row + 1] ? row : last_[g][row + 1];
    }
}

std::optional<TLaidReport> TPager::Run(const TLayoutProgress& AProgress) {
    out_.Title = r_.Title;
    out_.Layout = r_.PageLayout();
    // With no rows and no PrintIfEmpty, the result has a title and a layout but no pages.
    if (rows_ == 0 && !r_.PrintIfEmpty) return out_;
    groupRanges();
    if (r_.ColumnHeader) {
        QVector<TBlock> blocks;
        measureTree(*r_.ColumnHeader, allRows(0), blocks);
        // Example: A4 portrait has 297 − 15 − 15 = 267 mm between the margins. A header whose
        // blocks total more than 133.5 mm prints its children only once.
        double total = 0;
        for (const TBlock& b : blocks)
            total += b.Height;
        // a header that would leave the body less than half the page
        headerChildrenRepeat_ =
            total <= (paper_.height() - margins_.top() - margins_.bottom()) / 2 + kEps;
    }
    startPage();
    // When the children do not repeat, they print once at the start of the first page's body,
    // before the title band.
    if (r_.ColumnHeader && !headerChildrenRepeat_)
        for (const TReportBand& child : r_.ColumnHeader->Children)
            place(child, TBandKind::ColumnHeader, allRows(0));
    if (r_.TitleBand) place(*r_.TitleBand, TBandKind::Title, allRows(0));
    const int levels = int(r_.Groups.size());
    for (row_ = 0; row_ < rows_; ++row_) {
        // Progress is reported every 20 rows. A false answer abandons the layout and returns
        // nullopt.
        if (AProgress && row_ % 20 == 0 && !AProgress(row_, rows_)) return std::nullopt;
        for (int g = 0; g < levels; ++g) {
            // Only levels whose group starts at this row print a header, outermost first.
            if (first_[g][row_] != row_) continue;
            const TReportGroup& group = r_.Groups[g];
            // The page is closed only after the first row, and only if something is already in the
            // body.
            if (group.NewPage && row_ > 0 && bodyUsed()) {
                endPage();
                startPage();
            }
            // The detail's least height is kept free below the header, so that a header does not
            // end a column without a row under it.
            place(group.Header, TBandKind::GroupHeader, ctx(row_, row_, last_[g][row_]),
                  r_.Detail.Height);
        }
        place(r_.Detail, TBandKind::Detail, ctx(row_, row_, row_));
        // Footers close innermost first, each summing over its own group's rows.
        for (int g = levels - 1; g >= 0; --g)
            if (last_[g][row_] == row_ && r_.Groups[g].Footer)
                place(*r_.Groups[g].Footer, TBandKind::GroupFooter,
                      ctx(row_, first_[g][row_], row_));
    }
    // The summary reads the last row. With no rows this is 0, which ctx still turns into -1.
    row_ = std::max(0, rows_ - 1);
    if (r_.Summary) place(*r_.Summary, TBandKind::Summary, allRows(row_));
    endPage();
    // This final progress call's answer is ignored.
    if (AProgress) AProgress(rows_, rows_);
    return out_;
}

void TPager::startPage() {
    out_.Pages.append(TLaidPage());
    y_ = paper_.top() + margins_.top();
    column_ = 0;
    // the column headings hang below the page header as its children
    if (r_.PageHeader) placeAcross(*r_.PageHeader, TBandKind::PageHeader, allRows(row_));
    // Every column, including those after a nextColumn, starts at this height, below the page
    // header.
    columnTop_ = y_;
    placeColumnHeader();
    bodyTop_ = y_;
    bodyBottom_ = paper_.bottom() - margins_.bottom();
    footer_ = TBlock();
    if (r_.PageFooter) {
        // The footer is measured once per page with the current row. It is reserved by raising
        // bodyBottom_, and endPage puts it there, directly above the bottom margin.
        footer_ = measure(*r_.PageFooter, allRows(row_));
        bodyBottom_ -= footer_.Height;
    }
}

void TPager::placeAcross(const TReportBand& ABand, TBandKind AKind, const TReportContext& ACtx) {
    const TBlock b = measure(ABand, ACtx);
    if (!b.Collapsed) {
        // Column -1 marks items that span the whole page width.
        put(b, AKind, paper_.left() + margins_.left(), y_, -1);
        y_ += b.Height;
    }
    // Children are placed even when their parent collapsed.
    for (const TReportBand& child : ABand.Children)
        placeAcross(child, AKind, ACtx);
}

void TPager::placeColumnHeader() {
    if (!r_.ColumnHeader) return;
    QVector<TBlock> blocks;
    if (headerChildrenRepeat_)
        measureTree(*r_.ColumnHeader, allRows(row_), blocks);
    else if (TBlock b = measure(*r_.ColumnHeader, allRows(row_)); !b.Collapsed)
        blocks.append(std::move(b));
    for (const TBlock& b : blocks) {
        put(b, TBandKind::ColumnHeader, columnX(), y_, column_);
        y_ += b.Height;
    }
}

void TPager::endPage() {
    if (r_.PageFooter)
        put(footer_, TBandKind::PageFooter, paper_.left() + margins_.left(), bodyBottom_, -1);
}

void TPager::nextColumn() {
    // Inside the page, this moves to the next column's top and repeats the column header. After
    // the last column it closes the page and starts a new one, which places its own headers.
    if (column_ + 1 < columns_) {
        ++column_;
        y_ = columnTop_;
        placeColumnHeader();
        return;
    }
    endPage();
    startPage();
}

void TPager::put(const TBlock& ABlock, TBandKind AKind, double AX, double AY, int AColumn) {
    TLaidPage& page = out_.Pages.last();
    for (const TPiece& p : ABlock.Pieces) {
        TLaidItem item = p.Item;
        // A stretching rule reaches the block's final height minus its pad, but never above its
        // own top.
        if (p.Role == TPiece::StretchRule)
            item.Rect.setBottom(std::max(item.Rect.top(), ABlock.Height - p.Pad));
        // Pieces are relative to the band's top left, and AX and AY move them onto the page.
        item.Rect.translate(AX, AY);
        item.Band = AKind;
        item.Column = AColumn;
        page.Items.append(item);
    }
}

void TPager::measureTree(const TReportBand& ABand, const TReportContext& ACtx,
                         QVector<TBlock>& AOut) const {
    TBlock b = measure(ABand, ACtx);
    // A collapsed band adds no block, but its children are still measured.
    if (!b.Collapsed) AOut.append(std::move(b));
    for (const TReportBand& child : ABand.Children)
        measureTree(child, ACtx, AOut);
}

void TPager::place(const TReportBand& ABand, TBandKind AKind, const TReportContext& ACtx,
                   double AKeep) {
    QVector<TBlock> blocks;
    measureTree(ABand, ACtx, blocks);
    // a band stays with its children when they fit in one column together
    double total = AKeep;
    for (const TBlock& b : blocks)
        total += b.Height;
    // The band moves on only when it, its children and AKeep together do not fit in what is left
    // but would fit in an empty column. Example: 25 mm needed with 20 mm left and a 240 mm body
    // moves on; 300 mm needed stays and splits.
    if (total > bodyBottom_ - y_ + kEps && total <= bodyBottom_ - bodyTop_ + kEps && !atColumnTop())
        nextColumn();
    for (const TBlock& b : blocks)
        placeBlock(b, AKind);
}

void TPager::placeBlock(TBlock ABlock, TBandKind AKind) {
    for (;;) {
        const double x = columnX();
        const double room = bodyBottom_ - y_;
        if (ABlock.Height <= room + kEps) {
            put(ABlock, AKind, x, y_, column_);
            y_ += ABlock.Height;
            return;
        }
        // Too tall for what is left: stretching text continues in the next
        // column, leaving no single line behind or alone at the top.
        double cut = room;
        const int here = linesWithin(ABlock, room);
        // The block is not split here when the room is below what its fixed items need, or when
        // fewer than two lines would stay or fewer than two would move on. Example: with 5 lines
        // and only 1 fitting, the whole block moves to the next column.
        if (room + kEps < ABlock.MinHeight || here < kMinLines ||
            linesWithin(ABlock, ABlock.Height) - here < kMinLines) {
            // A column that already holds something gives way to the next column, and the block is
            // tried again there.
            if (!atColumnTop()) {
                nextColumn();
                continue;
            }
            // even an empty column is too short: it takes what it can, at
            // least one line, so that the report always goes on
            cut = std::max(room, ABlock.MinHeight);
            if (linesWithin(ABlock, cut) == 0) cut = firstLineBottom(ABlock);
        }
        // When the cut reaches the block's height, the block is placed whole, even if that runs
        // past bodyBottom_.
        if (cut + kEps >= ABlock.Height) {
            put(ABlock, AKind, x, y_, column_);
            y_ += ABlock.Height;
            return;
        }
        const auto [part, rest] = split(ABlock, cut);
        put(part, AKind, x, y_, column_);
        y_ += part.Height;
        // A rest without lines holds only stretching rules and the band's pad, so it is not
        // carried on.
        if (linesWithin(rest, rest.Height) == 0) return; // only the band's bottom margin was left
        ABlock = rest;
        // The rest has no fixed items and a MinHeight of 0, so in the next column it splits only
        // on its lines.
        nextColumn();
    }
}

} // namespace

std::optional<TLaidReport> UF_LayoutReport(const TReport& AReport,
                                           const TLayoutProgress& AProgress) {
    // The time is taken once, so every date-time expression on every page shows the same moment.
    return TPager(AReport, UF_Now()).Run(AProgress);
}
