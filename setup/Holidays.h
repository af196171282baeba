#pragma once
#include <QList>
#include <QString>

// First anniversaries of a Korean household: gbn "+" civil, "-" lunar.
struct THolidayRow {
    const char* gbn;
    const char* md;
    QString text;
    bool off;
};
const QList<THolidayRow>& UF_DefaultHolidays();

// First codes of pims_env's code groups.
struct TCodeRow {
    int gbn;
    int code;
    QString name;
    int iValue;
    const char* bValue;
};
const QList<TCodeRow>& UF_DefaultCodes();
