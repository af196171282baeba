#pragma once
#include <QDialog>
#include <functional>

class TKeyNav;

// Base of every dialog: palette and fonts, Enter/Down/Up focus moves while
// Tag is 0, u_IsDnKey for the grids, always on top, centred on the main
// window. A dialog shown with ShowModeless is freed when it closes; a modal
// one is freed by its caller after reading the r_ fields.
class TdlgPopup : public QDialog {
    Q_OBJECT
public:
    explicit TdlgPopup(QWidget* AParent = nullptr);

    bool r_OK = false;
    bool u_IsDnKey = false;
    int Tag = 0;

    // Shows the dialog without blocking; it frees itself when closed.
    void ShowModeless();
    // The leave step: save what was typed; when that fails, ask whether to
    // leave without saving. True when the dialog may be left.
    bool UF_Leave();

protected:
    // Every way of closing (OK, Esc, close box, Alt+X) passes the leave step.
    void done(int AResult) override;
    // Stores what the user typed before the dialog is left; false when that
    // failed (the error shown). Dialogs that hold typed text override it.
    virtual bool UF_SaveOnLeave() { return true; }
    // The user chose to leave without saving: drop what is pending.
    virtual void UP_DropOnLeave() {}
    // Runs once the dialog is really closing (sizes to user.ini and the like).
    virtual void FormClose() {}
    void showEvent(QShowEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    // Alt+X closes; derived dialogs add their own shortcuts here.
    virtual bool FormKeyDown(QKeyEvent* AEvent);
    // Ctrl+N, Ctrl+D and Ctrl+S of the editing dialogs mirror their buttons.
    bool UF_EditKeys(QKeyEvent* AEvent, const std::function<void()>& ANew,
                     const std::function<void()>& ADel, const std::function<void()>& ASave);

private:
    TKeyNav* nav_;
    bool themed_ = false;
};

// The window the dialogs centre on: the active main window, if any.
QWidget* UF_MainWindow();
