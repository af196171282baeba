#pragma once
#include <QColor>
#include <QDate>
#include <QFont>
#include <QString>
#include <array>

// Rules of the month grid that need no window: the 42 days shown for a
// month, the text and colour of a cell, the lunar label, the style prefixes
// of text lines and the share of width and height among columns and rows.

// Cells 0..41 show StartDate .. EndDate, Sunday first.
struct TQelRange {
    QDate StartDate;  // the Sunday on or before the 1st
    QDate EndDate;    // StartDate + 41
    int StartPos = 0; // cell of the 1st
    int EndPos = 0;   // cell of the last day of the month
};
// An invalid year or month gives an empty range.
TQelRange UF_CalcDateRange(int AYear, int AMonth);

// Row 0: weekday name of the column (일 .. 토); rows 1..6: day of month of the cell.
QString UF_CellText(const QDate& AStartDate, int ACol, int ARow);

struct TQelSizes {
    std::array<int, 7> ColWidths{};
    std::array<int, 7> RowHeights{}; // row 0 is the header
};
// Equal shares; the Saturday column and the sixth week row take the remainders.
TQelSizes UF_CalcCellSizes(int AWidth, int AHeight, int AFixedHeight);

// Lunar label of cell AIndex for lunar date number ALunar ("4.15 ", "윤4.15 "):
// shown on the first and last cell and on lunar days 1, 15, 29 and 30; else empty.
QString UF_LunarCellText(int ALunar, int AIndex);

// Font style bits of a text line.
enum TQelFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
// With AUseFontStyle a leading "+", "~", "_" or "-" selects bold, italic,
// underline or strike-out and is removed from ALine; otherwise ABaseStyle.
int UF_LineStyle(QString& ALine, bool AUseFontStyle, int ABaseStyle);
// AFont with exactly the style bits AStyle.
QFont UF_StyledFont(QFont AFont, int AStyle);

// Colour of a day number: days outside the month in AInvalid, days off in
// ASun, else by column (Sunday ASun, Saturday ASat, other days AText).
QColor UF_DayColor(int ACol, bool AInMonth, bool AOffDay, const QColor& AText, const QColor& ASun,
                   const QColor& ASat, const QColor& AInvalid);

// Rounds half to even (2.5 -> 2, 3.5 -> 4).
int UF_RoundEven(double AValue);
