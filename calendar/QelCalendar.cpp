/*
 * A month calendar widget laid out as a 7 x 7 grid: row 0 holds no day, and rows 1 to 6 show the
 * 42 days from FStartDate. Day index i sits at column i % 7 and row i / 7 + 1, and FData holds one
 * record per index. Setting the year or month recomputes the range and moves the selection to the
 * first grid day. Mouse and keys move the selection (FCol, FRow) through UP_MoveTo, which with a
 * click sets FDate and emits OnClick. Cell sizes, fonts, metrics and laid-out texts are cached
 * lazily and dropped when the size or font changes.
 */
#include "calendar/QelCalendar.h"

#include "core/lib/Clock.h"
#include "core/lib/LarkLib.h"

#include <QFontInfo>
#include <QKeyEvent>
#include <QMouseEvent>

TQelCalendar::TQelCalendar(QWidget* AOwner)
    : QWidget(AOwner), FLunar(std::make_unique<TQelLunar>()),
      FFocusedColor(UF_IntToColor(12632256)), FInvalidColor(UF_IntToColor(8421504)),
      FLineColor(UF_IntToColor(12632256)), FSatColor(UF_IntToColor(16711680)),
      FSunColor(UF_IntToColor(255)), FColor(G_ClrWindow), FFixedColor(G_ClrTitle),
      FFontColor(G_ClrText) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (!G_FontName.isEmpty()) {
        QFont f = ::UF_Font(G_FontName);
        if (G_FontSize > 0) f.setPointSize(G_FontSize);
        setFont(f);
    }
    const QDate today = UF_Today();
    FYear = today.year();
    FMonth = today.month();
    // no virtual calls while constructing: a derived class is not there yet
    for (TQelData& d : FData)
        d = TQelData::Cleared(FColor);
    // The range is set before FDate, so the selection starts on the first grid cell, which may lie
    // in the previous month. The move is made without a click, so no OnClick is emitted while
    // constructing.
    setRange();
    FDate = FStartDate;
    UP_MoveTo(0, 1, false);
}

TQelCalendar::~TQelCalendar() = default;

// Copies the range only; CalcDateRange adds the move of the selection.
void TQelCalendar::setRange() {
    const TQelRange r = UF_CalcDateRange(FYear, FMonth);
    FStartDate = r.StartDate;
    FEndDate = r.EndDate;
    FStartPos = r.StartPos;
    FEndPos = r.EndPos;
}

void TQelCalendar::CalcDateRange() {
    setRange();
    GoToDate(FStartDate);
}

void TQelCalendar::SetYear(int AValue) {
    // A year the date type cannot hold would leave the grid without days.
    if (AValue == FYear || !QDate(AValue, FMonth, 1).isValid()) return;
    FYear = AValue;
    CalcDateRange();
    update();
}

void TQelCalendar::SetMonth(int AValue) {
    // A month outside 1 to 12 makes an invalid date and is ignored. For example, SetMonth(13)
    // changes nothing.
    if (AValue == FMonth || !QDate(FYear, AValue, 1).isValid()) return;
    FMonth = AValue;
    CalcDateRange();
    update();
}

void TQelCalendar::SetFixedHeight(int AValue) {
    if (AValue == FFixedHeight || AValue < 0) return;
    FFixedHeight = AValue;
    // No widget size equals (-1, -1), so the next UF_Sizes call must recompute the sizes.
    FSizedFor = QSize(-1, -1);
    update();
}

void TQelCalendar::UP_SetBitmap(int AIndex, const QPixmap& AValue) {
    QPixmap& b = FBitmaps[size_t(AIndex)];
    // An equal cacheKey means the same pixmap data, so the copy and the repaint are skipped.
    if (b.cacheKey() == AValue.cacheKey()) return;
    b = AValue.copy(); // the caller keeps its own picture
    update();
}

TQelData TQelCalendar::GetData(const QDate& ADate) const {
    // A date outside the grid gives an index Data rejects. For example, the day before FStartDate
    // gives -1 and a default TQelData.
    return Data(int(FStartDate.daysTo(ADate)));
}

TQelData TQelCalendar::Data(int AIndex) const {
    if (AIndex < 0 || AIndex > 41) return {};
    return FData[size_t(AIndex)];
}

void TQelCalendar::SetData(int AIndex, const TQelData& AData) {
    if (AIndex < 0 || AIndex > 41) return;
    TQelData& d = FData[size_t(AIndex)];
    // Unchanged data causes no repaint, and a change repaints only that cell.
    if (d == AData) return;
    d = AData;
    UP_UpdateCell(AIndex);
}

void TQelCalendar::SetData(const QDate& ADate, const TQelData& AData) {
    if (ADate < FStartDate || ADate > FEndDate) return;
    SetData(int(FStartDate.daysTo(ADate)), AData);
}

void TQelCalendar::SetText(const QDate& ADate, const QString& AText1, const QString& AText2,
                           const QString& AText3, bool AToday, bool AOffDay, bool AMarking1,
                           bool AMarking2, bool AMarking3, const QColor& AColor) {
    SetData(ADate, TQelData{AColor, AOffDay, AToday, AMarking1, AMarking2, AMarking3, AText1,
                            AText2, AText3});
}

void TQelCalendar::GoToDate(const QDate& ADate) {
    // Moves without a click, so no OnClick. For example, index 9 gives column 2, row 2.
    if (!ADate.isValid() || ADate < FStartDate || ADate > FEndDate) return;
    const int i = int(FStartDate.daysTo(ADate));
    FDate = ADate;
    UP_MoveTo(i % 7, i / 7 + 1, false);
    update();
}

void TQelCalendar::UpdateCalendar() {
    // A FDate outside the range leaves FCol and FRow where they are.
    if (FDate.isValid() && FDate >= FStartDate && FDate <= FEndDate) {
        const int i = int(FStartDate.daysTo(FDate));
        UP_MoveTo(i % 7, i / 7 + 1, false);
    }
    update();
}

void TQelCalendar::ClearText() {
    // Clears all 42 records to the current background colour; the selection is kept.
    for (TQelData& d : FData)
        d = TQelData::Cleared(FColor);
    update();
    UpdateCalendar();
}

int TQelCalendar::GetLunarDate(const QDate& ADate) const {
    return FLunar ? FLunar->GetLunarI(ADate) : 0;
}

void TQelCalendar::UP_UpdateCell(int AIndex) {
    update(CellRect(AIndex % 7, AIndex / 7 + 1));
}

void TQelCalendar::UP_MoveTo(int ACol, int ARow, bool AClick) {
    // Row 0 is never selected. For example, (9, 0) becomes (6, 1). Both the old and new cells are
    // repainted, and with AClick OnClick is emitted even when nothing moved.
    ACol = qBound(0, ACol, 6);
    ARow = qBound(1, ARow, 6);
    const bool moved = ACol != FCol || ARow != FRow;
    if (moved) {
        UP_UpdateCell((FRow - 1) * 7 + FCol);
        FCol = ACol;
        FRow = ARow;
        UP_UpdateCell((FRow - 1) * 7 + FCol);
    }
    if (AClick) Click();
}

void TQelCalendar::Click() {
    // The date first, so that a handler of OnClick reads the day just chosen.
    FDate = FStartDate.addDays(FCol + (FRow - 1) * 7);
    emit OnClick();
}

QRect TQelCalendar::CellRect(int ACol, int ARow) const {
    // Row 0 is accepted here, unlike in UP_MoveTo. A cell's x is the sum of the widths before it,
    // so column 2 starts at ColWidths[0] + ColWidths[1].
    if (ACol < 0 || ACol > 6 || ARow < 0 || ARow > 6) return {};
    const TQelSizes& s = UF_Sizes();
    int x = 0, y = 0;
    for (int c = 0; c < ACol; ++c)
        x += s.ColWidths[size_t(c)];
    for (int r = 0; r < ARow; ++r)
        y += s.RowHeights[size_t(r)];
    return QRect(x, y, s.ColWidths[size_t(ACol)], s.RowHeights[size_t(ARow)]);
}

QPoint TQelCalendar::UF_CellAt(const QPoint& APos) const {
    // Scans all 49 cells, row 0 included; a point in no cell gives (-1, -1).
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c)
            if (CellRect(c, r).contains(APos)) return {c, r};
    return {-1, -1};
}

const TQelSizes& TQelCalendar::UF_Sizes() const {
    // Recomputed only when the widget size differs from the size the cached values were made for.
    if (FSizedFor != size()) {
        FSizes = UF_CalcCellSizes(width(), height(), FFixedHeight);
        FSizedFor = size();
    }
    return FSizes;
}

void TQelCalendar::resizeEvent(QResizeEvent*) {
    update();
}

void TQelCalendar::mousePressEvent(QMouseEvent* AEvent) {
    if (AEvent->button() != Qt::LeftButton) return QWidget::mousePressEvent(AEvent);
    setFocus(Qt::MouseFocusReason);
    const QPoint cell = UF_CellAt(AEvent->position().toPoint());
    // Row 0 and points outside every cell (y = -1) select nothing, though focus is still taken.
    if (cell.y() >= 1) UP_MoveTo(cell.x(), cell.y(), true);
}

void TQelCalendar::mouseDoubleClickEvent(QMouseEvent* AEvent) {
    if (AEvent->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(AEvent);
    const QPoint cell = UF_CellAt(AEvent->position().toPoint());
    // A double click on another cell first selects it and emits OnClick, then OnDblClick. On the
    // selected cell only OnDblClick follows, because the press before it has already clicked.
    if (cell.y() >= 1 && (cell.x() != FCol || cell.y() != FRow))
        UP_MoveTo(cell.x(), cell.y(), true);
    emit OnDblClick();
}

void TQelCalendar::keyPressEvent(QKeyEvent* AEvent) {
    int key = AEvent->key();
    emit OnKeyDown(key, AEvent->modifiers());
    if (key == 0) return;
    const bool ctrl = AEvent->modifiers() & Qt::ControlModifier;
    int col = FCol, row = FRow;
    switch (key) {
    case Qt::Key_Left:
        --col;
        break;
    case Qt::Key_Right:
        ++col;
        break;
    case Qt::Key_Up:
        --row;
        break;
    case Qt::Key_Down:
        ++row;
        break;
    case Qt::Key_Home:
        col = 0;
        if (ctrl) row = 1;
        break;
    case Qt::Key_End:
        col = 6;
        if (ctrl) row = 6;
        break;
    case Qt::Key_PageUp:
        row = 1;
        break;
    case Qt::Key_PageDown:
        row = 6;
        break;
    default: {
        const QString text = AEvent->text();
        // Keys with no text go to QWidget. Other text keys emit their first character through
        // OnKeyPress and never move the selection.
        if (text.isEmpty()) return QWidget::keyPressEvent(AEvent);
        QChar ch = text.at(0);
        emit OnKeyPress(ch);
        return;
    }
    }
    // No wrapping: Right on column 6 stays on column 6. OnClick follows only when the cell really
    // changes.
    col = qBound(0, col, 6);
    row = qBound(1, row, 6);
    if (col != FCol || row != FRow) UP_MoveTo(col, row, true);
}

void TQelCalendar::focusInEvent(QFocusEvent* AEvent) {
    QWidget::focusInEvent(AEvent);
    emit OnEnter();
}

void TQelCalendar::focusOutEvent(QFocusEvent* AEvent) {
    QWidget::focusOutEvent(AEvent);
    emit OnExit();
}

void TQelCalendar::changeEvent(QEvent* AEvent) {
    // Line spacing and laid-out texts follow the new font too.
    if (AEvent->type() == QEvent::FontChange) UP_FontChanged();
    QWidget::changeEvent(AEvent);
}

void TQelCalendar::UP_FontChanged() {
    for (auto& f : FFonts)
        f.reset();
    for (auto& m : FMetrics)
        m.reset();
    for (auto& c : FTextCache)
        c.clear();
    // -1 makes UF_FontPixels read the pixel size again on its next call.
    FFontPixels = -1;
    update();
}

int TQelCalendar::UF_FontPixels() const {
    if (FFontPixels < 0) FFontPixels = QFontInfo(font()).pixelSize();
    return FFontPixels;
}

const QStaticText& TQelCalendar::UF_StaticText(const QString& AText, int AStyle) const {
    // Only the low four bits of AStyle pick the cache, as they do the font and metrics slots. A
    // caller should use the returned reference before the next call with the same style, since a
    // later insert or clear can move or drop it.
    QHash<QString, QStaticText>& cache = FTextCache[size_t(AStyle & 15)];
    auto it = cache.constFind(AText);
    if (it != cache.constEnd()) return *it;
    // The whole cache is dropped at once, once it holds more than 4,000 texts.
    if (cache.size() > 4000) cache.clear(); // texts of months long gone
    QStaticText t(AText);
    t.setTextFormat(Qt::PlainText);
    // Laid out once with the styled font and no transform, so repeated drawing reuses the layout.
    t.prepare(QTransform(), UF_Font(AStyle));
    return *cache.insert(AText, t);
}

int TQelCalendar::UF_BaseStyle() const {
    const QFont& f = font();
    return (f.bold() ? fsBold : 0) | (f.italic() ? fsItalic : 0) |
           (f.underline() ? fsUnderline : 0) | (f.strikeOut() ? fsStrikeOut : 0);
}

const QFont& TQelCalendar::UF_Font(int AStyle) const {
    std::optional<QFont>& f = FFonts[size_t(AStyle & 15)];
    if (!f) f = UF_StyledFont(font(), AStyle);
    return *f;
}

const QFontMetrics& TQelCalendar::UF_Metrics(int AStyle) const {
    std::optional<QFontMetrics>& m = FMetrics[size_t(AStyle & 15)];
    // Built from the cached styled font, with this widget as the paint device.
    if (!m) m.emplace(UF_Font(AStyle), this);
    return *m;
}
