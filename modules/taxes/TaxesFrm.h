#pragma once
#include "core/ChildFrm.h"
#include "core/lib/ScopedConnection.h"
#include "modules/taxes/TaxesCalc.h"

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
class TDBGrid;
class TdmMain;
class TQuery;
class TGridPanel;
class TqrptTaxes0;
class TqrptTaxes1;

// The bills page: paid bills and taxes of a period, by payment or by month of
// use, filtered by kind, edited in the grid and saved in one transaction;
// sums per group and in the footer, the text export and two prints.
class TfrmTaxes : public TfrmChild {
    Q_OBJECT
public:
    TfrmTaxes(TdmMain* ADM, QWidget* AParent = nullptr);

    QComboBox *cbxType, *cbxGbn;
    QDateEdit *dteFrom, *dteTo;
    QPushButton *btnNew, *btnDel, *btnSave;
    QToolButton* btnMenu;
    QMenu* pmMenu;
    QAction *itmExpand, *itmCollapse, *itmExport, *itmPrint0, *itmPrint1, *itmGbn;
    TDBGrid* cxgTaxes;
    TGridPanel* pnGrid; // the grid with its group-by box and footer
    QSplitter* spMain;
    QPlainTextEdit* memRemark;
    TQuery* qrTaxes;
    QStringList u_GbnLst; // code of each item of cbxGbn
    // Told 1 while the grid or the remark has the focus, 0 when it leaves them.
    std::function<void(int ATag)> OnMainTag;

    TTaxView UF_View() const;
    int UF_Kind() const; // 0: every kind

    // Saves silently (keeping the cache when that fails), then reopens.
    void UP_Refresh();
    // Writes the cached rows in one transaction; false when the database
    // refused them (shown; everything stays pending).
    bool UP_SaveData(bool AShowMsg);
    void btnNewClick();
    void btnDelClick();
    void btnSaveClick() { UP_SaveData(true); }
    void UP_PickKind(int ARecNo);
    void UP_ExpandAll(bool AExpand);
    void UP_Export();
    void UP_PrintDetail();
    void UP_PrintKinds();
    // The prints' query lines, period and date columns as the page stands.
    void UP_PrepareDetail(TqrptTaxes0& AReport) const;
    void UP_PrepareKinds(TqrptTaxes1& AReport) const;
    void UP_EditKinds();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* AEvent) override;
    bool UF_SaveOnLeave() override { return UP_SaveData(false); }
    void UP_DropOnLeave() override;
    void FormClose() override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void buildGrid();
    void fillKinds();
    void setFieldDefs();
    void rowMoved();
    void remarkTyped();
    void focusGrid();
    TdmMain* dm_;
    QWidget* pnTop;
    bool u_Guard = false;   // the window itself changes the combos or the period
    bool u_Loading = false; // the remark is being filled from the row
    QDate u_EditFrom, u_EditTo;
    // the focus watch on the application, ended before the window is torn down
    TScopedConnection u_FocusConn;
};
