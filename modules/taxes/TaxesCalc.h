#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class TQuery;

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

// Sums of a run of bills.
struct TTaxSums {
    int Count = 0;
    double Amt = 0, Interest = 0, Fee = 0, Total = 0;
    void Add(const QVariant& AAmt, const QVariant& AInterest, const QVariant& AFee);
};

// Sums of every visible row of an open bill query.
TTaxSums UF_TaxSums(const TQuery& AQuery);

// Sums per value of AGroupField over the visible rows, in the order each
// value first appears (rows need not be sorted).
struct TTaxGroup {
    QString Key;
    TTaxSums Sums;
};
QList<TTaxGroup> UF_TaxGroups(const TQuery& AQuery, const QString& AGroupField);
