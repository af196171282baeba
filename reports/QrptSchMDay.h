#pragma once
#include "reports/PrintReport.h"

#include <memory>

class TdmMain;
class TQuery;

// The solar ("+") or lunar ("-") anniversaries of the whole year, a month
// to a page in two columns; lunar ones with their leap-month text.
class TqrptSchMDay : public TPrintReport {
public:
    explicit TqrptSchMDay(TdmMain* ADM);
    ~TqrptSchMDay() override;
    QString d_Gbn = QStringLiteral("+");
    TQuery* qrHDay; // gbn, md, cont, cont_leap, off_yn; calculated m, d

    // "양력 기념일" or "음력 기념일".
    static QString UF_Title(const QString& AGbn);

protected:
    void UP_Open() override;
    TReport UF_Design() const override;

private:
    std::unique_ptr<TQuery> query_;
    TQueryData data_;
};
