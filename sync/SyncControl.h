#pragma once
#include <QObject>
#include <functional>

class QLabel;
class QMenu;
class QTimer;
class QWidget;
class TDatabase;

// What the main window carries of the sync: two menu items ("캘린더·주소록
// 동기화", "동기화 설정"), the timer of the account settings (off by
// default) and the last result in a status label.
class TSyncControl : public QObject {
    Q_OBJECT
public:
    // ACanRun: typed text saved and the window unlocked, or the sync waits.
    // ARefresh: data came in, the views show it.
    TSyncControl(QWidget* AOwner, TDatabase& ADb, QMenu* AMenu, QLabel* AStatus,
                 std::function<bool()> ACanRun, std::function<void()> ARefresh);
    void UP_SyncNow(bool AQuiet);
    void UP_Settings();
    QTimer* Timer() const { return timer_; }

private:
    void applyTimer();
    void showStatus();
    QWidget* owner_;
    TDatabase& db_;
    QLabel* status_;
    QTimer* timer_;
    std::function<bool()> canRun_;
    std::function<void()> refresh_;
    bool running_ = false;
};
