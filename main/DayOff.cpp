#include "main/DayOff.h"

#include <QSet>
#include <algorithm>
#include <bit>
#include <vector>

namespace {

// Public holidays, one bit each: two of them can fall on the same day.
enum : unsigned {
    hNewYear = 1u << 0,
    hSeollal = 1u << 1, // the eve, lunar 1/1 and 1/2
    hMarch1 = 1u << 2,
    hChildren = 1u << 3,
    hBuddha = 1u << 4,
    hMemorial = 1u << 5,
    hLiberation = 1u << 6,
    hChuseok = 1u << 7, // lunar 8/14 to 8/16
    hFoundation = 1u << 8,
    hHangul = 1u << 9,
    hChristmas = 1u << 10,
};
constexpr unsigned kThreeDay = hSeollal | hChuseok;
constexpr unsigned kNational = hMarch1 | hLiberation | hFoundation | hHangul;

unsigned UF_HolidaysOn(const QDate& ADate, int ALunar, int ANextLunar) {
    unsigned h = 0;
    switch (ADate.month() * 100 + ADate.day()) {
    case 101:
        h |= hNewYear;
        break;
    case 301:
        h |= hMarch1;
        break;
    case 505:
        h |= hChildren;
        break;
    case 606:
        h |= hMemorial;
        break;
    case 815:
        h |= hLiberation;
        break;
    case 1003:
        h |= hFoundation;
        break;
    case 1009:
        h |= hHangul;
        break;
    case 1225:
        h |= hChristmas;
        break;
    default:
        break;
    }
    const int md = ALunar % 10000; // negative in a leap month, which has no holiday
    if (md == 101 || md == 102 || UF_IsLunarNewYearEve(ANextLunar)) h |= hSeollal;
    if (md == 408) h |= hBuddha;
    if (md >= 814 && md <= 816) h |= hChuseok;
    return h;
}

// Which holidays earn a substitute on a Sunday, on a Saturday, and when
// another holiday falls on the same day, in a given year.
struct TRules {
    unsigned Sunday = 0, Saturday = 0, Shared = 0;
};

TRules UF_RulesOf(int AYear) {
    TRules r;
    if (AYear >= 2014) {
        r.Sunday |= kThreeDay | hChildren;
        r.Saturday |= hChildren;
        r.Shared |= kThreeDay | hChildren;
    }
    if (AYear >= 2021) {
        r.Sunday |= kNational;
        r.Saturday |= kNational;
    }
    if (AYear >= 2023) {
        r.Sunday |= hBuddha | hChristmas;
        r.Saturday |= hBuddha | hChristmas;
        r.Shared |= kNational | hBuddha | hChristmas;
    }
    return r;
}

// Days lost on one date: each holiday its weekend rule covers, or all but
// one of the holidays sharing the date, whichever is more.
int UF_LostDays(const QDate& ADate, unsigned AHolidays, const TRules& ARules) {
    if (!AHolidays) return 0;
    const int count = std::popcount(AHolidays);
    const int shared = count > 1 && (AHolidays & ARules.Shared) ? count - 1 : 0;
    const int dow = ADate.dayOfWeek();
    const unsigned weekend = dow == 7 ? ARules.Sunday : dow == 6 ? ARules.Saturday : 0;
    return std::max(shared, std::popcount(AHolidays & weekend));
}

} // namespace

bool UF_IsLunarNewYearEve(int ANextLunar) {
    return ANextLunar > 0 && ANextLunar % 10000 == 101;
}

QList<QDate> UF_SubstituteHolidays(int AYear, const TLunarOf& ALunar) {
    const TRules rules = UF_RulesOf(AYear);
    if (!rules.Sunday) return {};
    // Substitutes are looked for a few weeks into the next year at most.
    const QDate first(AYear, 1, 1);
    const int days = first.daysInYear() + 30;
    std::vector<int> lunar(static_cast<size_t>(days) + 1);
    for (int i = 0; i <= days; ++i)
        lunar[size_t(i)] = ALunar(first.addDays(i));
    std::vector<unsigned> holidays(static_cast<size_t>(days));
    for (int i = 0; i < days; ++i)
        holidays[size_t(i)] =
            UF_HolidaysOn(first.addDays(i), lunar[size_t(i)], lunar[size_t(i) + 1]);

    QSet<int> taken;
    QList<QDate> out;
    for (int i = 0; i < first.daysInYear(); ++i) {
        const unsigned h = holidays[size_t(i)];
        int lost = UF_LostDays(first.addDays(i), h, rules);
        if (!lost) continue;
        // A day of a three-day holiday is made up after the whole holiday.
        int from = i;
        for (const unsigned block : {hSeollal, hChuseok})
            if (h & block)
                while (from + 1 < days && (holidays[size_t(from) + 1] & block))
                    ++from;
        for (int x = from + 1; lost > 0 && x < days; ++x) {
            const QDate d = first.addDays(x);
            if (d.dayOfWeek() >= 6 || holidays[size_t(x)] || taken.contains(x)) continue;
            taken.insert(x);
            out.append(d);
            --lost;
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

QSet<QDate> UF_SubstituteHolidaysBetween(const QDate& AFrom, const QDate& ATo,
                                         const TLunarOf& ALunar) {
    QSet<QDate> days;
    for (int y = AFrom.year(); y <= ATo.year(); ++y)
        for (const QDate& d : UF_SubstituteHolidays(y, ALunar))
            if (d >= AFrom && d <= ATo) days.insert(d);
    return days;
}

bool UF_IsSubstituteHoliday(const QDate& ADate, const TLunarOf& ALunar) {
    if (!ADate.isValid() || ADate.dayOfWeek() >= 6 || ADate.year() < 2014) return false;
    return UF_SubstituteHolidays(ADate.year(), ALunar).contains(ADate);
}
