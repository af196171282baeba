#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <utility>

// Which days of a period a batch of day schedules touches.
struct TBatchRule {
    enum TSet { ByWeekday = 0, ByDay = 1 };
    TSet Set = ByWeekday;
    // ByWeekday: 0 any week, 1..4 only that week of the month.
    int Term = 0;
    // ByWeekday: 0 any day, 1 Sunday .. 7 Saturday; ByDay: 0 any day, 1..31 day of month.
    int Value = 0;
};

// Weekday number with Sunday = 1 .. Saturday = 7.
int UF_WeekdaySun1(const QDate& ADate);

// Week of the month: weeks run Monday to Sunday and belong to the month that
// holds their Thursday. A day of a week that belongs to the previous or next
// month gets that month's week number (so 29 April 2013 is in week 1).
int UF_WeekOfMonth(const QDate& ADate);

// First day of (AFromYear, AFromMonth) to the last day of (AToYear, AToMonth);
// months are 1..12.
std::pair<QDate, QDate> UF_MonthSpan(int AFromYear, int AFromMonth, int AToYear, int AToMonth);

bool UF_BatchSelects(const QDate& ADate, const TBatchRule& ARule);
// The selected days from AFrom to ATo, in order; none when ATo lies before AFrom.
QList<QDate> UF_BatchDays(const QDate& AFrom, const QDate& ATo, const TBatchRule& ARule);

// A day's stored text (CR LF lines) after appending the memo's lines, or
// replaced by them; every line ends with a line break.
QString UF_BatchText(const QString& AStored, const QString& AMemo, bool AReplace);
// A day's stored text with every occurrence of AText (exact, case-sensitive)
// removed and the rest trimmed; AText is the memo's text in editor form.
QString UF_BatchRemove(const QString& AStored, const QString& AText);
