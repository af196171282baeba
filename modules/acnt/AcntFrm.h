#pragma once
#include "core/ChildFrm.h"
#include "core/lib/ScopedConnection.h"

#include <QDate>
#include <QStringList>
#include <functional>

class QAction;
class QComboBox;
class QDateEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QToolButton;
class TAcntBook;
class TDBGrid;
class TdmMain;

// The cash book page: the rows of one account over a period, edited in the
// grid with running balances, the memo of the focused row's day below, and
// the tools (export, detail print, statistics, account and category codes).
class TfrmAcnt : public TfrmChild {
    Q_OBJECT
public:
    TfrmAcnt(TdmMain* ADM, QWidget* AParent = nullptr);

    QComboBox* cbxGrp;
    QDateEdit *dteFrom, *dteTo;
    QPushButton *btnNew, *btnDel, *btnSave;
    QToolButton* btnMenu;
    QMenu* pmMenu;
    QAction *itmExport, *itmPrint, *itmStat, *itmGrp, *itmGbn;
    QSplitter* spMain;
    TDBGrid* cxgAcnt;
    QPlainTextEdit* memMemo;
    TAcntBook* u_Book;
    QStringList u_GrpLst; // codes of the combo's account groups, by position
    // Told 1 while the grid, the memo or the combo list has the focus, 0 when
    // it leaves them, so the main window's Enter and arrow moves stay out.
    std::function<void(int ATag)> OnMainTag;

    void UP_Refresh();
    bool UF_SaveData(bool AMessage);
    void btnNewClick();
    void btnDelClick();
    void btnSaveClick();
    void UP_Export();
    void UP_Print();
    void UP_Statistics();
    void UP_EditGroups();
    void UP_EditCategories();
    void UP_PickCategory(int ARecNo);
    int UF_GroupCode() const; // the selected account group, 0 when none

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* AEvent) override;
    bool UF_SaveOnLeave() override;
    void UP_DropOnLeave() override;
    void FormClose() override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void fillGroups(int ACode);
    void showMemo();
    void setPeriodQuietly(const QDate& AFrom, const QDate& ATo);
    void setEmptyText();
    void focusGrid();
    TdmMain* dm_;
    QWidget* pnTop;
    bool u_Setting = false;     // the window itself changes the combo, period or memo
    int u_LoadedGrp = -1;       // combo position of the rows shown
    QDate u_EditFrom, u_EditTo; // the period of the rows shown
    int u_RemarkHeight = 162;
    // the focus watch on the application, ended before the window is torn down
    TScopedConnection u_FocusConn;
};
