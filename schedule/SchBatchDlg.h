#pragma once
#include "core/PopupDlg.h"
#include "schedule/SchBatchRules.h"

#include <QColor>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QWidget;
class TQuery;
class TdmMain;

// Writes one text into the day schedules of many days at once (register
// mode), or removes it from them (delete mode). Every change is applied in
// one transaction at the end of the run.
class TdlgSchBatch : public TdlgPopup {
    Q_OBJECT
public:
    // ADM: the data module it works on (the program's one when null).
    explicit TdlgSchBatch(QWidget* AParent = nullptr, TdmMain* ADM = nullptr);

    bool d_IsReg = true;

    QComboBox* cbxType;
    QWidget *pnMonth, *pnDate;
    QSpinBox *edFrom, *edTo;
    QComboBox *cbxFrom, *cbxTo;
    QDateEdit *dteFrom, *dteTo;
    QComboBox *cbxSet, *cbxTerm, *cbxValue;
    QGroupBox* gxSchedule;
    QPlainTextEdit* memCont;
    QMenu* pmMain;
    QAction* itmChgBG;
    QComboBox *cbxOverwrite, *cbxColor;
    QPushButton *btnOK, *btnCancel;
    TQuery* qrMaster;

    QColor MemoColor() const { return u_Color; }
    void SetMemoColor(const QColor& AColor);
    // The period the controls describe.
    std::pair<QDate, QDate> UF_Period() const;
    TBatchRule UF_Rule() const;

    void btnOKClick();
    void itmChgBGClick();

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool FormKeyDown(QKeyEvent* AEvent) override;
    // After a refused run the text is still unapplied: leaving asks first.
    bool UF_SaveOnLeave() override { return !u_Refused; }

private:
    void buildMenu();
    void cbxTypeChange();
    void cbxSetChange();
    // Applies the run to ADays; false when the database refused it (shown).
    bool apply(const QList<QDate>& ADays, const QDate& AFrom, const QDate& ATo);
    TdmMain* dm_;
    QColor u_Color;
    bool u_Shown = false;
    bool u_Refused = false;
};
