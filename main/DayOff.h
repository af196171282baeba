#pragma once
#include <QDate>
#include <QList>
#include <QSet>
#include <functional>

// Days off that no month-and-day key of the anniversary table can express:
// the eve of the lunar new year and the substitute holidays.

// Lunar date number of a civil day: year * 10000 + month * 100 + day,
// negative in a leap month, 0 when the day has none.
using TLunarOf = std::function<int(const QDate&)>;

// Whether a day is the eve of the lunar new year (the 29th or the 30th of
// the 12th month), given the lunar date number of the day after it.
bool UF_IsLunarNewYearEve(int ANextLunar);

// The substitute holidays of AYear in date order, by the rules in force that
// year: from 2014 for the lunar new year and harvest festival holidays (a day
// on a Sunday or on another holiday) and children's day (also on a
// Saturday); from 2021 for the four national days, from 2023 for Buddha's
// birthday and Christmas (on a Saturday or a Sunday). Each lost day gives the
// first weekday after the holiday, or after the three-day holiday, that is
// neither a holiday nor already a substitute.
QList<QDate> UF_SubstituteHolidays(int AYear, const TLunarOf& ALunar);
bool UF_IsSubstituteHoliday(const QDate& ADate, const TLunarOf& ALunar);
// The substitute holidays from AFrom to ATo, each year worked out once.
QSet<QDate> UF_SubstituteHolidaysBetween(const QDate& AFrom, const QDate& ATo,
                                         const TLunarOf& ALunar);
