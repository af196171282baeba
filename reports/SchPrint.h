#pragma once
#include <QString>

class QWidget;
class TdmMain;
class TQelCalendar;

// The schedule board's print commands: each reads its report and opens the
// print preview; a failure is shown and nothing is printed.

// The days the calendar shows with their schedules and anniversaries.
void UP_PrintSchedule(QWidget* AOwner, const TQelCalendar* ACal);
// The solar ("+") or lunar ("-") anniversaries.
void UP_PrintSchMDay(QWidget* AOwner, TdmMain* ADM, const QString& AGbn);
// The month note of AYear/AMonth and the week notes of the grid rows whose
// keys run from AFirstWeek to ALastWeek.
void UP_PrintSchYM(QWidget* AOwner, TdmMain* ADM, int AYear, int AMonth, const QString& AFirstWeek,
                   const QString& ALastWeek);
