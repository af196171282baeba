#pragma once
#include "core/PopupDlg.h"

#include <QDate>
#include <utility>

class QDateEdit;
class QLabel;
class QPushButton;

// First and last day of the month that holds ADate.
std::pair<QDate, QDate> UF_MonthPeriod(const QDate& ADate);

// Asks for a period of two dates, proposing the current month. The order of
// the two dates is the user's: a reversed period comes back as entered.
class TdlgGetDate : public TdlgPopup {
    Q_OBJECT
public:
    explicit TdlgGetDate(QWidget* AParent = nullptr);

    QDate r_FDate, r_TDate;

    QLabel* lbPeriod;
    QDateEdit *dteFrom, *dteTo;
    QPushButton *btnOK, *btnCancel;

    void btnOKClick();

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool FormKeyDown(QKeyEvent* AEvent) override;

private:
    bool u_Shown = false;
};

// A date edit as the pickers use it: centred, date only, calendar drop-down.
QDateEdit* UF_NewDateEdit(QWidget* AParent, int ALeft, int ATop);
