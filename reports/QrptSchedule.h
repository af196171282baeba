#pragma once
#include "reports/PrintReport.h"

#include <QDate>

struct TQelData;
class TQelCalendar;

// A day's text as its calendar cell shows it: solar and lunar anniversaries,
// then the schedule, one under the other.
QString UF_ScheduleDayText(const TQelData& AData);

// The days of the month grid with their schedules and anniversaries, two
// columns to a page.
class TqrptSchedule : public TPrintReport {
public:
    TqrptSchedule();
    QString d_Title;
    // One row per day: sch_date, cont; printed in date order.
    TMemTable mtSch;
    // A line's leading "+", "~", "_" or "-" prints it bold, italic,
    // underlined or struck out, as the calendar shows it.
    bool d_UseFontStyle = true;
    // The days the calendar shows, titled with its year and month, with its
    // choice of line styles.
    void UP_FillFrom(const TQelCalendar& ACal);

protected:
    void UP_Open() override;
    TReport UF_Design() const override;
};
