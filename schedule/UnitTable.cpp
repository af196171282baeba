/*
 * Supplies the four pages of the unit conversion table and converts a value between two units of
 * one page. Every factor says how many of its unit make one of the page's base unit, the unit
 * whose factor is 1, so a conversion is the ratio of two factors and needs no table of unit pairs.
 * The page list is built on the first call, and later calls return the same list by reference.
 */
#include "schedule/UnitTable.h"

// The factors are the traditional table's own values (91.438 for the yard,
// 437.4 for the grain), kept as they are so results match the printed tables.
const QList<TUnitPage>& UF_UnitPages() {
    // The base units are cm for length, oz for weight, m² for area and ℓ for volume. Some rows are
    // written as multiples of another row's factor: kg and t of the gram's 28.3495 per ounce, 정보
    // of 단보, and 되 and 말 of 홉. Changing that base number therefore moves its derived rows with it.
    static const QList<TUnitPage> pages{{QStringLiteral("1. 길이"),
                                         QStringLiteral("edL"),
                                         {{QStringLiteral("cm"), 1},
                                          {QStringLiteral("m"), 1 / 100.0},
                                          {QStringLiteral("\"(인치)"), 1 / 2.54},
                                          {QStringLiteral("ft(피트)"), 1 / 30.48},
                                          {QStringLiteral("yd(야드)"), 1 / 91.438},
                                          {QStringLiteral("mile"), 1 / 160930.0},
                                          {QStringLiteral("자"), 1 / 30.303},
                                          {QStringLiteral("간"), 1 / 181.818},
                                          {QStringLiteral("정"), 1 / 10909.0},
                                          {QStringLiteral("리"), 1 / 39272.7}}},
                                        {QStringLiteral("2. 무게"),
                                         QStringLiteral("edW"),
                                         {{QStringLiteral("g"), 28.3495},
                                          {QStringLiteral("kg"), 0.001 * 28.3495},
                                          {QStringLiteral("t(톤)"), 0.000001 * 28.3495},
                                          {QStringLiteral("gr(그레인)"), 437.4},
                                          {QStringLiteral("oz(온스)"), 1},
                                          {QStringLiteral("lb(파운드)"), 0.0625},
                                          {QStringLiteral("돈"), 7.56},
                                          {QStringLiteral("근"), 0.0473},
                                          {QStringLiteral("관"), 0.00756}}},
                                        {QStringLiteral("3. 넓이"),
                                         QStringLiteral("edA"),
                                         {{QStringLiteral("평방자"), 10.89},
                                          {QStringLiteral("평"), 0.3025},
                                          {QStringLiteral("단보"), 0.001008},
                                          {QStringLiteral("정보"), 0.1 * 0.001008},
                                          {QStringLiteral("m²"), 1},
                                          {QStringLiteral("a(아르)"), 0.01},
                                          {QStringLiteral("ft²"), 10.764},
                                          {QStringLiteral("yd²"), 1.1958},
                                          {QStringLiteral("acre"), 0.0002458}}},
                                        {QStringLiteral("4. 부피"),
                                         QStringLiteral("edV"),
                                         {{QStringLiteral("홉"), 5.54352},
                                          {QStringLiteral("되"), 0.1 * 5.54352},
                                          {QStringLiteral("말"), 0.01 * 5.54352},
                                          {QStringLiteral("cm³"), 1000},
                                          {QStringLiteral("m³"), 0.001},
                                          {QStringLiteral("ℓ"), 1},
                                          {QStringLiteral("입방인치"), 61.027},
                                          {QStringLiteral("ft³"), 0.03531},
                                          {QStringLiteral("yd³"), 0.0013},
                                          {QStringLiteral("gallon"), 0.26418}}}};
    return pages;
}

// Dividing by the source factor gives base units, and multiplying by the target factor then gives
// target units. For 100 m to cm on the length page, 100 × (1 / 0.01) = 10000. AFrom and ATo must
// be valid row indexes of APage.Units, and the same index on both sides returns AValue unchanged.
double UF_ConvertUnit(const TUnitPage& APage, int AFrom, int ATo, double AValue) {
    return AValue * (APage.Units[ATo].Factor / APage.Units[AFrom].Factor);
}
