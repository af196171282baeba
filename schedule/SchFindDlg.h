#pragma once
#include "calendar/QelLunar.h"
#include "core/PopupDlg.h"
#include "schedule/SchFindRules.h"

#include <QDate>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class TQuery;
class TdmMain;

// Finds the days of a period whose schedule or solar or lunar anniversary
// holds a text, shows what is recorded for the chosen day and hands that day
// back to the caller.
class TdlgSchFind : public TdlgPopup {
    Q_OBJECT
public:
    // ADM: the data module it works on (the program's one when null).
    explicit TdlgSchFind(QWidget* AParent = nullptr, TdmMain* ADM = nullptr);

    QDateEdit *dteFrom, *dteTo;
    QLineEdit* edFind;
    QPushButton *btnView, *btnOK, *btnCancel;
    QListWidget* lxDate;
    QGroupBox* gxSchedule;
    QPlainTextEdit* memCont;
    QCheckBox* ckxCase;
    TQuery *qrMaster, *qrDetail;
    TQelLunar u_Lunar;
    QString u_FindText;
    QDate r_Date;

    void btnViewClick();
    void btnOKClick();
    // Shows what is recorded for the list's current day.
    void lxDateClick();

protected:
    void showEvent(QShowEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    bool FormKeyDown(QKeyEvent* AEvent) override;
    void FormClose() override;

private:
    // Reads the period's schedules and every anniversary; false on a database error (shown).
    bool load();
    TdmMain* dm_;
    TSchFindData u_Data;
    bool u_Shown = false;
    bool u_Muted = false;
    bool u_UseFontStyle = true; // the calendar's line style markers
};
