/*
 * Matches a search text against the schedules and anniversaries held in TSchFindData and collects
 * what is recorded for a found day. UF_SchFindText puts the search text in matched form once, and
 * UF_FindMatches lower-cases each record the same way when ACase is false, so both calls need the
 * same ACase. Lunar anniversaries are reached through UF_LunarMdKey, which turns a lunar date
 * number into the four-digit key the Lunar hash uses.
 */
#include "schedule/SchFindRules.h"

#include "calendar/QelLunar.h"
#include "core/lib/LarkLib.h"

#include <cstdlib>

QString UF_SchFindText(const QString& AText, bool ACase) {
    return ACase ? AText : AText.toLower();
}

bool UF_FindMatches(const QString& AText, const QString& AFindText, bool ACase) {
    return (ACase ? AText : AText.toLower()).contains(AFindText);
}

// The key is the last four digits of the absolute value, zero-padded: a negative number ending in
// 0322 gives "0322" with ALeap true, and 0 gives an empty key.
QString UF_LunarMdKey(int ALunar, bool& ALeap) {
    ALeap = ALunar < 0;
    if (ALunar == 0) return QString();
    return QString::number(std::abs(ALunar % 10000)).rightJustified(4, u'0');
}

QList<QDate> UF_FindDays(const TSchFindData& AData, const TQelLunar& ALunar, const QDate& AFrom,
                         const QDate& ATo, const QString& AFindText, bool ACase) {
    QList<QDate> days;
    if (!AFrom.isValid() || !ATo.isValid()) return days;
    // An invalid bound, or AFrom after ATo, gives no days; each continue keeps a day from being
    // added twice.
    for (QDate d = AFrom; d <= ATo; d = d.addDays(1)) {
        if (auto it = AData.Sch.constFind(d);
            it != AData.Sch.cend() && UF_FindMatches(*it, AFindText, ACase)) {
            days << d;
            continue;
        }
        if (auto it = AData.Solar.constFind(d.toString(QStringLiteral("MMdd")));
            it != AData.Solar.cend() && UF_FindMatches(*it, AFindText, ACase)) {
            days << d;
            continue;
        }
        bool leap = false;
        const QString key = UF_LunarMdKey(ALunar.GetLunarI(d), leap);
        if (key.isEmpty()) continue;
        // a leap-month day is matched against the leap text only, and the other way round
        if (auto it = AData.Lunar.constFind(key);
            it != AData.Lunar.cend() &&
            UF_FindMatches(leap ? it->second : it->first, AFindText, ACase))
            days << d;
    }
    return days;
}

QStringList UF_FoundDayTexts(const TSchFindData& AData, const TQelLunar& ALunar,
                             const QDate& ADate) {
    QStringList texts;
    const QString solar = AData.Solar.value(ADate.toString(QStringLiteral("MMdd")));
    if (!solar.isEmpty()) texts << UF_EditorText(solar);
    bool leap = false;
    const QString key = UF_LunarMdKey(ALunar.GetLunarI(ADate), leap);
    if (!key.isEmpty()) {
        const auto lunar = AData.Lunar.value(key);
        const QString text = leap ? lunar.second : lunar.first;
        if (!text.isEmpty()) texts << UF_EditorText(text);
    }
    const QString sch = AData.Sch.value(ADate);
    if (!sch.isEmpty()) texts << UF_EditorText(sch);
    return texts;
}
