/*
 * Draws a strip of texts lined up under the columns of a table view, each right-aligned within its
 * column's width. The constructor repaints the strip whenever a header section is resized or
 * moved, or the grid scrolls sideways, so the texts follow the columns. SetTexts repaints only
 * when the list actually changes.
 */
#include "modules/taxes/TaxFooter.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

TTaxFooter::TTaxFooter(QTableView* AGrid, QWidget* AParent)
    : QWidget(AParent), Background(0xF4, 0xFA, 0xFF), TextColor(Qt::gray), grid_(AGrid) {
    setFixedHeight(22);
    QHeaderView* h = grid_->horizontalHeader();
    connect(h, &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
    connect(h, &QHeaderView::sectionMoved, this, qOverload<>(&QWidget::update));
    connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            qOverload<>(&QWidget::update));
}

void TTaxFooter::SetTexts(const QStringList& ATexts) {
    if (ATexts == texts_) return;
    texts_ = ATexts;
    update();
}

void TTaxFooter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Background);
    p.setPen(QColor(0xC0, 0xC0, 0xC0));
    p.drawLine(0, 0, width(), 0);
    p.setPen(TextColor);
    p.setFont(grid_->font());
    // This is the viewport's left edge in this widget's coordinates, found through the window both
    // share. columnViewportPosition is relative to the viewport and already reflects scrolling, so
    // adding it puts each text under its column.
    const int left =
        grid_->viewport()->mapTo(window(), QPoint(0, 0)).x() - mapTo(window(), QPoint(0, 0)).x();
    for (int c = 0; c < texts_.size(); ++c) {
        // Empty texts and hidden columns are skipped, and a text list shorter than the column
        // count leaves the remaining columns blank.
        if (texts_[c].isEmpty() || grid_->isColumnHidden(c)) continue;
        const QRect r(left + grid_->columnViewportPosition(c), 1, grid_->columnWidth(c),
                      height() - 1);
        p.drawText(r.adjusted(3, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, texts_[c]);
    }
}
