/*
 * Builds the cash book page: a top bar with the account combo and the period, an editable grid of
 * one account's rows over a TAcntBook query, and a memo editor below it in a splitter. TAcntBook
 * holds the rows and does the saving. The page asks it to open or close on each refresh, hands it
 * the typed memo, and reloads the memo when the book signals MemoChanged. The u_Setting flag marks
 * changes the page makes itself, so the combo, date and memo signals then neither refresh nor
 * write. u_LoadedGrp, u_EditFrom and u_EditTo remember what is shown, so the bar can be put back
 * when a save before a refresh fails.
 */
#include "modules/acnt/AcntFrm.h"

#include "core/BaseCodes.h"
#include "core/GetDateDlg.h"
#include "core/GridPage.h"
#include "core/MainDM.h"
#include "core/grid/DBGrid.h"
#include "core/grid/GridFormat.h"
#include "core/lib/Clock.h"
#include "core/lib/IniFile.h"
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"
#include "modules/acnt/AcntBook.h"
#include "modules/acnt/AcntDlg.h"
#include "modules/acnt/AcntPrtDlg.h"
#include "reports/QrptAcnt.h"
#include "reports/ReportPreview.h"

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
// Section of the user ini file that holds the memo height and the last account code.
const QString kIniSection = QStringLiteral("TfrmAcnt");
} // namespace

TfrmAcnt::TfrmAcnt(TdmMain* ADM, QWidget* AParent)
    : TfrmChild(QStringLiteral("금전출납부"), AParent), dm_(ADM) {
    setObjectName(QStringLiteral("frmAcnt"));
    u_Book = new TAcntBook(ADM, this, this);
    // The book reads u_IsDnKey through this callback each time it needs it, so it always sees the
    // page's current value.
    u_Book->DownHeld = [this] { return u_IsDnKey; };
    // The title gets the row count with Korean digit grouping. For example, 1234 rows are shown as
    // "1,234" after the dash.
    u_Book->OnRecount = [this](int ACount) {
        setWindowTitle(u_Title + QStringLiteral(" - ") + QLocale(QLocale::Korean).toString(ACount) +
                       QStringLiteral(" 건"));
    };

    pnTop = new QWidget(this);
    pnTop->setFixedHeight(29);
    cbxGrp = new QComboBox(pnTop);
    cbxGrp->setGeometry(4, 4, 150, 21);
    cbxGrp->setMaxVisibleItems(10);
    dteFrom = UF_NewDateEdit(pnTop, 160, 4);
    auto* lbTilde = new QLabel(QStringLiteral("~"), pnTop);
    lbTilde->setGeometry(252, 4, 10, 21);
    dteTo = UF_NewDateEdit(pnTop, 264, 4);
    // Creates the New, Delete, Save and Menu buttons. resizeEvent places them later.
    const TPageButtons buttons = UF_PageButtons(pnTop, {75, 23}, 75);
    btnNew = buttons.New;
    btnDel = buttons.Del;
    btnSave = buttons.Save;
    btnMenu = buttons.Menu;
    pmMenu = new QMenu(this);
    itmExport = pmMenu->addAction(QStringLiteral("자료 변환"), this, &TfrmAcnt::UP_Export);
    pmMenu->addSeparator();
    itmPrint = pmMenu->addAction(QStringLiteral("상세내역 인쇄"), this, &TfrmAcnt::UP_Print);
    itmStat = pmMenu->addAction(QStringLiteral("금전출납부 통계"), this, &TfrmAcnt::UP_Statistics);
    pmMenu->addSeparator();
    itmGrp = pmMenu->addAction(QStringLiteral("종류 관리"), this, &TfrmAcnt::UP_EditGroups);
    itmGbn = pmMenu->addAction(QStringLiteral("분류 관리"), this, &TfrmAcnt::UP_EditCategories);
    btnMenu->setMenu(pmMenu);

    cxgAcnt = new TDBGrid(this);
    cxgAcnt->SetDataSet(u_Book->qrAcnt);
    cxgAcnt->ErrorTitle = u_Title;
    cxgAcnt->SetStyles(&ADM->styCont, &ADM->stySelected, &ADM->styTitle);
    cxgAcnt->SetColumnStyles(&ADM->styDisabled, &ADM->styPopup);
    // Unlike the statistics dialog, this adds the column at once and returns a reference to the
    // grid's own column, so callers edit it in place. Those edits take effect in UP_ApplyColumns.
    auto column = [this](const QString& AField, TEditorKind AKind, int AWidth) -> TGridColumn& {
        TGridColumn c;
        c.FieldName = AField;
        c.Editor = AKind;
        c.Width = AWidth;
        return cxgAcnt->Column(cxgAcnt->AddColumn(c));
    };
    TGridColumn& date = column(QStringLiteral("reg_date"), TEditorKind::Date, 86);
    date.Caption = QStringLiteral("일 자");
    date.Fixed = true;
    date.Alignment = Qt::AlignCenter;
    // A typed date is accepted only when TAcntBook::UF_CheckDate accepts it.
    date.OnValidate = [this](const QVariant& AValue) {
        return u_Book->UF_CheckDate(AValue.toDate());
    };
    TGridColumn& gbn = column(QStringLiteral("gbn_nm"), TEditorKind::Ellipsis, 200);
    gbn.Caption = QStringLiteral("분 류");
    gbn.OnButtonClick = [this](int ARecNo) { UP_PickCategory(ARecNo); };
    TGridColumn& cont = column(QStringLiteral("cont"), TEditorKind::Text, 260);
    cont.Caption = QStringLiteral("내 용");
    cont.MaxLength = 250;
    const struct {
        const char* Field;
        const char* Caption;
        QColor Color;
    } amounts[] = {{"i_amt", "수 입", QColor(0, 0, 255)},
                   {"o_amt", "지 출", QColor(255, 0, 0)},
                   {"r_amt", "잔 액", QColor()}};
    for (const auto& a : amounts) {
        // The balance r_amt is a read-only text column. Income and spending use the calculator
        // editor.
        const bool balance = QLatin1String(a.Field) == QLatin1String("r_amt");
        TGridColumn& c =
            column(QLatin1String(a.Field), balance ? TEditorKind::Text : TEditorKind::Calc, 96);
        c.Caption = QString::fromUtf8(a.Caption);
        c.Alignment = Qt::AlignRight | Qt::AlignVCenter;
        c.TextColor = a.Color;
        // Shows up to two decimals, unlike the whole-won format of the statistics dialog.
        c.DisplayFormat = QStringLiteral("#,##0.##");
        c.Filtering = false;
        c.ReadOnly = balance;
    }
    // Must follow all the column setup, because the references returned by column were changed
    // after AddColumn.
    cxgAcnt->UP_ApplyColumns();
    cxgAcnt->SetHeaderFilters(true);
    cxgAcnt->SetGoToNextCellOnTab(true);

    memMemo = new QPlainTextEdit(this);
    memMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memMemo->setMinimumHeight(60);
    // UF_PageBody puts the grid and the memo into the splitter spMain, which FormShow sizes.
    spMain = UF_PageBody(this, pnTop, cxgAcnt, memMemo);

    connect(btnNew, &QPushButton::clicked, this, &TfrmAcnt::btnNewClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmAcnt::btnDelClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmAcnt::btnSaveClick);
    // Choosing another account reloads at once, unless the page set the combo itself.
    connect(cbxGrp, &QComboBox::currentIndexChanged, this, [this] {
        if (!u_Setting) UP_Refresh();
    });
    // a period editor refreshes when left after the user changed it
    for (QDateEdit* e : {dteFrom, dteTo})
        connect(e, &QDateEdit::editingFinished, this, [this] {
            if (u_Setting) return;
            // Comparing with the period on show avoids a reload when the editor is left unchanged
            // or changed back.
            if (dteFrom->date() != u_EditFrom || dteTo->date() != u_EditTo) UP_Refresh();
        });
    connect(memMemo, &QPlainTextEdit::textChanged, this, [this] {
        if (u_Setting) return;
        try {
            // Each change to the memo text goes to the book. A failure is shown, and the typed
            // text stays in the editor.
            u_Book->UP_MemoTyped(memMemo->toPlainText());
        } catch (const std::exception& e) {
            UP_MsgError(this, u_Title, C_SaveErrText, QString::fromUtf8(e.what()));
        }
    });
    connect(u_Book, &TAcntBook::MemoChanged, this, &TfrmAcnt::showMemo);
    // OnMainTag is told only when the focus crosses the boundary of the grid, the memo or the
    // combo's popup list, not when it moves within them. Because the popup list counts as inside,
    // opening the combo does not report leaving.
    u_FocusConn =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* AOld, QWidget* ANow) {
            auto inside = [this](QWidget* W) {
                return W && (W == cxgAcnt || cxgAcnt->isAncestorOf(W) || W == memMemo ||
                             memMemo->isAncestorOf(W) || (cbxGrp->view() && W == cbxGrp->view()));
            };
            if (inside(AOld) != inside(ANow) && OnMainTag) OnMainTag(inside(ANow) ? 1 : 0);
        });

    // Defaults are a memo height of 162 and account code 0. An unlisted code leaves the combo
    // where UP_SetCBX put it.
    TIniFile ini(UF_UserIniPath());
    u_RemarkHeight = ini.ReadInteger(kIniSection, QStringLiteral("RemarkHeight"), 162);
    fillGroups(ini.ReadInteger(kIniSection, QStringLiteral("Group"), 0));
    const QDate today = UF_Today();
    // Sets today as both ends of the period without triggering a refresh. FormShow does the first
    // load.
    setPeriodQuietly(today, today);
    setEmptyText();
    showMemo();
}

// Refills the combo under u_Setting, so its index changes do not refresh. It then reselects ACode
// if that code is still listed, and otherwise keeps UP_SetCBX's choice.
void TfrmAcnt::fillGroups(int ACode) {
    u_Setting = true;
    UP_SetCBX(*dm_, cbxGrp, u_GrpLst, 11, false, 2, QStringLiteral("1"));
    const int at = int(u_GrpLst.indexOf(QString::number(ACode)));
    if (at >= 0) cbxGrp->setCurrentIndex(at);
    u_Setting = false;
}

// An index of -1 or out of range gives 0, which UP_Refresh treats as no account.
int TfrmAcnt::UF_GroupCode() const {
    const int at = cbxGrp->currentIndex();
    return at >= 0 && at < u_GrpLst.size() ? u_GrpLst[at].toInt() : 0;
}

void TfrmAcnt::setPeriodQuietly(const QDate& AFrom, const QDate& ATo) {
    u_Setting = true;
    dteFrom->setDate(AFrom);
    dteTo->setDate(ATo);
    u_Setting = false;
}

void TfrmAcnt::setEmptyText() {
    // The empty grid shows the balance carried over from before the period. For example, u_RAmt
    // 12345 is shown as "12,345" followed by the won unit.
    cxgAcnt->EmptyText = QStringLiteral("이전잔액: ") +
                         UF_FormatFloat(QStringLiteral("#,##0"), u_Book->u_RAmt) +
                         QStringLiteral(" 원");
    // The viewport is repainted because the empty text only appears when it is painted.
    cxgAcnt->viewport()->update();
}

void TfrmAcnt::showMemo() {
    // Works under u_Setting so setPlainText does not reach UP_MemoTyped. The text is replaced only
    // when it differs, which keeps the cursor where it is while the user types.
    u_Setting = true;
    const QString text = u_Book->UF_MemoText();
    if (memMemo->toPlainText() != text) memMemo->setPlainText(text);
    // a memo belongs to a row's day: without a row there is nowhere to keep it
    memMemo->setReadOnly(!u_Book->UF_HasMemoDay());
    u_Setting = false;
}

void TfrmAcnt::focusGrid() {
    if (isVisible() && !cxgAcnt->hasFocus()) cxgAcnt->setFocus();
}

void TfrmAcnt::FormShow() {
    // The memo height is the saved value clamped to between 60 and the height minus 120. For
    // example, a window 500 high with 400 saved gives 380. The lower bound is applied last, so it
    // wins in a very small window.
    const int most = height() - 120;
    int h = u_RemarkHeight;
    if (h > most) h = most;
    if (h < 60) h = 60;
    spMain->setSizes({qMax(0, spMain->height() - h), h});
    UP_Refresh();
}

void TfrmAcnt::resizeEvent(QResizeEvent* AEvent) {
    TfrmChild::resizeEvent(AEvent);
    // The buttons are placed again on every resize, because the top bar positions its children by
    // coordinates.
    UP_PlaceTopButtons(pnTop, 3, btnMenu, {btnSave, btnDel, btnNew});
}

void TfrmAcnt::UP_Refresh() {
    // what was typed is saved first; when that fails the rows stay as they are
    if (!UF_Leave(TLeaveMode::Stay)) {
        u_Setting = true;
        if (u_LoadedGrp >= 0 && u_LoadedGrp < cbxGrp->count()) cbxGrp->setCurrentIndex(u_LoadedGrp);
        u_Setting = false;
        if (u_EditFrom.isValid()) setPeriodQuietly(u_EditFrom, u_EditTo);
        return;
    }
    // An account code of 0 or less closes the book. After the rest of the refresh, the user is
    // told to register an account.
    const int grp = UF_GroupCode();
    // Grid painting is suspended while the book reopens, and resumed after the try whatever the
    // outcome.
    cxgAcnt->setUpdatesEnabled(false);
    try {
        if (grp > 0) {
            u_Book->UP_Open(grp, dteFrom->date(), dteTo->date());
        } else {
            u_Book->UP_Close();
        }
    } catch (const std::exception& e) {
        UP_MsgError(this, u_Title, C_SaveErrText, QString::fromUtf8(e.what()));
    }
    cxgAcnt->setUpdatesEnabled(true);
    // Recorded even after an error, so the next refresh compares against this attempt.
    u_LoadedGrp = cbxGrp->currentIndex();
    u_EditFrom = dteFrom->date();
    u_EditTo = dteTo->date();
    setWindowTitle(u_Title);
    setEmptyText();
    // Moves to the first row before the memo is reloaded, so the memo belongs to that row's day.
    if (u_Book->qrAcnt->Active()) u_Book->qrAcnt->First();
    showMemo();
    focusGrid();
    if (grp <= 0)
        UP_MsgInfo(this, u_Title,
                   QStringLiteral("사용 중인 종류가 없습니다!\r\n도구 메뉴의 \"종류 관리\"에서 "
                                  "종류를 등록하세요."));
}

bool TfrmAcnt::UF_SaveData(bool AMessage) {
    // The open grid editor is posted first, so the value being typed is part of the save. Returns
    // false only on failure. Nothing to save counts as success, with no message.
    cxgAcnt->PostEditor();
    QString err;
    switch (u_Book->UF_Save(err)) {
    case TAcntBook::TSave::Failed:
        UP_MsgError(this, u_Title, C_SaveErrText, err);
        return false;
    case TAcntBook::TSave::Saved:
        if (AMessage) UP_MsgInfo(this, u_Title, QStringLiteral("저장 되었습니다!"));
        break;
    case TAcntBook::TSave::Nothing:
        break;
    }
    return true;
}

bool TfrmAcnt::UF_SaveOnLeave() {
    return UF_SaveData(false);
}

void TfrmAcnt::UP_DropOnLeave() {
    u_Book->UP_DropPending();
}

void TfrmAcnt::FormClose() {
    TIniFile ini(UF_UserIniPath());
    ini.BeginUpdate();
    // Saves the account code rather than the combo position, so fillGroups can find the account
    // again even if the list order changes.
    ini.WriteInteger(kIniSection, QStringLiteral("RemarkHeight"), memMemo->height());
    ini.WriteInteger(kIniSection, QStringLiteral("Group"), UF_GroupCode());
    ini.EndUpdate();
}

void TfrmAcnt::btnNewClick() {
    focusGrid();
    // There is nothing to append to when no account is open.
    if (!u_Book->qrAcnt->Active()) return;
    cxgAcnt->PostEditor();
    try {
        u_Book->qrAcnt->Append();
    } catch (const std::exception& e) {
        UP_MsgError(this, u_Title, C_SaveErrText, QString::fromUtf8(e.what()));
    }
}

void TfrmAcnt::btnDelClick() {
    focusGrid();
    TQuery* q = u_Book->qrAcnt;
    if (!q->Active() || q->IsEmpty()) return;
    cxgAcnt->PostEditor();
    // Any answer other than Yes cancels the deletion.
    if (UF_MsgYesNo(this, QStringLiteral("선택된 자료 삭제"),
                    QStringLiteral("선택된 내용을 삭제하시겠습니까?"), false) != C_IdYes)
        return;
    try {
        q->Delete();
    } catch (const std::exception& e) {
        UP_MsgError(this, u_Title, C_SaveErrText, QString::fromUtf8(e.what()));
    }
}

void TfrmAcnt::btnSaveClick() {
    focusGrid();
    UF_SaveData(true);
}

void TfrmAcnt::UP_PickCategory(int ARecNo) {
    TQuery* q = u_Book->qrAcnt;
    // ARecNo comes from the category column's button. Rows out of range are ignored.
    if (!q->Active() || ARecNo < 0 || ARecNo >= q->RecordCount()) return;
    try {
        q->MoveTo(ARecNo);
        // The row is posted only when UF_GetBase reports a choice. On any error the row's edit is
        // cancelled, so a picked code is never left half-applied.
        if (UF_GetBase(*dm_, q, 12, u_Title + QStringLiteral(" 분류"), QStringLiteral("gbn"),
                       QStringLiteral("gbn_nm")))
            q->Post();
    } catch (const std::exception& e) {
        q->Cancel();
        UP_MsgError(this, u_Title, C_SaveErrText, QString::fromUtf8(e.what()));
    }
}

void TfrmAcnt::UP_Export() {
    focusGrid();
    cxgAcnt->PostEditor();
    try {
        // The current row is posted so the export includes it. If the post fails, the export does
        // not run.
        u_Book->qrAcnt->Post();
    } catch (const std::exception& e) {
        UP_MsgError(this, u_Title, C_SaveErrText, QString::fromUtf8(e.what()));
        return;
    }
    dm_->UP_ExportToText(this, u_Book->qrAcnt, QStringLiteral("금전출납부"));
}

void TfrmAcnt::UP_EditGroups() {
    focusGrid();
    // The combo is refilled and reloaded only when the code editor reports a change, and it keeps
    // the selected account by code.
    if (!UF_SetBase(*dm_, 11, u_Title + QStringLiteral(" 종류"))) return;
    fillGroups(UF_GroupCode());
    UP_Refresh();
}

void TfrmAcnt::UP_EditCategories() {
    focusGrid();
    // Categories do not appear in the combo, so no refill or refresh follows.
    UF_SetBase(*dm_, 12, u_Title + QStringLiteral(" 분류"));
}

bool TfrmAcnt::FormKeyDown(QKeyEvent* AEvent) {
    // The keypad modifier is ignored, so keypad keys count as plain ones. Ctrl+A in the memo
    // selects all before the page's keys can claim it.
    const auto mods = AEvent->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier && AEvent->key() == Qt::Key_A && memMemo->hasFocus()) {
        memMemo->selectAll();
        return true;
    }
    // Refresh, New, Delete and Save are passed as callbacks together with the three page widgets,
    // and UF_PageKey decides which key runs which.
    const TPageKeys keys{[this] { UP_Refresh(); },
                         [this] { btnNewClick(); },
                         [this] { btnDelClick(); },
                         [this] { btnSaveClick(); },
                         {cbxGrp, cxgAcnt, memMemo}};
    return UF_PageKey(AEvent, keys) || TfrmChild::FormKeyDown(AEvent);
}

void TfrmAcnt::UP_Print() {
    focusGrid();
    // the print reads the database: what was typed goes there first
    if (!UF_Leave(TLeaveMode::Stay)) return;
    TdlgAcntPrt dlg(dm_, this);
    // The dialog's title gets the menu item's text in parentheses.
    dlg.setWindowTitle(dlg.windowTitle() + QStringLiteral(" ( ") + itmPrint->text() +
                       QStringLiteral(" )"));
    // The dialog starts on this page's account and period.
    dlg.d_Grp = UF_GroupCode();
    dlg.dteFrom->setDate(dteFrom->date());
    dlg.dteTo->setDate(dteTo->date());
    UF_ExecModal(&dlg);
    // Only OK sets r_OK, so cancelling or closing the dialog skips the report.
    if (!dlg.r_OK) return;
    TqrptAcnt rpt(dm_);
    rpt.d_GrpName = dlg.r_GrpName;
    rpt.d_Gbn = dlg.r_Gbn;
    rpt.d_Grp = dlg.r_Grp;
    rpt.d_SDate = dlg.r_SDate;
    rpt.d_EDate = dlg.r_EDate;
    rpt.d_Cont = dlg.r_Cont;
    UP_PreviewReport(this, rpt);
}

void TfrmAcnt::UP_Statistics() {
    focusGrid();
    // the statistics read the database: what was typed goes there first
    if (!UF_Leave(TLeaveMode::Stay)) return;
    // A stack dialog, shown modally and destroyed when this method returns.
    TdlgAcnt dlg(dm_, this);
    UF_ExecModal(&dlg);
}
