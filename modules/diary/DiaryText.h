#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <utility>

// The diary's text rules, apart from its windows.

// "일요일" … "토요일"; empty for an invalid date.
QString UF_WeekName(const QDate& ADate);
// "2015년 3월 1일"
QString UF_DayText(const QDate& ADate);
// "2015년 3월 1일 일요일", the date line of exports and prints.
QString UF_LongDayText(const QDate& ADate);

// The search text as compared: ASCII letters lower-cased unless ACase.
QString UF_FindText(const QString& AText, bool ACase);
// An entry matches when its title or its body holds AFind (made by UF_FindText).
bool UF_DiaryMatches(const QString& ATitle, const QString& ABody, const QString& AFind, bool ACase);
// The search's default period: one year ending ADay.
std::pair<QDate, QDate> UF_FindPeriod(const QDate& ADay);

struct TDiaryEntry {
    QDate Date;
    QString Title, Body; // the body as stored
};
// The export text of entries in their order: the date line, the title, an
// empty line, the body, two empty lines; CR LF line ends.
QString UF_DiaryExportText(const QList<TDiaryEntry>& AEntries);
