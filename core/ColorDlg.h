#pragma once
#include "core/PopupDlg.h"
#include "core/grid/ColorBox.h"

class QLabel;
class QPushButton;
class QTableWidget;

// Asks for a day colour: the user's own colours, then the X11 set.
class TdlgGetColor : public TdlgPopup {
    Q_OBJECT
public:
    explicit TdlgGetColor(QWidget* AParent = nullptr);

    int r_Color = TColorBox::C_White;

    QLabel* Label2;
    TColorBox* cbxColor;
    QPushButton *btnOK, *btnCancel;

    void btnOKClick();

protected:
    void showEvent(QShowEvent* AEvent) override;
};

// Edits the user's own colour list kept in user.ini.
class TdlgColorTable : public TdlgPopup {
    Q_OBJECT
public:
    explicit TdlgColorTable(QWidget* AParent = nullptr);
    ~TdlgColorTable() override;

    bool u_Modified = false;

    QTableWidget* cxgMaster;
    QPushButton *btnNew, *btnDel, *btnSave, *btnClose;

    void btnNewClick();
    void btnDelClick();
    void btnSaveClick();
    // False when the settings file could not be written (already shown).
    bool UP_SaveData(bool AShowMsg);
    // The rows' colours in grid order; a row without a colour is white.
    QList<int> UF_Colors() const;

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool FormKeyDown(QKeyEvent* AEvent) override;
    bool UF_SaveOnLeave() override;
    void UP_DropOnLeave() override;

private:
    void updateTag();
    QMetaObject::Connection u_FocusConn;
    bool u_Shown = false;
};
