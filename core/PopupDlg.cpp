/*
 * Gives every dialog its shared behaviour. The constructor sets the window flags and font and
 * creates the key navigator, whose Preview hook sends keys to FormKeyDown first. The first
 * showEvent applies the theme, attaches the navigator and centres the dialog. done() routes every
 * close through UF_Leave, and only when that agrees does it call FormClose and then really close.
 */
#include "core/PopupDlg.h"

#include "core/KeyNav.h"
#include "core/LeaveStep.h"
#include "core/Theme.h"
#include "core/lib/LarkLib.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>

// Takes the first visible top-level widget whose "isMainWindow" property is true. It is null when
// none is visible, and showEvent then falls back to the screen.
QWidget* UF_MainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->property("isMainWindow").toBool() && w->isVisible()) return w;
    return nullptr;
}

TdlgPopup::TdlgPopup(QWidget* AParent) : QDialog(AParent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    setFont(UF_Font(QStringLiteral("굴림체"), 9));
    nav_ = new TKeyNav(this, true, &Tag, &u_IsDnKey);
    nav_->Preview = [this](QKeyEvent* AKey) { return FormKeyDown(AKey); };
}

void TdlgPopup::showEvent(QShowEvent* AEvent) {
    // This runs only on the first show, so a dialog hidden and shown again keeps the place the
    // user moved it to.
    if (!themed_) {
        themed_ = true;
        UP_ApplyTheme(this, false);
        nav_->Attach();
        QRect around;
        if (QWidget* main = UF_MainWindow())
            around = main->frameGeometry();
        else if (QScreen* s = QGuiApplication::primaryScreen())
            around = s->availableGeometry();
        // This moves the top-left corner so the two centres meet. For example, around centre
        // (960,540) and a 400x300 dialog, whose rect centre is (199,149), give a top-left of
        // (761,391).
        if (around.isValid()) move(around.center() - rect().center());
    }
    QDialog::showEvent(AEvent);
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) raise();
    activateWindow();
}

void TdlgPopup::ShowModeless() {
    // The attribute is set before show(), so whichever way the dialog is closed, it is deleted.
    setAttribute(Qt::WA_DeleteOnClose);
    show();
}

bool TdlgPopup::UF_Leave() {
    return UF_LeaveStep(
        this, [this] { return UF_SaveOnLeave(); }, TLeaveMode::Ask, [this] { UP_DropOnLeave(); });
}

void TdlgPopup::done(int AResult) {
    // When the leave step refuses, the dialog stays open and FormClose does not run.
    if (!UF_Leave()) return;
    FormClose();
    QDialog::done(AResult);
}

bool TdlgPopup::FormKeyDown(QKeyEvent* AEvent) {
    if (AEvent->modifiers() == Qt::AltModifier && AEvent->key() == Qt::Key_X) {
        close();
        return true;
    }
    return false;
}

bool TdlgPopup::UF_EditKeys(QKeyEvent* AEvent, const std::function<void()>& ANew,
                            const std::function<void()>& ADel, const std::function<void()>& ASave) {
    // Only Ctrl alone counts; Ctrl+Shift+S, for example, is not taken.
    if (AEvent->modifiers() != Qt::ControlModifier) return false;
    const std::function<void()>* action = AEvent->key() == Qt::Key_N   ? &ANew
                                          : AEvent->key() == Qt::Key_D ? &ADel
                                          : AEvent->key() == Qt::Key_S ? &ASave
                                                                       : nullptr;
    // An empty function returns false, so that key goes on to default handling as if it were
    // unbound.
    if (!action || !*action) return false;
    (*action)();
    return true;
}

void TdlgPopup::keyPressEvent(QKeyEvent* AEvent) {
    if (FormKeyDown(AEvent)) return;
    QDialog::keyPressEvent(AEvent);
}
