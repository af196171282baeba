#pragma once
#include "core/PopupDlg.h"
#include "core/lib/ScopedConnection.h"

class QPushButton;
class TDBGrid;
class TQuery;
class TdmMain;

// One code group of pims_env. Maintained (add, rename, renumber, retire,
// delete, save; closing saves) or, when qrMaster is read-only, picked from
// (sorted by name; double click or Enter returns the code and its values).
class TdlgBase : public TdlgPopup {
    Q_OBJECT
public:
    // ADM: the data module whose connection holds the codes (the global one when null).
    explicit TdlgBase(QWidget* AParent = nullptr, TdmMain* ADM = nullptr);

    int d_Gbn = 0;
    QString d_UseYN = QStringLiteral("%"); // "1": codes in use only
    int r_Code = 0;
    QString r_Name;
    int r_Value = 0;
    QString r_Bool;

    TQuery* qrMaster;
    QWidget* pnCond;
    QPushButton *btnNew, *btnDel, *btnSave;
    TDBGrid* cxgBase;
    int colUseYN, colCode, colName, colColor, colLateChk; // columns of cxgBase

    // Caption of the name column, and of the window.
    void SetTitle(const QString& ATitle);
    // Posts, then applies every pending change in one transaction; false
    // (changes kept pending) when the database refused them.
    bool UF_Save(bool AShowMsg);
    // Code proposed for a new row.
    int UF_NewCode() const;

    void btnNewClick();
    void btnDelClick();
    void btnSaveClick() { UF_Save(true); }
    void cxgBaseDblClick();

    // Every way of closing passes here: maintenance saves first.
    bool UF_SaveOnLeave() override;
    void UP_DropOnLeave() override;

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool FormKeyDown(QKeyEvent* AEvent) override;

private:
    void prepare();
    void openMaster();
    bool Picking() const;

    TdmMain* dm_;
    bool u_Prepared = false;
    bool u_Opened = false;
    // the focus watch on the application, ended before the window is torn down
    TScopedConnection u_FocusConn;
};
