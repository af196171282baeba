#pragma once
#include "reports/PrintReport.h"

#include <QDate>
#include <memory>

class TdmMain;
class TQuery;

// The numbers of the two book pages on sheet APage (1-based): 1 and 2, 3 and 4, …
std::pair<int, int> UF_BookPages(int APage);

// The diary as a book: two pages side by side on a landscape sheet, each
// entry's date, title and body, oldest first.
class TqrptDiary : public TPrintReport {
public:
    explicit TqrptDiary(TdmMain* ADM);
    ~TqrptDiary() override;
    QDate d_FDate, d_TDate;
    TQuery* qrDiary; // reg_date, ttl, cont

protected:
    void UP_Open() override;
    TReport UF_Design() const override;

private:
    std::unique_ptr<TQuery> own_;
    TQueryData data_;
};
