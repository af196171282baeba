/*
 * Builds a read-only statistics dialog over the cash book table: a condition bar (account, period,
 * category, text) above a grouping grid whose groups and footer count entries and sum income and
 * spending. The constructor wires the query, its calculated year and month fields and the grid
 * columns. The combo lists are filled on the first show. btnViewClick, run by the button or F5,
 * rebuilds and reopens the query from the bar. The menu expands or collapses the groups or exports
 * the grid. u_GrpLst and u_GbnLst, filled by UP_SetCBX, map combo positions to the codes the query
 * binds.
 */
#include "modules/acnt/AcntDlg.h"

#include "core/BaseCodes.h"
#include "core/ErrorReport.h"
#include "core/ExportGrid.h"
#include "core/GetDateDlg.h"
#include "core/GridPage.h"
#include "core/MainDM.h"
#include "core/grid/DBGrid.h"
#include "core/grid/GridPanel.h"
#include "core/lib/Clock.h"
#include "core/lib/LarkLib.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// Puts the locale's currency symbol in double quotes, so the display format takes it as literal
// text ahead of the whole-number grouping pattern.
QString UF_KoreanCurrencyFormat() {
    // the currency of a Korean system: its sign before the amount, whole won
    return u'"' + QLocale(QLocale::Korean, QLocale::SouthKorea).currencySymbol() +
           QStringLiteral("\"#,##0");
}

TdlgAcnt::TdlgAcnt(TdmMain* ADM, QWidget* AParent)
    : TdlgPopup(AParent), qrAcnt(new TQuery(&ADM->dbMain, this)), dm_(ADM) {
    setWindowTitle(QStringLiteral("금전출납부 통계"));
    resize(1000, 640);
    qrAcnt->ReadOnly = true;
    // Year and month are not stored columns. They are computed for each row from reg_date, so the
    // user can group by them and get monthly totals.
    qrAcnt->AddCalcField(QStringLiteral("yyyy"), TFieldType::Integer, QStringLiteral("연도"));
    qrAcnt->AddCalcField(QStringLiteral("mm"), TFieldType::Integer, QStringLiteral("월"));
    // An invalid or null reg_date leaves both fields null rather than giving year 0, so such rows
    // fall into a group of their own. For example, a date in the seventh month gives mm 7.
    qrAcnt->OnCalcFields = [](TCalcRow& R) {
        const QDate d = R.Value(QStringLiteral("reg_date")).toDate();
        R.SetValue(QStringLiteral("yyyy"), d.isValid() ? QVariant(d.year()) : QVariant());
        R.SetValue(QStringLiteral("mm"), d.isValid() ? QVariant(d.month()) : QVariant());
    };

    auto* bar = new QWidget(this);
    bar->setFixedHeight(31);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    cbxGrp = new QComboBox(bar);
    cbxGrp->setFixedWidth(130);
    // The coordinates passed here do not matter, because the row layout positions the editor.
    dteFrom = UF_NewDateEdit(bar, 0, 0);
    dteTo = UF_NewDateEdit(bar, 0, 0);
    cbxGbn = new QComboBox(bar);
    cbxGbn->setFixedWidth(150);
    edCont = new QLineEdit(bar);
    edCont->setMaxLength(250);
    btnView = new QPushButton(QStringLiteral("조회(&V)"), bar);
    btnMenu = UF_MenuButton(bar);
    btnView->setFixedSize(75, 23);
    btnMenu->setFixedSize(75, 23);
    row->addWidget(cbxGrp);
    row->addWidget(dteFrom);
    row->addWidget(new QLabel(QStringLiteral("~"), bar));
    row->addWidget(dteTo);
    row->addWidget(cbxGbn);
    row->addWidget(new QLabel(QStringLiteral("내 용"), bar));
    row->addWidget(edCont, 1);
    row->addWidget(btnView);
    row->addWidget(btnMenu);
    pmMenu = new QMenu(this);
    pnGrid = new TGridPanel(this);
    cxgAcnt = pnGrid->Grid();
    itmExpand = pmMenu->addAction(QStringLiteral("모두 펼치기"), cxgAcnt, &TDBGrid::ExpandAll);
    itmCollapse = pmMenu->addAction(QStringLiteral("모두 접기"), cxgAcnt, &TDBGrid::CollapseAll);
    pmMenu->addSeparator();
    itmExcel = pmMenu->addAction(QStringLiteral("엑셀 변환"), this, [this] { UP_ExportExcel(); });
    btnMenu->setMenu(pmMenu);

    cxgAcnt->SetStyles(&ADM->styCont, &ADM->stySelected, &ADM->styTitle);
    cxgAcnt->SetColumnStyles(&ADM->styDisabled, &ADM->styPopup);
    pnGrid->SetPanelStyles(&ADM->styFooter, &ADM->styGroupBox);
    cxgAcnt->ErrorTitle = windowTitle();
    cxgAcnt->EmptyText = QStringLiteral("<표시할 자료가 없습니다!>");
    cxgAcnt->SetDataSet(qrAcnt);
    cxgAcnt->SetRowSelect(true);
    cxgAcnt->AppendOnDown = false;
    // Builds a read-only column in the content style and returns it by value, so each caller can
    // adjust its own copy before adding it.
    auto column = [this](const char* AField, const char* ACaption, int AWidth) -> TGridColumn {
        TGridColumn c;
        c.FieldName = QLatin1String(AField);
        c.Caption = QString::fromUtf8(ACaption);
        c.Width = AWidth;
        c.ReadOnly = true;
        c.Style = &dm_->styCont;
        return c;
    };
    cxgAcnt->AddColumn(column("grp_nm", "종 류", 120));
    // Year, month and date are marked fixed and centred, and are added between the account and
    // category columns.
    for (auto [f, cap, w] : {std::tuple{"yyyy", "연도", 50}, std::tuple{"mm", "월", 32},
                             std::tuple{"reg_date", "일 자", 86}}) {
        TGridColumn c = column(f, cap, w);
        c.Fixed = true;
        c.Alignment = Qt::AlignCenter;
        cxgAcnt->AddColumn(c);
    }
    cxgAcnt->AddColumn(column("gbn_nm", "분 류", 200));
    // The text column cannot be grouped on. Instead it counts rows in each group and in the
    // footer.
    TGridColumn cont = column("cont", "내 용", 260);
    cont.Grouping = false;
    cont.GroupSummary = TSummaryKind::Count;
    cont.FooterSummary = TSummaryKind::Count;
    cxgAcnt->AddColumn(cont);
    // Income is drawn in blue and spending in red. Both use the quoted-currency format and sum per
    // group and in the footer, and neither takes part in header filters or grouping.
    for (auto [f, cap, color] : {std::tuple{"i_amt", "수 입", QColor(0, 0, 255)},
                                 std::tuple{"o_amt", "지 출", QColor(255, 0, 0)}}) {
        TGridColumn c = column(f, cap, 96);
        c.Alignment = Qt::AlignRight | Qt::AlignVCenter;
        c.TextColor = color;
        c.DisplayFormat = UF_KoreanCurrencyFormat();
        c.Filtering = false;
        c.Grouping = false;
        c.GroupSummary = TSummaryKind::Sum;
        c.FooterSummary = TSummaryKind::Sum;
        cxgAcnt->AddColumn(c);
    }
    cxgAcnt->SetHeaderFilters(true);
    pnGrid->SetGroupBoxVisible(true);
    pnGrid->SetFooterVisible(true);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(bar);
    lay->addWidget(pnGrid, 1);

    // Both ends of the period start on today, so a first run without changes shows only today's
    // rows.
    const QDate today = UF_Today();
    dteFrom->setDate(today);
    dteTo->setDate(today);
    connect(btnView, &QPushButton::clicked, this, &TdlgAcnt::btnViewClick);
}

// The combos are filled only once, on the first show, so showing the dialog again keeps the user's
// choices. The code lists are read through dm_ at this point, not in the constructor.
void TdlgAcnt::showEvent(QShowEvent* AEvent) {
    TdlgPopup::showEvent(AEvent);
    if (u_Filled) return;
    u_Filled = true;
    UP_SetCBX(*dm_, cbxGrp, u_GrpLst, 11, true, 2, QStringLiteral("%"));
    UP_SetCBX(*dm_, cbxGbn, u_GbnLst, 12, true, 1, QStringLiteral("%"));
}

void TdlgAcnt::btnViewClick() {
    // the conditions are bound, never pasted into the statement
    QString cond;
    // Index 0 adds no condition, and neither does an index past the end of the code list. For
    // example, g = 3 with four codes adds the grp filter, bound to u_GrpLst[3].
    const int g = cbxGrp->currentIndex(), c = cbxGbn->currentIndex();
    if (g > 0 && g < u_GrpLst.size()) cond += QStringLiteral("AND a.grp = :grp ");
    if (c > 0 && c < u_GbnLst.size()) cond += QStringLiteral("AND a.gbn = :gbn ");
    // The text filter matches anywhere in the content, because the value is wrapped in % on both
    // sides below.
    if (!edCont->text().isEmpty()) cond += QStringLiteral("AND a.cont LIKE :cont ");
    // EnableControls sits after the try, so the grid is re-enabled even when opening the query
    // fails.
    qrAcnt->DisableControls();
    try {
        qrAcnt->Close();
        // The account and category names come from two correlated lookups in pims_env. cond goes
        // between the period and the ORDER BY, and each of its parts starts with AND, so it joins
        // the WHERE clause directly.
        qrAcnt->SQL = {
            QStringLiteral("SELECT a.grp, a.seq, a.reg_date, a.gbn, a.cont, a.i_amt, a.o_amt,"),
            QStringLiteral("( SELECT z.s_value FROM pims_env z WHERE z.gbn = 11 AND z.base_code "
                           "= a.grp ) AS grp_nm,"),
            QStringLiteral("( SELECT z.s_value FROM pims_env z WHERE z.gbn = 12 AND z.base_code "
                           "= a.gbn ) AS gbn_nm"),
            QStringLiteral("FROM pims_acnt a"),
            QStringLiteral("WHERE reg_date BETWEEN :f_date AND :t_date"),
            cond,
            QStringLiteral("ORDER BY a.grp, a.reg_date, a.seq")};
        qrAcnt->SetParam(QStringLiteral("f_date"), dteFrom->date());
        qrAcnt->SetParam(QStringLiteral("t_date"), dteTo->date());
        // When nothing is chosen, grp and gbn fall back to 0. QStringList::value returns an empty
        // string when the index is out of range, and toInt turns that into 0.
        qrAcnt->SetParam(QStringLiteral("grp"), g > 0 ? u_GrpLst.value(g).toInt() : 0);
        qrAcnt->SetParam(QStringLiteral("gbn"), c > 0 ? u_GbnLst.value(c).toInt() : 0);
        qrAcnt->SetParam(QStringLiteral("cont"), u'%' + edCont->text() + u'%');
        qrAcnt->Open();
    } catch (const std::exception& e) {
        // The error is shown in a message and the dialog stays open with whatever the query now
        // holds.
        UP_ShowSaveError(this, windowTitle(), e);
    }
    qrAcnt->EnableControls();
    // Focus returns to the grid after every run, whether it succeeded or failed.
    cxgAcnt->setFocus();
}

QString TdlgAcnt::UP_ExportExcel() {
    return UF_ExportGridXlsx(this, cxgAcnt, QStringLiteral("엑셀 변환"), windowTitle());
}

bool TdlgAcnt::FormKeyDown(QKeyEvent* AEvent) {
    // F5 with no modifiers reruns the query. Every other key, including F5 with Shift or Ctrl,
    // goes to the base dialog.
    if (AEvent->key() == Qt::Key_F5 && AEvent->modifiers() == Qt::NoModifier) {
        btnViewClick();
        return true;
    }
    return TdlgPopup::FormKeyDown(AEvent);
}
