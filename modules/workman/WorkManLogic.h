#pragma once
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The work manager's rules, apart from its window. Task times are local
// date-times kept as the text "yyyy-mm-dd hh:nn" and compared as text.

inline const QString C_AlarmNone = QStringLiteral("-");
inline const QString C_AlarmStart = QStringLiteral("시작기준");
inline const QString C_AlarmEnd = QStringLiteral("종료기준");

QString UF_WrkStamp(const QDateTime& AValue);
// A task time as its column shows it, through the edit mask
// "!0000/99/99 90:00;1;_" (date separator "-"): each digit in its place, a
// blank "_" where the text has none; empty stays empty.
QString UF_WrkMaskText(const QString& AStored);
// The moment a task time stands for; invalid when the text cannot be read.
QDateTime UF_WrkParse(const QString& AText);

// The WHERE clause of the task list (line 5): the period view lists a task
// whose start or end lies on or after the from-day and whose start or end
// lies on or before the to-day; the to-do view searches the title. AState
// 0 is every state.
QString UF_WorkPeriodWhere(const QDate& AFrom, const QDate& ATo, int AState);
QString UF_WorkSearchWhere(const QString& AText, int AState);

// A task is late when it is checked for lateness and its end is at or
// before now plus the lead time.
bool UF_IsLate(const QString& ATchkYN, const QString& AEnd, const QDateTime& ANow, int ALead);

// The colours of the states: a task row takes its state's colour, with red
// text when late. Rows whose state is not listed keep the normal look.
struct TStateColor {
    int Code = 0;
    QString Name;
    QColor Color;
};
class TStateStyles {
public:
    void Clear() { states_.clear(); }
    void Add(const TStateColor& AState) { states_.append(AState); }
    const QList<TStateColor>& States() const { return states_; }
    // Position of a state name in the state combo (1 = the first state, after
    // "전체"); 0 when it is not listed.
    int UF_Position(const QString& AStateName) const;
    // Background and text colour of a row; false when it keeps the normal look.
    bool UF_RowColors(const QString& AStateName, bool ALate, QColor& ABack, QColor& AText) const;

private:
    QList<TStateColor> states_;
};

// One task as the alarm reads it.
struct TAlarmTask {
    QString Ttl, AlarmGbn, Start, End;
};

// The alarm's memory: the last minute it looked at. Each check announces
// every task whose start (or end) target, less the lead time, fell after
// that minute and up to now, so a tick that came late, or a minute spent
// with a message box open or a task being edited, loses nothing and
// announces nothing twice.
class TWorkAlarm {
public:
    // Starts watching after the minute of ANow: the first check announces
    // the minutes that follow it.
    void UP_Start(const QDateTime& ANow);
    // The announcement lines due by ANow; remembers ANow's minute as checked.
    QStringList UF_Check(const QList<TAlarmTask>& ATasks, const QDateTime& ANow, int ALead);
    QDateTime LastChecked() const { return last_; }

private:
    QDateTime last_;
};

// Day schedules: the text of a day as lines, and the task title added as a
// line of its own unless a line already says exactly that.
bool UF_HasLine(const QString& AText, const QString& ALine);
QString UF_AddLine(const QString& AText, const QString& ALine);
