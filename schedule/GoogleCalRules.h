#pragma once
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// What the exchange with the online calendar decides without the network:
// which days an event covers, how imported lines join a day's text, and
// which events an export adds, keeps and removes.

// The lines of a stored schedule text that hold more than blanks.
QStringList UF_ScheduleLines(const QString& AText);
bool UF_IsCancelled(const QJsonObject& AEvent);
// The days of AFrom..ATo the event covers, on the Korean clock. An all-day
// event ends the day before its "end" date (the service's end is exclusive);
// a timed event ending at midnight ends the day before. Empty for an event
// without a start; throws std::runtime_error for a start that is not a date.
QList<QDate> UF_EventDays(const QJsonObject& AEvent, const QDate& AFrom, const QDate& ATo);
// The titles of the period's events per day, in the order given, one line
// per event and day; cancelled and untitled events are left out.
QMap<QDate, QStringList> UF_GroupEvents(const QList<QJsonObject>& AItems, const QDate& AFrom,
                                        const QDate& ATo);
// AText with the lines of ALines it does not hold yet (whole lines) added.
QString UF_MergeLines(const QString& AText, const QStringList& ALines);

// One all-day event to create.
struct TCalLine {
    QDate Day;
    QString Text;
    bool operator==(const TCalLine&) const = default;
};
// The differences that make the period online match the local lines.
// Events that began before the period are never removed, but the lines
// they stand for are not sent again.
struct TExportPlan {
    QList<TCalLine> Insert;
    QStringList DeleteIds;
    int Kept = 0;
};
TExportPlan UF_PlanExport(const QList<TCalLine>& ALocal, const QList<QJsonObject>& AOnline,
                          const QDate& AFrom, const QDate& ATo);
