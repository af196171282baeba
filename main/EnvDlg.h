#pragma once
#include "core/PopupDlg.h"

#include <QFont>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QToolButton;
class TFolderListCtl;

// "환경 설정": the quit and backup prompts, the default backup name and
// folders, the memo font, the sizes of the two note panes and the schedule
// style prefixes. Writes user.ini and the program-wide settings.
class TdlgEnv : public TdlgPopup {
    Q_OBJECT
public:
    explicit TdlgEnv(QWidget* AParent = nullptr);

    QString d_IniFile; // user.ini of the running installation unless set

    QGroupBox* gxBackup;
    QCheckBox* ckxAlertBackup;
    QCheckBox* ckxAutoFileName;
    QLineEdit* edFileName;
    QListWidget* lxFolder;
    QToolButton* btnAddFolder;
    QToolButton* btnDelFolder;
    QCheckBox* ckxAlertFin;
    QPushButton* btnFont;
    QLabel* pnFont;
    QSpinBox* edMSchSize;
    QSpinBox* edWSchSize;
    QCheckBox* ckxUseFontStyle;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    TFolderListCtl* u_Folders;
    QFont u_Font; // the font of the font dialog, by its stored name

    // The font the font dialog opens on.
    QFont UF_DialogFont() const;

public slots:
    void btnFontClick();
    void btnOKClick();

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    void showFont();
    bool shown_ = false;
};
