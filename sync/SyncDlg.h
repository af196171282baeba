#pragma once
#include "core/PopupDlg.h"
#include "sync/DavDiscovery.h"
#include "sync/SyncSettings.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TDatabase;

// The account of the CalDAV/CardDAV sync: server, user, password, the
// calendar and address book found on the server, the timer. Leaving saves
// what was typed (the leave step); where the password went is shown.
class TdlgSyncAccount : public TdlgPopup {
    Q_OBJECT
public:
    explicit TdlgSyncAccount(TDatabase& ADb, QWidget* AParent = nullptr);

    QLineEdit* edServer;
    QLineEdit* edUser;
    QLineEdit* edPassword;
    QPushButton* btnFind;
    QComboBox* cbxCalendar;
    QComboBox* cbxAddressbook;
    QSpinBox* spnInterval;
    QLabel* lbStatus;
    QPushButton* btnOK;
    QPushButton* btnClose;

    void btnFindClick();
    void btnOKClick();

protected:
    bool UF_SaveOnLeave() override;

private:
    TSyncSettings typed() const;
    void setCollections(QComboBox* ABox, const QList<TDavCollectionInfo>& AList,
                        const QString& AChosen);
    TDatabase& db_;
    TSyncSettings loaded_;
};

// A sync under way: items sent and received, and "취소". It starts when
// shown and closes itself at the end; the result in r_Summary.
class TdlgSyncRun : public TdlgPopup {
    Q_OBJECT
public:
    TdlgSyncRun(TSyncRunner& ARunner, QWidget* AParent = nullptr);
    QLabel* lbProgress;
    QPushButton* btnCancel;
    TSyncSummary r_Summary;
    void btnCancelClick();

protected:
    void done(int AResult) override;
    void showEvent(QShowEvent* AEvent) override;

private:
    TSyncRunner& runner_;
    bool busy_ = false;
    bool started_ = false;
};

// The whole command of the menu and the timer: runs a sync of the saved
// account with its progress dialog, records the result for the status area
// and shows it (an error box with the server's detail when it failed;
// nothing when AQuiet and it went well). True when data came in.
bool UF_CmdSync(QWidget* AOwner, TDatabase& ADb, bool AQuiet);
