#pragma once
#include "core/PopupDlg.h"

class QDateEdit;
class QLabel;
class TNumEdit;

// The distance between two dates, or the date a number of days before a
// base date, as years/months/days, weeks and days, hours, minutes, seconds.
class TdlgCalcDate : public TdlgPopup {
    Q_OBJECT
public:
    explicit TdlgCalcDate(QWidget* AParent = nullptr);

    QDateEdit *dteTo, *dteFrom; // elapsed date, base date
    TNumEdit* edDay;
    QLabel *lbDistDate, *lbWeekCnt, *lbHourCnt, *lbMinCnt, *lbSecCnt;

    // A date was left after a change: the days follow the two dates.
    void dteExit();
    // The days were left after a change: the elapsed date follows them.
    void edDayExit();
    void UP_Recalc();

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    bool u_Shown = false;
    bool u_DateChanged = false;
    bool u_Muted = false;
};
