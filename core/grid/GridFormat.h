#pragma once
#include <QString>
#include <QVariant>

// A number in a display format of the grids: "#,##0", "#,##0.##", "0.00",
// "#,##0.00" ... A ',' groups thousands; after the '.' each '0' is a digit
// always shown and each '#' a digit shown when not zero. A quoted text at
// the start or end ("₩"#,##0) is shown around the number, after its sign.
QString UF_FormatFloat(const QString& AFormat, double AValue);

// Evaluates a calculator expression: numbers (thousands separators allowed),
// + - * / (also × ÷), parentheses and signs. False for anything else, for a
// division by zero and for an empty text.
bool UF_CalcExpr(const QString& AText, double& AResult);

// The text a cell shows for a value: dates as "yyyy-mm-dd", numbers in
// AFormat when given.
QString UF_CellText(const QVariant& AValue, const QString& AFormat);
