#pragma once
#include <QFont>
#include <QFontMetricsF>
#include <QStringList>

// Text is measured and painted in hundredths of a millimetre with unhinted
// fonts sized in those units, so that lines break the same way on the
// screen, the printer and in a PDF.
inline constexpr double C_UnitsPerMm = 100;

QFont UF_UnitFont(const QFont& AFont);
// Metrics of UF_UnitFont(AFont), in those units.
const QFontMetricsF& UF_UnitMetrics(const QFont& AFont);
// Distance between two lines of AFont, in millimetres.
double UF_LineHeight(const QFont& AFont);
// The lines of AText (CR LF, LF or CR between lines); with AWrap each
// line is broken further to fit AWidth millimetres.
QStringList UF_BreakText(const QString& AText, const QFont& AFont, double AWidth, bool AWrap);
