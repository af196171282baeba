/*
 * Extends a grid's horizontal header with per-column filter buttons and dragging a header to the
 * group-by box. Painting and hit-testing both use FilterButtonRect, so the drawn button and the
 * clickable area always match. A left press either emits FilterButtonClicked or arms a drag in
 * pressed_ and pressPos_. Once the drag distance is passed, a move turns that into a QDrag
 * carrying the column index, and a release disarms it.
 */
#include "core/grid/GridHeader.h"

#include "core/grid/DBGrid.h"
#include "core/grid/GridPanel.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

TGridHeader::TGridHeader(TDBGrid* AGrid) : QHeaderView(Qt::Horizontal, AGrid), grid_(AGrid) {}

QRect TGridHeader::FilterButtonRect(int ASection) const {
    // Sections narrower than 24 px get no button.
    if (!grid_->HeaderFilters() || ASection < 0 || ASection >= grid_->ColumnCount() ||
        !grid_->Column(ASection).Filtering || isSectionHidden(ASection))
        return {};
    const int x = sectionViewportPosition(ASection);
    const int w = sectionSize(ASection);
    if (w < 24) return {};
    // The button is 12 px wide, ends 2 px from the section's right edge, and keeps 3 px margins
    // top and bottom.
    return QRect(x + w - 14, 3, 12, height() - 6);
}

void TGridHeader::paintEvent(QPaintEvent* AEvent) {
    QHeaderView::paintEvent(AEvent);
    if (!grid_->HeaderFilters()) return;
    // the filter buttons over the painted sections
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int s = 0; s < count(); ++s) {
        const QRect b = FilterButtonRect(s);
        // Buttons outside the repaint region are skipped.
        if (b.isEmpty() || !AEvent->rect().intersects(b)) continue;
        const bool active = grid_->ColumnFilter(s).Kind != TColumnFilter::All;
        p.setBrush(active ? QColor(0x1E, 0x5A, 0xC8) : QColor(0x80, 0x80, 0x80));
        const QPointF mid = QRectF(b).center();
        const QPointF tri[3] = {
            {mid.x() - 4, mid.y() - 2}, {mid.x() + 4, mid.y() - 2}, {mid.x(), mid.y() + 3}};
        p.drawPolygon(tri, 3);
    }
}

void TGridHeader::mousePressEvent(QMouseEvent* AEvent) {
    // Each press first clears a pending drag, so only a fresh left press inside a groupable
    // section can arm one.
    pressed_ = -1;
    if (AEvent->button() == Qt::LeftButton) {
        const QPoint p = AEvent->position().toPoint();
        const int s = logicalIndexAt(p);
        // A press on the button is consumed; the base header never sees it.
        if (s >= 0 && FilterButtonRect(s).contains(p)) {
            emit FilterButtonClicked(s);
            AEvent->accept();
            return;
        }
        // away from the resize handles: a drag to the group-by box may start
        if (s >= 0 && DragToGroup && grid_->Column(s).Grouping) {
            const int x = sectionViewportPosition(s);
            // The 4 px margins keep presses on the resize handles from arming a drag.
            if (p.x() > x + 4 && p.x() < x + sectionSize(s) - 4) {
                pressed_ = s;
                pressPos_ = p;
            }
        }
    }
    QHeaderView::mousePressEvent(AEvent);
}

void TGridHeader::mouseMoveEvent(QMouseEvent* AEvent) {
    if (pressed_ >= 0 && (AEvent->buttons() & Qt::LeftButton) &&
        (AEvent->position().toPoint() - pressPos_).manhattanLength() >=
            QApplication::startDragDistance()) {
        // pressed_ is cleared before the blocking exec. The payload is the logical column index as
        // decimal text, which droppedColumn in the panel parses back.
        const int s = pressed_;
        pressed_ = -1;
        auto* mime = new QMimeData;
        mime->setData(QLatin1String(C_GridColumnMime), QByteArray::number(s));
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        const QRect r(sectionViewportPosition(s), 0, sectionSize(s), height());
        drag->setPixmap(grab(r));
        drag->exec(Qt::MoveAction);
        return;
    }
    QHeaderView::mouseMoveEvent(AEvent);
}

void TGridHeader::mouseReleaseEvent(QMouseEvent* AEvent) {
    pressed_ = -1;
    QHeaderView::mouseReleaseEvent(AEvent);
}
