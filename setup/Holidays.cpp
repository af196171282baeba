/*
 * Holds the built-in rows that seed a new installation's holiday and code tables. Both lists are
 * function-local statics, built once on first call and returned by reference, so every caller
 * reads the same rows. UP_CreateLarkspurSchema writes them into pims_hday and pims_env.
 */
#include "setup/Holidays.h"

namespace {
// Colour values keep red in the lowest byte.
constexpr int bgr(int r, int g, int b) {
    // Packs the three channels with red in bits 0–7, green in 8–15 and blue in 16–23; for example
    // bgr(0xFF, 0xFF, 0xDF) gives 0xDFFFFF.
    return r | (g << 8) | (b << 16);
}
} // namespace

// Each md is a four-digit "MMDD" key. The rows only update pims_hday rows that already exist, so
// every md here must fall inside the grid the schema prefills: civil days up to 0229, and lunar
// days up to the 30th.
const QList<THolidayRow>& UF_DefaultHolidays() {
    static const QList<THolidayRow> rows = {
        {"+", "0101", QStringLiteral("신정"), true},
        {"+", "0301", QStringLiteral("삼일절"), true},
        {"+", "0405", QStringLiteral("식목일"), false},
        {"+", "0505", QStringLiteral("어린이날"), true},
        {"+", "0508", QStringLiteral("어버이날"), false},
        {"+", "0515", QStringLiteral("스승의날"), false},
        {"+", "0606", QStringLiteral("현충일"), true},
        {"+", "0717", QStringLiteral("제헌절"), false},
        {"+", "0815", QStringLiteral("광복절"), true},
        {"+", "1001", QStringLiteral("국군의날"), false},
        {"+", "1003", QStringLiteral("개천절"), true},
        {"+", "1009", QStringLiteral("한글날"), true},
        {"+", "1225", QStringLiteral("성탄절"), true},
        // The eve of the lunar new year is the last day of the 12th month:
        // the 30th in long years, the 29th in short ones. Only the 30th can
        // be marked without marking a working day in long years.
        {"-", "1230", QStringLiteral("설날 연휴"), true},
        {"-", "0101", QStringLiteral("설날"), true},
        {"-", "0102", QStringLiteral("설날 연휴"), true},
        {"-", "0115", QStringLiteral("정월대보름"), false},
        {"-", "0408", QStringLiteral("부처님오신날"), true},
        {"-", "0505", QStringLiteral("단오"), false},
        {"-", "0814", QStringLiteral("추석 연휴"), true},
        {"-", "0815", QStringLiteral("추석"), true},
        {"-", "0816", QStringLiteral("추석 연휴"), true},
    };
    return rows;
}

// The rows go into pims_env under the key (gbn, code), so no pair may repeat. Only group 41
// carries a non-zero colour, built by bgr, and only two of its rows have bValue "1"; every other
// row keeps 0 and "0".
const QList<TCodeRow>& UF_DefaultCodes() {
    static const QList<TCodeRow> rows = {
        {11, 1, QStringLiteral("현금"), 0, "0"},
        {11, 2, QStringLiteral("은행 통장"), 0, "0"},
        {11, 3, QStringLiteral("신용카드"), 0, "0"},
        {12, 1, QStringLiteral("급여"), 0, "0"},
        {12, 2, QStringLiteral("부수입"), 0, "0"},
        {12, 3, QStringLiteral("식비"), 0, "0"},
        {12, 4, QStringLiteral("주거/관리비"), 0, "0"},
        {12, 5, QStringLiteral("공과금"), 0, "0"},
        {12, 6, QStringLiteral("통신비"), 0, "0"},
        {12, 7, QStringLiteral("교통/차량"), 0, "0"},
        {12, 8, QStringLiteral("의료/건강"), 0, "0"},
        {12, 9, QStringLiteral("교육"), 0, "0"},
        {12, 10, QStringLiteral("문화/여가"), 0, "0"},
        {12, 11, QStringLiteral("의류/미용"), 0, "0"},
        {12, 12, QStringLiteral("경조사"), 0, "0"},
        {12, 13, QStringLiteral("저축/보험"), 0, "0"},
        {12, 14, QStringLiteral("기타"), 0, "0"},
        {31, 1, QStringLiteral("전기요금"), 0, "0"},
        {31, 2, QStringLiteral("수도요금"), 0, "0"},
        {31, 3, QStringLiteral("도시가스"), 0, "0"},
        {31, 4, QStringLiteral("전화요금"), 0, "0"},
        {31, 5, QStringLiteral("인터넷/TV"), 0, "0"},
        {31, 6, QStringLiteral("아파트 관리비"), 0, "0"},
        {31, 7, QStringLiteral("건강보험료"), 0, "0"},
        {31, 8, QStringLiteral("국민연금"), 0, "0"},
        {31, 9, QStringLiteral("재산세"), 0, "0"},
        {31, 10, QStringLiteral("자동차세"), 0, "0"},
        {31, 11, QStringLiteral("주민세"), 0, "0"},
        {41, 1, QStringLiteral("대기"), bgr(0xFF, 0xFF, 0xFF), "1"},
        {41, 2, QStringLiteral("진행중"), bgr(0xFF, 0xFF, 0xDF), "1"},
        {41, 3, QStringLiteral("보류"), bgr(0xF0, 0xF0, 0xF0), "0"},
        {41, 4, QStringLiteral("완료"), bgr(0xE6, 0xFA, 0xE6), "0"},
        {41, 5, QStringLiteral("취소"), bgr(0xD3, 0xD3, 0xD3), "0"},
        {42, 1, QStringLiteral("긴급"), 0, "0"},
        {42, 2, QStringLiteral("중요"), 0, "0"},
        {42, 3, QStringLiteral("보통"), 0, "0"},
        {42, 4, QStringLiteral("낮음"), 0, "0"},
        {43, 1, QStringLiteral("업무"), 0, "0"},
        {43, 2, QStringLiteral("개인"), 0, "0"},
        {43, 3, QStringLiteral("가정"), 0, "0"},
        {43, 4, QStringLiteral("학습"), 0, "0"},
    };
    return rows;
}
