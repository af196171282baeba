#pragma once
#include <QList>
#include <QString>

// One unit of a conversion page: how many of it make one base unit.
struct TUnit {
    QString Label;
    double Factor;
};

// One page of the unit conversion table: its caption, the name prefix of its
// fields ("edL" ...) and its units in row order.
struct TUnitPage {
    QString Caption;
    QString Prefix;
    QList<TUnit> Units;
};

// Length, weight, area and volume, in page order.
const QList<TUnitPage>& UF_UnitPages();

// AValue of unit AFrom expressed in unit ATo of the same page.
double UF_ConvertUnit(const TUnitPage& APage, int AFrom, int ATo, double AValue);
