#pragma once
#include "core/LeaveStep.h"

#include <QWidget>

class TKeyNav;

// Base of the module windows docked as pages of the main window: palette,
// u_Title, u_IsDnKey, and FormShow run once, at the first show only (a
// window shown again after unlocking does not reload). Freed when closed.
class TfrmChild : public QWidget {
    Q_OBJECT
public:
    TfrmChild(const QString& ACaption, QWidget* AParent = nullptr);

    QString u_Title;
    bool u_IsDnKey = false;
    bool u_IsFirst = true;
    int Tag = 0;

    // The leave step: save what was typed; when that fails stay (AMode Stay)
    // or ask whether to leave without saving (Ask). True when it may be left.
    bool UF_Leave(TLeaveMode AMode);

protected:
    // Closing (Alt+X, the page's close, quit) passes the leave step.
    void closeEvent(QCloseEvent* AEvent) override;
    // Stores what the user typed; false when that failed (the error shown).
    virtual bool UF_SaveOnLeave() { return true; }
    // The user chose to leave without saving: drop what is pending.
    virtual void UP_DropOnLeave() {}
    // Runs once the window is really closing.
    virtual void FormClose() {}
    void showEvent(QShowEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    virtual void FormShow() {}
    virtual bool FormKeyDown(QKeyEvent* AEvent);

private:
    TKeyNav* nav_;
};
