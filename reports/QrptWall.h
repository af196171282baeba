#pragma once
#include "reports/ReportPages.h"

#include <QImage>

class QWidget;
class TQelCalendar;

// The calendar print: the month calendar as drawn for the wallpaper,
// stretched over one landscape sheet.
TLaidReport UF_WallReport(const QImage& APicture);
// Asks, draws the month ABoard shows and opens the print preview.
void UP_PrintWall(QWidget* AOwner, const TQelCalendar* ABoard);
