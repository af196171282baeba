/*
 * Stacks a group-by box, a TDBGrid and a footer into one panel. TGroupByBox accepts header drags
 * carrying a column index and inserts that column into the grid's GroupColumns. It rebuilds its
 * buttons on GroupingChanged, and clicking a button ungroups that column. TGridFooter paints each
 * visible column's footer text under the grid's sections and repaints on content changes, section
 * resizes and horizontal scrolling. TGridPanel keeps the box and footer hidden until asked and
 * enables header dragging together with the box.
 */
#include "core/grid/GridPanel.h"

#include "core/grid/DBGrid.h"
#include "core/grid/GridHeader.h"
#include "core/grid/GridStyle.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
int droppedColumn(const QMimeData* AMime, const TDBGrid* AGrid) {
    if (!AMime || !AMime->hasFormat(QLatin1String(C_GridColumnMime))) return -1;
    bool ok = false;
    const int c = AMime->data(QLatin1String(C_GridColumnMime)).toInt(&ok);
    // A drop counts only when the data parses as an in-range integer and that column allows
    // grouping; otherwise the result is -1.
    return ok && c >= 0 && c < AGrid->ColumnCount() && AGrid->Column(c).Grouping ? c : -1;
}
} // namespace

// ---- TGroupByBox -------------------------------------------------------------

TGroupByBox::TGroupByBox(TDBGrid* AGrid, QWidget* AParent) : QFrame(AParent), grid_(AGrid) {
    setAcceptDrops(true);
    setFixedHeight(30);
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    lay_ = new QHBoxLayout(this);
    lay_->setContentsMargins(6, 3, 6, 3);
    lay_->setSpacing(4);
    hint_ = new QLabel(QStringLiteral("그룹으로 묶을 열의 제목을 이곳으로 끌어 놓으십시오."), this);
    lay_->addWidget(hint_);
    lay_->addStretch(1);
    connect(grid_, &TDBGrid::GroupingChanged, this, &TGroupByBox::Rebuild);
}

void TGroupByBox::SetStyle(const TGridStyle* AStyle) {
    style_ = AStyle;
    if (!style_) return;
    QPalette p = palette();
    p.setColor(QPalette::Window, style_->Color);
    if (style_->TextColor.isValid()) p.setColor(QPalette::WindowText, style_->TextColor);
    setPalette(p);
    hint_->setFont(style_->Font);
}

void TGroupByBox::Rebuild() {
    // Every tool button is deleted and rebuilt in GroupColumns order; the hint shows only while
    // nothing is grouped.
    for (QToolButton* b : findChildren<QToolButton*>())
        delete b;
    const QList<int> cols = grid_->GroupColumns();
    hint_->setVisible(cols.isEmpty());
    int at = 0;
    for (int c : cols) {
        auto* b = new QToolButton(this);
        b->setText(grid_->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() +
                   QStringLiteral("  ✕"));
        b->setToolTip(QStringLiteral("누르면 이 열의 그룹을 풉니다."));
        b->setFocusPolicy(Qt::NoFocus);
        // The grouping is read at click time, so c is removed from the current list, not the one
        // at build time.
        connect(b, &QToolButton::clicked, this, [this, c] {
            QList<int> now = grid_->GroupColumns();
            now.removeAll(c);
            grid_->GroupBy(now);
        });
        lay_->insertWidget(at++, b);
        b->show();
    }
}

void TGroupByBox::dragEnterEvent(QDragEnterEvent* AEvent) {
    const int c = droppedColumn(AEvent->mimeData(), grid_);
    // Columns that are already grouped are refused on enter, so no drop is offered.
    if (c >= 0 && !grid_->GroupColumns().contains(c))
        AEvent->acceptProposedAction();
    else
        AEvent->ignore();
}

void TGroupByBox::dropEvent(QDropEvent* AEvent) {
    const int c = droppedColumn(AEvent->mimeData(), grid_);
    if (c < 0) return;
    QList<int> cols = grid_->GroupColumns();
    if (cols.contains(c)) return;
    // dropped left of a grouped column's button: grouped before it
    int at = int(cols.size());
    const QList<QToolButton*> buttons = findChildren<QToolButton*>();
    for (int i = 0; i < cols.size() && i < buttons.size(); ++i)
        for (QToolButton* b : buttons)
            if (lay_->indexOf(b) == i && AEvent->position().x() < b->geometry().center().x()) {
                at = qMin(at, i);
            }
    cols.insert(at, c);
    grid_->GroupBy(cols);
    AEvent->acceptProposedAction();
}

// ---- TGridFooter -------------------------------------------------------------

TGridFooter::TGridFooter(TDBGrid* AGrid, QWidget* AParent) : QWidget(AParent), grid_(AGrid) {
    setFixedHeight(22);
    connect(grid_, &TDBGrid::ContentChanged, this, qOverload<>(&QWidget::update));
    connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this,
            qOverload<>(&QWidget::update));
    connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            qOverload<>(&QWidget::update));
}

void TGridFooter::SetStyle(const TGridStyle* AStyle) {
    style_ = AStyle;
    update();
}

void TGridFooter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor back = style_ ? style_->Color : palette().color(QPalette::Window);
    p.fillRect(rect(), back);
    p.setPen(QColor(0xC0, 0xC0, 0xC0));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (style_) p.setFont(style_->Font);
    p.setPen(style_ && style_->TextColor.isValid() ? style_->TextColor
                                                   : palette().color(QPalette::WindowText));
    const QHeaderView* h = grid_->horizontalHeader();
    // the grid's frame and viewport offset
    const int dx = grid_->viewport()->mapTo(grid_, QPoint(0, 0)).x() + grid_->x() - x();
    for (int c = 0; c < grid_->ColumnCount(); ++c) {
        if (h->isSectionHidden(c)) continue;
        const QString t = grid_->FooterText(c);
        if (t.isEmpty()) continue;
        // sectionViewportPosition already includes horizontal scrolling, so the text follows
        // scrolled columns, with 3 px padding each side.
        const QRect r(dx + h->sectionViewportPosition(c) + 3, 0, h->sectionSize(c) - 6, height());
        // Only the column's horizontal alignment is kept; vertical centring is always applied.
        const Qt::Alignment a = grid_->Column(c).Alignment & Qt::AlignHorizontal_Mask;
        p.drawText(r, static_cast<int>((a | Qt::AlignVCenter).toInt()), t);
    }
}

// ---- TGridPanel --------------------------------------------------------------

TGridPanel::TGridPanel(QWidget* AParent) : QWidget(AParent) {
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    grid_ = new TDBGrid(this);
    box_ = new TGroupByBox(grid_, this);
    footer_ = new TGridFooter(grid_, this);
    lay->addWidget(box_);
    lay->addWidget(grid_, 1);
    lay->addWidget(footer_);
    box_->hide();
    footer_->hide();
}

void TGridPanel::SetGroupBoxVisible(bool AOn) {
    box_->setVisible(AOn);
    // Header dragging is enabled only while the box that accepts the drop is visible.
    static_cast<TGridHeader*>(grid_->horizontalHeader())->DragToGroup = AOn;
}

void TGridPanel::SetFooterVisible(bool AOn) {
    footer_->setVisible(AOn);
}

void TGridPanel::SetPanelStyles(const TGridStyle* AFooter, const TGridStyle* AGroupBox) {
    footer_->SetStyle(AFooter);
    box_->SetStyle(AGroupBox);
    // Group rows in the grid share the footer's style.
    grid_->SetGroupRowStyle(AFooter);
}
