#pragma once
#include "core/PopupDlg.h"

#include <QStringList>

class QAction;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class TDBGrid;
class TGridPanel;
class TdmMain;
class TQuery;

// The display format of amounts in the statistics: "₩"#,##0.
QString UF_KoreanCurrencyFormat();

// The cash book statistics: the rows of every account under the chosen
// conditions in a read-only grid that the user groups by any column (year
// and month give monthly totals), with counts and sums per group and in the
// footer, exported to a spreadsheet as it stands.
class TdlgAcnt : public TdlgPopup {
    Q_OBJECT
public:
    TdlgAcnt(TdmMain* ADM, QWidget* AParent = nullptr);

    QComboBox *cbxGrp, *cbxGbn;
    QDateEdit *dteFrom, *dteTo;
    QLineEdit* edCont;
    QPushButton* btnView;
    QToolButton* btnMenu;
    QMenu* pmMenu;
    QAction *itmExpand, *itmCollapse, *itmExcel;
    TGridPanel* pnGrid;
    TDBGrid* cxgAcnt;
    TQuery* qrAcnt;
    QStringList u_GrpLst, u_GbnLst;

    // Runs the query under the conditions of the bar.
    void btnViewClick();
    // The spreadsheet export; the written file, empty when none.
    QString UP_ExportExcel();

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool FormKeyDown(QKeyEvent* AEvent) override;

private:
    TdmMain* dm_;
    bool u_Filled = false;
};
