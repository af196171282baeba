/*
 * Pure rules behind the batch dialog: which days of a period a TBatchRule picks, and how the memo
 * joins or leaves a day's stored text.
 */
#include "schedule/SchBatchRules.h"

#include "core/lib/LarkLib.h"

int UF_WeekdaySun1(const QDate& ADate) {
    // Qt numbers Monday 1 to Sunday 7; % 7 turns Sunday into 0, so adding 1 gives Sunday 1 and
    // Saturday 7.
    return ADate.dayOfWeek() % 7 + 1;
}

int UF_WeekOfMonth(const QDate& ADate) {
    const int day = ADate.day();
    const int first = QDate(ADate.year(), ADate.month(), 1).dayOfWeek(); // Monday = 1
    // k counts days from the Monday of week 1. With the 1st on a Wednesday (3), day 10 gives k =
    // 12 and week 2. With the 1st on a Friday, days 1..3 give k <= 0 and are counted as the
    // previous month's last day.
    const int k = first <= 4 ? day + first - 1 : day - (8 - first);
    if (k <= 0) return UF_WeekOfMonth(ADate.addDays(-day));
    const QDate last(ADate.year(), ADate.month(), ADate.daysInMonth());
    // a week whose Thursday lies in the next month is that month's first
    if (last.dayOfWeek() <= 3 && ADate.daysInMonth() - day < last.dayOfWeek()) return 1;
    return k / 7 + (k % 7 != 0 ? 1 : 0);
}

std::pair<QDate, QDate> UF_MonthSpan(int AFromYear, int AFromMonth, int AToYear, int AToMonth) {
    const QDate to(AToYear, AToMonth, 1);
    return {QDate(AFromYear, AFromMonth, 1), to.addDays(to.daysInMonth() - 1)};
}

bool UF_BatchSelects(const QDate& ADate, const TBatchRule& ARule) {
    if (ARule.Value == 0) return true;
    if (ARule.Set == TBatchRule::ByDay) return ADate.day() == ARule.Value;
    if (UF_WeekdaySun1(ADate) != ARule.Value) return false;
    return ARule.Term == 0 || UF_WeekOfMonth(ADate) == ARule.Term;
}

QList<QDate> UF_BatchDays(const QDate& AFrom, const QDate& ATo, const TBatchRule& ARule) {
    QList<QDate> days;
    if (!AFrom.isValid() || !ATo.isValid()) return days;
    for (QDate d = AFrom; d <= ATo; d = d.addDays(1))
        if (UF_BatchSelects(d, ARule)) days << d;
    return days;
}

QString UF_BatchText(const QString& AStored, const QString& AMemo, bool AReplace) {
    QStringList lines;
    if (!AReplace && !AStored.isEmpty()) {
        lines = UF_EditorText(AStored).split(u'\n');
        if (lines.last().isEmpty()) lines.removeLast(); // the break that ends the last line
    }
    QStringList memo = UF_EditorText(AMemo).split(u'\n');
    // The memo's own final break is dropped too, so no blank line is added: stored lines a and
    // memo b give "a\r\nb\r\n".
    if (memo.size() > 1 && memo.last().isEmpty()) memo.removeLast();
    lines << memo;
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QString UF_BatchRemove(const QString& AStored, const QString& AText) {
    QString s = AStored;
    const QString what = UF_StoredText(AText);
    if (!what.isEmpty()) s.remove(what, Qt::CaseSensitive);
    return s.trimmed();
}
