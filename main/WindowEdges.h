#pragma once
#include <QRect>

// Moving and sizing of the frameless main window by its own frame.

// The edges of a window of size ASize that a point within AMargin pixels of
// its border grabs (none further inside).
Qt::Edges UF_EdgesAt(const QPoint& APos, const QSize& ASize, int AMargin);
// ABounds with AEdges dragged by ADelta, never smaller than AMinimum (the
// opposite edges stay where they are).
QRect UF_ResizeBounds(const QRect& ABounds, Qt::Edges AEdges, const QPoint& ADelta,
                      const QSize& AMinimum);
// ABounds moved onto each edge of ADesktop that lies within ADistance pixels.
QRect UF_SnapToEdges(const QRect& ABounds, const QRect& ADesktop, int ADistance);
