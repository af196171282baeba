#pragma once
// One item of this program's data and its iCalendar component, both ways:
// a line of a day's schedule (all-day VEVENT), an anniversary (yearly
// VEVENT; lunar ones with RSCALE and the civil days as RDATEs), a task
// (VTODO) and a diary entry (VJOURNAL). Every item carries a UID that stays
// the same across exports of the same content, so a second import or a sync
// recognises it. Reading a component never touches the database: that is
// InteropStore.h's job.
#include "interop/IcalPtr.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class TQelLunar;

// No background colour (the day keeps the default).
constexpr qint64 C_NoColor = -1;

// Our own properties, so that our files round-trip exactly.
inline constexpr const char* C_XStyle = "X-LARKSPUR-STYLE";     // style marker of a line
inline constexpr const char* C_XBgColor = "X-LARKSPUR-BGCOLOR"; // exact colour value
inline constexpr const char* C_XAnniv = "X-LARKSPUR-ANNIV";     // "+0315", "-0415", "-L0415"
inline constexpr const char* C_XOffDay = "X-LARKSPUR-OFFDAY";   // "1" day off
inline constexpr const char* C_XState = "X-LARKSPUR-STATE";     // task state name
inline constexpr const char* C_XGrade = "X-LARKSPUR-GRADE";     // task importance name
inline constexpr const char* C_XLateCheck = "X-LARKSPUR-LATECHECK";
inline constexpr const char* C_XRepeat = "X-LARKSPUR-REPEAT"; // a repeated line's Occurrence

// One line of one day's schedule (pims_sch).
struct TSchLine {
    QDate Date;
    QString Line;             // as stored, with its style marker
    qint64 Color = C_NoColor; // the day's background
    int Occurrence = 0;       // 0 for the first line of this text on the day, 1 for a repeat...
};
// The lines of one day's stored text, empty lines left out.
QList<TSchLine> UF_SchDayLines(const QDate& ADate, const QString& ACont, qint64 AColor);
// The style marker ("+", "~", "_", "-") a line begins with, or empty.
QString UF_LineStyle(const QString& ALine);
QString UF_SchLineUid(const TSchLine& ALine);
// All-day VEVENT: SUMMARY without the marker, the marker in X-LARKSPUR-STYLE,
// the colour as COLOR (nearest CSS name) and exactly in X-LARKSPUR-BGCOLOR.
TIcalComp UF_SchLineToVEvent(const TSchLine& ALine);

// One line of one anniversary row (pims_hday).
struct TAnniv {
    QString Gbn;       // "+" solar, "-" lunar
    QString Md;        // "0315"
    bool Leap = false; // lunar: the line is of cont_leap
    QString Line;
    bool OffDay = false;
};
QString UF_AnnivUid(const TAnniv& AAnniv);
// Civil days of the first ACount occurrences on or after AFrom of lunar month
// and day AMd (leap month when ALeap), from the lunar table; fewer when the
// table ends. Years without such a day (a 30th in a short month, a leap month
// the year lacks) are passed over, as the calendar does.
QList<QDate> UF_LunarOccurrences(const TQelLunar& ALunar, const QString& AMd, bool ALeap,
                                 const QDate& AFrom, int ACount);
// Yearly all-day VEVENT. Solar: DTSTART in AFrom's year, RRULE FREQ=YEARLY.
// Lunar: RRULE RSCALE=DANGI plus RDATEs of the next ACount occurrences from
// AFrom (none when the table has no such day after AFrom: then DTSTART is
// its last day in the table). Null when the table never has that day.
TIcalComp UF_AnnivToVEvent(const TAnniv& AAnniv, const TQelLunar& ALunar, const QDate& AFrom,
                           int ACount = 20);

// One task (pims_wrk) with the names of its codes.
struct TTaskItem {
    qint64 Seq = 0;
    QString Ttl;
    QString StateName; // code group 41
    bool StateLateCheck = false;
    QString GradeName; // code group 42
    int Priority = 0;  // 0 none, 1 highest .. 9 lowest
    QString KindName;  // code group 43
    bool LateCheck = false;
    QString SDt, EDt; // "yyyy-MM-dd hh:mm", local time; EDt may be empty
    QString AlarmGbn; // "-", "시작기준", "종료기준"
    int LeadMinutes = 0;
    QString Cont;
    QString Uid; // from a file; empty for our own rows
};
QString UF_TaskUid(const TTaskItem& ATask);
// The iCalendar STATUS of a state name ("완료" COMPLETED, "취소" CANCELLED,
// "진행..." IN-PROCESS, else NEEDS-ACTION).
QString UF_TaskStatus(const QString& AStateName);
// VTODO in Korean time (TZID Asia/Seoul).
TIcalComp UF_TaskToVTodo(const TTaskItem& ATask);

// One diary entry (pims_diary).
struct TDiaryItem {
    QDate Date;
    QString Title;
    QString Text;
};
QString UF_DiaryUid(const QDate& ADate);
TIcalComp UF_DiaryToVJournal(const TDiaryItem& AEntry);

// What one component of a file becomes.
struct TIcsParsed {
    enum class TKind { DayLines, Anniversary, Task, Diary, Skipped };
    TKind kind = TKind::Skipped;
    QString Uid;
    QList<TSchLine> Lines; // DayLines: each occurrence within the period, per day
    TAnniv Anniv;          // Anniversary (only our own, marked by X-LARKSPUR-ANNIV)
    TTaskItem Task;
    TDiaryItem Diary;
    QString Reason; // Skipped: why, for the summary
};

// The period recurring and multi-day events are expanded in.
struct TIcsPeriod {
    QDate From, To;
};
// A VEVENT as lines of days within APeriod, in Korean time: all-day events
// on each of their days, timed ones as "HH:MM 제목"; RRULE, RDATE and EXDATE
// honoured, time zones through VTIMEZONE of the file (ACalendar) or the
// system's zone database. Cancelled events are skipped. At most
// AMaxOccurrences days are produced; a longer recurrence is cut there.
TIcsParsed UF_ParseVEvent(icalcomponent* AEvent, const TIcsPeriod& APeriod,
                          int AMaxOccurrences = 5000);
TIcsParsed UF_ParseVTodo(icalcomponent* ATodo);
TIcsParsed UF_ParseVJournal(icalcomponent* AJournal);
// Any of the three by its kind; other components are Skipped.
TIcsParsed UF_ParseComponent(icalcomponent* AComp, const TIcsPeriod& APeriod);

// A VCALENDAR holding PRODID, VERSION and, for tasks, the VTIMEZONE of
// Asia/Seoul; components are added by the caller.
TIcalComp UF_NewCalendar(bool AWithSeoulZone);
// The text of a whole calendar: CRLF, lines folded at 75 octets.
QByteArray UF_CalendarText(icalcomponent* ACalendar);
