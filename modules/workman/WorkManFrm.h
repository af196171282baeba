#pragma once
#include "core/ChildFrm.h"
#include "core/grid/GridStyle.h"
#include "core/lib/ScopedConnection.h"
#include "modules/workman/WorkManLogic.h"
#include <memory>

#include <QDate>
#include <QStringList>
#include <functional>
#include <map>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTimer;
class QToolButton;
class TAlarmSound;
class TWorkGrid;
class TdmMain;
class TQuery;

// The work manager page: tasks of a period or found by title, filtered by
// state, coloured by state with late tasks in red, edited in the grid and
// saved in one transaction; a one-minute alarm while the page is open, the
// copy of a task into the day schedules, a batch state change and a print.
class TfrmWorkMan : public TfrmChild {
    Q_OBJECT
public:
    TfrmWorkMan(TdmMain* ADM, QWidget* AParent = nullptr);
    ~TfrmWorkMan() override;

    QComboBox *cbxType, *cbxState;
    QDateEdit *dteFrom, *dteTo;
    QLineEdit* edSearch;
    QCheckBox* ckxAlarm;
    QSpinBox* edGap;
    QLabel* lbCount;
    QPushButton *btnNew, *btnDel, *btnSave;
    QToolButton* btnMenu;
    QMenu* pmMenu;
    QAction *itmExport, *itmSchedule, *itmBatch, *itmPrint, *itmState, *itmGrade, *itmKind;
    TWorkGrid* cxgWork;
    QSplitter* spMain;
    QPlainTextEdit* memCont;
    TQuery* qrWork;
    TQuery* qrSch;
    QTimer* tmAlarm;
    std::unique_ptr<TAlarmSound> u_Sound; // silent without user.wav or an output device
    QStringList u_StateLst;               // code of each item of cbxState
    TStateStyles u_States;
    TWorkAlarm u_Alarm;
    // Told 1 while the grid or the memo has the focus, 0 when it leaves them.
    std::function<void(int ATag)> OnMainTag;

    int UF_StateCode() const; // 0: every state
    void UP_SetStates();
    void UP_Refresh();
    bool UP_SaveData(bool AShowMsg);
    void btnNewClick();
    void btnDelClick();
    void btnSaveClick() { UP_SaveData(true); }
    void UP_PickState(int ARecNo);
    void UP_PickDateTime(int ARecNo, const QString& AField);
    void UP_SetAlarm(bool AOn);
    void UP_AlarmTick();
    void UP_Export();
    void UP_CopyToSchedule();
    void UP_BatchState();
    void UP_Print();
    void UP_EditCodes(int AGbn);
    // The look of a task row: its state's colours, red text when late; null
    // for the normal look.
    const TGridStyle* UF_RowStyle(int ARecNo) const;
    bool UF_RowLate(int ARecNo) const;
    // The visible rows selected in the grid, in selection order (the focused
    // row when none is).
    QList<int> UF_SelectedRows() const;

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* AEvent) override;
    bool UF_SaveOnLeave() override { return UP_SaveData(false); }
    void UP_DropOnLeave() override;
    void FormClose() override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void buildGrid();
    void setFieldDefs();
    void showViewEditors();
    void rowMoved();
    void memoTyped();
    void focusGrid();
    void updateCount();
    bool UF_PickStateCode(int& ACode, QString& AName, QString& ABool);
    QVariant rowValue(int ARecNo, const char* AField) const;
    TdmMain* dm_;
    QWidget* pnTop;
    std::map<int, std::pair<TGridStyle, TGridStyle>> u_Styles; // by position: normal, late
    bool u_Guard = false;
    bool u_Loading = false;
    QDate u_EditFrom, u_EditTo;
    QString u_EditSearch;
    // the focus watch on the application, ended before the window is torn down
    TScopedConnection u_FocusConn;
};
