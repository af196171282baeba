#pragma once
#include "main/BoardRules.h"

#include <QHash>
#include <array>

class TDatabase;

// Everything the board shows for one month grid, read in one go.
struct TMonthData {
    QHash<QDate, TSchRow> Sch;
    QHash<QDate, std::array<bool, 3>> Marks; // diary, cash book, bills by payment date
    THDayMap HDay;
    QString MonthNote;
    QHash<QString, QString> WeekNotes; // by week key
};

// Reads the days AFrom..ATo with their anniversaries, the month note of
// AMonthKey and the week notes of the six row keys (no notes for an empty
// AMonthKey); throws on a database error. HDay holds the solar rows of the
// days' month-days and the lunar rows of the lunar month-days ALunar gives
// them (every lunar row without ALunar).
TMonthData UF_LoadMonth(TDatabase& ADb, const QDate& AFrom, const QDate& ATo,
                        const QString& AMonthKey, const std::array<QString, 6>& AWeekKeys,
                        const TLunarOf& ALunar = {});
// Reads the month note and the week notes alone into AData.
void UP_LoadMonthNotes(TDatabase& ADb, const QString& AMonthKey,
                       const std::array<QString, 6>& AWeekKeys, TMonthData& AData);

// Writes the month note of AMonthKey: its row removed, and written again
// with AText unless that is empty. In the caller's transaction.
void UP_WriteMonthNote(TDatabase& ADb, const QString& AMonthKey, const QString& AText);
// The same for the week notes of the six row keys, ATexts by row.
void UP_WriteWeekNotes(TDatabase& ADb, const std::array<QString, 6>& AWeekKeys,
                       const std::array<QString, 6>& ATexts);
