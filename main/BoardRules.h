#pragma once
#include "main/DayOff.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>

struct TQelData;

// The schedule board's rules that need no window.

// Key of a month note: "yyyymm".
QString UF_MonthKey(int AYear, int AMonth);
// Key of the week note of a grid row starting on ARowStart (a Sunday): the
// ISO week-year of that day and its ISO week number, "yyyyww"; AWeek gets
// the number. Every row has a key of its own.
QString UF_WeekKey(const QDate& ARowStart, int* AWeek = nullptr);

// Where month navigation lands: AYear/AMonth moved by ADelta months (or
// years with AYears); going back selects the target month's last day,
// forward its first day.
QDate UF_NavigateDate(int AYear, int AMonth, int ADelta, bool AYears);

// One anniversary row of pims_hday.
struct THDayRow {
    QString Cont;
    QString ContLeap;
    bool Off = false;
};
// All rows, keyed by gbn + md ("+0315", "-0408").
using THDayMap = QHash<QString, THDayRow>;

// One day's schedule row.
struct TSchRow {
    QString Cont;
    QColor Color; // invalid when bg_color is null
};

// Fills a day record: today, solar and lunar anniversaries, off day, the
// schedule and the three markers. ALunar gives lunar date numbers: the eve
// of the lunar new year and substitute holidays depend on other days too. A
// leap month shows its own text, but only the ordinary month's day is off.
// ASubstitutes, when given, holds the substitute holidays of the days being
// filled (UF_SubstituteHolidaysBetween), worked out once for them all.
void UP_FillDayRecord(TQelData& AData, const QDate& ADate, const QDate& AToday,
                      const TLunarOf& ALunar, const THDayMap& AHDay, const TSchRow* ASch,
                      const bool AMarks[3], const QSet<QDate>* ASubstitutes = nullptr);

// A substitute holiday shows "대체공휴일" as the last line of the solar text.
// UF_SolarDayText adds it to the stored anniversaries; UF_StoredSolarText
// takes it off again before the text goes back to the anniversary editor.
QString UF_SolarDayText(const QString& AStored, bool ASubstitute);
QString UF_StoredSolarText(const QString& AText1, bool ASubstitute);

// The month export: weekday names, then 42 cells seven to a line, code page
// 949 text with CR LF. ALunar gives each cell's lunar date number.
QString UF_MonthExportText(const std::array<TQelData, 42>& ADays, const QDate& AStartDate,
                           const std::array<int, 42>& ALunar);
// The proposed file name of the export, e.g. "2015년 3월 일별일정 및 기념일.txt".
QString UF_MonthExportName(int AYear, int AMonth);
