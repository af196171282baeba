/*
 * Shows a frameless password dialog painted over a generated picture, and gates the program's
 * start on it. The dialog compares the typed text with d_Passwd on Enter, allows three attempts
 * and cancels on Esc or Alt+X. It can be dragged by its picture and snaps to the screen's work
 * area when released. UF_CheckLogin reads the stored password from the main data module and runs
 * the dialog only when one is set.
 */
#include "core/LoginDlg.h"

#include "core/MainDM.h"
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

QPixmap UF_LoginPicture() {
    QPixmap pm(512, 288);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 288);
    g.setColorAt(0, QColor(0x0B, 0x4F, 0x7C));
    g.setColorAt(1, QColor(0x00, 0x80, 0xC0));
    p.fillRect(pm.rect(), g);
    // larkspur blossoms along the right edge
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 9; ++i) {
        // Nine circles alternate between x 430 and x 444, 22 pixels apart downward, their radius
        // shrinking from 11 to 6.2 as the colour lightens.
        p.setBrush(QColor(0x9A + i * 6, 0x8C + i * 4, 0xF0, 200));
        p.drawEllipse(QPointF(430 + (i % 2) * 14, 40 + i * 22), 11 - i * 0.6, 11 - i * 0.6);
    }
    p.setPen(QColor(0xFF, 0xFF, 0xFF));
    QFont title = UF_Font(QStringLiteral("굴림"), 26, QFont::Bold);
    p.setFont(title);
    p.drawText(QRect(36, 60, 380, 50), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Larkspur Diary 8"));
    p.setFont(UF_Font(QStringLiteral("굴림"), 11));
    p.setPen(QColor(0xDD, 0xEE, 0xFF));
    p.drawText(QRect(38, 112, 400, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("일정 · 일기 · 가계부 · 주소록"));
    p.setFont(UF_Font(QStringLiteral("굴림"), 9));
    // The label and the outlined box mark where the password edit is placed (38, 224), so the
    // frameless edit sits inside the drawn box.
    p.drawText(QRect(38, 200, 200, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("암호"));
    p.setPen(QColor(0xFF, 0xFF, 0xFF, 160));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(36, 222, 108, 21));
    return pm;
}

TdlgLogin::TdlgLogin(QWidget* AParent) : QDialog(AParent) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Grey Finch Login"));
    setFont(UF_Font(QStringLiteral("굴림체"), 9));
    ImgLogin = UF_LoginPicture();
    edPasswd = new QLineEdit(this);
    edPasswd->setGeometry(38, 224, 105, 18);
    edPasswd->setFrame(false);
    edPasswd->setCursor(Qt::PointingHandCursor);
    edPasswd->setEchoMode(QLineEdit::Password);
    edPasswd->setStyleSheet(
        QStringLiteral("QLineEdit { lineedit-password-character: 46; }")); // "."
    edPasswd->setMaxLength(32);
    edPasswd->installEventFilter(this);
}

void TdlgLogin::showEvent(QShowEvent* AEvent) {
    // The window takes the picture's size; an edit that would fall past the bottom or right edge
    // is moved to 1 on that axis so it stays visible.
    setFixedSize(ImgLogin.size());
    QRect ed = edPasswd->geometry();
    if (ed.top() >= ImgLogin.height() - ed.height()) ed.moveTop(1);
    if (ed.left() >= ImgLogin.width() - ed.width()) ed.moveLeft(1);
    edPasswd->setGeometry(ed);
    // Centred on the primary screen's work area rather than on the parent.
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    QDialog::showEvent(AEvent);
    edPasswd->setFocus();
}

void TdlgLogin::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, ImgLogin);
}

bool TdlgLogin::eventFilter(QObject* AObj, QEvent* AEvent) {
    if (AObj == edPasswd && AEvent->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(AEvent);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            edPasswdEnter();
            return true;
        }
        if (k->key() == Qt::Key_Escape ||
            (k->key() == Qt::Key_X && (k->modifiers() & Qt::AltModifier))) {
            r_OK = false;
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(AObj, AEvent);
}

void TdlgLogin::edPasswdEnter() {
    // u_Cnt counts every try, right or wrong; the third wrong one rejects the dialog after the
    // error message.
    ++u_Cnt;
    if (edPasswd->text() == d_Passwd) {
        r_OK = true;
        accept();
        return;
    }
    UP_MsgError(this, G_AppTitle, QStringLiteral("암호를 확인하세요!"));
    if (u_Cnt < 3) {
        edPasswd->setFocus();
        edPasswd->selectAll();
    } else {
        r_OK = false;
        reject();
    }
}

void TdlgLogin::mousePressEvent(QMouseEvent* AEvent) {
    // Tag 1 marks a drag in progress; any press on the dialog's own surface starts one.
    Tag = 1;
    u_DragOrigin = AEvent->globalPosition().toPoint();
}

void TdlgLogin::mouseMoveEvent(QMouseEvent* AEvent) {
    if (Tag != 1) return;
    const QPoint now = AEvent->globalPosition().toPoint();
    // Moves by the pointer's travel since the last event, then resets the origin so the steps do
    // not add up twice.
    move(pos() + (now - u_DragOrigin));
    u_DragOrigin = now;
}

QPoint TdlgLogin::UF_SnapToWorkArea(QPoint ATopLeft, QSize ASize, const QRect& AWorkArea) {
    QPoint p = ATopLeft - AWorkArea.topLeft();
    const int h = AWorkArea.height(), w = AWorkArea.width();
    // Within 10 pixels of an edge the window snaps to it: a 512x288 window at (5, 760) in a
    // 1920x1040 area at the origin ends at (0, 752).
    if (p.y() > h - ASize.height() - 10)
        p.setY(h - ASize.height());
    else if (p.y() < 10)
        p.setY(0);
    if (p.x() > w - ASize.width() - 10)
        p.setX(w - ASize.width());
    else if (p.x() < 10)
        p.setX(0);
    return p + AWorkArea.topLeft();
}

void TdlgLogin::mouseReleaseEvent(QMouseEvent*) {
    if (Tag != 1) return;
    Tag = 0;
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (s) move(UF_SnapToWorkArea(pos(), size(), s->availableGeometry()));
}

bool UF_CheckLoginFor(const QString& APasswd) {
    // With no password there is no dialog, and the check passes at once.
    if (APasswd.isEmpty()) return true;
    TdlgLogin dlg;
    dlg.d_Passwd = APasswd;
    UF_ExecModal(&dlg);
    return dlg.r_OK;
}

bool UF_CheckLogin() {
    // Without the main data module the check fails and the start cannot go on.
    if (!dmMain) return false;
    // A password that cannot be read ends the start: never skip the login.
    const std::optional<QString> passwd = dmMain->UF_TryGetBaseValue(nullptr, true, 1);
    return passwd && UF_CheckLoginFor(*passwd);
}
