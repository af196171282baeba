/*
 * Collects the backup settings, stores them in user.ini, takes one snapshot of the databases and
 * pictures, and writes it into every listed folder. The constructor only builds the fixed layout
 * and points the public d_ fields at the running installation. showEvent fills the controls from
 * d_IniFile on the first show, so a caller can change those fields between construction and show.
 * btnBackupClick checks the input, saves the settings, builds a TBackupContent, asks when a
 * database is damaged, and hands the content to UF_WriteBackups with a callback that asks about
 * existing files. It then reports the result and closes the dialog.
 */
#include "tools/BackupDlg.h"

#include "core/AppInit.h"
#include "core/db/DbError.h"
#include "core/lib/Clock.h"
#include "core/lib/IniFile.h"
#include "core/lib/LarkLib.h"
#include "tools/Backup.h"
#include "tools/FolderList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

namespace {

// A drop-down that sets the dialog's Tag while its list is open, so that
// Enter and the arrows stay with the list.
class TTagCombo : public QComboBox {
public:
    // ATag must outlive the combo; the dialog passes its own Tag member.
    TTagCombo(QWidget* AParent, int* ATag) : QComboBox(AParent), tag_(ATag) {}
    // Tag is set before the popup opens and cleared only after it has closed, so it reads 1 for
    // the whole time the list is visible.
    void showPopup() override {
        *tag_ = 1;
        QComboBox::showPopup();
    }
    void hidePopup() override {
        QComboBox::hidePopup();
        *tag_ = 0;
    }

private:
    int* tag_;
};

// The wait notice, hidden again on every way out.
struct TWait {
    // The notice is shown on construction and hidden on destruction, so every return from the
    // enclosing block hides it.
    TWait() { UP_ShowWait(QStringLiteral("지금 처리 중 입니다. 잠시만 기다려 주세요!")); }
    ~TWait() { UP_HideWait(); }
};

} // namespace

// The d_ fields are public and read only when the dialog is first shown or when Backup is pressed,
// so a caller can retarget them right after construction.
TdlgBackup::TdlgBackup(QWidget* AParent) : TdlgPopup(AParent) {
    setObjectName(QStringLiteral("dlgBackup"));
    setWindowTitle(QStringLiteral("자료 백업"));
    setFixedSize(291, 261);
    d_DataFolder = G_AppPath + QStringLiteral("data/");
    d_ImgFolder = G_ImgPath;
    d_IniFile = UF_UserIniPath();
    d_Key = UF_DbKey();

    ckxAutoFileName = new QCheckBox(QStringLiteral("파일명 자동설정"), this);
    ckxAutoFileName->setObjectName(QStringLiteral("ckxAutoFileName"));
    ckxAutoFileName->setGeometry(16, 12, 200, 20);
    auto* lbFileName = new QLabel(QStringLiteral("파일명"), this);
    lbFileName->setGeometry(16, 40, 48, 21);
    // The default name is a placeholder; showEvent replaces it with the stored name.
    edFileName = new QLineEdit(C_DefaultBackupName, this);
    edFileName->setObjectName(QStringLiteral("edFileName"));
    edFileName->setGeometry(64, 40, 211, 21);
    // toggled fires only when the state changes, which is why showEvent also sets the enabled
    // state directly.
    connect(ckxAutoFileName, &QCheckBox::toggled, edFileName,
            [this](bool AOn) { edFileName->setEnabled(!AOn); });

    auto* lbFolder = new QLabel(QStringLiteral("백업폴더"), this);
    lbFolder->setGeometry(16, 70, 80, 21);
    btnAddFolder = new QToolButton(this);
    btnAddFolder->setObjectName(QStringLiteral("btnAddFolder"));
    btnAddFolder->setText(QStringLiteral("+"));
    btnAddFolder->setToolTip(QStringLiteral("폴더 추가"));
    btnAddFolder->setGeometry(231, 70, 21, 21);
    btnDelFolder = new QToolButton(this);
    btnDelFolder->setObjectName(QStringLiteral("btnDelFolder"));
    btnDelFolder->setText(QStringLiteral("-"));
    btnDelFolder->setToolTip(QStringLiteral("폴더 삭제"));
    btnDelFolder->setGeometry(254, 70, 21, 21);
    lxFolder = new QListWidget(this);
    lxFolder->setObjectName(QStringLiteral("lxFolder"));
    lxFolder->setGeometry(16, 94, 259, 98);
    // Owned by the dialog as its QObject parent; it wires the list, both buttons and the list's
    // context menu.
    u_Folders = new TFolderListCtl(this, lxFolder, btnAddFolder, btnDelFolder);

    cbxAlertID = new TTagCombo(this, &Tag);
    cbxAlertID->setObjectName(QStringLiteral("cbxAlertID"));
    // The item order matches the AlertID values (0 ask, 1 replace, 2 keep), because the current
    // index is stored as AlertID unchanged.
    cbxAlertID->addItems({QStringLiteral("파일명 중복시 묻기"),
                          QStringLiteral("파일명 중복시 파일 교체"),
                          QStringLiteral("파일명 중복시 파일 보존")});
    cbxAlertID->setGeometry(16, 198, 259, 22);

    btnBackup = new QPushButton(QStringLiteral("자료백업(&B)"), this);
    btnBackup->setObjectName(QStringLiteral("btnBackup"));
    btnBackup->setGeometry(95, 226, 100, 27);
    btnClose = new QPushButton(QStringLiteral("닫기(&X)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setGeometry(199, 226, 76, 27);
    // With autoDefault off, a focused push button does not take over Enter.
    for (QPushButton* b : {btnBackup, btnClose})
        b->setAutoDefault(false);
    connect(btnBackup, &QPushButton::clicked, this, &TdlgBackup::btnBackupClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// The settings load only once, so hiding and showing the dialog again keeps unsaved edits.
void TdlgBackup::showEvent(QShowEvent* AEvent) {
    TdlgPopup::showEvent(AEvent);
    if (shown_) return;
    shown_ = true;
    const TIniFile ini(d_IniFile);
    const TBackupSettings s = TBackupSettings::UF_Read(ini);
    cbxAlertID->setCurrentIndex(s.AlertID);
    ckxAutoFileName->setChecked(s.AutoFileName);
    edFileName->setEnabled(!s.AutoFileName);
    edFileName->setText(s.FileName);
    u_Folders->UP_SetFolders(s.Folders);
}

// The two checks return before anything is written, including the settings.
void TdlgBackup::btnBackupClick() {
    const bool autoName = ckxAutoFileName->isChecked();
    // A name of blanks alone counts as missing, the same case in which UF_BackupFileName would
    // give an empty name.
    if (!autoName && edFileName->text().trimmed().isEmpty()) {
        UP_MsgError(this, G_AppTitle, QStringLiteral("백업파일명을 설정하세요!"));
        edFileName->setFocus();
        return;
    }
    const QStringList folders = u_Folders->UF_Folders();
    if (folders.isEmpty()) {
        UP_MsgError(this, G_AppTitle, QStringLiteral("등록된 백업 폴더가 없습니다!"));
        return;
    }

    TBackupOutcome outcome;
    bool settingsSaved = true;
    {
        TWait wait;
        TBackupSettings s;
        s.AlertID = cbxAlertID->currentIndex();
        s.AutoFileName = autoName;
        s.FileName = edFileName->text();
        s.Folders = folders;
        TIniFile ini(d_IniFile);
        // The settings are saved before the backup starts, so they are kept even when no archive
        // is written. A write failure does not stop the backup; it is reported at the end.
        settingsSaved = s.UF_Write(ini);

        // The name is computed once and used for every folder. With automatic naming off and "week
        // 1" typed, it is "week 1.7z".
        QString name = UF_BackupFileName(autoName, edFileName->text(), UF_Now());
        std::unique_ptr<TBackupContent> content;
        // Making the content copies both databases. If that fails, nothing is written and the
        // dialog stays open.
        try {
            content = std::make_unique<TBackupContent>(d_DataFolder, d_ImgFolder, d_Key);
        } catch (const EDbError& e) {
            UP_HideWait();
            UP_MsgFailure(this, G_AppTitle, TFailure::Save, e.Message);
            return;
        } catch (const EArchiveError& e) {
            UP_HideWait();
            UP_MsgFailure(this, G_AppTitle, TFailure::Save, e.Message);
            return;
        }
        // The notice is hidden while the question is up and shown again afterwards. Declining
        // leaves no archive, though the settings are already saved.
        if (!content->Damaged().isEmpty()) {
            UP_HideWait();
            const bool keep =
                UF_MsgYesNo(this, G_AppTitle,
                            QStringLiteral("데이터베이스가 손상되었습니다!\r\n") +
                                content->Damaged().join(QStringLiteral("\r\n")) +
                                QStringLiteral("\r\n손상된 자료를 그대로 백업하시겠습니까? "
                                               "(파일명에 \"%1\"이 붙습니다)")
                                    .arg(C_DamagedSuffix),
                            false) == C_IdYes;
            if (!keep) return;
            name = UF_DamagedBackupName(name);
            UP_ShowWait(QStringLiteral("지금 처리 중 입니다. 잠시만 기다려 주세요!"));
        }
        const int rule = s.AlertID;
        // The callback is asked only for an existing target under rule 0. It returns true to
        // replace the file.
        outcome = UF_WriteBackups(*content, folders, name, rule, [this](const QString& ATarget) {
            UP_HideWait();
            const bool yes =
                UF_MsgYesNo(this, G_AppTitle,
                            QStringLiteral("\"") + QDir::toNativeSeparators(ATarget) +
                                QStringLiteral("\" 파일이 존재합니다.\r\n기존 자료를 지우고 새로 "
                                               "생성하시겠습니까?"),
                            false) == C_IdYes;
            UP_ShowWait(QStringLiteral("지금 처리 중 입니다. 잠시만 기다려 주세요!"));
            return yes;
        });
    }
    // r_OK is true when at least one target was written. Skipped targets are neither successes nor
    // failures: one written and one skipped still shows the plain completion message.
    r_OK = !outcome.Written.isEmpty();
    if (outcome.Failed.isEmpty() && settingsSaved) {
        UP_MsgInfo(this, G_AppTitle, QStringLiteral("백업이 완료되었습니다!"));
    } else {
        QStringList failedFolders, causes;
        // Folders and causes are gathered in the same order, so the detail text lines up with the
        // folder list.
        for (const auto& [folder, cause] : std::as_const(outcome.Failed)) {
            failedFolders << QDir::toNativeSeparators(folder);
            causes << cause;
        }
        QString text = QStringLiteral("백업이 완료되었습니다!");
        if (!failedFolders.isEmpty())
            text += QStringLiteral("\r\n다음 폴더에는 백업하지 못했습니다!\r\n") +
                    failedFolders.join(QStringLiteral("\r\n"));
        if (!settingsSaved) {
            text += QStringLiteral("\r\n백업 설정을 저장하지 못했습니다!");
            // The ini failure adds its own line to the detail text.
            causes << d_IniFile + QStringLiteral(": cannot write the file");
        }
        UP_MsgError(this, G_AppTitle, text, causes.join(QStringLiteral("\r\n")));
    }
    // The dialog closes after every backup attempt that got past the input checks, even when every
    // folder failed.
    accept();
}
