#pragma once
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

class TQelLunar;

// What the schedule search looks through: the day schedules of the period
// and every anniversary row.
struct TSchFindData {
    QHash<QDate, QString> Sch;                         // day -> cont
    QHash<QString, QString> Solar;                     // "mmdd" -> cont
    QHash<QString, std::pair<QString, QString>> Lunar; // "mmdd" -> cont, cont_leap
};

// The search text as it is matched: lower-cased unless ACase.
QString UF_SchFindText(const QString& AText, bool ACase);
// AText contains AFindText (already in matched form).
bool UF_FindMatches(const QString& AText, const QString& AFindText, bool ACase);

// Lunar anniversary key of a lunar date number ("0322"); ALeap tells a leap
// month. Empty when there is no lunar date.
QString UF_LunarMdKey(int ALunar, bool& ALeap);

// The days from AFrom to ATo whose schedule, solar anniversary or lunar
// anniversary (cont on ordinary days, cont_leap on leap-month days) contains
// AFindText; each day once, in order.
QList<QDate> UF_FindDays(const TSchFindData& AData, const TQelLunar& ALunar, const QDate& AFrom,
                         const QDate& ATo, const QString& AFindText, bool ACase);

// Everything recorded for ADate, each non-empty text once: its solar
// anniversary, its lunar anniversary, its schedule (in editor form).
QStringList UF_FoundDayTexts(const TSchFindData& AData, const TQelLunar& ALunar,
                             const QDate& ADate);
