#pragma once
#include "reports/PrintReport.h"

#include <memory>

class TdmMain;
class TQuery;

// The heading of a week note from its key (ISO week-year and week): "10 주차
// (2015년 3월 2일 ~ 2015년 3월 8일)", Monday to Sunday of that ISO week.
// Empty for a key that is not one.
QString UF_WeekHeading(const QString& ASchWeek);

// A month's note and the notes of its grid's weeks.
class TqrptSchYM : public TPrintReport {
public:
    explicit TqrptSchYM(TdmMain* ADM);
    ~TqrptSchYM() override;
    QString d_Heading;            // "2015년 3월 주간/월간 일정"
    QString d_YM;                 // the month note's key
    QString d_FromWeek, d_ToWeek; // keys of the grid's first and last rows
    TQuery* qrWeek;               // sch_week, cont
    TQuery* qrMonth;              // ym, cont
    // The heading and month key of AYear/AMonth.
    void UP_SetMonth(int AYear, int AMonth);

protected:
    void UP_Open() override;
    TReport UF_Design() const override;

private:
    std::unique_ptr<TQuery> week_, month_;
    TQueryData data_;
    QString monthNote_;
};
