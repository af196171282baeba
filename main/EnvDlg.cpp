/*
 * Builds the settings dialog by hand with fixed geometry, fills it once from the program-wide
 * globals and the user ini file, and writes everything back when OK is pressed. The backup folder
 * list is handed to a TFolderListCtl, which drives the list widget and its + and − buttons. The
 * memo font is held in u_Font under its stored family name, shown in the pnFont label, and edited
 * through a font dialog that opens on a resolved, plain form of that font. OK writes the ini keys
 * in one BeginUpdate/EndUpdate batch and then the folders. Only when both writes succeed does it
 * copy the new values into the globals and accept.
 */
#include "main/EnvDlg.h"

#include "core/lib/IniFile.h"
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"
#include "tools/Backup.h"
#include "tools/FolderList.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>

namespace {

// Lays out one row of the right-hand column at height AY: a caption, a spin box limited to 5..40,
// and a percent sign. The two labels belong to AParent and are not kept, so only the spin box is
// returned for the caller to read.
QSpinBox* sizeEdit(QWidget* AParent, const char* AName, const QString& ACaption, int AY) {
    auto* lb = new QLabel(ACaption, AParent);
    lb->setGeometry(328, AY, 100, 21);
    auto* ed = new QSpinBox(AParent);
    ed->setObjectName(QLatin1String(AName));
    // The same 5..40 range is enforced again by the clamp in btnOKClick and by qBound when the
    // main window reads the ini.
    ed->setRange(5, 40);
    ed->setGeometry(432, AY, 60, 21);
    auto* unit = new QLabel(QStringLiteral("%"), AParent);
    unit->setGeometry(498, AY, 20, 21);
    return ed;
}

} // namespace

TdlgEnv::TdlgEnv(QWidget* AParent) : TdlgPopup(AParent) {
    setObjectName(QStringLiteral("dlgEnv"));
    setWindowTitle(QStringLiteral("환경 설정"));
    setFixedSize(609, 249);
    // Set here so a caller can replace d_IniFile after construction; it is read only in showEvent
    // and btnOKClick.
    d_IniFile = UF_UserIniPath();

    gxBackup = new QGroupBox(QStringLiteral("백업 설정"), this);
    gxBackup->setObjectName(QStringLiteral("gxBackup"));
    gxBackup->setGeometry(8, 8, 305, 233);
    ckxAlertBackup = new QCheckBox(QStringLiteral("프로그램 종료시 백업 알림"), gxBackup);
    ckxAlertBackup->setObjectName(QStringLiteral("ckxAlertBackup"));
    ckxAlertBackup->setGeometry(12, 22, 260, 20);
    ckxAutoFileName = new QCheckBox(QStringLiteral("파일명 자동설정"), gxBackup);
    ckxAutoFileName->setObjectName(QStringLiteral("ckxAutoFileName"));
    ckxAutoFileName->setGeometry(12, 46, 260, 20);
    auto* lbFileName = new QLabel(QStringLiteral("파일명"), gxBackup);
    lbFileName->setGeometry(12, 72, 56, 21);
    // Starts with C_DefaultBackupName so that showEvent's ReadString falls back to it when the ini
    // has no FileName.
    edFileName = new QLineEdit(C_DefaultBackupName, gxBackup);
    edFileName->setObjectName(QStringLiteral("edFileName"));
    edFileName->setGeometry(72, 72, 221, 21);
    // The name can be typed only while automatic naming is off. showEvent also sets the enabled
    // state directly, because setChecked emits toggled only when the state actually changes.
    connect(ckxAutoFileName, &QCheckBox::toggled, edFileName,
            [this](bool AOn) { edFileName->setEnabled(!AOn); });
    auto* lbFolder = new QLabel(QStringLiteral("백업폴더"), gxBackup);
    lbFolder->setGeometry(12, 100, 80, 21);
    btnAddFolder = new QToolButton(gxBackup);
    btnAddFolder->setObjectName(QStringLiteral("btnAddFolder"));
    btnAddFolder->setText(QStringLiteral("+"));
    btnAddFolder->setToolTip(QStringLiteral("폴더 추가"));
    btnAddFolder->setGeometry(249, 100, 21, 21);
    btnDelFolder = new QToolButton(gxBackup);
    btnDelFolder->setObjectName(QStringLiteral("btnDelFolder"));
    btnDelFolder->setText(QStringLiteral("-"));
    btnDelFolder->setToolTip(QStringLiteral("폴더 삭제"));
    btnDelFolder->setGeometry(272, 100, 21, 21);
    lxFolder = new QListWidget(gxBackup);
    lxFolder->setObjectName(QStringLiteral("lxFolder"));
    lxFolder->setGeometry(12, 124, 281, 98);
    // The controller takes over the list and both tool buttons; showEvent fills it and btnOKClick
    // reads the folders back from it.
    u_Folders = new TFolderListCtl(this, lxFolder, btnAddFolder, btnDelFolder);

    ckxAlertFin = new QCheckBox(QStringLiteral("종료시 종료확인 메세지 띄우기"), this);
    ckxAlertFin->setObjectName(QStringLiteral("ckxAlertFin"));
    ckxAlertFin->setGeometry(328, 16, 270, 20);
    btnFont = new QPushButton(QStringLiteral("메모글꼴설정"), this);
    btnFont->setObjectName(QStringLiteral("btnFont"));
    // Not auto-default, so focusing this button does not make it the one Enter presses.
    btnFont->setAutoDefault(false);
    btnFont->setGeometry(328, 46, 96, 27);
    pnFont = new QLabel(this);
    pnFont->setObjectName(QStringLiteral("pnFont"));
    pnFont->setFrameShape(QFrame::StyledPanel);
    pnFont->setAlignment(Qt::AlignCenter);
    pnFont->setGeometry(428, 46, 170, 27);
    connect(btnFont, &QPushButton::clicked, this, &TdlgEnv::btnFontClick);
    edMSchSize = sizeEdit(this, "edMSchSize", QStringLiteral("월간일정 크기"), 88);
    edWSchSize = sizeEdit(this, "edWSchSize", QStringLiteral("주간일정 크기"), 116);
    ckxUseFontStyle = new QCheckBox(QStringLiteral("일정 글꼴유형 변경기능 사용여부"), this);
    ckxUseFontStyle->setObjectName(QStringLiteral("ckxUseFontStyle"));
    ckxUseFontStyle->setGeometry(328, 148, 270, 20);

    btnOK = new QPushButton(QStringLiteral("확인(&O)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(436, 212, 80, 27);
    btnCancel = new QPushButton(QStringLiteral("취소(&X)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(520, 212, 80, 27);
    // Neither OK nor Cancel becomes the default button when focused.
    for (QPushButton* b : {btnOK, btnCancel})
        b->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &TdlgEnv::btnOKClick);
    // Cancel writes nothing, so the ini and the globals keep their previous values.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TdlgEnv::showEvent(QShowEvent* AEvent) {
    TdlgPopup::showEvent(AEvent);
    // Filled only on the first show, so hiding and showing the dialog again keeps the user's edits
    // instead of reloading the stored values.
    if (shown_) return;
    shown_ = true;
    ckxAlertFin->setChecked(G_AlertFin);
    ckxAlertBackup->setChecked(G_AlertBackup);
    edMSchSize->setValue(G_MonthSchSize); // the spin edits clamp to 5..40
    edWSchSize->setValue(G_WeekSchSize);

    const TIniFile ini(d_IniFile);
    const QString backup = QStringLiteral("Backup"), setup = QStringLiteral("Setup");
    // Missing keys fall back to: automatic naming on, the name already in the edit, 굴림체 at 9
    // points, and font styles in use.
    ckxAutoFileName->setChecked(ini.ReadBool(backup, QStringLiteral("AutoFileName"), true));
    edFileName->setEnabled(!ckxAutoFileName->isChecked());
    edFileName->setText(ini.ReadString(backup, QStringLiteral("FileName"), edFileName->text()));
    // The backup folders come from the same ini file that is open here.
    u_Folders->UP_SetFolders(UF_ReadBackupFolders(ini));
    u_Font = QFont(ini.ReadString(setup, QStringLiteral("FontName"), QStringLiteral("굴림체")),
                   ini.ReadInteger(setup, QStringLiteral("FontSize"), 9));
    ckxUseFontStyle->setChecked(ini.ReadBool(setup, QStringLiteral("UseFontStyle"), true));
    // Called only after u_Font is set, so the label shows the loaded font.
    showFont();
}

void TdlgEnv::showFont() {
    pnFont->setFont(u_Font);
    // The label draws its caption in the font it names; a 9-point 굴림체, for example, reads "굴림체,
    // 9".
    pnFont->setText(u_Font.family() + QStringLiteral(", ") + QString::number(u_Font.pointSize()));
}

QFont TdlgEnv::UF_DialogFont() const {
    // The dialog lists installed families only: given a stored name that is
    // substituted (굴림체), it would fall on its first entry and style. Open
    // it on the family the text is drawn with, at the stored size, plain.
    const int size = u_Font.pointSize() > 0 ? u_Font.pointSize() : 9;
    // QFontInfo reports the family actually resolved for the stored name, so the dialog gets a
    // family it lists. The size falls back to 9 when the stored font has no point size, since
    // pointSize() returns -1 for a pixel-sized font.
    QFont f(QFontInfo(QFont(u_Font.family(), size)).family(), size);
    f.setWeight(QFont::Normal);
    f.setItalic(false);
    // named after the family's own plain face: the dialog looks the style up
    // by name, and the translated "Normal" matches none of its entries
    for (const QString& style : QFontDatabase::styles(f.family()))
        if (QFontDatabase::weight(f.family(), style) == QFont::Normal &&
            !QFontDatabase::italic(f.family(), style)) {
            // The first plain, upright style wins. When a family has none, no style name is set
            // and the dialog matches by weight and italic alone.
            f.setStyleName(style);
            break;
        }
    return f;
}

void TdlgEnv::btnFontClick() {
    const QFont offered = UF_DialogFont();
    QFont f = offered;
    // A false result returns before u_Font or the label is touched.
    if (!UF_FontDialog(this, f)) return;
    // name and size only; the style stays plain. The stored name stays when
    // the family was left as offered, so 굴림체 is not replaced by its stand-in.
    const QString family = f.family() == offered.family() ? u_Font.family() : f.family();
    // Building a new QFont drops bold and italic. A result without a point size keeps the old
    // size: choosing a new family at 12 points gives that family at 12, while a pixel-sized result
    // keeps u_Font's size.
    u_Font = QFont(family, f.pointSize() > 0 ? f.pointSize() : u_Font.pointSize());
    showFont();
}

void TdlgEnv::btnOKClick() {
    TIniFile ini(d_IniFile);
    const QString backup = QStringLiteral("Backup"), setup = QStringLiteral("Setup");
    // Clamped again even though the spin boxes are limited to 5..40, so the stored and global
    // sizes stay in range whatever the widgets report.
    const int month = std::clamp(edMSchSize->value(), 5, 40);
    const int week = std::clamp(edWSchSize->value(), 5, 40);
    // All the Setup and Backup keys go out as one batch, and EndUpdate reports whether the file
    // was written.
    ini.BeginUpdate();
    ini.WriteBool(setup, QStringLiteral("AlertFin"), ckxAlertFin->isChecked());
    ini.WriteString(setup, QStringLiteral("FontName"), u_Font.family());
    ini.WriteInteger(setup, QStringLiteral("FontSize"), u_Font.pointSize());
    ini.WriteBool(backup, QStringLiteral("AlertBackup"), ckxAlertBackup->isChecked());
    ini.WriteBool(backup, QStringLiteral("AutoFileName"), ckxAutoFileName->isChecked());
    ini.WriteString(backup, QStringLiteral("FileName"), edFileName->text());
    ini.WriteBool(setup, QStringLiteral("UseFontStyle"), ckxUseFontStyle->isChecked());
    ini.WriteInteger(setup, QStringLiteral("MonthSchSize"), month);
    ini.WriteInteger(setup, QStringLiteral("WeekSchSize"), week);
    const bool written = ini.EndUpdate();
    // The folders are written only when the batch succeeded. Either failure shows an error and
    // returns before r_OK or any global is set, and the dialog stays open.
    if (!written || !UF_WriteBackupFolders(ini, u_Folders->UF_Folders())) {
        UP_MsgFailure(
            this, G_AppTitle, TFailure::Save,
            d_IniFile + QStringLiteral(": 설정 파일을 저장할 수 없습니다 (cannot write the file)"));
        return;
    }
    // in effect at once where the program reads them; the font at the next start
    G_AlertFin = ckxAlertFin->isChecked();
    G_AlertBackup = ckxAlertBackup->isChecked();
    G_MonthSchSize = month;
    G_WeekSchSize = week;
    // r_OK is set only on this path, after both writes have succeeded.
    r_OK = true;
    UP_MsgInfo(this, G_AppTitle, QStringLiteral("일부 기능은 다시 시작해야지만 적용됩니다!"));
    accept();
}
