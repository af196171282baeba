/*
 * Converts the program's day lines, anniversaries, tasks and diary entries into libical
 * components, and parses VEVENT, VTODO and VJOURNAL components back into them. Each builder
 * returns an owning TIcalComp whose UID comes from dates, content hashes or sequence numbers, so
 * exporting the same data again gives the same UIDs. Whatever iCalendar lacks (line style, repeat
 * index, colour, anniversary code, task state, grade, late check, off day) travels in X
 * properties, which the parsers read before the standard ones. Task times are written as Seoul
 * local times with a TZID whose VTIMEZONE UF_NewCalendar adds; on reading, toSeoul turns every
 * time into Korean local time.
 */
#include "interop/IcsItems.h"

#include "calendar/QelLunar.h"
#include "core/lib/Clock.h"

#include <QColor>
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <set>

namespace {

// Appended to every UID built here, except a task's stored Uid, which is kept as it came.
const char* const kDomain = "@larkspur8";
// Both the TZID written on task times and the zone looked up when times are read.
const char* const kSeoul = "Asia/Seoul";

// A null pointer gives an empty string, so callers need no null checks on libical getters.
QString fromUtf8(const char* AText) {
    return AText ? QString::fromUtf8(AText) : QString();
}

QByteArray utf8(const QString& AText) {
    return AText.toUtf8();
}

// Takes the first 16 hex digits (64 bits) of the SHA-1 of the UTF-8 text. The same text always
// gives the same digits, which keeps UIDs stable between exports.
QString hash16(const QString& AText) {
    return QString::fromLatin1(
        QCryptographicHash::hash(AText.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

// Sets is_date so the value is written as a DATE with no time part.
icaltimetype dateValue(const QDate& ADate) {
    icaltimetype t = icaltime_null_date();
    t.year = ADate.year();
    t.month = ADate.month();
    t.day = ADate.day();
    t.is_date = 1;
    return t;
}

QDate toQDate(const icaltimetype& AT) {
    return QDate(AT.year, AT.month, AT.day);
}

// Korea has kept +09:00 without daylight time since 1988: a fixed zone
// that every reader understands, under the plain TZID.
const char* const kSeoulVTimezone = "BEGIN:VTIMEZONE\r\n"
                                    "TZID:Asia/Seoul\r\n"
                                    "BEGIN:STANDARD\r\n"
                                    "DTSTART:19700101T000000\r\n"
                                    "TZOFFSETFROM:+0900\r\n"
                                    "TZOFFSETTO:+0900\r\n"
                                    "TZNAME:KST\r\n"
                                    "END:STANDARD\r\n"
                                    "END:VTIMEZONE\r\n";

// The value is set before the name, and the component takes ownership of the property.
void addX(icalcomponent* AComp, const char* AName, const QString& AValue) {
    icalproperty* p = icalproperty_new_x(utf8(AValue).constData());
    icalproperty_set_x_name(p, AName);
    icalcomponent_add_property(AComp, p);
}

// Names are matched without regard to case, and the first match wins. An absent property and an
// empty one both give an empty string.
QString readX(icalcomponent* AComp, const char* AName) {
    for (icalproperty* p = icalcomponent_get_first_property(AComp, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(AComp, ICAL_X_PROPERTY)) {
        const char* name = icalproperty_get_x_name(p);
        if (name && qstricmp(name, AName) == 0) return fromUtf8(icalproperty_get_x(p));
    }
    return {};
}

// Records the current UTC time to the second, so two exports of the same data differ in DTSTAMP
// only.
void addStamp(icalcomponent* AComp) {
    const QDateTime now = UF_Now().toUTC();
    icaltimetype t = icaltime_null_time();
    t.year = now.date().year();
    t.month = now.date().month();
    t.day = now.date().day();
    t.hour = now.time().hour();
    t.minute = now.time().minute();
    t.second = now.time().second();
    t.zone = icaltimezone_get_utc_timezone();
    icalcomponent_add_property(AComp, icalproperty_new_dtstamp(t));
}

// The CSS colour name nearest to a colour value 0x00BBGGRR.
QString cssName(qint64 AColor) {
    // Unpacks 0x00BBGGRR: for 0x0000FF, r is 255 and g and b are 0, which is distance 0 from
    // "red".
    const int r = static_cast<int>(AColor & 0xFF), g = static_cast<int>((AColor >> 8) & 0xFF),
              b = static_cast<int>((AColor >> 16) & 0xFF);
    // Built once; the loop then picks the smallest squared RGB distance, and on a tie the name
    // listed first stays.
    static const QStringList names = QColor::colorNames();
    QString best;
    long bestDist = -1;
    for (const QString& n : names) {
        if (n == QLatin1String("transparent")) continue;
        const QColor c = QColor::fromString(n);
        const long dr = c.red() - r, dg = c.green() - g, db = c.blue() - b;
        const long d = dr * dr + dg * dg + db * db;
        if (bestDist < 0 || d < bestDist) {
            bestDist = d;
            best = n;
        }
    }
    return best;
}

// Repacks as 0x00BBGGRR, so "red" gives 255. An unknown name gives C_NoColor.
qint64 colorOfCss(const QString& AName) {
    QColor c = QColor::fromString(AName.trimmed());
    if (!c.isValid()) return C_NoColor;
    return static_cast<qint64>(c.red()) | (static_cast<qint64>(c.green()) << 8) |
           (static_cast<qint64>(c.blue()) << 16);
}

// The value of a property, text values unescaped.
QString text(icalproperty* AProp) {
    if (!AProp) return {};
    icalvalue* v = icalproperty_get_value(AProp);
    // TEXT values come back unescaped; any other value type falls back to libical's string form of
    // the value.
    if (v && icalvalue_isa(v) == ICAL_TEXT_VALUE) return fromUtf8(icalvalue_get_text(v));
    return fromUtf8(icalproperty_get_value_as_string(AProp));
}

// Text as iCalendar keeps it: LF between lines.
QByteArray lf(const QString& AText) {
    // Both CR LF and a lone CR become LF, so "a\r\nb\rc" becomes "a\nb\nc".
    QString t = AText;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return t.toUtf8();
}

// A time of the file as Korean local time: floating times are taken as
// Korean already; zoned and UTC times are converted.
QDateTime toSeoul(icaltimetype AT) {
    // A DATE value becomes midnight of that day.
    if (AT.is_date) return QDateTime(toQDate(AT), QTime(0, 0));
    // A floating time, with neither zone nor UTC, is taken as Korean time already and copied field
    // by field.
    if (!AT.zone && !icaltime_is_utc(AT))
        return QDateTime(QDate(AT.year, AT.month, AT.day), QTime(AT.hour, AT.minute, AT.second));
    // Zoned times go through UTC first, so 15:00Z becomes 00:00 of the next Korean day.
    const icaltimetype u = icaltime_convert_to_zone(AT, icaltimezone_get_utc_timezone());
    const QDateTime utc(QDate(u.year, u.month, u.day), QTime(u.hour, u.minute, u.second),
                        Qt::UTC);
    // the zone database where there is one; else Korea's +09:00, unchanged since 1988
    static const QTimeZone seoul(kSeoul);
    const QDateTime k = seoul.isValid() ? utc.toTimeZone(seoul) : utc.addSecs(9 * 3600);
    // Drops the zone, so every result is a plain local time that compares directly with the
    // others.
    return QDateTime(k.date(), k.time());
}

QString dtText(const QDateTime& ADt) {
    // Minute precision, the form in which task start and end times are stored and parsed back by
    // seoulTime.
    return ADt.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
}

icaltimetype seoulTime(const QString& ADt) {
    // Only the first 16 characters are parsed, so seconds or any suffix are ignored. Text that
    // does not parse gives a null time, which callers treat as no time.
    const QDateTime dt = QDateTime::fromString(ADt.left(16), QStringLiteral("yyyy-MM-dd hh:mm"));
    icaltimetype t = icaltime_null_time();
    if (!dt.isValid()) return t;
    t.year = dt.date().year();
    t.month = dt.date().month();
    t.day = dt.date().day();
    t.hour = dt.time().hour();
    t.minute = dt.time().minute();
    return t;
}

// The floating time gets TZID=Asia/Seoul; the zone definition comes from UF_NewCalendar(true).
icalproperty* withSeoulTz(icalproperty* AProp) {
    icalproperty_add_parameter(AProp, icalparameter_new_tzid(kSeoul));
    return AProp;
}

} // namespace

// ---- day lines -------------------------------------------------------------

QList<TSchLine> UF_SchDayLines(const QDate& ADate, const QString& ACont, qint64 AColor) {
    // Splits on CR LF, a lone CR or LF, so text from any platform gives the same lines.
    static const QRegularExpression kBreak(QStringLiteral("\r\n|\r|\n"));
    QList<TSchLine> out;
    QHash<QString, int> seen;
    for (const QString& line : ACont.split(kBreak)) {
        // Blank lines make no event.
        if (line.trimmed().isEmpty()) continue;
        TSchLine l;
        l.Date = ADate;
        l.Line = line;
        l.Color = AColor;
        // Counts earlier identical lines of the same day: two equal lines get 0 and 1 and so
        // different UIDs. The key is the untrimmed line.
        l.Occurrence = seen[line]++;
        out.append(l);
    }
    return out;
}

QString UF_LineStyle(const QString& ALine) {
    // Only a leading +, ~, _ or - counts, so "+meeting" gives "+" and "meeting" gives nothing.
    if (!ALine.isEmpty() && QStringLiteral("+~_-").contains(ALine.at(0))) return ALine.left(1);
    return {};
}

QString UF_SchLineUid(const TSchLine& ALine) {
    // Built from the date plus a hash of the line and its occurrence. Editing a line's text
    // therefore gives a new UID, and an unchanged line keeps its UID.
    return QStringLiteral("sch-") + ALine.Date.toString(QStringLiteral("yyyyMMdd")) +
           QStringLiteral("-") +
           hash16(ALine.Line + QStringLiteral("\n") + QString::number(ALine.Occurrence)) +
           QLatin1String(kDomain);
}

TIcalComp UF_SchLineToVEvent(const TSchLine& ALine) {
    TIcalComp ev(icalcomponent_new_vevent());
    icalcomponent* c = ev.get();
    icalcomponent_add_property(c, icalproperty_new_uid(utf8(UF_SchLineUid(ALine)).constData()));
    addStamp(c);
    icalcomponent_add_property(c, icalproperty_new_dtstart(dateValue(ALine.Date)));
    // DTEND is exclusive, so the next day makes a one-day all-day event.
    icalcomponent_add_property(c, icalproperty_new_dtend(dateValue(ALine.Date.addDays(1))));
    const QString style = UF_LineStyle(ALine.Line);
    const QString summary = ALine.Line.mid(style.size());
    icalcomponent_add_property(c, icalproperty_new_summary(utf8(summary).constData()));
    // TRANSPARENT so that the line does not mark the day as busy.
    icalcomponent_add_property(c, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
    if (!style.isEmpty()) addX(c, C_XStyle, style);
    // Occurrence 0 is left out; the reader's clamp turns a missing value into 0 again.
    if (ALine.Occurrence > 0) addX(c, C_XRepeat, QString::number(ALine.Occurrence));
    if (ALine.Color != C_NoColor) {
        // Only non-negative values get a CSS COLOR. Every value other than C_NoColor is also
        // written as an X property, which the reader prefers over COLOR.
        if (ALine.Color >= 0)
            icalcomponent_add_property(
                c, icalproperty_new_color(utf8(cssName(ALine.Color)).constData()));
        addX(c, C_XBgColor, QString::number(ALine.Color));
    }
    return ev;
}

// ---- anniversaries ---------------------------------------------------------

QString UF_AnnivUid(const TAnniv& AAnniv) {
    // "s" for solar ("+") and "l" for any other kind, "L" for a leap month, then the MMDD text and
    // a hash of the line.
    return QStringLiteral("anniv-") +
           (AAnniv.Gbn == QLatin1String("+") ? QStringLiteral("s") : QStringLiteral("l")) +
           (AAnniv.Leap ? QStringLiteral("L") : QString()) + AAnniv.Md + QStringLiteral("-") +
           hash16(AAnniv.Line) + QLatin1String(kDomain);
}

QList<QDate> UF_LunarOccurrences(const TQelLunar& ALunar, const QString& AMd, bool ALeap,
                                 const QDate& AFrom, int ACount) {
    QList<QDate> out;
    bool ok = false;
    // AMd is MMDD as a number: "0815" gives month 8 and day 15.
    const int md = AMd.toInt(&ok);
    if (!ok || ACount <= 0) return out;
    const int month = md / 100, day = md % 100;
    TLunarRec rec;
    for (int i = 0; i < ALunar.RecCnt() && out.size() < ACount; ++i) {
        if (!ALunar.LunarInfo(i, rec)) break;
        // walk the month positions, counting days from day 0
        int offset = 0, num = 0;
        for (int k = 0; k < 13; ++k) {
            const int type = rec.MonthType[static_cast<size_t>(k)];
            // A zero type ends the year's months.
            if (type == 0) break;
            const bool leap = type >= 3;
            // Types 2 and 4 have 30 days and the others 29; types 3 and 4 are leap months. For
            // month 2, day 10 with types 1 and 2, offset is 29 and the date is StartDate plus 39.
            const int len = (type == 2 || type == 4) ? 30 : 29;
            if (!leap) ++num;
            // A day past the month's length, such as 30 in a 29-day month, matches nothing, and
            // that year adds no date.
            if (num == month && leap == ALeap && day >= 1 && day <= len) {
                const QDate d = rec.StartDate.addDays(offset + day);
                // Earlier dates are passed over but still count toward the scan, which stops at
                // ACount dates or when LunarInfo fails.
                if (d >= AFrom) out.append(d);
                break;
            }
            offset += len;
        }
    }
    return out;
}

TIcalComp UF_AnnivToVEvent(const TAnniv& AAnniv, const TQelLunar& ALunar, const QDate& AFrom,
                           int ACount) {
    const int md = AAnniv.Md.toInt();
    const int month = md / 100, day = md % 100;
    const bool solar = AAnniv.Gbn == QLatin1String("+");
    QDate start;
    QList<QDate> rdates;
    if (solar) {
        // Tries AFrom's year and up to seven more, so a 29 February finds the next leap year. If
        // no valid date is found, no event is made.
        for (int y = AFrom.year(); y < AFrom.year() + 8 && !start.isValid(); ++y)
            start = QDate(y, month, day);
        if (!start.isValid()) return {};
    } else {
        // Lunar dates do not follow a Gregorian rule, so the next ACount of them are also written
        // as RDATEs for readers without RSCALE.
        rdates = UF_LunarOccurrences(ALunar, AAnniv.Md, AAnniv.Leap, AFrom, ACount);
        if (!rdates.isEmpty()) {
            start = rdates.first();
        } else {
            // a leap month the coming years lack: the rule alone carries it,
            // from its last day in the table
            const QList<QDate> past =
                UF_LunarOccurrences(ALunar, AAnniv.Md, AAnniv.Leap, ALunar.StartDate(), 1000);
            if (past.isEmpty()) return {};
            start = past.last();
        }
    }
    TIcalComp ev(icalcomponent_new_vevent());
    icalcomponent* c = ev.get();
    icalcomponent_add_property(c, icalproperty_new_uid(utf8(UF_AnnivUid(AAnniv)).constData()));
    addStamp(c);
    icalcomponent_add_property(c, icalproperty_new_dtstart(dateValue(start)));
    icalcomponent_add_property(c, icalproperty_new_dtend(dateValue(start.addDays(1))));
    const QString style = UF_LineStyle(AAnniv.Line);
    icalcomponent_add_property(
        c, icalproperty_new_summary(utf8(AAnniv.Line.mid(style.size())).constData()));
    icalcomponent_add_property(c, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
    // For month 3, day 15 in a leap month, the rule reads BYMONTH=3L;BYMONTHDAY=15.
    const QString rule =
        solar ? QStringLiteral("RRULE:FREQ=YEARLY")
              : QStringLiteral("RRULE:RSCALE=DANGI;FREQ=YEARLY;BYMONTH=%1%2;BYMONTHDAY=%3")
                    .arg(month)
                    .arg(AAnniv.Leap ? QStringLiteral("L") : QString())
                    .arg(day);
    // If libical cannot build the rule, it is left out and the RDATEs still carry the lunar dates.
    if (icalproperty* rr = icalproperty_new_from_string(utf8(rule).constData()))
        icalcomponent_add_property(c, rr);
    for (const QDate& d : rdates) {
        icaldatetimeperiodtype dp;
        dp.time = dateValue(d);
        dp.period = icalperiodtype_null_period();
        icalproperty* p = icalproperty_new_rdate(dp);
        // VALUE=DATE so that readers take each RDATE as a whole day.
        icalproperty_add_parameter(p, icalparameter_new_value(ICAL_VALUE_DATE));
        icalcomponent_add_property(c, p);
    }
    if (!style.isEmpty()) addX(c, C_XStyle, style);
    // For example "-L0315": this is the code that kAnniv in UF_ParseVEvent matches to restore the
    // anniversary.
    addX(c, C_XAnniv, AAnniv.Gbn + (AAnniv.Leap ? QStringLiteral("L") : QString()) + AAnniv.Md);
    if (AAnniv.OffDay) addX(c, C_XOffDay, QStringLiteral("1"));
    return ev;
}

// ---- tasks -----------------------------------------------------------------

QString UF_TaskUid(const TTaskItem& ATask) {
    // A stored UID from an earlier import is kept so the task keeps its identity on a round trip.
    if (!ATask.Uid.isEmpty()) return ATask.Uid;
    return QStringLiteral("wrk-") + QString::number(ATask.Seq) + QLatin1String(kDomain);
}

QString UF_TaskStatus(const QString& AStateName) {
    // Tested in this order, so a name containing both the complete and the cancel word maps to
    // COMPLETED. A name matching none of the words becomes NEEDS-ACTION.
    if (AStateName.contains(QStringLiteral("완료"))) return QStringLiteral("COMPLETED");
    if (AStateName.contains(QStringLiteral("취소"))) return QStringLiteral("CANCELLED");
    if (AStateName.contains(QStringLiteral("진행"))) return QStringLiteral("IN-PROCESS");
    return QStringLiteral("NEEDS-ACTION");
}

TIcalComp UF_TaskToVTodo(const TTaskItem& ATask) {
    TIcalComp todo(icalcomponent_new_vtodo());
    icalcomponent* c = todo.get();
    icalcomponent_add_property(c, icalproperty_new_uid(utf8(UF_TaskUid(ATask)).constData()));
    addStamp(c);
    icalcomponent_add_property(c, icalproperty_new_summary(utf8(ATask.Ttl).constData()));
    // A time that is missing or unreadable comes back null and leaves out its property.
    const icaltimetype s = seoulTime(ATask.SDt), e = seoulTime(ATask.EDt);
    if (!icaltime_is_null_time(s))
        icalcomponent_add_property(c, withSeoulTz(icalproperty_new_dtstart(s)));
    const bool hasDue = !icaltime_is_null_time(e);
    if (hasDue) icalcomponent_add_property(c, withSeoulTz(icalproperty_new_due(e)));
    icalcomponent_add_property(c, icalproperty_new_status(icalproperty_string_to_status(
                                      utf8(UF_TaskStatus(ATask.StateName)).constData())));
    // Zero means no priority and writes nothing.
    if (ATask.Priority > 0)
        icalcomponent_add_property(c, icalproperty_new_priority(ATask.Priority));
    if (!ATask.KindName.isEmpty())
        icalcomponent_add_property(c,
                                   icalproperty_new_categories(utf8(ATask.KindName).constData()));
    if (!ATask.Cont.isEmpty())
        icalcomponent_add_property(c, icalproperty_new_description(lf(ATask.Cont).constData()));
    if (!ATask.StateName.isEmpty()) addX(c, C_XState, ATask.StateName);
    if (!ATask.GradeName.isEmpty()) addX(c, C_XGrade, ATask.GradeName);
    // Always written, so a reader can tell an explicit 0 apart from a file of another program.
    addX(c, C_XLateCheck, ATask.LateCheck ? QStringLiteral("1") : QStringLiteral("0"));
    const bool onEnd = ATask.AlarmGbn == QStringLiteral("종료기준");
    // An alarm needs the time it is measured from: a start-based alarm needs a start, and an
    // end-based one needs a due time.
    if ((ATask.AlarmGbn == QStringLiteral("시작기준") && !icaltime_is_null_time(s)) ||
        (onEnd && hasDue)) {
        icalcomponent* alarm = icalcomponent_new_valarm();
        icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
        icalcomponent_add_property(alarm,
                                   icalproperty_new_description(utf8(ATask.Ttl).constData()));
        icaltriggertype trig;
        trig.time = icaltime_null_time();
        // A negative duration fires before the reference time: 30 lead minutes give -1800 seconds.
        // A negative LeadMinutes is treated as 0.
        trig.duration = icaldurationtype_from_int(-60 * std::max(0, ATask.LeadMinutes));
        icalproperty* tp = icalproperty_new_trigger(trig);
        icalproperty_add_parameter(
            tp, icalparameter_new_related(onEnd ? ICAL_RELATED_END : ICAL_RELATED_START));
        icalcomponent_add_property(alarm, tp);
        icalcomponent_add_component(c, alarm);
    }
    return todo;
}

// ---- diary -----------------------------------------------------------------

QString UF_DiaryUid(const QDate& ADate) {
    // Keyed by date alone, so one day has exactly one journal UID.
    return QStringLiteral("diary-") + ADate.toString(QStringLiteral("yyyyMMdd")) +
           QLatin1String(kDomain);
}

TIcalComp UF_DiaryToVJournal(const TDiaryItem& AEntry) {
    TIcalComp j(icalcomponent_new_vjournal());
    icalcomponent* c = j.get();
    icalcomponent_add_property(c, icalproperty_new_uid(utf8(UF_DiaryUid(AEntry.Date)).constData()));
    addStamp(c);
    icalcomponent_add_property(c, icalproperty_new_dtstart(dateValue(AEntry.Date)));
    icalcomponent_add_property(c, icalproperty_new_summary(utf8(AEntry.Title).constData()));
    // Written even when empty, with lines joined by LF as iCalendar text keeps them.
    icalcomponent_add_property(c, icalproperty_new_description(lf(AEntry.Text).constData()));
    return j;
}

// ---- reading ---------------------------------------------------------------

namespace {

QString uidOf(icalcomponent* AComp) {
    return fromUtf8(icalcomponent_get_uid(AComp));
}

QString summaryOf(icalcomponent* AComp) {
    // Line breaks become spaces, because a summary must fit on one day line.
    return text(icalcomponent_get_first_property(AComp, ICAL_SUMMARY_PROPERTY))
        .replace(QStringLiteral("\r\n"), QStringLiteral(" "))
        .replace(u'\n', u' ')
        .trimmed();
}

// Text values with CR LF between lines, as the database keeps them.
QString crlf(QString AText) {
    // LF is folded first, so existing CR LF pairs are not doubled: "a\r\nb\nc" becomes
    // "a\r\nb\r\nc".
    AText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return AText.replace(u'\n', QStringLiteral("\r\n"));
}

TIcsParsed skipped(const QString& AUid, const QString& AReason) {
    TIcsParsed p;
    p.kind = TIcsParsed::TKind::Skipped;
    p.Uid = AUid;
    p.Reason = AReason;
    return p;
}

QString label(icalcomponent* AComp) {
    const QString s = summaryOf(AComp);
    // Used as the prefix of skip reasons: either the quoted summary or a placeholder when there is
    // none.
    return s.isEmpty() ? QStringLiteral("(제목 없음)")
                       : QStringLiteral("\"") + s + QStringLiteral("\"");
}

// One start of an event: its time as given in the file.
struct TStart {
    icaltimetype Time;
};

bool sameStart(const icaltimetype& A, const icaltimetype& B) {
    // If either side is a DATE, only the days are compared, so a DATE EXDATE also removes a timed
    // start on that day.
    if (A.is_date || B.is_date) return icaltime_compare_date_only(A, B) == 0;
    return icaltime_compare(A, B) == 0;
}

} // namespace

TIcsParsed UF_ParseVEvent(icalcomponent* AEvent, const TIcsPeriod& APeriod, int AMaxOccurrences) {
    const QString uid = uidOf(AEvent);
    // Cancelled events are skipped before anything else is read.
    if (icalcomponent_get_status(AEvent) == ICAL_STATUS_CANCELLED)
        return skipped(uid, label(AEvent) + QStringLiteral(": 취소된 일정"));
    const QString style = readX(AEvent, C_XStyle);
    const QString summary = summaryOf(AEvent);
    if (summary.isEmpty()) return skipped(uid, QStringLiteral("(제목 없음): 제목이 없는 일정"));
    // The stored style character is kept only if it is a valid single style character, and it goes
    // in front of the summary.
    const QString line =
        (style.size() == 1 && UF_LineStyle(style) == style ? style : QString()) + summary;

    const QString anniv = readX(AEvent, C_XAnniv);
    // Matches the code written by UF_AnnivToVEvent, for example "+0101" or "-L0315". Such an event
    // becomes an anniversary, and its dates and rules are not read.
    static const QRegularExpression kAnniv(QStringLiteral("^([+-])(L?)(\\d{4})$"));
    const QRegularExpressionMatch am = kAnniv.match(anniv);
    if (am.hasMatch()) {
        TIcsParsed p;
        p.kind = TIcsParsed::TKind::Anniversary;
        p.Uid = uid;
        p.Anniv.Gbn = am.captured(1);
        p.Anniv.Leap = !am.captured(2).isEmpty();
        p.Anniv.Md = am.captured(3);
        p.Anniv.Line = line;
        p.Anniv.OffDay = readX(AEvent, C_XOffDay) == QLatin1String("1");
        return p;
    }

    const icaltimetype dtstart = icalcomponent_get_dtstart(AEvent);
    if (icaltime_is_null_time(dtstart) || !icaltime_is_valid_time(dtstart))
        return skipped(uid, label(AEvent) + QStringLiteral(": 시작 일시가 없습니다"));
    qint64 color = C_NoColor;
    bool ok = false;
    const qint64 x = readX(AEvent, C_XBgColor).toLongLong(&ok);
    // The X property holds the exact stored value and wins; COLOR, as a CSS name, is the fallback.
    if (ok)
        color = x;
    else if (icalproperty* cp = icalcomponent_get_first_property(AEvent, ICAL_COLOR_PROPERTY))
        color = colorOfCss(text(cp));

    // span of one occurrence
    const QDateTime startK = toSeoul(dtstart);
    icaltimetype dtend = icalcomponent_get_dtend(AEvent);
    qint64 spanDays = 1;
    qint64 spanSecs = 0;
    // An all-day event spans the days from start up to its exclusive end, at least 1. A timed
    // event keeps its length in seconds, and a negative length becomes 0.
    if (dtstart.is_date) {
        if (!icaltime_is_null_time(dtend))
            spanDays = std::max<qint64>(1, toQDate(dtstart).daysTo(toQDate(dtend)));
    } else if (!icaltime_is_null_time(dtend)) {
        spanSecs = std::max<qint64>(0, startK.secsTo(toSeoul(dtend)));
    }
    // Capping both spans at 366 days bounds the day loops below.
    spanDays = std::min<qint64>(spanDays, 366);
    spanSecs = std::min<qint64>(spanSecs, 366LL * 86400);

    // the starts
    std::vector<icaltimetype> starts;
    bool cut = false;
    const bool recurring = icalcomponent_get_first_property(AEvent, ICAL_RRULE_PROPERTY) ||
                           icalcomponent_get_first_property(AEvent, ICAL_RDATE_PROPERTY);
    const QDate from = APeriod.From, to = APeriod.To;
    // An occurrence counts if its day span overlaps the period: a three-day span that starts two
    // days before From still counts. A timed event has spanDays 1, so only its start day is
    // tested.
    auto inPeriod = [&](const icaltimetype& t) {
        const QDate d = toSeoul(t).date();
        return d.addDays(spanDays) > from && d <= to;
    };
    if (!recurring) {
        starts.push_back(dtstart);
    } else {
        // a bounded walk: a rule without an end, or one of seconds from
        // long ago, stops at the period's end or after a fixed number of steps
        constexpr int kMaxSteps = 200000;
        int steps = 0;
        for (icalproperty* rp = icalcomponent_get_first_property(AEvent, ICAL_RRULE_PROPERTY); rp;
             rp = icalcomponent_get_next_property(AEvent, ICAL_RRULE_PROPERTY)) {
            const icalrecurrencetype rule = icalproperty_get_rrule(rp);
            icalrecur_iterator* it = icalrecur_iterator_new(rule, dtstart);
            if (!it) continue;
            // The iterator returns a null time when the rule ends.
            for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t);
                 t = icalrecur_iterator_next(it)) {
                if (++steps > kMaxSteps) {
                    cut = true;
                    break;
                }
                const QDate d = toSeoul(t).date();
                // The iterator's times rise, so once past To no later start can fall in the
                // period.
                if (d > to) break;
                if (inPeriod(t)) {
                    starts.push_back(t);
                    // Reaching AMaxOccurrences stops the walk and marks the result as cut.
                    if (static_cast<int>(starts.size()) >= AMaxOccurrences) {
                        cut = true;
                        break;
                    }
                }
            }
            icalrecur_iterator_free(it);
        }
        // Without any RRULE, nothing above added DTSTART, so it is added here if it falls in the
        // period.
        if (!icalcomponent_get_first_property(AEvent, ICAL_RRULE_PROPERTY) && inPeriod(dtstart))
            starts.push_back(dtstart);
        for (icalproperty* rp = icalcomponent_get_first_property(AEvent, ICAL_RDATE_PROPERTY); rp;
             rp = icalcomponent_get_next_property(AEvent, ICAL_RDATE_PROPERTY)) {
            icaldatetimeperiodtype dp = icalproperty_get_rdate(rp);
            icaltimetype t = icaltime_is_null_time(dp.time) ? dp.period.start : dp.time;
            if (icaltime_is_null_time(t)) continue;
            // A floating RDATE takes DTSTART's zone so it converts the same way as DTSTART.
            if (!t.is_date && !t.zone && !icaltime_is_utc(t)) t.zone = dtstart.zone;
            if (inPeriod(t) && static_cast<int>(starts.size()) < AMaxOccurrences)
                starts.push_back(t);
        }
        // EXDATE
        std::vector<icaltimetype> ex;
        for (icalproperty* ep = icalcomponent_get_first_property(AEvent, ICAL_EXDATE_PROPERTY); ep;
             ep = icalcomponent_get_next_property(AEvent, ICAL_EXDATE_PROPERTY)) {
            icaltimetype t = icalproperty_get_exdate(ep);
            // EXDATEs get the same zone treatment so that sameStart compares like with like.
            if (!t.is_date && !t.zone && !icaltime_is_utc(t)) t.zone = dtstart.zone;
            ex.push_back(t);
        }
        std::erase_if(starts, [&](const icaltimetype& s) {
            return std::any_of(ex.begin(), ex.end(),
                               [&](const icaltimetype& e) { return sameStart(s, e); });
        });
    }

    TIcsParsed p;
    p.kind = TIcsParsed::TKind::DayLines;
    p.Uid = uid;
    // The repeat index written by UF_SchLineToVEvent, clamped to 0..1000; text that is not a
    // number gives 0.
    const int repeat = std::clamp(readX(AEvent, C_XRepeat).toInt(), 0, 1000);
    std::set<QDate> days;
    for (const icaltimetype& s : starts) {
        const QDateTime k = toSeoul(s);
        if (s.is_date) {
            for (qint64 i = 0; i < spanDays; ++i) {
                const QDate d = k.date().addDays(i);
                // Recurring events lose days outside the period; a single event keeps all of its
                // days.
                if (recurring && (d < from || d > to)) continue;
                // A day that an earlier start or span already filled gets no second line.
                if (!days.insert(d).second) continue;
                p.Lines.append({d, line, color, repeat});
            }
        } else {
            const QDateTime end = k.addSecs(spanSecs);
            QDate last = end.date();
            // An end at exactly midnight does not reach into that day: 22:00 to 00:00 gives one
            // line, and 22:00 to 02:00 gives two.
            if (spanSecs > 0 && end.time() == QTime(0, 0)) last = last.addDays(-1);
            // A zero-length timed event still gives its start day.
            if (last < k.date()) last = k.date();
            for (QDate d = k.date(); d <= last; d = d.addDays(1)) {
                if (recurring && (d < from || d > to)) continue;
                if (!days.insert(d).second) continue;
                const QString l =
                    d == k.date() ? k.toString(QStringLiteral("hh:mm ")) + summary : summary;
                p.Lines.append({d, (style.size() == 1 ? style : QString()) + l, color, repeat});
            }
        }
    }
    if (cut)
        p.Reason = label(AEvent) +
                   QStringLiteral(": 반복이 너무 많아 %1일까지만 가져왔습니다").arg(p.Lines.size());
    if (p.Lines.isEmpty()) {
        // If nothing is left, the skip reason is the cut message when the walk was cut, otherwise
        // "no days in the period".
        if (cut) return skipped(uid, p.Reason);
        return skipped(uid, label(AEvent) + QStringLiteral(": 기간 안에 해당하는 날이 없습니다"));
    }
    return p;
}

TIcsParsed UF_ParseVTodo(icalcomponent* ATodo) {
    const QString uid = uidOf(ATodo);
    TIcsParsed p;
    p.kind = TIcsParsed::TKind::Task;
    p.Uid = uid;
    TTaskItem& t = p.Task;
    t.Uid = uid;
    t.Ttl = summaryOf(ATodo);
    if (t.Ttl.isEmpty()) return skipped(uid, QStringLiteral("(제목 없음): 제목이 없는 할 일"));
    // DTSTART is read through the component so that its TZID is honoured as well.
    icaltimetype s = icalcomponent_get_dtstart(ATodo);
    // through the component, so that the TZID of DUE is honoured
    icaltimetype due = icaltime_null_time();
    if (icalcomponent_get_first_property(ATodo, ICAL_DUE_PROPERTY))
        due = icalcomponent_get_due(ATodo);
    // Without DUE, DTSTART plus DURATION gives the due time.
    if (icaltime_is_null_time(due) && !icaltime_is_null_time(s)) {
        if (icalproperty* dur = icalcomponent_get_first_property(ATodo, ICAL_DURATION_PROPERTY))
            due = icaltime_add(s, icalproperty_get_duration(dur));
    }
    if (icaltime_is_null_time(s)) {
        if (icalproperty* cp = icalcomponent_get_first_property(ATodo, ICAL_CREATED_PROPERTY))
            s = icalproperty_get_created(cp);
        else if (!icaltime_is_null_time(due))
            s = due;
        else if (icalproperty* sp = icalcomponent_get_first_property(ATodo, ICAL_DTSTAMP_PROPERTY))
            s = icalproperty_get_dtstamp(sp);
    }
    t.SDt = icaltime_is_null_time(s) ? dtText(UF_Now()) : dtText(toSeoul(s));
    if (!icaltime_is_null_time(due)) t.EDt = dtText(toSeoul(due));
    // The program's own state name from the X property wins; otherwise STATUS maps to names that
    // UF_TaskStatus maps back the same way.
    t.StateName = readX(ATodo, C_XState);
    if (t.StateName.isEmpty()) {
        switch (icalcomponent_get_status(ATodo)) {
        case ICAL_STATUS_COMPLETED:
            t.StateName = QStringLiteral("완료");
            break;
        case ICAL_STATUS_CANCELLED:
            t.StateName = QStringLiteral("취소");
            break;
        case ICAL_STATUS_INPROCESS:
            t.StateName = QStringLiteral("진행중");
            break;
        default:
            t.StateName = QStringLiteral("대기");
            break;
        }
    }
    if (icalproperty* pp = icalcomponent_get_first_property(ATodo, ICAL_PRIORITY_PROPERTY))
        t.Priority = std::clamp(icalproperty_get_priority(pp), 0, 9);
    t.GradeName = readX(ATodo, C_XGrade);
    if (icalproperty* cp = icalcomponent_get_first_property(ATodo, ICAL_CATEGORIES_PROPERTY))
        t.KindName = text(cp).section(u',', 0, 0).trimmed();
    t.LateCheck = readX(ATodo, C_XLateCheck) == QLatin1String("1");
    t.Cont = crlf(text(icalcomponent_get_first_property(ATodo, ICAL_DESCRIPTION_PROPERTY)));
    t.AlarmGbn = QStringLiteral("-");
    if (icalcomponent* al = icalcomponent_get_first_component(ATodo, ICAL_VALARM_COMPONENT)) {
        if (icalproperty* tp = icalcomponent_get_first_property(al, ICAL_TRIGGER_PROPERTY)) {
            const icalparameter* rel = icalproperty_get_first_parameter(tp, ICAL_RELATED_PARAMETER);
            // RELATED=END counts only when the task has a due time; otherwise the alarm is
            // measured from the start.
            const bool onEnd = rel && icalparameter_get_related(const_cast<icalparameter*>(rel)) ==
                                          ICAL_RELATED_END;
            t.AlarmGbn =
                onEnd && !t.EDt.isEmpty() ? QStringLiteral("종료기준") : QStringLiteral("시작기준");
            const icaltriggertype trig = icalproperty_get_trigger(tp);
            // Only a relative trigger sets lead minutes: -PT15M gives 15, and a trigger after the
            // time gives 0. An absolute trigger leaves LeadMinutes unchanged.
            if (icaltime_is_null_time(trig.time))
                t.LeadMinutes = std::max(0, -icaldurationtype_as_int(trig.duration) / 60);
        }
    }
    return p;
}

TIcsParsed UF_ParseVJournal(icalcomponent* AJournal) {
    const QString uid = uidOf(AJournal);
    const icaltimetype s = icalcomponent_get_dtstart(AJournal);
    // A journal entry without a valid DTSTART has no day to belong to and is skipped.
    if (icaltime_is_null_time(s) || !icaltime_is_valid_time(s))
        return skipped(uid, label(AJournal) + QStringLiteral(": 날짜가 없는 일기"));
    TIcsParsed p;
    p.kind = TIcsParsed::TKind::Diary;
    p.Uid = uid;
    // Taken through toSeoul, so a UTC time late in the day lands on the next Korean date.
    p.Diary.Date = toSeoul(s).date();
    p.Diary.Title = summaryOf(AJournal);
    QStringList texts;
    // Several DESCRIPTIONs are joined with CR LF into one diary text.
    for (icalproperty* dp = icalcomponent_get_first_property(AJournal, ICAL_DESCRIPTION_PROPERTY);
         dp; dp = icalcomponent_get_next_property(AJournal, ICAL_DESCRIPTION_PROPERTY))
        texts << crlf(text(dp));
    p.Diary.Text = texts.join(QStringLiteral("\r\n"));
    if (p.Diary.Title.isEmpty() && p.Diary.Text.isEmpty())
        return skipped(uid, QStringLiteral("(제목 없음): 내용이 없는 일기"));
    return p;
}

TIcsParsed UF_ParseComponent(icalcomponent* AComp, const TIcsPeriod& APeriod) {
    // Only events use APeriod. Any other kind, including a VTIMEZONE, is skipped with its kind
    // name and no UID.
    switch (icalcomponent_isa(AComp)) {
    case ICAL_VEVENT_COMPONENT:
        return UF_ParseVEvent(AComp, APeriod);
    case ICAL_VTODO_COMPONENT:
        return UF_ParseVTodo(AComp);
    case ICAL_VJOURNAL_COMPONENT:
        return UF_ParseVJournal(AComp);
    default:
        return skipped(QString(), fromUtf8(icalcomponent_kind_to_string(icalcomponent_isa(AComp))) +
                                      QStringLiteral(": 가져올 수 없는 항목"));
    }
}

TIcalComp UF_NewCalendar(bool AWithSeoulZone) {
    TIcalComp cal(icalcomponent_new_vcalendar());
    icalcomponent_add_property(cal.get(),
                               icalproperty_new_prodid("-//Larkspur//Larkspur8 8.0//KO"));
    icalcomponent_add_property(cal.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(cal.get(), icalproperty_new_calscale("GREGORIAN"));
    // The component parsed from kSeoulVTimezone is owned by the calendar once it is added, and it
    // defines the TZID that task times refer to.
    if (AWithSeoulZone)
        icalcomponent_add_component(cal.get(), icalcomponent_new_from_string(kSeoulVTimezone));
    return cal;
}

QByteArray UF_CalendarText(icalcomponent* ACalendar) {
    // The _r form returns a buffer the caller owns, which is released with free after copying. A
    // null result gives an empty array.
    char* s = icalcomponent_as_ical_string_r(ACalendar);
    QByteArray out(s ? s : "");
    free(s);
    return out;
}
