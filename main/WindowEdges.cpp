/*
 * Pure geometry for moving and sizing a frameless window by its own border: which edges a point
 * grabs, the rectangle after a drag, and the rectangle after snapping.
 */
#include "main/WindowEdges.h"

#include <cstdlib>

Qt::Edges UF_EdgesAt(const QPoint& APos, const QSize& ASize, int AMargin) {
    Qt::Edges e;
    if (APos.x() < AMargin) e |= Qt::LeftEdge;
    if (APos.x() >= ASize.width() - AMargin) e |= Qt::RightEdge;
    if (APos.y() < AMargin) e |= Qt::TopEdge;
    if (APos.y() >= ASize.height() - AMargin) e |= Qt::BottomEdge;
    return e;
}

QRect UF_ResizeBounds(const QRect& ABounds, Qt::Edges AEdges, const QPoint& ADelta,
                      const QSize& AMinimum) {
    QRect r = ABounds;
    if (AEdges & Qt::LeftEdge)
        r.setLeft(std::min(r.left() + ADelta.x(), r.right() + 1 - AMinimum.width()));
    if (AEdges & Qt::RightEdge)
        r.setRight(std::max(r.right() + ADelta.x(), r.left() - 1 + AMinimum.width()));
    if (AEdges & Qt::TopEdge)
        r.setTop(std::min(r.top() + ADelta.y(), r.bottom() + 1 - AMinimum.height()));
    if (AEdges & Qt::BottomEdge)
        r.setBottom(std::max(r.bottom() + ADelta.y(), r.top() - 1 + AMinimum.height()));
    return r;
}

QRect UF_SnapToEdges(const QRect& ABounds, const QRect& ADesktop, int ADistance) {
    QRect r = ABounds;
    // The left edge wins when both sides are near; moving keeps the size.
    if (std::abs(r.left() - ADesktop.left()) <= ADistance)
        r.moveLeft(ADesktop.left());
    else if (std::abs(r.right() - ADesktop.right()) <= ADistance)
        r.moveRight(ADesktop.right());
    if (std::abs(r.top() - ADesktop.top()) <= ADistance)
        r.moveTop(ADesktop.top());
    else if (std::abs(r.bottom() - ADesktop.bottom()) <= ADistance)
        r.moveBottom(ADesktop.bottom());
    return r;
}
