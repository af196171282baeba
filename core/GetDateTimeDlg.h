#pragma once
#include "core/PopupDlg.h"

#include <QDateTime>

class QComboBox;
class QDateEdit;
class QPushButton;
class QSpinBox;

// A time of day on the 12-hour dial of the picker: 오전 (AM) or 오후 (PM),
// hour 0..12, minute.
struct TDial12 {
    bool PM = false;
    int Hour = 0;
    int Minute = 0;
    bool operator==(const TDial12&) const = default;
};

// 00:40 is 오전 0:40, 12:05 is 오후 12:05, 18:30 is 오후 6:30.
TDial12 UF_ToDial12(const QTime& ATime);
// 오후 adds 12 below 12 only: 오후 12 stays 12, and so does 오전 12.
QTime UF_FromDial12(const TDial12& ADial);

// Asks for one date with an hour and minute. r_DateTime starts at now; the
// caller may preset it before showing.
class TdlgGetDateTime : public TdlgPopup {
    Q_OBJECT
public:
    explicit TdlgGetDateTime(QWidget* AParent = nullptr);

    QDateTime r_DateTime;

    QDateEdit* dteDate;
    QComboBox* cbxAP;
    QSpinBox *edHour, *edMinute;
    QPushButton *btnOK, *btnCancel;

    void btnOKClick();

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool FormKeyDown(QKeyEvent* AEvent) override;
    bool eventFilter(QObject* AObj, QEvent* AEvent) override;

private:
    QWidget* u_APList; // the drop-down of cbxAP
    bool u_Shown = false;
};
