/*
 * Pure functions for the grid rules, each computed from its arguments alone. They keep no state,
 * so the widget calls them again on each layout or paint.
 */
#include "calendar/QelCalendarRules.h"

#include <cmath>

TQelRange UF_CalcDateRange(int AYear, int AMonth) {
    TQelRange r;
    const QDate first(AYear, AMonth, 1);
    if (!first.isValid()) return r;
    // QDate numbers Monday 1 .. Sunday 7. Example: the 1st on a Wednesday (3) gives w 4, so
    // StartDate is three days earlier and StartPos is 3.
    const int w = first.dayOfWeek() % 7 + 1; // Sunday = 1 .. Saturday = 7
    r.StartDate = first.addDays(1 - w);
    r.EndDate = r.StartDate.addDays(41);
    r.StartPos = int(r.StartDate.daysTo(first));
    // A 31-day month starting at cell 3 ends at cell 33.
    r.EndPos = int(r.StartDate.daysTo(first.addDays(first.daysInMonth() - 1)));
    return r;
}

QString UF_CellText(const QDate& AStartDate, int ACol, int ARow) {
    // The whole interface is Korean, so the names do not follow the system locale.
    static const QString names[7] = {
        QStringLiteral("일"), QStringLiteral("월"), QStringLiteral("화"), QStringLiteral("수"),
        QStringLiteral("목"), QStringLiteral("금"), QStringLiteral("토")};
    if (ACol < 0 || ACol > 6 || ARow < 0 || ARow > 6) return {};
    if (ARow == 0) return names[ACol];
    // Cells outside the month show their own day numbers too.
    return QString::number(AStartDate.addDays((ARow - 1) * 7 + ACol).day());
}

TQelSizes UF_CalcCellSizes(int AWidth, int AHeight, int AFixedHeight) {
    TQelSizes s;
    // Example: width 100 gives columns of 14 and a last column of 16. Height 205 with a header of
    // 20 gives rows of 30 and a last row of 35.
    const int col = qMax(0, AWidth) / 7;
    s.ColWidths.fill(col);
    s.ColWidths[6] = qMax(0, AWidth - 6 * col);
    const int fixed = qMax(0, AFixedHeight);
    const int row = qMax(0, AHeight - fixed) / 6;
    s.RowHeights.fill(row);
    s.RowHeights[0] = fixed;
    s.RowHeights[6] = qMax(0, AHeight - 5 * row - fixed);
    return s;
}

QString UF_LunarCellText(int ALunar, int AIndex) {
    // C++ remainder keeps the sign: -20230415 % 10000 is -415. A result of 0 means no lunar date.
    const int n = ALunar % 10000; // keeps the sign of a leap month
    if (n == 0) return {};
    const int a = n < 0 ? -n : n;
    const int day = a % 100;
    // Cells 0 and 41 always get a label, so each end of the grid shows its lunar month.
    if (AIndex != 0 && AIndex != 41 && day != 1 && day != 15 && day != 29 && day != 30) return {};
    return QStringLiteral("%1%2.%3 ")
        .arg(n < 0 ? QStringLiteral("윤") : QString())
        .arg(a / 100)
        .arg(day);
}

QFont UF_StyledFont(QFont AFont, int AStyle) {
    AFont.setBold(AStyle & fsBold);
    AFont.setItalic(AStyle & fsItalic);
    AFont.setUnderline(AStyle & fsUnderline);
    AFont.setStrikeOut(AStyle & fsStrikeOut);
    return AFont;
}

int UF_LineStyle(QString& ALine, bool AUseFontStyle, int ABaseStyle) {
    if (!AUseFontStyle || ALine.isEmpty()) return ABaseStyle;
    int style;
    switch (ALine.at(0).unicode()) {
    case u'+':
        style = fsBold;
        break;
    case u'~':
        style = fsItalic;
        break;
    case u'_':
        style = fsUnderline;
        break;
    case u'-':
        style = fsStrikeOut;
        break;
    default:
        return ABaseStyle;
    }
    // The prefix style replaces ABaseStyle rather than adding to it: "+text" gives fsBold and the
    // line "text".
    ALine.remove(0, 1);
    return style;
}

QColor UF_DayColor(int ACol, bool AInMonth, bool AOffDay, const QColor& AText, const QColor& ASun,
                   const QColor& ASat, const QColor& AInvalid) {
    if (!AInMonth) return AInvalid;
    if (AOffDay || ACol == 0) return ASun;
    return ACol == 6 ? ASat : AText;
}

int UF_RoundEven(double AValue) {
    // std::nearbyint follows the current floating-point rounding mode, which by default rounds
    // half to even.
    return int(std::nearbyint(AValue));
}
