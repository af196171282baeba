/*
 * Computes the date calculator's results as plain functions: month lengths, the calendar distance
 * between two dates, numbers with thousands separators, the check on a typed days value, and the
 * five result texts built from them.
 */
#include "schedule/CalcDateRules.h"

#include <cmath>

int UF_MonthDays(int AYear, int AMonth) {
    switch (AMonth) {
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2:
        return (AYear % 4 == 0 && (AYear % 100 != 0 || AYear % 400 == 0)) ? 29 : 28;
    default:
        return 31;
    }
}

QString UF_DateDistance(const QDate& AEarlier, const QDate& ALater) {
    const int dimE = UF_MonthDays(AEarlier.year(), AEarlier.month());
    // Starts a year and eleven months short and adds back whole months and years. Earlier 15
    // January, later 17 February: dimE 31, years -1, months 12, days 31+17-15 = 33, so months 13
    // and days 2, then years 0 and months 1, giving "1개월 2일 ".
    int years = ALater.year() - AEarlier.year() - 1;
    int months = ALater.month() - AEarlier.month() + 11;
    int dayL = ALater.day();
    // The last day of the later month counts as a whole month: its days become 0 and months go up
    // by one.
    if (dayL == UF_MonthDays(ALater.year(), ALater.month())) {
        dayL = 0;
        ++months;
    }
    int days = dimE + dayL - AEarlier.day();
    if (days >= dimE) {
        ++months;
        days -= dimE;
    }
    if (months >= 12) {
        years += months / 12;
        months %= 12;
    }
    QString s;
    if (years != 0) s += QString::number(years) + QStringLiteral("년 ");
    if (months != 0) s += QString::number(months) + QStringLiteral("개월 ");
    if (days != 0) s += QString::number(days) + QStringLiteral("일 ");
    return s;
}

QString UF_Thousands(qint64 AValue) {
    // Commas go in from the right over the magnitude: "9888" gets one at position 1, giving
    // "9,888".
    QString digits = QString::number(AValue < 0 ? -AValue : AValue);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, u',');
    return AValue < 0 ? QStringLiteral("-") + digits : digits;
}

bool UF_DaysInRange(double ADays) {
    // NaN and the infinities fail isfinite.
    return std::isfinite(ADays) && std::abs(ADays) <= 3.0e6;
}

TCalcDateTexts UF_CalcDateTexts(const QDate& ABase, const QDate& AElapsed, double ADays) {
    // converted to whole numbers below only once known to be in range
    if (!UF_DaysInRange(ADays)) ADays = double(AElapsed.daysTo(ABase));
    TCalcDateTexts t;
    if (ABase != AElapsed) {
        const qint64 n = qint64(std::trunc(ADays));
        // Weeks and days come from the magnitude, and the side word from which date is later: -10
        // gives "1주 3일 " and then the side word.
        const qint64 weeks = std::llabs(n) / 7, rest = std::llabs(n) % 7;
        t.Week = UF_Thousands(weeks) + QStringLiteral("주 ");
        if (rest > 0) t.Week += UF_Thousands(rest) + QStringLiteral("일 ");
        const QString side = AElapsed > ABase ? QStringLiteral("후 ") : QStringLiteral("전 ");
        t.Dist =
            AElapsed > ABase ? UF_DateDistance(ABase, AElapsed) : UF_DateDistance(AElapsed, ABase);
        t.Dist += side;
        t.Week += side;
    } else {
        t.Dist = QStringLiteral("0 일 ");
        t.Week = QStringLiteral("0 주 ");
    }
    // Hours, minutes and seconds keep the sign and any fraction of the days value, rounded only
    // after the multiplication.
    t.Hour = UF_Thousands(qint64(std::llround(ADays * 24))) + QStringLiteral(" 시 ");
    t.Min = UF_Thousands(qint64(std::llround(ADays * 1440))) + QStringLiteral(" 분 ");
    t.Sec = UF_Thousands(qint64(std::llround(ADays * 86400))) + QStringLiteral(" 초 ");
    return t;
}
