#pragma once
#include "reports/Report.h"

#include <QList>
#include <QPageLayout>
#include <QStringList>

// A report laid out: pages of positioned items in millimetres from the
// paper's top left, ready to be read by tests or painted on any device.

struct TLaidItem {
    TReportItem::TKind Kind = TReportItem::Text;
    TBandKind Band = TBandKind::Detail;
    int Column = -1; // -1 for the page header and footer, which span the page
    QRectF Rect;     // a text's line box; a rule's end points
    QString Text;    // one line
    QFont Font;
    Qt::Alignment Align = Qt::AlignLeft;
    QColor Color = Qt::black;
    double LineWidth = 0;
    QImage Image;
};

struct TLaidPage {
    QList<TLaidItem> Items; // in the order they were laid out
    // The lines of text, in order; of one band kind only when given.
    QStringList Texts(std::optional<TBandKind> ABand = std::nullopt) const;
    QStringList ColumnTexts(int AColumn) const;
};

struct TLaidReport {
    QString Title;
    QPageLayout Layout;
    QList<TLaidPage> Pages;
};
