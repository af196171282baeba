/*
 * Holds the board's rules that need no window: note keys, where month navigation lands, filling
 * one day's record from the loaded month data, the substitute-holiday line of the solar text, and
 * the tab-separated month export. UP_FillDayRecord works out the eve and substitute flags from the
 * lunar converter and passes them to UP_FillDay, which layers anniversaries, off day, schedule and
 * markers onto the record.
 */
#include "main/BoardRules.h"

#include "calendar/QelCalendar.h"

QString UF_MonthKey(int AYear, int AMonth) {
    // 2015, 3 gives "201503", zero-padded to six digits.
    return QString::number(AYear * 100 + AMonth).rightJustified(6, u'0');
}

QString UF_WeekKey(const QDate& ARowStart, int* AWeek) {
    // the ISO week-year, not the calendar year: 1 January 2023 is in 2022's
    // week 52, and 31 December 2023 keeps 202352 to itself
    int weekYear = 0;
    const int week = ARowStart.weekNumber(&weekYear);
    if (AWeek) *AWeek = week;
    return QString::number(weekYear).rightJustified(4, u'0') +
           QString::number(week).rightJustified(2, u'0');
}

QDate UF_NavigateDate(int AYear, int AMonth, int ADelta, bool AYears) {
    // Counting months from year 0 makes the carry plain: 2015, 1 moved by -1 gives 24179, so year
    // 2014 and month 24179 % 12 + 1 = 12.
    int months = AYear * 12 + (AMonth - 1) + (AYears ? 12 * ADelta : ADelta);
    const QDate first(months / 12, months % 12 + 1, 1);
    // Going back, 1 December plus 30 days gives 31 December 2014.
    return ADelta < 0 ? first.addDays(first.daysInMonth() - 1) : first;
}

namespace {
const QString C_Substitute = QStringLiteral("대체공휴일");

void UP_FillDay(TQelData& AData, const QDate& ADate, const QDate& AToday, int ALunar, bool AEve,
                bool ASubstitute, const THDayMap& AHDay, const TSchRow* ASch,
                const bool AMarks[3]) {
    AData.Today = ADate == AToday;
    // Text1 and OffDay are written only when a row matches, so earlier values in AData stay
    // otherwise; later steps can only turn OffDay on.
    auto solar = AHDay.constFind(QStringLiteral("+") + ADate.toString(QStringLiteral("MMdd")));
    if (solar != AHDay.cend()) {
        AData.Text1 = solar->Cont;
        AData.OffDay = solar->Off;
    }
    // A day without a lunar date looks up "0000", which no row has.
    const int n = ALunar % 10000;
    // In a leap month the remainder is negative, e.g. -408: the sign picks ContLeap, abs gives the
    // shared key "-0408".
    const bool leap = n < 0;
    auto lunar =
        AHDay.constFind(QStringLiteral("-") + QString::number(std::abs(n)).rightJustified(4, u'0'));
    if (lunar != AHDay.cend()) {
        AData.Text2 = leap ? lunar->ContLeap : lunar->Cont;
        // the holiday is the ordinary month's day; its leap twin is a working day
        AData.OffDay = AData.OffDay || (lunar->Off && !leap);
    }
    // The eve is the 29th in short years, which no month-and-day row can say.
    if (AEve) AData.OffDay = true;
    // The substitute line goes after the stored text, so UF_StoredSolarText can strip it again.
    if (ASubstitute) {
        AData.Text1 = UF_SolarDayText(AData.Text1, true);
        AData.OffDay = true;
    }
    if (ASch) {
        if (ASch->Color.isValid()) AData.BGColor = ASch->Color;
        AData.Text3 = ASch->Cont;
    }
    AData.Marking1 = AMarks[0];
    AData.Marking2 = AMarks[1];
    AData.Marking3 = AMarks[2];
}
} // namespace

void UP_FillDayRecord(TQelData& AData, const QDate& ADate, const QDate& AToday,
                      const TLunarOf& ALunar, const THDayMap& AHDay, const TSchRow* ASch,
                      const bool AMarks[3], const QSet<QDate>* ASubstitutes) {
    const bool substitute =
        ASubstitutes ? ASubstitutes->contains(ADate) : UF_IsSubstituteHoliday(ADate, ALunar);
    // The eve is judged from the next day's lunar date, since the 12th month can end on the 29th
    // or the 30th.
    UP_FillDay(AData, ADate, AToday, ALunar(ADate), UF_IsLunarNewYearEve(ALunar(ADate.addDays(1))),
               substitute, AHDay, ASch, AMarks);
}

QString UF_SolarDayText(const QString& AStored, bool ASubstitute) {
    if (!ASubstitute) return AStored;
    return AStored.isEmpty() ? C_Substitute : AStored + u'\n' + C_Substitute;
}

QString UF_StoredSolarText(const QString& AText1, bool ASubstitute) {
    if (!ASubstitute) return AText1;
    if (AText1 == C_Substitute) return {};
    // Chopping one more than the word also drops its newline: "삼일절\n대체공휴일" gives "삼일절".
    if (AText1.endsWith(u'\n' + C_Substitute)) return AText1.chopped(C_Substitute.size() + 1);
    return AText1;
}

namespace {
QString exportCell(const TQelData& d, const QDate& day, int index, int lunar) {
    QString cell = QString::number(day.day());
    const int ld = std::abs(lunar) % 100;
    // The lunar date shows on the first and last cells and on lunar days 1, 15, 29 and 30, e.g.
    // -20150601 adds "(윤6/1)".
    if (lunar != 0 && (index == 0 || index == 41 || ld == 1 || ld == 15 || ld == 29 || ld == 30)) {
        const int lm = std::abs(lunar) / 100 % 100;
        cell += (lunar < 0 ? QStringLiteral("(윤") : QStringLiteral("(")) + QString::number(lm) +
                u'/' + QString::number(ld) + u')';
    }
    // Lines run schedule, lunar, solar; carriage returns are dropped so a cell breaks only on LF
    // while rows end in CR LF.
    for (const QString* t : {&d.Text3, &d.Text2, &d.Text1})
        if (!t->isEmpty()) {
            QString line = *t;
            line.remove(u'\r');
            cell += u'\n' + line;
        }
    // Doubled quotes and a quoted cell keep its line breaks and tabs inside one cell.
    cell.replace(u'"', QStringLiteral("\"\""));
    return u'"' + cell + u'"';
}
} // namespace

QString UF_MonthExportText(const std::array<TQelData, 42>& ADays, const QDate& AStartDate,
                           const std::array<int, 42>& ALunar) {
    static const QStringList names = {
        QStringLiteral("일"), QStringLiteral("월"), QStringLiteral("화"), QStringLiteral("수"),
        QStringLiteral("목"), QStringLiteral("금"), QStringLiteral("토")};
    // Sunday comes first; cell j is AStartDate plus j days, with ADays[j] and ALunar[j].
    QString text = names.join(u'\t') + QStringLiteral("\r\n");
    for (int row = 0; row < 6; ++row) {
        QStringList cells;
        for (int col = 0; col < 7; ++col) {
            const int j = row * 7 + col;
            cells << exportCell(ADays[size_t(j)], AStartDate.addDays(j), j, ALunar[size_t(j)]);
        }
        text += cells.join(u'\t') + QStringLiteral("\r\n");
    }
    return text;
}

QString UF_MonthExportName(int AYear, int AMonth) {
    return QStringLiteral("%1년 %2월 일별일정 및 기념일.txt").arg(AYear).arg(AMonth);
}
