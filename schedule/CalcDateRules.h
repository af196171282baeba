#pragma once
#include <QDate>
#include <QString>

// Days of a month, with the Gregorian leap years.
int UF_MonthDays(int AYear, int AMonth);

// The calendar distance from AEarlier to ALater as "1년 1개월 17일 "-style
// text: the days to the first of the next month, then whole months (a day
// that ends its month counts as the whole month). Empty for equal dates.
QString UF_DateDistance(const QDate& AEarlier, const QDate& ALater);

// Whole numbers with thousands separators: -9888 gives "-9,888".
QString UF_Thousands(qint64 AValue);

// Whether a typed days value is a number the calculator takes: finite and
// within 3,000,000 days either way (beyond any date the fields can show).
bool UF_DaysInRange(double ADays);

// The five result texts of the date calculator.
struct TCalcDateTexts {
    QString Dist, Week, Hour, Min, Sec;
};

// ABase: the base date, AElapsed: the elapsed date, ADays: the days value
// (ABase - AElapsed, as the user may have typed it); a value out of range
// counts as the days between the two dates.
TCalcDateTexts UF_CalcDateTexts(const QDate& ABase, const QDate& AElapsed, double ADays);
