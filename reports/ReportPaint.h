#pragma once
#include "reports/ReportPages.h"

#include <QByteArray>

class QPagedPaintDevice;
class QPainter;

// Paints one laid-out page with the painter's origin on the paper's top left.
void UP_PaintPage(QPainter& APainter, const TLaidPage& APage, double ADotsPerMmX,
                  double ADotsPerMmY);
// Paints the pages on a printer, a PDF writer or a preview, one sheet each
// (a printer's chosen page range only). False when the device refused.
bool UF_PaintReport(const TLaidReport& AReport, QPagedPaintDevice* ADevice);
// The report as a PDF document; empty when it could not be made.
QByteArray UF_ReportPdf(const TLaidReport& AReport);
