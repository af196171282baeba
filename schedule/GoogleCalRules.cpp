/*
 * Maps online calendar events onto local day schedules without touching the network. eventSpan
 * reads an event's first and last day, UF_EventDays clips them to a period, UF_GroupEvents gathers
 * titles per day for an import, and UF_MergeLines adds them to a day's text. UF_PlanExport matches
 * online events against local lines to yield inserts, deletions and a kept count. A start that
 * cannot be read throws std::runtime_error out of UF_EventDays, UF_GroupEvents and UF_PlanExport.
 */
#include "schedule/GoogleCalRules.h"

#include <QDateTime>
#include <stdexcept>

namespace {
constexpr int kKoreaOffset = 9 * 3600;

[[noreturn]] void badStart(const QString& AWhen) {
    throw std::runtime_error(
        QStringLiteral("일정의 시작일을 읽을 수 없습니다: %1").arg(AWhen).toStdString());
}

// Shifts to UTC+9 before taking the date, so 20:00 at UTC+0 becomes 05:00 and falls on the
// following day.
QDate koreanDay(const QDateTime& AWhen) {
    return AWhen.toOffsetFromUtc(kKoreaOffset).date();
}

QStringList allLines(const QString& AText) {
    QString text = AText;
    // CR LF is replaced first; done the other way round, each CR LF would turn into two breaks
    // with an empty line between them.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return text.split(u'\n');
}

QString summary(const QJsonObject& AEvent) {
    return AEvent.value(QStringLiteral("summary")).toString();
}

// First and last day of the event, before clamping to a period.
bool eventSpan(const QJsonObject& AEvent, QDate& AFirst, QDate& ALast) {
    const QJsonObject start = AEvent.value(QStringLiteral("start")).toObject();
    const QJsonObject end = AEvent.value(QStringLiteral("end")).toObject();
    const QString date = start.value(QStringLiteral("date")).toString();
    if (!date.isEmpty()) {
        AFirst = QDate::fromString(date.left(10), QStringLiteral("yyyy-MM-dd"));
        if (!AFirst.isValid()) badStart(date);
        const QDate stop = QDate::fromString(end.value(QStringLiteral("date")).toString(),
                                             QStringLiteral("yyyy-MM-dd"));
        // The service's end date is exclusive: a start on the 4th and an end on the 6th give a
        // last day of the 5th. A missing end, or one not after the start, leaves a one-day event.
        ALast = stop.isValid() && stop > AFirst ? stop.addDays(-1) : AFirst;
        return true;
    }
    const QString when = start.value(QStringLiteral("dateTime")).toString();
    if (when.isEmpty()) return false;
    const QDateTime from = QDateTime::fromString(when, Qt::ISODate);
    if (!from.isValid()) badStart(when);
    AFirst = koreanDay(from);
    // A 10:00 start that ends at 00:00 the next day is moved back to 23:59:59.999 below, so the
    // event keeps a single day.
    const QDateTime to =
        QDateTime::fromString(end.value(QStringLiteral("dateTime")).toString(), Qt::ISODate);
    // an end at midnight belongs to the day before
    ALast = to.isValid() && to > from ? koreanDay(to.addMSecs(-1)) : AFirst;
    if (ALast < AFirst) ALast = AFirst;
    return true;
}
} // namespace

QStringList UF_ScheduleLines(const QString& AText) {
    QStringList out;
    for (const QString& line : allLines(AText))
        if (!line.trimmed().isEmpty()) out << line;
    return out;
}

bool UF_IsCancelled(const QJsonObject& AEvent) {
    return AEvent.value(QStringLiteral("status")).toString() == QLatin1String("cancelled");
}

QList<QDate> UF_EventDays(const QJsonObject& AEvent, const QDate& AFrom, const QDate& ATo) {
    QDate first, last;
    if (!eventSpan(AEvent, first, last)) return {};
    QList<QDate> days;
    for (QDate d = std::max(first, AFrom); d <= std::min(last, ATo); d = d.addDays(1))
        days << d;
    return days;
}

QMap<QDate, QStringList> UF_GroupEvents(const QList<QJsonObject>& AItems, const QDate& AFrom,
                                        const QDate& ATo) {
    QMap<QDate, QStringList> days;
    for (const QJsonObject& item : AItems) {
        if (UF_IsCancelled(item)) continue;
        // Days are read before the title check, so an untitled event with an unreadable start
        // still throws. Titles are not trimmed, and the same title twice on one day gives two
        // lines.
        const QList<QDate> on = UF_EventDays(item, AFrom, ATo);
        const QString text = summary(item);
        if (text.trimmed().isEmpty()) continue;
        for (const QDate& d : on)
            days[d] << text;
    }
    return days;
}

QString UF_MergeLines(const QString& AText, const QStringList& ALines) {
    // An empty text starts with no held lines rather than one empty line. Each added line also
    // joins held, so a line repeated within ALines goes in only once.
    QStringList held = AText.isEmpty() ? QStringList() : allLines(AText);
    QString out = AText;
    for (const QString& line : ALines) {
        if (held.contains(line)) continue;
        held << line;
        if (!out.isEmpty()) out += QStringLiteral("\r\n");
        out += line;
    }
    return out;
}

TExportPlan UF_PlanExport(const QList<TCalLine>& ALocal, const QList<QJsonObject>& AOnline,
                          const QDate& AFrom, const QDate& ATo) {
    QMap<QDate, QStringList> left;
    for (const TCalLine& l : ALocal)
        left[l.Day] << l.Text;
    TExportPlan plan;
    for (const QJsonObject& e : AOnline) {
        if (UF_IsCancelled(e)) continue;
        const QString id = e.value(QStringLiteral("id")).toString();
        QDate first, last;
        if (id.isEmpty() || !eventSpan(e, first, last)) continue;
        const QList<QDate> days = UF_EventDays(e, AFrom, ATo);
        if (days.isEmpty()) continue;
        const QString text = summary(e);
        // Each covered day of the period must still hold an unmatched line with this title.
        // Earlier events may already have used that line, so when two online copies meet one local
        // line, the second copy is deleted.
        bool all = true;
        for (const QDate& d : days)
            all = all && left.value(d).contains(text);
        if (first < AFrom) {
            // not ours to remove; it stands for the lines it covers
            for (const QDate& d : days)
                left[d].removeOne(text);
            continue;
        }
        if (!all) {
            plan.DeleteIds << id;
            continue;
        }
        for (const QDate& d : days)
            left[d].removeOne(text);
        ++plan.Kept;
    }
    // Lines still unmatched become inserts, in ALocal's order: two equal lines on one day against
    // one online event give one kept event and one insert.
    for (const TCalLine& l : ALocal) {
        QStringList& still = left[l.Day];
        if (still.removeOne(l.Text)) plan.Insert << l;
    }
    return plan;
}
