#pragma once
#include "reports/Report.h"

// The look the list reports share: "굴림체" 9 points, a page header with the
// print date, the title and the page number, bold column headings.

QFont UF_ReportFont(double APoints = 9, bool ABold = false);

// Print date and time at the left, the title (12 points, bold) in the
// middle, "Page " and the number at the right, a rule below; AWidth wide.
TReportBand UF_PageHeaderBand(const QString& ATitle, double AWidth);
// Print date and time at the left, "Page " and the number at the right.
TReportBand UF_PageFooterBand(double AWidth);

struct TColumnHeading {
    QString Label;
    double Left = 0, Width = 0;
    Qt::Alignment Align = Qt::AlignHCenter;
};
// Bold labels over the detail columns with rules between them; a child of
// the page header.
TReportBand UF_ColumnHeadingsBand(const QList<TColumnHeading>& AColumns, double AWidth);
