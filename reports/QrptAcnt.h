#pragma once
#include "reports/PrintReport.h"

#include <QDate>
#include <QHash>
#include <memory>

class TdmMain;
class TQuery;

// The detail of one account over a period: a group per day with its rows,
// the day's totals and the day's memo, and the grand totals. Balances are
// left out when only one category is listed (they would not add up).
class TqrptAcnt : public TPrintReport {
public:
    explicit TqrptAcnt(TdmMain* ADM);
    ~TqrptAcnt() override;

    QString d_GrpName;
    int d_Gbn = -1; // a category, -1 for all
    int d_Grp = 0;
    QDate d_SDate, d_EDate;
    QString d_Cont; // text the rows contain, empty for any

    TQuery* qrAcnt; // the rows
    TQuery* qrMemo; // the account's memos of the period

    // "금전출납부 상세내역 (" + AGrpName + ")".
    static QString UF_Title(const QString& AGrpName);

protected:
    void UP_Open() override;
    TReport UF_Design() const override;

private:
    std::unique_ptr<TQuery> rows_, memos_;
    TQueryData data_;
    QHash<QDate, QString> memo_; // by day, only days with a memo
};
