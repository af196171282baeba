/*
 * Installs one event filter on a window and on every widget in it, including widgets added later,
 * to see keys first. Ctrl and Alt keys go to the Preview callback first; plain keys go to
 * handleKey. handleKey records in the shared flag whether Down is pressed and may move the focus
 * along the focus chain. The tag and the flag are caller-owned pointers that are dereferenced on
 * every key, so they must outlive the filter.
 */
#include "core/KeyNav.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QWidget>

TKeyNav::TKeyNav(QWidget* AWindow, bool AMoveFocus, int* ATag, bool* AIsDnKey)
    : QObject(AWindow), w_(AWindow), move_(AMoveFocus), tag_(ATag), dn_(AIsDnKey) {}

void TKeyNav::Attach() {
    w_->removeEventFilter(this);
    w_->installEventFilter(this);
    for (QWidget* c : w_->findChildren<QWidget*>()) {
        c->removeEventFilter(this);
        c->installEventFilter(this);
    }
}

bool TKeyNav::eventFilter(QObject* AObj, QEvent* AEvent) {
    if (AEvent->type() == QEvent::ChildAdded) {
        auto* ce = static_cast<QChildEvent*>(AEvent);
        // Each new child widget gets the filter, and its own later children arrive through its
        // ChildAdded, so nested widgets are covered too.
        if (ce->child()->isWidgetType()) ce->child()->installEventFilter(this);
    } else if (AEvent->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(AEvent);
        // Every control of the window sees the key; handle it once, at the focus.
        if (AObj != QApplication::focusWidget()) return false;
        if (Preview && (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && Preview(key))
            return true;
        return handleKey(w_->focusWidget(), key);
    } else if (AEvent->type() == QEvent::KeyRelease) {
        // Auto-repeat releases are ignored, so a held Down key keeps the flag set.
        if (!static_cast<QKeyEvent*>(AEvent)->isAutoRepeat()) *dn_ = false;
    }
    return false;
}

bool TKeyNav::handleKey(QWidget* AFocus, QKeyEvent* AKey) {
    const Qt::KeyboardModifiers mods = AKey->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier) return false;
    const int k = AKey->key();
    *dn_ = k == Qt::Key_Down;
    if (!move_ || *tag_ != 0) return false;
    if (k != Qt::Key_Return && k != Qt::Key_Enter && k != Qt::Key_Down && k != Qt::Key_Up)
        return false;
    if (QApplication::activePopupWidget() || !AFocus) return false;
    for (QWidget* p = AFocus; p && p != w_; p = p->parentWidget())
        if (qobject_cast<QPlainTextEdit*>(p) || qobject_cast<QTextEdit*>(p) ||
            qobject_cast<QAbstractItemView*>(p) || p->property("keepKeys").toBool())
            return false;
    // push buttons take Enter; check boxes and radio buttons pass it on
    if (qobject_cast<QAbstractButton*>(AFocus) && !qobject_cast<QCheckBox*>(AFocus) &&
        !qobject_cast<QRadioButton*>(AFocus) && (k == Qt::Key_Return || k == Qt::Key_Enter))
        return false;
    if (auto* cbx = qobject_cast<QComboBox*>(AFocus); cbx && cbx->view()->isVisible()) return false;
    QWidget* target = k == Qt::Key_Up ? AFocus->previousInFocusChain() : AFocus->nextInFocusChain();
    // skip controls that cannot take the focus, and the focused control's own
    // parts (the text field inside a date edit hands the focus straight back)
    for (int guard = 0; target && guard < 500; ++guard) {
        if (target->isVisible() && target->isEnabled() && (target->focusPolicy() & Qt::TabFocus) &&
            w_->isAncestorOf(target) && !AFocus->isAncestorOf(target))
            break;
        target = k == Qt::Key_Up ? target->previousInFocusChain() : target->nextInFocusChain();
    }
    if (target && target != AFocus)
        target->setFocus(k == Qt::Key_Up ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    // The key is consumed even when no other control qualifies and the focus stays where it is.
    return true;
}
