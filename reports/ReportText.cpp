/*
 * Measures and breaks report text in the unit font that ReportText.h describes, so layout and
 * painting use the same widths. UF_UnitFont converts a point size into a pixel size in hundredths
 * of a millimetre. A static cache holds the metrics of each distinct font. UF_BreakText splits at
 * line breaks and, when asked, wraps each long line with QTextLayout in those units.
 */
#include "reports/ReportText.h"

#include <QHash>
#include <QRegularExpression>
#include <QTextLayout>
#include <cmath>

namespace {
constexpr double kPointsPerInch = 72, kMmPerInch = 25.4;

// Reports measure the same few fonts thousands of times.
const QFontMetricsF& metrics(const QFont& AUnitFont) {
    // The cache is keyed by the font's key and lasts for the whole program, growing by one entry
    // for each distinct font measured.
    static QHash<QString, QFontMetricsF> cache;
    const QString key = AUnitFont.key();
    auto it = cache.constFind(key);
    if (it == cache.cend()) it = cache.insert(key, QFontMetricsF(AUnitFont));
    return *it;
}

void wrapLine(const QString& ALine, const QFont& AUnitFont, double AWidth, QStringList& AOut) {
    QTextLayout layout(ALine, AUnitFont);
    QTextOption option;
    // Breaks at word boundaries, and inside a word only when the word alone is wider than the
    // line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(AWidth);
        QString part = ALine.mid(line.textStart(), line.textLength());
        // Trailing spaces are dropped so that right-aligned and centred lines line up on their
        // last visible character.
        while (!part.isEmpty() && part.back().isSpace())
            part.chop(1);
        AOut << part;
    }
    layout.endLayout();
}
} // namespace

QFont UF_UnitFont(const QFont& AFont) {
    QFont f(AFont);
    // A font sized in pixels reports no point size and is treated as 9 points. For 9 points: 9 /
    // 72 × 25.4 × 100 = 317.5, rounded to 318 units.
    const double points = AFont.pointSizeF() > 0 ? AFont.pointSizeF() : 9;
    f.setPixelSize(
        std::max(1, int(std::lround(points / kPointsPerInch * kMmPerInch * C_UnitsPerMm))));
    // Without hinting, glyph widths scale evenly, so widths measured here hold at any resolution.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

const QFontMetricsF& UF_UnitMetrics(const QFont& AFont) {
    return metrics(UF_UnitFont(AFont));
}

double UF_LineHeight(const QFont& AFont) {
    return UF_UnitMetrics(AFont).lineSpacing() / C_UnitsPerMm;
}

QStringList UF_BreakText(const QString& AText, const QFont& AFont, double AWidth, bool AWrap) {
    // CR LF is tried before the single characters, so "a\r\nb" gives two lines and not three.
    // Empty text gives one empty line.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = AText.split(breaks);
    if (!AWrap) return lines;
    const QFont unitFont = UF_UnitFont(AFont);
    const QFontMetricsF& fm = metrics(unitFont);
    const double width = AWidth * C_UnitsPerMm;
    QStringList out;
    for (const QString& line : lines) {
        // A line that fits, such as any line up to 5000 units for AWidth 50 mm, is kept whole;
        // only longer lines go through QTextLayout.
        if (fm.horizontalAdvance(line) <= width)
            out << line;
        else
            wrapLine(line, unitFont, width, out);
    }
    return out;
}
