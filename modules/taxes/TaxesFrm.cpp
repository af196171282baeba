/*
 * Builds the bills page. It sets up one query over the bill table with insert, update and delete
 * statements and a computed total. Above the grid sits a strip of view, period and kind pickers
 * with the page buttons and menu, and a remark editor sits below the grid in a splitter. The
 * pickers refresh the list through UP_Refresh unless u_Guard is set, which the constructor and
 * fillKinds hold while they change the pickers themselves. Moving between rows copies the row's
 * remark into the editor under u_Loading, and typing in the editor writes back to the row. The
 * remark height and the view are read from the user's ini file on construction and written back on
 * close.
 */
#include "modules/taxes/TaxesFrm.h"

#include "core/BaseCodes.h"
#include "core/GetDateDlg.h"
#include "core/GridPage.h"
#include "core/MainDM.h"
#include "core/grid/DBGrid.h"
#include "core/grid/GridFormat.h"
#include "core/grid/GridPanel.h"
#include "core/lib/Clock.h"
#include "core/lib/IniFile.h"
#include "core/lib/LarkLib.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kIniSection = QStringLiteral("TfrmTaxes");
// Remark height in pixels, used when the ini file has no stored value.
constexpr int kRemarkHeight = 142;
const QString kAmountFormat = QStringLiteral("#,##0.##");
} // namespace

TfrmTaxes::TfrmTaxes(TdmMain* ADM, QWidget* AParent)
    : TfrmChild(QStringLiteral("공과금 관리"), AParent), qrTaxes(new TQuery(&ADM->dbMain, this)),
      dm_(ADM) {
    setObjectName(QStringLiteral("frmTaxes"));
    // Held until the end of the constructor, so setting the pickers below does not trigger
    // refreshes before the page is shown.
    u_Guard = true;
    qrTaxes->SQL = UF_TaxesSQL(TTaxView::Payment, 0);
    qrTaxes->InsertSQL = {QStringLiteral(
        "INSERT INTO pims_tax (seq, pay_date, gbn, cont, use_date, amt, interest, fee, remark) "
        "VALUES (:seq, :pay_date, :gbn, :cont, :use_date, :amt, :interest, :fee, :remark)")};
    // Rows are matched by the seq they were loaded with, and the update never changes seq itself.
    qrTaxes->UpdateSQL = {QStringLiteral(
        "UPDATE pims_tax SET pay_date = :pay_date, gbn = :gbn, cont = :cont, use_date = "
        ":use_date, amt = :amt, interest = :interest, fee = :fee, remark = :remark WHERE seq = "
        ":Old_seq")};
    qrTaxes->DeleteSQL = {QStringLiteral("DELETE FROM pims_tax WHERE seq = :Old_seq")};
    qrTaxes->AddCalcField(QStringLiteral("tot_amt"), TFieldType::Float, QStringLiteral("지불금액"));
    // tot_amt is computed for each row from amount, interest and fee, and is 0 when any of them is
    // null.
    qrTaxes->OnCalcFields = [](TCalcRow& R) {
        R.SetValue(QStringLiteral("tot_amt"),
                   UF_TaxTotal(R.Value(QStringLiteral("amt")), R.Value(QStringLiteral("interest")),
                               R.Value(QStringLiteral("fee"))));
    };
    // Inserting is refused while u_IsDnKey is set.
    qrTaxes->BeforeInsert = [this](TQuery&) { return !u_IsDnKey; };
    qrTaxes->OnNewRecord = [this](TQuery& q) {
        // A new row gets its seq from dm_->UF_GetMax, today as use date, "-" as content and zero
        // amounts, so none of the three amount fields starts out null.
        q.FieldByName(QStringLiteral("seq")).SetValue(dm_->UF_GetMax(this, 21, 3));
        q.FieldByName(QStringLiteral("use_date")).SetValue(UF_Today());
        q.FieldByName(QStringLiteral("cont")).SetValue(QStringLiteral("-"));
        for (const char* f : {"amt", "interest", "fee"})
            q.FieldByName(QLatin1String(f)).SetValue(0.0);
    };

    pnTop = new QWidget(this);
    pnTop->setFixedHeight(29);
    cbxType = new QComboBox(pnTop);
    // Index 0 is the payment period and index 1 the use period, which is what UF_View reads.
    cbxType->addItems({QStringLiteral("지불기간"), QStringLiteral("사용기간")});
    cbxType->setGeometry(4, 4, 84, 21);
    dteFrom = UF_NewDateEdit(pnTop, 92, 4);
    auto* lbTilde = new QLabel(QStringLiteral("~"), pnTop);
    lbTilde->setGeometry(184, 4, 10, 21);
    dteTo = UF_NewDateEdit(pnTop, 196, 4);
    cbxGbn = new QComboBox(pnTop);
    cbxGbn->setGeometry(292, 4, 130, 21);
    const TPageButtons buttons = UF_PageButtons(pnTop, {75, 23}, 75);
    btnNew = buttons.New;
    btnDel = buttons.Del;
    btnSave = buttons.Save;
    btnMenu = buttons.Menu;
    pmMenu = new QMenu(this);
    itmExpand =
        pmMenu->addAction(QStringLiteral("모두 펼치기"), this, [this] { UP_ExpandAll(true); });
    itmCollapse =
        pmMenu->addAction(QStringLiteral("모두 접기"), this, [this] { UP_ExpandAll(false); });
    pmMenu->addSeparator();
    itmExport = pmMenu->addAction(QStringLiteral("자료 변환"), this, &TfrmTaxes::UP_Export);
    pmMenu->addSeparator();
    itmPrint0 = pmMenu->addAction(QStringLiteral("상세 내역"), this, &TfrmTaxes::UP_PrintDetail);
    itmPrint1 = pmMenu->addAction(QStringLiteral("분류별 통계"), this, &TfrmTaxes::UP_PrintKinds);
    pmMenu->addSeparator();
    itmGbn = pmMenu->addAction(QStringLiteral("분류 등록"), this, &TfrmTaxes::UP_EditKinds);
    btnMenu->setMenu(pmMenu);

    buildGrid();
    memRemark = new QPlainTextEdit(this);
    memRemark->setLineWrapMode(QPlainTextEdit::NoWrap);
    memRemark->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memRemark->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memRemark->setMinimumHeight(60);
    memRemark->setFont(UF_Font(G_FontName, G_FontSize));

    spMain = UF_PageBody(this, pnTop, pnGrid, memRemark);

    connect(btnNew, &QPushButton::clicked, this, &TfrmTaxes::btnNewClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmTaxes::btnDelClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmTaxes::btnSaveClick);
    // Picker changes refresh at once, except while the page itself is setting the pickers.
    connect(cbxType, &QComboBox::currentIndexChanged, this, [this] {
        if (!u_Guard) UP_Refresh();
    });
    connect(cbxGbn, &QComboBox::currentIndexChanged, this, [this] {
        if (!u_Guard) UP_Refresh();
    });
    for (QDateEdit* e : {dteFrom, dteTo})
        connect(e, &QDateEdit::editingFinished, this, [this] {
            if (u_Guard) return;
            // Leaving a date edit refreshes only when the period differs from the one last loaded,
            // so tabbing through unchanged dates does not reload.
            if (dteFrom->date() != u_EditFrom || dteTo->date() != u_EditTo) UP_Refresh();
        });
    // Both current-row and layout changes re-sync the remark editor with the row.
    connect(qrTaxes, &TQuery::CurrentChanged, this, [this] { rowMoved(); });
    connect(qrTaxes, &TQuery::LayoutChanged, this, [this] { rowMoved(); });
    // every group is shown expanded whenever the grouping changes
    connect(cxgTaxes, &TDBGrid::GroupingChanged, this, [this] { UP_ExpandAll(true); });
    connect(memRemark, &QPlainTextEdit::textChanged, this, &TfrmTaxes::remarkTyped);
    u_FocusConn =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* AOld, QWidget* ANow) {
            auto inside = [this](QWidget* W) {
                return W && (W == cxgTaxes || cxgTaxes->isAncestorOf(W) || W == memRemark ||
                             memRemark->isAncestorOf(W));
            };
            // OnMainTag hears only crossings between inside and outside the grid and remark pair.
            // For example, moving from the grid to the remark sends nothing, and moving from the
            // remark to a date edit sends 0.
            if (inside(AOld) != inside(ANow) && OnMainTag) OnMainTag(inside(ANow) ? 1 : 0);
            // typing into the remark edits the focused row
            if (ANow && (ANow == memRemark || memRemark->isAncestorOf(ANow)) && qrTaxes->Active() &&
                !qrTaxes->IsEmpty() && qrTaxes->State() == TQuery::dsBrowse)
                qrTaxes->Edit();
        });

    // The period starts as the current month.
    const auto month = UF_MonthRange(UF_Today());
    dteFrom->setDate(month.first);
    dteTo->setDate(month.second);
    fillKinds();
    const TIniFile ini(UF_UserIniPath());
    // The stored height is applied here and trimmed to the page in FormShow.
    memRemark->resize(memRemark->width(),
                      ini.ReadInteger(kIniSection, QStringLiteral("RemarkHeight"), kRemarkHeight));
    const int type = ini.ReadInteger(kIniSection, QStringLiteral("Type"), 0);
    // Only a stored 1 selects the use view; any other value falls back to payment.
    cbxType->setCurrentIndex(type == 1 ? 1 : 0);
    // Released last; the first load of the list happens in FormShow.
    u_Guard = false;
}

// Adds the columns in display order over qrTaxes. Both dates are fixed columns, and the amounts
// and the total carry group and footer sums.
void TfrmTaxes::buildGrid() {
    pnGrid = new TGridPanel(this);
    cxgTaxes = pnGrid->Grid();
    cxgTaxes->EmptyText = QStringLiteral("<표시할 자료가 없습니다!>");
    cxgTaxes->SetStyles(&dm_->styCont, &dm_->stySelected, &dm_->styTitle);
    cxgTaxes->SetColumnStyles(&dm_->styDisabled, &dm_->styPopup);
    cxgTaxes->ErrorTitle = u_Title;
    pnGrid->SetPanelStyles(&dm_->styFooter, &dm_->styGroupBox);
    pnGrid->SetGroupBoxVisible(true);
    pnGrid->SetFooterVisible(true);
    cxgTaxes->SetHeaderFilters(true);
    cxgTaxes->SetDataSet(qrTaxes);
    auto add = [this](const char* AField, TEditorKind AKind, int AWidth, bool AFixed) {
        TGridColumn c;
        c.FieldName = QLatin1String(AField);
        c.Editor = AKind;
        c.Width = AWidth;
        c.Fixed = AFixed;
        return cxgTaxes->AddColumn(c);
    };
    const auto centre = Qt::AlignCenter;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    int c = add("pay_date", TEditorKind::Date, 86, true);
    cxgTaxes->Column(c).Alignment = centre;
    // The pay-date footer shows the row count.
    cxgTaxes->Column(c).FooterSummary = TSummaryKind::Rows;
    c = add("gbn_nm", TEditorKind::Ellipsis, 142, false);
    cxgTaxes->Column(c).Style = &dm_->styPopup;
    // The kind column shows names; its button opens the kind picker for the clicked row.
    cxgTaxes->Column(c).OnButtonClick = [this](int ARecNo) { UP_PickKind(ARecNo); };
    c = add("cont", TEditorKind::Text, 200, false);
    // Content cannot be grouped on and takes at most 200 characters.
    cxgTaxes->Column(c).Grouping = false;
    cxgTaxes->Column(c).MaxLength = 200;
    c = add("use_date", TEditorKind::Date, 86, true);
    cxgTaxes->Column(c).Alignment = centre;
    for (const auto& [f, w] : {std::pair{"amt", 86}, {"interest", 76}, {"fee", 76}}) {
        c = add(f, TEditorKind::Calc, w, false);
        TGridColumn& col = cxgTaxes->Column(c);
        col.Alignment = right;
        col.DisplayFormat = kAmountFormat;
        // Amounts are summed per group and in the footer, but cannot be filtered or grouped on.
        col.Filtering = col.Grouping = false;
        col.GroupSummary = col.FooterSummary = TSummaryKind::Sum;
    }
    c = add("tot_amt", TEditorKind::Text, 86, false);
    TGridColumn& tot = cxgTaxes->Column(c);
    // The total is computed, so it is read-only and styled as disabled.
    tot.ReadOnly = true;
    tot.Style = &dm_->styDisabled;
    tot.Alignment = right;
    tot.DisplayFormat = kAmountFormat;
    tot.Filtering = tot.Grouping = false;
    tot.GroupSummary = tot.FooterSummary = TSummaryKind::Sum;
    cxgTaxes->UP_ApplyColumns();
}

void TfrmTaxes::fillKinds() {
    // The guard is restored to its previous value instead of cleared, so a call made while the
    // constructor or UP_EditKinds already holds it keeps it held.
    const bool guard = u_Guard;
    u_Guard = true;
    UP_SetCBX(*dm_, cbxGbn, u_GbnLst, 31, true, 1, QStringLiteral("1"));
    u_Guard = guard;
}

void TfrmTaxes::setFieldDefs() {
    // Display labels for the query's fields; a field missing from the query is skipped.
    static const QList<std::pair<const char*, const char*>> labels = {
        {"pay_date", "지불일자"}, {"cont", "내 용"},         {"use_date", "사용일자"},
        {"amt", "금 액"},         {"interest", "이자/할인"}, {"fee", "수수료"},
        {"remark", "비 고"},      {"gbn_nm", "분 류"},       {"tot_amt", "지불금액"}};
    for (const auto& [f, l] : labels) {
        const int i = qrTaxes->FieldIndex(QLatin1String(f));
        if (i >= 0) qrTaxes->FieldDef(i).DisplayLabel = QString::fromUtf8(l);
    }
    // seq and gbn are hidden and tagged 1.
    for (const char* f : {"seq", "gbn"}) {
        const int i = qrTaxes->FieldIndex(QLatin1String(f));
        if (i >= 0) {
            qrTaxes->FieldDef(i).Tag = 1;
            qrTaxes->FieldDef(i).Visible = false;
        }
    }
}

TTaxView TfrmTaxes::UF_View() const {
    return cbxType->currentIndex() == 1 ? TTaxView::Use : TTaxView::Payment;
}

int TfrmTaxes::UF_Kind() const {
    const int i = cbxGbn->currentIndex();
    // Item 0, or any index outside u_GbnLst, means every kind (0). Otherwise the item's stored
    // code is parsed, so item 2 with code "5" gives 5.
    return i > 0 && i < u_GbnLst.size() ? u_GbnLst[i].toInt() : 0;
}

void TfrmTaxes::FormShow() {
    // The remark is kept between 60 pixels and the page height less 120, and the grid gets the
    // rest of the splitter, at least 1 pixel. For example, a 500-pixel page with a stored 600
    // gives a 380-pixel remark.
    const int most = height() - 120;
    int h = memRemark->height();
    if (h > most) h = most;
    if (h < 60) h = 60;
    spMain->setSizes({qMax(1, spMain->height() - h), h});
    // The first load of the list happens here, not in the constructor.
    UP_Refresh();
}

void TfrmTaxes::FormClose() {
    TIniFile ini(UF_UserIniPath());
    // Saves the remark height and the view for the next time the page opens.
    ini.WriteInteger(kIniSection, QStringLiteral("RemarkHeight"), memRemark->height());
    ini.WriteInteger(kIniSection, QStringLiteral("Type"), cbxType->currentIndex());
}

void TfrmTaxes::UP_DropOnLeave() {
    UP_GridDrop(cxgTaxes, qrTaxes);
}

void TfrmTaxes::resizeEvent(QResizeEvent* AEvent) {
    TfrmChild::resizeEvent(AEvent);
    UP_PlaceTopButtons(pnTop, 3, btnMenu, {btnSave, btnDel, btnNew});
}

bool TfrmTaxes::FormKeyDown(QKeyEvent* AEvent) {
    // The refresh, new, delete and save actions and three widgets are handed to UF_PageKey. Keys
    // it does not handle go to the base page.
    const TPageKeys keys{[this] { UP_Refresh(); },
                         [this] { btnNewClick(); },
                         [this] { btnDelClick(); },
                         [this] { btnSaveClick(); },
                         {dteFrom, cxgTaxes, memRemark}};
    return UF_PageKey(AEvent, keys) || TfrmChild::FormKeyDown(AEvent);
}

void TfrmTaxes::focusGrid() {
    // Focus moves only while the page is visible.
    if (isVisible()) cxgTaxes->setFocus();
}

void TfrmTaxes::rowMoved() {
    // u_Loading marks the editor as being filled from the row, so remarkTyped ignores the
    // textChanged this causes.
    u_Loading = true;
    const bool has = qrTaxes->Active() && !qrTaxes->IsEmpty() && qrTaxes->RecNo() >= 0;
    const QString text =
        has ? qrTaxes->FieldByName(QStringLiteral("remark")).AsString() : QString();
    // The text is replaced only when it differs, so moving to a row with the same remark does not
    // emit textChanged.
    if (memRemark->toPlainText() != text) memRemark->setPlainText(text);
    // With no current row, the remark is read-only.
    memRemark->setReadOnly(!has);
    u_Loading = false;
}

void TfrmTaxes::remarkTyped() {
    if (u_Loading || !qrTaxes->Active() || qrTaxes->IsEmpty()) return;
    const QString text = memRemark->toPlainText();
    TField f = qrTaxes->FieldByName(QStringLiteral("remark"));
    // The field is written only when the text differs, so setting the same remark again is
    // skipped.
    if (f.AsString() != text) f.SetValue(text);
}
