/*
 * Declares the label-sheet settings dialog: public boxes for the sheet size, margins, columns,
 * title and font, and private state recording whether the first show has loaded them and the font
 * name as stored.
 */
#pragma once
#include "core/PopupDlg.h"

class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TAddrCombo;

// The mailing-label sheet settings (user.ini section "DM").
class TdlgDMSetup : public TdlgPopup {
    Q_OBJECT
public:
    explicit TdlgDMSetup(QWidget* AParent = nullptr);

    QDoubleSpinBox *edWidth, *edHeight, *edLabelHeight, *edLeft, *edRight, *edTop, *edBottom;
    QSpinBox* edColumns;
    QLineEdit* edTitle;
    TAddrCombo *cbxFontName, *cbxFontSize;
    QPushButton *btnOK, *btnCancel;

    void btnOKClick();

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool FormKeyDown(QKeyEvent* AEvent) override;

private:
    bool u_Shown = false;
    QString u_FontName; // as stored
};
