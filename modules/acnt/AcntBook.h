#pragma once
#include "core/db/CachedSave.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <functional>

class QWidget;
class TdmMain;
class TQuery;

// The cash book of one account without its window: the rows from the
// from-date to the account's end (those after the to-date loaded but
// filtered out), the balance before the from-date, the running balance kept
// over every loaded row, the memo of the focused day, and the save of memos
// and rows in one transaction.
class TAcntBook : public QObject {
    Q_OBJECT
public:
    TAcntBook(TdmMain* ADM, QWidget* AOwner, QObject* AParent = nullptr);

    TQuery* qrAcnt;    // rows of the account, balances in r_amt
    TQuery* qrMemo;    // memos of the account, filtered to u_MemoDate
    double u_RAmt = 0; // balance before the from-date
    int u_Grp = 0;
    QDate u_FDate, u_TDate;
    QDate u_MemoDate; // the day whose memo qrMemo shows

    // New rows are refused while it says true (the Down key is held).
    std::function<bool()> DownHeld;
    // Told the number of loaded rows before each recomputation.
    std::function<void(int ACount)> OnRecount;

    // Balance of the last row of the account before AFrom, 0 when there is none.
    static double UF_PrevBalance(TdmMain* ADM, int AGrp, const QDate& AFrom);
    // The message for a date outside the period; empty when ADate lies inside.
    QString UF_CheckDate(const QDate& ADate) const;
    // Date of a new row: today inside the period, otherwise the to-date.
    QDate UF_NewRowDate(const QDate& AToday) const;

    // Loads the account AGrp for the period (throws EDbError).
    void UP_Open(int AGrp, const QDate& AFrom, const QDate& ATo);
    // Shows no account (there is none to show); the prior balance is 0.
    void UP_Close();
    // Rewrites r_amt of every loaded row, in date and seq order, from u_RAmt.
    void UP_CalcBalance();
    bool Calculating() const { return u_Calc; }

    // Memo of the focused row's day: follows the focused row, takes what is
    // typed (starting a memo when the day has none), posts or drops it.
    void UP_MemoFollow();
    bool UF_HasMemoDay() const { return u_MemoDate.isValid(); }
    QString UF_MemoText() const;
    void UP_MemoTyped(const QString& AText);
    void UP_PostMemo();

    // Saves memos first, then rows, in one transaction with the change stamp.
    // Failed leaves every change pending and AError holds the cause.
    using TSave = TSaveResult;
    TSave UF_Save(QString& AError);
    bool UF_Pending() const;
    void UP_DropPending();

signals:
    // The memo shown changed to another day (or was reloaded).
    void MemoChanged();

private:
    QDate focusedDate() const;
    TdmMain* dm_;
    QWidget* owner_;
    bool u_Calc = false;
};
