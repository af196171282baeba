#pragma once
#include "core/PopupDlg.h"

#include <QDate>
#include <QStringList>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class TdmMain;

// The conditions of the cash book's detail print: account, period,
// category and text. Every code is listed, also those no longer in use.
class TdlgAcntPrt : public TdlgPopup {
    Q_OBJECT
public:
    TdlgAcntPrt(TdmMain* ADM, QWidget* AParent = nullptr);

    QComboBox *cbxGrp, *cbxGbn;
    QDateEdit *dteFrom, *dteTo;
    QLineEdit* edCont;
    QPushButton *btnOK, *btnCancel;
    QStringList u_GrpLst, u_GbnLst;

    int d_Grp = 0; // the account to offer first (by code); the first one when not listed

    int r_Grp = 0;
    QString r_GrpName;
    int r_Gbn = -1; // -1 for "전체"
    QDate r_SDate, r_EDate;
    QString r_Cont;

    void btnOKClick();

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    TdmMain* dm_;
    bool u_Filled = false;
};
