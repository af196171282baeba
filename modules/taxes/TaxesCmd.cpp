// The commands of the bills page: refresh, save, rows, kinds, export, prints.
#include "core/BaseCodes.h"
#include "core/GridPage.h"
#include "core/MainDM.h"
#include "core/grid/DBGrid.h"
#include "core/lib/LarkLib.h"
#include "modules/taxes/TaxesFrm.h"
#include "reports/QrptTaxes.h"
#include "reports/ReportPreview.h"

#include <QComboBox>
#include <QDateEdit>

void TfrmTaxes::UP_Refresh() {
    // what is pending is written first; when the database refuses it, the
    // list stays as it is with the changes still pending
    if (!UP_SaveData(false)) return;
    // Painting is held off while the query is closed and reopened. Both the error path and the
    // normal path turn it back on, so it is never left disabled.
    cxgTaxes->setUpdatesEnabled(false);
    try {
        qrTaxes->Close();
        const TTaxView view = UF_View();
        qrTaxes->SQL[3] = UF_TaxPeriodLine(view);
        qrTaxes->SQL[4] = UF_TaxKindLine(UF_Kind());
        qrTaxes->SQL[5] = UF_TaxOrderLine(view);
        qrTaxes->SetParam(QStringLiteral("f_date"), dteFrom->date());
        qrTaxes->SetParam(QStringLiteral("t_date"), dteTo->date());
        qrTaxes->Open();
        // Labels and hidden fields are set after each open, because they are looked up among the
        // opened query's fields.
        setFieldDefs();
    } catch (const std::exception& e) {
        cxgTaxes->setUpdatesEnabled(true);
        UP_MsgError(this, u_Title, C_SaveErrText, QString::fromUtf8(e.what()));
        return;
    }
    cxgTaxes->setUpdatesEnabled(true);
    // The period just loaded is remembered, so the date edits refresh only when their dates differ
    // from it.
    u_EditFrom = dteFrom->date();
    u_EditTo = dteTo->date();
    UP_ExpandAll(true);
    focusGrid();
}

bool TfrmTaxes::UP_SaveData(bool AShowMsg) {
    return UF_GridSave(this, u_Title, dm_, cxgTaxes, qrTaxes, AShowMsg);
}

void TfrmTaxes::btnNewClick() {
    focusGrid();
    UP_GridAppend(this, u_Title, cxgTaxes, qrTaxes);
}

void TfrmTaxes::btnDelClick() {
    focusGrid();
    UP_GridDelete(this, u_Title, cxgTaxes, qrTaxes);
}

void TfrmTaxes::UP_PickKind(int ARecNo) {
    if (!qrTaxes->Active() || ARecNo < 0 || ARecNo >= qrTaxes->RecordCount()) return;
    // The query first moves to the row whose button was clicked, so the kind is written to that
    // row. A closed query or an out-of-range row does nothing.
    if (qrTaxes->RecNo() != ARecNo) qrTaxes->MoveTo(ARecNo);
    UF_GetBase(*dm_, qrTaxes, 31, u_Title + QStringLiteral(" 분류"), QStringLiteral("gbn"),
               QStringLiteral("gbn_nm"));
}

void TfrmTaxes::UP_Export() {
    focusGrid();
    // The open cell editor is posted first, so a value being typed is part of the export.
    cxgTaxes->PostEditor();
    dm_->UP_ExportToText(this, qrTaxes, QStringLiteral("공과금"));
}

void TfrmTaxes::UP_PrepareDetail(TqrptTaxes0& AReport) const {
    const bool use = UF_View() == TTaxView::Use;
    AReport.qrLst->SQL[3] = UF_TaxPeriodLine(UF_View());
    AReport.qrLst->SQL[4] = UF_TaxKindLine(UF_Kind());
    AReport.qrLst->SQL[5] =
        use ? QStringLiteral("ORDER BY a.use_date") : QStringLiteral("ORDER BY a.pay_date");
    // The report groups rows on the view's date and shows the other date as a plain column under
    // the given heading. Its query is ordered by that same date alone.
    AReport.d_GroupField = use ? QStringLiteral("use_date") : QStringLiteral("pay_date");
    AReport.d_OtherField = use ? QStringLiteral("pay_date") : QStringLiteral("use_date");
    AReport.d_OtherHeading = use ? QStringLiteral("지불일자") : QStringLiteral("사용일자");
    AReport.UP_SetPeriod(dteFrom->date(), dteTo->date());
}

void TfrmTaxes::UP_PrepareKinds(TqrptTaxes1& AReport) const {
    const bool use = UF_View() == TTaxView::Use;
    AReport.qrLst->SQL[3] = UF_TaxPeriodLine(UF_View());
    AReport.qrLst->SQL[4] = UF_TaxKindLine(UF_Kind());
    // by kind first, so that each kind is one group with one subtotal
    AReport.qrLst->SQL[5] = use ? QStringLiteral("ORDER BY a.gbn, a.use_date")
                                : QStringLiteral("ORDER BY a.gbn, a.pay_date");
    AReport.UP_SetPeriod(dteFrom->date(), dteTo->date());
}

void TfrmTaxes::UP_PrintDetail() {
    focusGrid();
    // Answering no stops before any report is built.
    if (UF_MsgYesNo(this, u_Title, QStringLiteral("상세내역을 미리보기 하시겠습니까?"), false) ==
        C_IdNo)
        return;
    TqrptTaxes0 r(dm_);
    UP_PrepareDetail(r);
    UP_PreviewReport(this, r);
}

void TfrmTaxes::UP_PrintKinds() {
    focusGrid();
    if (UF_MsgYesNo(this, u_Title, QStringLiteral("분류별 통계를 미리보기 하시겠습니까?"), false) ==
        C_IdNo)
        return;
    TqrptTaxes1 r(dm_);
    UP_PrepareKinds(r);
    UP_PreviewReport(this, r);
}

void TfrmTaxes::UP_EditKinds() {
    focusGrid();
    // When the kind editor returns false, nothing is reloaded.
    if (!UF_SetBase(*dm_, 31, u_Title + QStringLiteral(" 분류"))) return;
    const int keep = UF_Kind();
    fillKinds();
    // The kind picked before is looked up by its code in the refilled list. If it is gone, index 0
    // is selected, which UF_Kind reads as every kind.
    const int at = static_cast<int>(u_GbnLst.indexOf(QString::number(keep)));
    // The guard keeps currentIndexChanged from refreshing, so only the explicit refresh below
    // reloads the list.
    u_Guard = true;
    cbxGbn->setCurrentIndex(at < 0 ? 0 : at);
    u_Guard = false;
    UP_Refresh();
}

void TfrmTaxes::UP_ExpandAll(bool AExpand) {
    if (AExpand)
        cxgTaxes->ExpandAll();
    else
        cxgTaxes->CollapseAll();
}
