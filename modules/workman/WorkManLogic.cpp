/*
 * Holds the task manager's rules apart from its window. Task times are stored as fixed-width
 * "yyyy-MM-dd hh:mm" text, so text order matches time order. The WHERE builders, the lateness test
 * and the alarm all compare times in that form. TStateStyles turns a state name into its combo
 * position and row colours. TWorkAlarm must be started with UP_Start and then polled with
 * UF_Check, which keeps the last minute it looked at in last_. The line helpers add a task title
 * to a day's schedule text only once.
 */
#include "modules/workman/WorkManLogic.h"

#include "core/db/SqlText.h"

namespace {
const QString kStamp = QStringLiteral("yyyy-MM-dd hh:mm");

// Drops seconds and milliseconds, so two times in the same minute compare equal and the alarm
// moves in whole minutes.
QDateTime minuteOf(const QDateTime& AValue) {
    return QDateTime(AValue.date(), QTime(AValue.time().hour(), AValue.time().minute()));
}

QStringList linesOf(const QString& AText) {
    QString t = AText;
    // CRLF must be replaced before a lone CR; in the other order each CRLF would become two breaks
    // and an empty line between them.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return t.split(u'\n');
}
} // namespace

QString UF_WrkStamp(const QDateTime& AValue) {
    return AValue.toString(kStamp);
}

QString UF_WrkMaskText(const QString& AStored) {
    if (AStored.trimmed().isEmpty()) return QString();
    static const QString mask = QStringLiteral("0000-00-00 00:00");
    QString out = mask;
    // Separators come from the mask, not from the stored text; a non-digit or a missing character
    // in a digit place becomes '_'. Example: "1234-5" gives "1234-5_-__ __:__".
    for (int i = 0; i < mask.size(); ++i)
        if (mask[i] == u'0')
            out[i] = i < AStored.size() && AStored[i].isDigit() ? AStored[i] : u'_';
    return out;
}

QDateTime UF_WrkParse(const QString& AText) {
    const QString t = AText.trimmed();
    // The dash form is tried first, then the slash form. The last try reads the date alone at
    // midnight, and the result stays invalid if that fails too.
    QDateTime d = QDateTime::fromString(t.left(16), kStamp);
    if (!d.isValid()) d = QDateTime::fromString(t.left(16), QStringLiteral("yyyy/MM/dd hh:mm"));
    if (!d.isValid())
        d = QDateTime(QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    return d;
}

QString UF_WorkPeriodWhere(const QDate& AFrom, const QDate& ATo, int AState) {
    const QString f =
        UF_QuotedStr(AFrom.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00"));
    const QString t =
        UF_QuotedStr(ATo.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59"));
    // Both bounds are whole-day text stamps, so a task ending at 23:59 on the to-day still passes.
    QString w = QStringLiteral("WHERE ( a.s_dt >= ") + f + QStringLiteral(" OR a.e_dt >= ") + f +
                QStringLiteral(" )") + QStringLiteral(" AND ( a.s_dt <= ") + t +
                QStringLiteral(" OR a.e_dt <= ") + t + QStringLiteral(" )");
    if (AState > 0) w += QStringLiteral(" AND a.state = ") + QString::number(AState);
    return w;
}

QString UF_WorkSearchWhere(const QString& AText, int AState) {
    QString w;
    // With empty text and AState 0 the result is an empty string, which means no WHERE clause at
    // all.
    if (!AText.isEmpty())
        w = QStringLiteral("WHERE a.ttl LIKE ") + UF_QuotedStr(u'%' + AText + u'%');
    if (AState > 0)
        w +=
            (w.isEmpty() ? QStringLiteral("WHERE a.state = ") : QStringLiteral(" AND a.state = ")) +
            QString::number(AState);
    return w;
}

bool UF_IsLate(const QString& ATchkYN, const QString& AEnd, const QDateTime& ANow, int ALead) {
    if (ATchkYN != u'1' || AEnd.trimmed().isEmpty()) return false;
    const QDateTime end = UF_WrkParse(AEnd);
    // ALead is in minutes. Example: with a lead of 30, now 09:50 and end 10:20 on the same day,
    // now plus the lead is 10:20, so the task is late. An unreadable end is never late.
    return end.isValid() && end <= ANow.addSecs(qint64(ALead) * 60);
}

int TStateStyles::UF_Position(const QString& AStateName) const {
    if (AStateName.isEmpty() || AStateName == QStringLiteral("전체")) return 0;
    // The position is index + 1, so 0 can stand for both "전체" and a name that is not listed.
    for (int i = 0; i < states_.size(); ++i)
        if (states_[i].Name == AStateName) return i + 1;
    return 0;
}

bool TStateStyles::UF_RowColors(const QString& AStateName, bool ALate, QColor& ABack,
                                QColor& AText) const {
    const int p = UF_Position(AStateName);
    if (p < 1) return false;
    ABack = states_[p - 1].Color;
    // When the row is not late, the text colour is an invalid QColor.
    AText = ALate ? QColor(Qt::red) : QColor();
    return true;
}

void TWorkAlarm::UP_Start(const QDateTime& ANow) {
    // the minute of switching on counts as looked at: the first tick
    // announces its own minute, never the one before it
    last_ = minuteOf(ANow);
}

QStringList TWorkAlarm::UF_Check(const QList<TAlarmTask>& ATasks, const QDateTime& ANow,
                                 int ALead) {
    const QDateTime now = minuteOf(ANow);
    // never started, or the clock went back: look at this minute alone
    if (!last_.isValid() || last_ > now) last_ = now.addSecs(-60);
    QStringList lines;
    if (last_ == now) return lines;
    const qint64 lead = qint64(ALead) * 60;
    // The window is (last_ + lead, now + lead]. Example: with a lead of 10, last_ 09:00 and now
    // 09:02, tasks due at 09:11 or 09:12 are announced. A task due at 09:10 was covered by the
    // previous check.
    const QString after = UF_WrkStamp(last_.addSecs(lead)), upTo = UF_WrkStamp(now.addSecs(lead));
    auto due = [&](const QString& AWhen) {
        const QString t = AWhen.trimmed().left(16);
        // A value must be exactly 16 characters after trimming, so the text comparison lines up
        // digit by digit.
        return t.size() == 16 && t > after && t <= upTo;
    };
    for (const TAlarmTask& t : ATasks) {
        // The else-if means each task is announced at most once per check, and only for the time
        // its AlarmGbn names.
        if (t.AlarmGbn == C_AlarmStart && due(t.Start))
            lines << u'"' + t.Ttl + QStringLiteral("\" 작업 시작시간입니다!");
        else if (t.AlarmGbn == C_AlarmEnd && due(t.End))
            lines << u'"' + t.Ttl + QStringLiteral("\" 작업 종료시간입니다!");
    }
    last_ = now;
    return lines;
}

bool UF_HasLine(const QString& AText, const QString& ALine) {
    for (const QString& l : linesOf(AText))
        if (l.trimmed() == ALine.trimmed()) return true;
    return false;
}

QString UF_AddLine(const QString& AText, const QString& ALine) {
    if (UF_HasLine(AText, ALine)) return AText;
    if (AText.isEmpty()) return ALine;
    QString t = AText;
    // A text that already ends in a newline gets no extra break; otherwise a CRLF separates the
    // new line.
    if (!t.endsWith(u'\n')) t += QStringLiteral("\r\n");
    return t + ALine;
}
