/*
 * A dialog that reads the current password once, when first shown, and writes a new one only after
 * three checks pass: the two new entries match, the old entry equals the stored password, and the
 * new text fits the CP949 stored form. ReadPasswd and WritePasswd default to the global data
 * module; replacing them after construction routes both reads and writes elsewhere.
 */
#include "core/ChgPwDlg.h"

#include "core/MainDM.h"
#include "core/lib/Cp949.h"
#include "core/lib/LarkLib.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
QLabel* caption(const QString& text, QWidget* parent, int y) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QStringLiteral("QLabel { color: #808080; background: #F5F5F5; }"));
    l->setGeometry(12, y, 65, 21);
    return l;
}
QLineEdit* passwordEdit(QWidget* parent, int y) {
    auto* e = new QLineEdit(parent);
    e->setEchoMode(QLineEdit::Password);
    e->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }")); // "*"
    // At most 32 characters per entry.
    e->setMaxLength(32);
    e->setGeometry(80, y, 137, 21);
    return e;
}
} // namespace

TdlgChgPw::TdlgChgPw(QWidget* AParent) : TdlgPopup(AParent) {
    setWindowTitle(QStringLiteral("암호 변경"));
    setFixedSize(230, 135);
    caption(QStringLiteral("이전암호"), this, 12);
    edOld = passwordEdit(this, 12);
    caption(QStringLiteral("변경암호"), this, 38);
    edNew = passwordEdit(this, 38);
    caption(QStringLiteral("암호확인"), this, 64);
    edConf = passwordEdit(this, 64);
    btnOK = new QPushButton(QStringLiteral("암호변경(&O)"), this);
    btnOK->setGeometry(56, 98, 80, 25);
    btnClose = new QPushButton(QStringLiteral("취소(&X)"), this);
    btnClose->setGeometry(140, 98, 77, 25);
    btnOK->setAutoDefault(false);
    btnClose->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &TdlgChgPw::btnOKClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    ReadPasswd = [](QWidget* w) -> std::optional<QString> {
        // Without the data module there is no password to read, and the OK button is then
        // disabled.
        if (!dmMain) return std::nullopt;
        return dmMain->UF_TryGetBaseValue(w, true, 1);
    };
    WritePasswd = [](QWidget* w, const QString& stored) {
        // Writing fails outright without the data module, and the dialog stays open.
        return dmMain && dmMain->UF_ChgBaseValue(w, stored, 1);
    };
}

void TdlgChgPw::showEvent(QShowEvent* AEvent) {
    TdlgPopup::showEvent(AEvent);
    if (u_Read) return;
    u_Read = true;
    const std::optional<QString> p = ReadPasswd(this);
    // A failed read leaves u_Passwd empty.
    u_Passwd = p.value_or(QString());
    // without the current password nothing can be checked: no change then
    btnOK->setEnabled(p.has_value());
    edOld->setFocus();
}

bool TdlgChgPw::FormKeyDown(QKeyEvent* AEvent) {
    // Alt+O calls the same handler as the button.
    if (AEvent->modifiers() == Qt::AltModifier && AEvent->key() == Qt::Key_O) {
        btnOKClick();
        return true;
    }
    return TdlgPopup::FormKeyDown(AEvent);
}

void TdlgChgPw::refuse(QLineEdit* AEdit, const QString& AText) {
    UP_MsgError(this, G_AppTitle, AText);
    AEdit->setFocus();
    AEdit->selectAll();
}

void TdlgChgPw::btnOKClick() {
    // Checks run in this order: confirmation, then the old password, then encodability. The first
    // failure shows its message and selects the offending field.
    if (edNew->text() != edConf->text()) {
        refuse(edNew, QStringLiteral("\"변경 암호\"와 \"암호 확인\" 내용이 다릅니다!"));
        return;
    }
    if (edOld->text() != u_Passwd) {
        refuse(edOld, QStringLiteral("\"이전 암호\"가 설정된 값과 다릅니다!"));
        return;
    }
    // A character the stored form cannot hold would become '?' and lock the user out.
    if (!Cp949::canEncode(edNew->text())) {
        refuse(edNew, QStringLiteral("암호에 사용할 수 없는 문자가 있습니다!\r\n"
                                     "한글, 영문, 숫자와 기호로 입력하세요."));
        return;
    }
    // An empty new password is written as an empty string, which removes the password. Any other
    // is stored through UF_EncodeSecret.
    const QString stored = edNew->text().isEmpty() ? QString() : UF_EncodeSecret(edNew->text());
    // When the write fails, the dialog stays open and r_OK stays false.
    if (WritePasswd(this, stored)) {
        UP_MsgInfo(this, G_AppTitle, QStringLiteral("암호가 변경되었습니다!"));
        r_OK = true;
        accept();
    }
}
