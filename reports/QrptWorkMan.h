#pragma once
#include "reports/PrintReport.h"

#include <QStringList>
#include <memory>

class TdmMain;
class TQuery;

// The work manager's list query; line 5 is left for the WHERE clause of the view.
QStringList UF_WorkManSQL();

// "작 업 관 리 내 역": the tasks of the work manager's current view, each
// with its text under it where it has one.
class TqrptWorkMan : public TPrintReport {
public:
    explicit TqrptWorkMan(TdmMain* ADM);
    ~TqrptWorkMan() override;
    TQuery* qrLst; // line 5 holds the window's WHERE clause
    void UP_SetWhere(const QString& AWhere);

protected:
    void UP_Open() override;
    TReport UF_Design() const override;

private:
    std::unique_ptr<TQuery> query_;
    std::unique_ptr<TReportData> data_;
};
