#pragma once
#include "core/PopupDlg.h"
#include "core/lib/ScopedConnection.h"

#include <QDate>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class TdmMain;
class TQuery;

// Finds the diary entries of a period whose title or body holds a text and
// gives back the chosen entry's date.
class TdlgDiaryFind : public TdlgPopup {
    Q_OBJECT
public:
    TdlgDiaryFind(TdmMain* ADM, QWidget* AParent = nullptr);

    QDate r_Date;
    QString u_FindText;

    QDateEdit *dteFrom, *dteTo;
    QLineEdit* edFind;
    QCheckBox* ckxCase;
    QPushButton *btnView, *btnOK, *btnCancel;
    QListWidget* lstDate;
    QLineEdit* edTtl;
    QPlainTextEdit* redCont;
    TQuery* qrFind;

    void btnViewClick();
    void btnOKClick();

protected:
    void showEvent(QShowEvent* AEvent) override;
    void FormClose() override;

private:
    void preview();
    bool u_Filling = false;
    // the focus watch on the application, ended before the window is torn down
    TScopedConnection u_FocusConn;
};
