/*
 * Provides the diary's text helpers. They format day and weekday names, prepare text for
 * case-insensitive search, match entries, give the default search period, and build the export
 * text. The search and export both pass bodies through UF_EditorText first.
 */
#include "modules/diary/DiaryText.h"

#include "core/lib/LarkLib.h"

QString UF_WeekName(const QDate& ADate) {
    static const char16_t* const names[] = {u"월요일", u"화요일", u"수요일", u"목요일",
                                            u"금요일", u"토요일", u"일요일"};
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, hence the -1; an invalid date gives an
    // empty name.
    return ADate.isValid() ? QString::fromUtf16(names[ADate.dayOfWeek() - 1]) : QString();
}

QString UF_DayText(const QDate& ADate) {
    return QStringLiteral("%1년 %2월 %3일").arg(ADate.year()).arg(ADate.month()).arg(ADate.day());
}

QString UF_LongDayText(const QDate& ADate) {
    return UF_DayText(ADate) + u' ' + UF_WeekName(ADate);
}

QString UF_FindText(const QString& AText, bool ACase) {
    if (ACase) return AText;
    QString s = AText;
    // Only ASCII A to Z are lowered, by adding 32 ('A' 65 becomes 'a' 97), so "Abc가" becomes
    // "abc가".
    for (QChar& c : s)
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + 32);
    return s;
}

bool UF_DiaryMatches(const QString& ATitle, const QString& ABody, const QString& AFind,
                     bool ACase) {
    // An empty search never matches, even though every string contains it.
    if (AFind.isEmpty()) return false;
    return UF_FindText(ATitle, ACase).contains(AFind) ||
           UF_FindText(UF_EditorText(ABody), ACase).contains(AFind);
}

std::pair<QDate, QDate> UF_FindPeriod(const QDate& ADay) {
    // A year that ends on ADay and counts ADay: twelve months back, plus one day, so the same day
    // a year ago is left out.
    return {ADay.addMonths(-12).addDays(1), ADay};
}

QString UF_DiaryExportText(const QList<TDiaryEntry>& AEntries) {
    QString out;
    const QString nl = QStringLiteral("\r\n");
    for (const TDiaryEntry& e : AEntries)
        out += UF_LongDayText(e.Date) + nl + e.Title + nl + nl +
               UF_StoredText(UF_EditorText(e.Body)) + nl + nl + nl;
    return out;
}
