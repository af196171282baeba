/*
 * Shows each record of a model as a card in a QListView, built from fields_ grouped into lines by
 * Line. layoutCard is the single layout routine: the delegate calls it both for size hints, whose
 * heights are cached per row in heights_, and for painting. heights_ is cleared whenever the
 * model, the width or the field list changes. With a query attached, the focused card and the
 * query's current record follow each other, and syncing_ stops the echo. A read-only text editor
 * is laid over the focused card's clipped memo and re-placed after each scroll, relayout or focus
 * change.
 */
#include "core/grid/CardView.h"

#include "core/db/Query.h"
#include "core/db/QueryModel.h"
#include "core/lib/LarkLib.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {
// All card geometry is in pixels.
constexpr int kPad = 3;    // inside a card, around its cells
constexpr int kMargin = 2; // between cards and the view's edges
constexpr int kTextFlags = Qt::TextWordWrap;
} // namespace

class TCardDelegate : public QStyledItemDelegate {
public:
    explicit TCardDelegate(TCardView* AView) : QStyledItemDelegate(AView), v_(AView) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& AIndex) const override {
        // Heights are computed once per row at the current width; resetSizes clears the cache
        // whenever that width or the content can change.
        auto it = v_->heights_.constFind(AIndex.row());
        if (it == v_->heights_.constEnd()) {
            int h = 0;
            v_->layoutCard(AIndex.row(), v_->cardWidth(), h);
            it = v_->heights_.insert(AIndex.row(), h);
        }
        return QSize(v_->cardWidth(), *it);
    }

    void paint(QPainter* P, const QStyleOptionViewItem& AOption,
               const QModelIndex& AIndex) const override {
        int h = 0;
        // The card is inset by kMargin, while cell rectangles from layoutCard are relative to the
        // item's top-left and already include that margin.
        const QRect card = AOption.rect.adjusted(kMargin, kMargin, -kMargin, -kMargin);
        const auto cells = v_->layoutCard(AIndex.row(), v_->cardWidth(), h);
        const bool current = AIndex == v_->currentIndex();
        P->save();
        P->fillRect(card, current ? G_ClrFocused : QColor(Qt::white));
        for (const auto& c : cells) {
            const QRect r = c.Rect.translated(AOption.rect.topLeft());
            if (c.Field->Line == 0) P->fillRect(r, current ? G_ClrSelected : G_ClrTitle);
            if (c.Field->Kind == TCardField::Image) {
                const QImage img =
                    v_->cellValue(AIndex.row(), *c.Field, Qt::DecorationRole).value<QImage>();
                if (img.isNull()) continue;
                // Images are only ever scaled down, to the cell width; a narrower image keeps its
                // size, centred horizontally at the cell's top.
                const QImage shown = img.width() > r.width()
                                         ? img.scaledToWidth(r.width(), Qt::SmoothTransformation)
                                         : img;
                QRect at(QPoint(), shown.size());
                at.moveCenter(r.center());
                at.moveTop(r.top());
                P->drawImage(at, shown);
                continue;
            }
            QFont f = v_->font();
            f.setBold(c.Field->Bold);
            P->setFont(f);
            P->setPen(c.Field->Line == 0 && current ? G_ClrSelectedText : G_ClrText);
            // The clip keeps wrapped text that outgrows a capped cell from spilling into the cells
            // below.
            P->setClipRect(r);
            P->drawText(r.adjusted(kPad, kPad, -kPad, -kPad), int(c.Field->Align) | kTextFlags,
                        v_->cellValue(AIndex.row(), *c.Field).toString());
            P->setClipping(false);
        }
        P->setPen(QPen(current ? G_ClrSelected : G_ClrBorder, current ? 2 : 1));
        P->drawRect(card.adjusted(0, 0, -1, -1));
        P->restore();
    }

private:
    TCardView* v_;
};

TCardView::TCardView(QWidget* AParent) : QListView(AParent), delegate_(new TCardDelegate(this)) {
    setItemDelegate(delegate_);
    // Adjust relays the list out on resize, and non-uniform sizes let each card take its own
    // height.
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(false);
    // Per-pixel scrolling keeps cards taller than the viewport reachable.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The view never opens editors; cards are activated through CardActivated instead.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

void TCardView::SetDataSet(TQuery* AQuery) {
    q_ = AQuery;
    // The model is parented to the view, so the view frees it.
    ownModel_ = new TQueryModel(AQuery, this);
    SetSourceModel(ownModel_);
    connect(AQuery, &TQuery::CurrentChanged, this, [this](int ARow) {
        // syncing_ is set while currentChanged moves the query itself, so that move is not echoed
        // back here.
        if (!syncing_) SetCurrentRow(ARow);
    });
}

void TCardView::SetSourceModel(QAbstractItemModel* AModel) {
    setModel(AModel);
    connect(AModel, &QAbstractItemModel::modelReset, this, [this] {
        // After a reset, cached heights are stale and the current row is taken from the query's
        // record number, or row 0 without a query.
        resetSizes();
        SetCurrentRow(q_ ? q_->RecNo() : 0);
    });
    connect(AModel, &QAbstractItemModel::rowsInserted, this, [this] { resetSizes(); });
    connect(AModel, &QAbstractItemModel::rowsRemoved, this, [this] { resetSizes(); });
    connect(AModel, &QAbstractItemModel::dataChanged, this, [this] { resetSizes(); });
}

void TCardView::AddField(const TCardField& AField) {
    fields_ << AField;
    std::stable_sort(fields_.begin(), fields_.end(),
                     [](const TCardField& A, const TCardField& B) { return A.Line < B.Line; });
    resetSizes();
}

void TCardView::SetCurrentRow(int ARow) {
    // An out-of-range row leaves the current index alone, but the memo is still re-placed.
    if (!model() || ARow < 0 || ARow >= model()->rowCount()) {
        placeMemo();
        return;
    }
    setCurrentIndex(model()->index(ARow, 0));
}

int TCardView::columnOf(const TCardField& AField) const {
    // With a query set, a field name wins over Column; a name the query lacks gives -1, and the
    // cell shows nothing.
    if (q_ && !AField.FieldName.isEmpty()) return q_->FieldIndex(AField.FieldName);
    return AField.Column;
}

QVariant TCardView::cellValue(int ARow, const TCardField& AField, int ARole) const {
    const int col = columnOf(AField);
    if (!model() || col < 0) return {};
    const QVariant v = model()->index(ARow, col).data(ARole);
    // Only displayed strings pass through UF_EditorText; edit and decoration values come back
    // untouched.
    if (ARole == Qt::DisplayRole && v.typeId() == QMetaType::QString)
        return UF_EditorText(v.toString());
    return v;
}

int TCardView::cardWidth() const {
    // The viewport width minus 1 becomes the card width once it exceeds CardWidth.
    return std::max(CardWidth, viewport()->width() - 1);
}

int TCardView::maxCellHeight() const {
    // With a 500 px viewport and the default gap of 100, cells stop at 400 px; a very short
    // viewport still allows one line plus padding.
    return std::max(fontMetrics().height() + 2 * kPad, viewport()->height() - MaxHeightGap);
}

QList<TCardView::TCell> TCardView::layoutCard(int ARow, int AWidth, int& AHeight) const {
    QList<TCell> cells;
    const int inner = AWidth - 2 * kMargin;
    int y = kMargin;
    // Consecutive fields with the same Line form one line; this needs fields_ sorted by Line,
    // which AddField keeps.
    for (int i = 0; i < fields_.size();) {
        int j = i, fixed = 0, stretch = 0;
        for (; j < fields_.size() && fields_[j].Line == fields_[i].Line; ++j)
            fields_[j].Width > 0 ? fixed += fields_[j].Width : ++stretch;
        // Stretch cells share what the fixed widths leave, each at least 20 px: at AWidth 400 the
        // inner width is 396, so one 100 px cell and two stretch cells give 148 px each.
        const int share = stretch ? std::max(20, (inner - fixed) / stretch) : 0;
        int x = kMargin, lineH = 0;
        const int first = int(cells.size());
        for (int k = i; k < j; ++k) {
            const TCardField& f = fields_[k];
            const int w = f.Width > 0 ? f.Width : share;
            int h;
            if (f.Kind == TCardField::Image) {
                const QImage img = cellValue(ARow, f, Qt::DecorationRole).value<QImage>();
                h = img.isNull()
                        ? 0
                        : (img.width() > w ? img.height() * w / img.width() : img.height());
                h += 2 * kPad;
            } else {
                QFont font = this->font();
                font.setBold(f.Bold);
                // Measuring against an almost unbounded height gives the full wrapped height of
                // the text.
                const QRect b = QFontMetrics(font).boundingRect(QRect(0, 0, w - 2 * kPad, 1 << 20),
                                                                int(f.Align) | kTextFlags,
                                                                cellValue(ARow, f).toString());
                h = std::clamp(b.height(), QFontMetrics(font).height(), 1 << 20) + 2 * kPad;
                // Text cells are capped at maxCellHeight; image cells are not capped.
                h = std::min(h, maxCellHeight());
            }
            lineH = std::max(lineH, h);
            cells << TCell{&f, QRect(x, y, w, 0)};
            x += w;
        }
        for (int k = first; k < cells.size(); ++k)
            cells[k].Rect.setHeight(lineH);
        y += lineH;
        i = j;
    }
    AHeight = y + kMargin;
    return cells;
}

bool TCardView::textClipped(int ARow, const TCell& ACell) const {
    const QString text = cellValue(ARow, *ACell.Field).toString();
    // The text is wrapped at the cell's inner width; the cell counts as clipped when the wrapped
    // text plus padding is taller than the rectangle layoutCard gave it.
    const QRect b = fontMetrics().boundingRect(QRect(0, 0, ACell.Rect.width() - 2 * kPad, 1 << 20),
                                               kTextFlags, text);
    return b.height() + 2 * kPad > ACell.Rect.height();
}

// The focused card's memo, when longer than its cell, is scrolled in place.
void TCardView::placeMemo() {
    const QModelIndex cur = currentIndex();
    if (cur.isValid() && model()) {
        int h = 0;
        for (const TCell& c : layoutCard(cur.row(), cardWidth(), h)) {
            // Only the first clipped memo of the focused card gets the editor; other cells stay as
            // painted text.
            if (c.Field->Kind != TCardField::Memo || !textClipped(cur.row(), c)) continue;
            if (!memo_) {
                // The editor is created once, as a child of the viewport, and is read-only and
                // never takes focus.
                memo_ = new QPlainTextEdit(viewport());
                memo_->setReadOnly(true);
                memo_->setFocusPolicy(Qt::NoFocus);
                memo_->setFrameShape(QFrame::NoFrame);
                memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
                // Filtering its viewport lets a double-click on the memo still activate the card.
                memo_->viewport()->installEventFilter(this);
            }
            const QString text = cellValue(cur.row(), *c.Field).toString();
            // Setting only changed text keeps the scroll position when the same card is placed
            // again.
            if (memo_->toPlainText() != text) memo_->setPlainText(text);
            memo_->setStyleSheet(QStringLiteral("background:%1").arg(G_ClrFocused.name()));
            // Cell coordinates are relative to the card, so they are moved to the current card's
            // place in the viewport and inset 1 px inside the cell.
            memo_->setGeometry(c.Rect.translated(visualRect(cur).topLeft()).adjusted(1, 1, -1, -1));
            memo_->show();
            return;
        }
    }
    if (memo_) memo_->hide();
}

bool TCardView::eventFilter(QObject* AObj, QEvent* AEvent) {
    if (memo_ && AObj == memo_->viewport() && AEvent->type() == QEvent::MouseButtonDblClick) {
        emit CardActivated();
        // The double-click is consumed so the text editor does not also act on it.
        return true;
    }
    return QListView::eventFilter(AObj, AEvent);
}

QString TCardView::UF_CardText() const {
    const int row = currentIndex().row();
    if (row < 0) return {};
    QString out;
    int line = -1;
    for (const TCardField& f : fields_) {
        if (f.Kind == TCardField::Image) continue;
        if (line >= 0) out += f.Line == line ? u'\t' : u'\n';
        line = f.Line;
        out += cellValue(row, f).toString();
    }
    return out;
}

QString TCardView::UF_FieldText(const QString& AFieldName) const {
    const int row = currentIndex().row();
    for (const TCardField& f : fields_)
        if (row >= 0 && f.FieldName == AFieldName) return cellValue(row, f).toString();
    return {};
}

void TCardView::resetSizes() {
    heights_.clear();
}

void TCardView::keyPressEvent(QKeyEvent* AEvent) {
    if ((AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) &&
        AEvent->modifiers() == Qt::NoModifier) {
        // Enter is consumed even when no card is current, so it never reaches the base view.
        if (currentIndex().isValid()) emit CardActivated();
        return;
    }
    QListView::keyPressEvent(AEvent);
}

void TCardView::mouseDoubleClickEvent(QMouseEvent* AEvent) {
    // The base handler runs first so the clicked card becomes current before CardActivated is
    // emitted.
    QListView::mouseDoubleClickEvent(AEvent);
    if (indexAt(AEvent->position().toPoint()).isValid()) emit CardActivated();
}

void TCardView::paintEvent(QPaintEvent* AEvent) {
    QListView::paintEvent(AEvent);
    // The empty text is drawn over the list only when there is no model or it has no rows.
    if (EmptyText.isEmpty() || (model() && model()->rowCount() > 0)) return;
    QPainter p(viewport());
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawText(viewport()->rect().adjusted(4, 8, -4, 0), Qt::AlignHCenter | Qt::AlignTop,
               EmptyText);
}

void TCardView::resizeEvent(QResizeEvent* AEvent) {
    // A new width changes the wrapping, so cached heights are dropped before the base class lays
    // the list out again.
    resetSizes();
    QListView::resizeEvent(AEvent);
}

void TCardView::currentChanged(const QModelIndex& ACurrent, const QModelIndex& APrevious) {
    QListView::currentChanged(ACurrent, APrevious);
    if (q_ && ACurrent.isValid() && q_->RecNo() != ACurrent.row()) {
        syncing_ = true;
        // The query is moved only when it is on another record, and syncing_ keeps its
        // CurrentChanged from setting the row back.
        q_->MoveTo(ACurrent.row());
        syncing_ = false;
    }
    placeMemo();
    // The whole viewport is repainted because both the old and the new card change colour.
    viewport()->update();
    emit CurrentRowChanged(ACurrent.row());
}

void TCardView::scrollContentsBy(int ADx, int ADy) {
    QListView::scrollContentsBy(ADx, ADy);
    // The memo is a child widget at fixed viewport coordinates, so it must follow every scroll and
    // relayout.
    placeMemo();
}

void TCardView::updateGeometries() {
    QListView::updateGeometries();
    placeMemo();
}
