#pragma once
#include "core/PopupDlg.h"

#include <QDate>

class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TdmMain;
class TGoogleCalClient;
struct TGoogleCalError;

// Exchanges the day schedules of a period with the online calendar, in
// either direction. Import adds the online events' lines to the local days
// of the period; export sends only the differences, new events first and
// removals last, so that a stopped export leaves both calendars whole.
// Requests never freeze the window: a progress panel with a cancel button
// stands while they run. r_OK: the local schedules were changed.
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
    QFrame* pnProgress;
    QLabel* lbProgress;
    QPushButton* btnCancel;

    QString u_Caption;
    TGoogleCalClient* u_Client;

    void btnGetKeyClick();
    void btnRcvClick();
    void btnSndClick();
    void btnCancelClick();
    bool Busy() const { return u_Busy; }
    // True once an operation succeeded in this opening: the settings are
    // then stored when the dialog is left.
    bool SettingsMarked() const { return u_Mark; }

protected:
    void showEvent(QShowEvent* AEvent) override;
    // Closing while a request runs stops the request; the dialog stays.
    void done(int AResult) override;
    bool UF_SaveOnLeave() override;

private:
    bool UF_Login();
    void UP_RcvData(const QDate& ATo, const QDate& AFrom);
    void UP_SndAll(const QDate& ATo, const QDate& AFrom);
    bool UF_DelData(const QStringList& AIds);
    bool UF_SndData(const QString& AText, const QDate& ADate);
    bool UF_PeriodOk();
    void UP_Begin(const QString& AStep);
    void UP_Step(const QString& AStep);
    void UP_Progress(const QString& AText);
    void UP_End();
    // Reports a failed request under AHead, unless the user cancelled it.
    void UP_Fail(const QString& AHead, const TGoogleCalError& AError);

    TdmMain* u_DM;
    bool u_Mark = false;
    bool u_Shown = false;
    bool u_Busy = false;
};
