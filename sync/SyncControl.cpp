/*
 * Adds the sync to the main window: two menu actions, a repeating timer from the saved interval,
 * and the last-sync text in the status label. Menu clicks and timer ticks both go through
 * UP_SyncNow. It skips the run when one is already going or ACanRun says no, calls UF_CmdSync,
 * updates the label, and runs ARefresh only when items came in.
 */
#include "sync/SyncControl.h"

#include "core/lib/UiHook.h"
#include "sync/SyncDlg.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTimer>

TSyncControl::TSyncControl(QWidget* AOwner, TDatabase& ADb, QMenu* AMenu, QLabel* AStatus,
                           std::function<bool()> ACanRun, std::function<void()> ARefresh)
    : QObject(AOwner), owner_(AOwner), db_(ADb), status_(AStatus), timer_(new QTimer(this)),
      canRun_(std::move(ACanRun)), refresh_(std::move(ARefresh)) {
    QAction* sync = AMenu->addAction(QStringLiteral("캘린더·주소록 동기화"));
    sync->setObjectName(QStringLiteral("itmSync"));
    connect(sync, &QAction::triggered, this, [this] { UP_SyncNow(false); });
    QAction* settings = AMenu->addAction(QStringLiteral("동기화 설정"));
    settings->setObjectName(QStringLiteral("itmSyncSetup"));
    connect(settings, &QAction::triggered, this, &TSyncControl::UP_Settings);
    connect(timer_, &QTimer::timeout, this, [this] {
        // never over a dialog the user is working in
        if (!QApplication::activeModalWidget()) UP_SyncNow(true);
    });
    applyTimer();
    showStatus();
}

void TSyncControl::applyTimer() {
    const int minutes = UF_LoadSyncSettings(db_).IntervalMinutes;
    // The interval is in minutes; for example, 15 becomes 900000 ms. Zero, the spin box's off
    // value, stops the timer.
    if (minutes > 0)
        timer_->start(minutes * 60 * 1000);
    else
        timer_->stop();
}

void TSyncControl::showStatus() {
    if (status_) status_->setText(UF_LastSyncText());
}

void TSyncControl::UP_SyncNow(bool AQuiet) {
    // running_ stops a second sync from starting while UF_CmdSync's modal dialog keeps the event
    // loop turning.
    if (running_ || (canRun_ && !canRun_())) return;
    running_ = true;
    const bool received = UF_CmdSync(owner_, db_, AQuiet);
    running_ = false;
    showStatus();
    if (received && refresh_) refresh_();
}

void TSyncControl::UP_Settings() {
    TdlgSyncAccount dlg(db_, owner_);
    UF_ExecModal(&dlg);
    // The interval is read again here, so a change made in the dialog takes effect at once.
    applyTimer();
}
