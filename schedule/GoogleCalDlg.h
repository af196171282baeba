#pragma once
#include "core/PopupDlg.h"

#include <QDate>

class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TdmMain;
class TGoogleCalClient;

// Exchanges the day schedules of a period with the online calendar, in
// either direction; each direction replaces the other side's entries of the
// period. r_OK: the local schedules were changed.
class TdlgGoogleCal : public TdlgPopup {
    Q_OBJECT
public:
    explicit TdlgGoogleCal(TdmMain* ADM, QWidget* AParent = nullptr);

    QGroupBox *gxKey, *gxData;
    QLineEdit *edID, *edPasswd, *edURI;
    QPushButton* btnGetKey;
    QDateEdit *dteFrom, *dteTo;
    QLineEdit *edEMail, *edKey;
    QPushButton *btnRcv, *btnSnd;

    QString u_Caption;
    TGoogleCalClient* u_Client;

    void btnGetKeyClick();
    void btnRcvClick();
    void btnSndClick();
    // True once an operation succeeded in this opening: the settings are
    // then stored when the dialog is left.
    bool SettingsMarked() const { return u_Mark; }

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool UF_SaveOnLeave() override;

private:
    bool UF_Login();
    void UP_RcvData(const QDate& ATo, const QDate& AFrom);
    bool UF_DelData(const QDate& ATo, const QDate& AFrom);
    bool UF_SndData(const QString& AText, const QDate& ADate);
    bool UF_PeriodOk();
    void UP_Wait(const QString& AStep);
    void UP_EndWait();

    TdmMain* u_DM;
    bool u_Mark = false;
    bool u_Shown = false;
    QString u_Error; // reason of the last failed request
};
