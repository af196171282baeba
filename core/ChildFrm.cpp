/*
 * Base for module windows. The constructor sets the caption, font and delete-on-close and hooks up
 * keyboard navigation. The first show applies the theme and runs FormShow, and every close must
 * first pass the leave step.
 */
#include "core/ChildFrm.h"

#include "core/KeyNav.h"
#include "core/Theme.h"
#include "core/lib/LarkLib.h"

#include <QCloseEvent>
#include <QKeyEvent>

TfrmChild::TfrmChild(const QString& ACaption, QWidget* AParent) : QWidget(AParent) {
    u_Title = ACaption;
    setWindowTitle(ACaption);
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(UF_Font(QStringLiteral("굴림체"), 9));
    // module windows leave Enter and the arrows to their controls
    nav_ = new TKeyNav(this, false, &Tag, &u_IsDnKey);
    nav_->Preview = [this](QKeyEvent* AKey) { return FormKeyDown(AKey); };
}

void TfrmChild::showEvent(QShowEvent* AEvent) {
    QWidget::showEvent(AEvent);
    if (!u_IsFirst) return;
    u_IsFirst = false;
    UP_ApplyTheme(this, true);
    nav_->Attach();
    FormShow();
}

bool TfrmChild::UF_Leave(TLeaveMode AMode) {
    return UF_LeaveStep(
        this, [this] { return UF_SaveOnLeave(); }, AMode, [this] { UP_DropOnLeave(); });
}

void TfrmChild::closeEvent(QCloseEvent* AEvent) {
    if (!UF_Leave(TLeaveMode::Ask)) {
        // A refused leave keeps the window open, and FormClose does not run.
        AEvent->ignore();
        return;
    }
    FormClose();
    AEvent->accept();
}

bool TfrmChild::FormKeyDown(QKeyEvent* AEvent) {
    if (AEvent->modifiers() == Qt::AltModifier && AEvent->key() == Qt::Key_X) {
        close();
        return true;
    }
    return false;
}

void TfrmChild::keyPressEvent(QKeyEvent* AEvent) {
    // The form's own keys, such as Alt+X, are handled before the widget's default handling.
    if (FormKeyDown(AEvent)) return;
    QWidget::keyPressEvent(AEvent);
}
