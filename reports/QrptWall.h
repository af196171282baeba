#pragma once
#include "reports/ReportPages.h"

#include <QImage>
#include <optional>

class QWidget;
class TQelCalendar;

// The calendar print: the month calendar as drawn for the wallpaper,
// stretched over one landscape sheet, or on APaper (the paper chosen in the
// preview) as large as its margins let it be, in its own proportions.
TLaidReport UF_WallReport(const QImage& APicture,
                          const std::optional<QPageLayout>& APaper = std::nullopt);
// Asks, draws the month ABoard shows and opens the print preview.
void UP_PrintWall(QWidget* AOwner, const TQelCalendar* ABoard);
