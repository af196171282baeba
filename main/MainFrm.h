#pragma once
#include "core/LeaveStep.h"

#include <QPointer>
#include <QWidget>

class QFrame;
class QLabel;
class QMenu;
class QStackedWidget;
class QSystemTrayIcon;
class QToolButton;
class TKeyNav;
class TSchBoard;

// The frameless main window of Larkspur8: title panel with the module
// buttons, the page control whose first page is the schedule board, the
// tool and administration menus, locking, and the window's settings.
class TfrmMain : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* AParent = nullptr);
    ~TfrmMain() override;

    QFrame* pnMain;
    QLabel *imgTitle, *imgLogo, *lbVersion;
    QLabel* lbSync; // the last CalDAV/CardDAV sync
    QFrame* shMenu;
    QToolButton *btnSch, *btnDiary, *btnAddr, *btnAcnt, *btnTaxes, *btnWorkMan, *btnEtc;
    QToolButton *btnLock, *btnMinimize, *btnMaximize, *btnClose;
    QStackedWidget* pgcMain;
    TSchBoard* tsMain;
    QMenu *pmTools, *pmEtc;
    QSystemTrayIcon* triMain;
    bool u_IsMaximized = false;
    int u_X = 0, u_Y = 0, u_Width = 1280, u_Height = 720;
    int Tag = 0;
    bool u_IsDnKey = false;

    void UP_OpenForm(const QString& AName, bool AModal);
    void UP_SetMenuMark();
    void UM_Refresh(const QDate& ADate, const QString& ASchedule, const QString& ASolar,
                    const QString& ALunar, const QColor& AColor);
    // Stores every typed text (notes, the day dialog, module pages); false
    // when one could not be stored and the user stays with it.
    bool UF_SaveTyped(TLeaveMode AMode);
    // Saves first; a failed save leaves the program unlocked.
    void UP_Lock();
    // False when the login failed: the program stays locked.
    bool UP_Unlock();
    bool Locked() const { return u_Locked; }
    void UP_ToggleMaximize();
    void btnCloseClick();
    QAction* MenuItem(const QString& AName) const;
    // "자료 백업" and "자료 복구": module pages closed, typed text stored first.
    void UP_Backup();
    void UP_Restore();
    // The small window that stands in for the tray icon where there is none.
    QWidget* LockedWindow() const { return u_LockedWin; }

protected:
    void showEvent(QShowEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    bool eventFilter(QObject* AObj, QEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;

private:
    void buildTitle();
    void buildMenus();
    void readSettings();
    void writeSettings();
    void layoutTitle();
    void openUrl(const char* AScrambled);
    int dockedCount() const;
    // Closes a module page through its leave step; false when it stays open.
    bool UF_ClosePage(QWidget* APage);
    // Before a backup or restore: the board page, notes and the day's text
    // stored, every module page closed; false when one of them stays.
    bool UF_PrepareData();
    QRect desktopArea() const;

    bool u_Locked = false;
    bool u_Shown = false;
    bool u_Painted = false;
    int u_LockedPage = 0;
    QPoint u_DragFrom;
    bool u_Dragging = false;
    Qt::Edges u_SizeEdges; // frame edges being dragged
    QPoint u_SizeFrom;
    QRect u_SizeBounds;
    TKeyNav* u_Nav;
    QPointer<QWidget> u_LockedWin;
};

extern TfrmMain* frmMain;

// The saved window bounds fitted to a desktop that is lower or narrower.
QRect UF_FitToDesktop(QRect ABounds, const QRect& ADesktop);
