#pragma once
#include <QObject>
#include <functional>

class QKeyEvent;
class QWidget;

// The windows' key preview: sees every key of a window's controls first.
// Tracks whether Down is held, and (when enabled and the window's tag is 0)
// moves the focus with Enter/Down (next) and Up (previous). Multi-line
// editors, lists, grids, buttons and open drop-downs keep their keys.
class TKeyNav : public QObject {
public:
    TKeyNav(QWidget* AWindow, bool AMoveFocus, int* ATag, bool* AIsDnKey);
    // The window's own shortcuts (Ctrl and Alt keys) come first, before the
    // focused control can swallow them; return true when handled.
    std::function<bool(QKeyEvent*)> Preview;
    void Attach(); // (re)installs on every control of the window
protected:
    bool eventFilter(QObject* AObj, QEvent* AEvent) override;

private:
    bool handleKey(QWidget* AFocus, QKeyEvent* AKey);
    QWidget* w_;
    bool move_;
    int* tag_;
    bool* dn_;
};
