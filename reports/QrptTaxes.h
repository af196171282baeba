#pragma once
#include "reports/PrintReport.h"

#include <QDate>
#include <memory>

class TdmMain;
class TQuery;

// The printed bill lists over the bills of a period: the query qrLst has the
// window's six lines (columns, kind name, table, period, kind, order), the
// period in :f_date and :t_date, and the calculated total tot_amt.
class TqrptTaxesBase : public TPrintReport {
public:
    explicit TqrptTaxesBase(TdmMain* ADM);
    ~TqrptTaxesBase() override;
    TQuery* qrLst;

    // Sets the period parameters.
    void UP_SetPeriod(const QDate& AFrom, const QDate& ATo);

protected:
    void UP_Open() override;
    std::unique_ptr<TQuery> query_;
    std::unique_ptr<TReportData> data_;
};

// "공과금 상세내역": grouped by the view's date with a day total, each bill's
// remark under it where it has one, and a grand total.
class TqrptTaxes0 : public TqrptTaxesBase {
public:
    using TqrptTaxesBase::TqrptTaxesBase;
    // The date grouped on and shown in the group header, the other date of
    // the detail column, and that column's heading.
    QString d_GroupField = QStringLiteral("pay_date");
    QString d_OtherField = QStringLiteral("use_date");
    QString d_OtherHeading = QStringLiteral("사용일자");

protected:
    TReport UF_Design() const override;
};

// "공과금 분류별 내역": one group per kind with its subtotal, and a grand total.
class TqrptTaxes1 : public TqrptTaxesBase {
public:
    using TqrptTaxesBase::TqrptTaxesBase;

protected:
    TReport UF_Design() const override;
};
