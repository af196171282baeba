#pragma once
#include <QDate>

class TDatabase;

// Fills a new installation with ten years of a household's data, ending
// with the year of AToday: day schedules, monthly and weekly notes, diary
// entries, cash-book rows with running balances over several accounts,
// bills, tasks and contacts whose birthdays become anniversaries. The same
// seed always gives the same data.
void UP_FillDemoData(TDatabase& ADb, const QDate& AToday);
