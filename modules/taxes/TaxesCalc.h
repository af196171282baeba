#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

// The bill register's rules, apart from its window.

// The two ways of listing bills: by the day paid or by the month of use.
enum class TTaxView { Payment = 0, Use = 1 };

// Amount + interest (a discount is negative) + fee; 0 when any of them is empty.
double UF_TaxTotal(const QVariant& AAmt, const QVariant& AInterest, const QVariant& AFee);

// The six lines of the bill list: columns, kind name, table, the period of
// the view's date, the kind (code 0: every kind) and the order.
QStringList UF_TaxesSQL(TTaxView AView, int AKind);
// Line 3 and line 5 of the view: its date column and the order.
QString UF_TaxPeriodLine(TTaxView AView);
QString UF_TaxOrderLine(TTaxView AView);
// Line 4: empty for every kind, otherwise "AND a.gbn = " + the code.
QString UF_TaxKindLine(int AKind);

// First and last day of the month of ADay.
QPair<QDate, QDate> UF_MonthRange(const QDate& ADay);
