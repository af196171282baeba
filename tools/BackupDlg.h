#pragma once
#include "core/PopupDlg.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class TFolderListCtl;

// "자료 백업": writes both programs' databases and the picture folder as one
// 7z archive into every folder of the list. The same dialog serves both
// programs; the caller may point it at another installation.
class TdlgBackup : public TdlgPopup {
    Q_OBJECT
public:
    explicit TdlgBackup(QWidget* AParent = nullptr);

    // Where the data and the settings are; the running installation's unless set.
    QString d_DataFolder; // holds Larkspur8.db and Larknote8.db, ends with '/'
    QString d_ImgFolder;  // the pictures, ends with '/'
    QString d_IniFile;    // user.ini
    QString d_Key;        // database key

    QCheckBox* ckxAutoFileName;
    QLineEdit* edFileName;
    QToolButton* btnAddFolder;
    QToolButton* btnDelFolder;
    QListWidget* lxFolder;
    QComboBox* cbxAlertID;
    QPushButton* btnBackup;
    QPushButton* btnClose;
    TFolderListCtl* u_Folders;

public slots:
    void btnBackupClick();

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    bool shown_ = false;
};
