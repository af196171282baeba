/*
 * Shows the diary entries of a chosen period as cards from qrDiary, newest first. Beside them it
 * lists the focused entry's picture thumbnails. UP_Refresh reopens the query for the period in
 * dteFrom and dteTo and keeps the focused date where it can. rowMoved then updates the count and
 * the thumbnails. New entries and edits open TdlgDiary. Deleting removes the database row and then
 * sends the day's picture files to the trash. Search, export and print each run in their own
 * dialog.
 */
#include "modules/diary/DiaryFrm.h"

#include "core/ErrorReport.h"
#include "core/ExportFile.h"
#include "core/GetDateDlg.h"
#include "core/GridPage.h"
#include "core/MainDM.h"
#include "core/WindowSave.h"
#include "core/grid/CardView.h"
#include "core/lib/Clock.h"
#include "core/lib/Cp949.h"
#include "core/lib/IniFile.h"
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"
#include "modules/diary/DiaryDlg.h"
#include "modules/diary/DiaryFindDlg.h"
#include "modules/diary/DiaryStore.h"
#include "modules/diary/DiaryText.h"
#include "reports/QrptDiary.h"
#include "reports/ReportPreview.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The ini section that holds the PhotoView setting read in the constructor and written by
// UP_TogglePhoto.
const QString kIniSection = QStringLiteral("TfrmDiary");
} // namespace

TfrmDiary::TfrmDiary(TdmMain* ADM, QWidget* AParent)
    : TfrmChild(QStringLiteral("일기장"), AParent), qrDiary(new TQuery(&ADM->dbMain, this)),
      dm_(ADM) {
    setObjectName(QStringLiteral("frmDiary"));
    qrDiary->ReadOnly = true;
    qrDiary->SQL = {QStringLiteral(
        "SELECT reg_date, ttl, cont, passwd FROM pims_diary WHERE reg_date BETWEEN :f_date AND "
        ":t_date ORDER BY reg_date DESC")};
    // A calculated "week" column fills each row's weekday name from its reg_date through
    // UF_WeekName.
    qrDiary->AddCalcField(QStringLiteral("week"), TFieldType::String, QStringLiteral("요일"));
    qrDiary->OnCalcFields = [](TCalcRow& R) {
        R.SetValue(QStringLiteral("week"),
                   UF_WeekName(R.Value(QStringLiteral("reg_date")).toDate()));
    };
    // Returning false blocks any insert through the card view, so new rows only come from the
    // entry dialog.
    qrDiary->BeforeInsert = [](TQuery&) { return false; };

    pnTop = new QWidget(this);
    pnTop->setFixedHeight(29);
    auto* lbDate = new QLabel(QStringLiteral("작성일자"), pnTop);
    lbDate->setGeometry(6, 4, 56, 21);
    dteFrom = UF_NewDateEdit(pnTop, 64, 4);
    auto* lbTilde = new QLabel(QStringLiteral("~"), pnTop);
    lbTilde->setGeometry(156, 4, 10, 21);
    dteTo = UF_NewDateEdit(pnTop, 168, 4);
    lbCount = new QLabel(QStringLiteral(" 0 건 "), pnTop);
    lbCount->setGeometry(262, 4, 90, 21);
    btnNew = new QPushButton(QStringLiteral("등록(&N)"), pnTop);
    btnEdit = new QPushButton(QStringLiteral("수정(&M)"), pnTop);
    btnDel = new QPushButton(QStringLiteral("삭제(&D)"), pnTop);
    btnFind = new QPushButton(QStringLiteral("일기찾기(&F)"), pnTop);
    btnMenu = UF_MenuButton(pnTop);
    // Only the size is set here; resizeEvent places the buttons against the right edge.
    for (QWidget* b : {static_cast<QWidget*>(btnNew), static_cast<QWidget*>(btnEdit),
                       static_cast<QWidget*>(btnDel), static_cast<QWidget*>(btnFind),
                       static_cast<QWidget*>(btnMenu)})
        b->setFixedSize(b == btnFind ? 90 : 75, 23);
    pmMenu = new QMenu(this);
    itmExport = pmMenu->addAction(QStringLiteral("자료 변환"), this, &TfrmDiary::UP_Export);
    pmMenu->addSeparator();
    itmPrint = pmMenu->addAction(QStringLiteral("일기장 인쇄"), this, &TfrmDiary::UP_Print);
    pmMenu->addSeparator();
    itmPhoto = pmMenu->addAction(QString(), this, &TfrmDiary::UP_TogglePhoto);
    btnMenu->setMenu(pmMenu);

    cxgDiary = new TCardView(this);
    cxgDiary->EmptyText = QStringLiteral("<표시할 일기가 없습니다!>");
    cxgDiary->CardWidth = 800;
    cxgDiary->SetDataSet(qrDiary);
    auto field = [this](const QString& AName, TCardField::TKind AKind, int ALine, int AWidth,
                        Qt::Alignment AAlign, bool ABold) {
        TCardField f;
        f.FieldName = AName;
        f.Kind = AKind;
        f.Line = ALine;
        f.Width = AWidth;
        f.Align = AAlign;
        f.Bold = ABold;
        cxgDiary->AddField(f);
    };
    field(QStringLiteral("ttl"), TCardField::Text, 0, 0, Qt::AlignLeft | Qt::AlignTop, true);
    field(QStringLiteral("reg_date"), TCardField::Text, 0, 96, Qt::AlignHCenter | Qt::AlignTop,
          false);
    field(QStringLiteral("week"), TCardField::Text, 0, 62, Qt::AlignHCenter | Qt::AlignTop, false);
    field(QStringLiteral("cont"), TCardField::Memo, 1, 0, Qt::AlignLeft | Qt::AlignTop, false);

    tblPhoto = new QStandardItemModel(0, 2, this);
    cxgPhoto = new TCardView(this);
    cxgPhoto->setFixedWidth(160);
    UP_SetupPhotoView(cxgPhoto, tblPhoto);

    pmList = new QMenu(this);
    itmCopyTitle = pmList->addAction(QStringLiteral("제목 복사"), this, [this] {
        // Each copy action does nothing on an empty result, so the clipboard is not overwritten
        // with a blank.
        if (!qrDiary->IsEmpty())
            QApplication::clipboard()->setText(cxgDiary->UF_FieldText(QStringLiteral("ttl")));
    });
    itmCopyCont = pmList->addAction(QStringLiteral("내용 복사"), this, [this] {
        if (!qrDiary->IsEmpty())
            QApplication::clipboard()->setText(cxgDiary->UF_FieldText(QStringLiteral("cont")));
    });
    itmCopyAll = pmList->addAction(QStringLiteral("모두 복사"), this, [this] {
        if (!qrDiary->IsEmpty()) QApplication::clipboard()->setText(cxgDiary->UF_CardText());
    });

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(2);
    body->addWidget(cxgDiary, 1);
    body->addWidget(cxgPhoto);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(pnTop);
    lay->addLayout(body, 1);

    connect(btnNew, &QPushButton::clicked, this, &TfrmDiary::btnNewClick);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmDiary::btnEditClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmDiary::btnDelClick);
    connect(btnFind, &QPushButton::clicked, this, &TfrmDiary::btnFindClick);
    connect(cxgDiary, &TCardView::CardActivated, this, &TfrmDiary::btnEditClick);
    connect(cxgDiary, &TCardView::CurrentRowChanged, this, [this] { rowMoved(); });
    connect(qrDiary, &TQuery::LayoutChanged, this, [this] { rowMoved(); });
    connect(cxgPhoto, &TCardView::CardActivated, this, &TfrmDiary::UP_ViewPicture);
    // a period editor refreshes when left after the user changed it
    for (QDateEdit* e : {dteFrom, dteTo})
        connect(e, &QDateEdit::editingFinished, this, [this] {
            // u_Setting skips the signal while setPeriodQuietly changes the dates.
            if (u_Setting) return;
            // A refresh only happens if a date differs from the period of the last refresh, which
            // UP_Refresh stores in u_EditFrom and u_EditTo.
            if (dteFrom->date() != u_EditFrom || dteTo->date() != u_EditTo) UP_Refresh();
        });
    u_FocusConn =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* AOld, QWidget* ANow) {
            // Counts the two card views and any widget inside them as "the lists".
            auto inLists = [this](QWidget* W) {
                return W && (W == cxgDiary || W == cxgPhoto || cxgDiary->isAncestorOf(W) ||
                             cxgPhoto->isAncestorOf(W));
            };
            // OnMainTag is told only when focus crosses into or out of the lists, not on moves
            // within them or between outside widgets.
            if (inLists(AOld) != inLists(ANow) && OnMainTag) OnMainTag(inLists(ANow) ? 1 : 0);
        });

    const QDate today = UF_Today();
    // The first period is the last month up to today; no query runs until FormShow calls
    // UP_Refresh.
    setPeriodQuietly(today.addMonths(-1), today);
    u_PhotoView =
        TIniFile(UF_UserIniPath()).ReadInteger(kIniSection, QStringLiteral("PhotoView"), 1) == 1;
    itmPhoto->setText(u_PhotoView ? QStringLiteral("사진 감추기") : QStringLiteral("사진 보이기"));
    cxgPhoto->setVisible(u_PhotoView == 1);
}

void TfrmDiary::setPeriodQuietly(const QDate& AFrom, const QDate& ATo) {
    u_Setting = true;
    dteFrom->setDate(AFrom);
    dteTo->setDate(ATo);
    u_Setting = false;
}

void TfrmDiary::FormShow() {
    UP_Refresh();
}

void TfrmDiary::resizeEvent(QResizeEvent* AEvent) {
    TfrmChild::resizeEvent(AEvent);
    // Buttons are laid out from the right edge. With pnTop 800 wide and the menu 75 wide, the menu
    // is at x 720; Find (90) at 629; Delete at 553; Edit at 477; New at 401, each 1 pixel apart.
    int x = pnTop->width() - 5 - btnMenu->width();
    btnMenu->move(x, 3);
    for (QWidget* b : {static_cast<QWidget*>(btnFind), static_cast<QWidget*>(btnDel),
                       static_cast<QWidget*>(btnEdit), static_cast<QWidget*>(btnNew)}) {
        x -= b->width() + 1;
        b->move(x, 3);
    }
}

QDate TfrmDiary::UF_FocusedDate() const {
    // Returns an invalid date when there is no current row, and callers test isValid before using
    // it.
    if (!qrDiary->Active() || qrDiary->IsEmpty() || qrDiary->RecNo() < 0) return {};
    return qrDiary->RowValue(qrDiary->RecNo(), qrDiary->FieldIndex(QStringLiteral("reg_date")))
        .toDate();
}

void TfrmDiary::UP_Refresh() {
    u_Updating = true;
    // The focused date is read before Close so the same entry can be focused again after
    // reopening.
    const QDate keep = UF_FocusedDate();
    try {
        qrDiary->Close();
        qrDiary->SetParam(QStringLiteral("f_date"), dteFrom->date());
        qrDiary->SetParam(QStringLiteral("t_date"), dteTo->date());
        qrDiary->Open();
        // If the kept date left the period or there was none, the first (newest) row is focused
        // instead.
        if (!keep.isValid() || !qrDiary->Locate(QStringLiteral("reg_date"), keep)) qrDiary->First();
    } catch (const std::exception& e) {
        UP_ShowSaveError(this, u_Title, e);
    }
    // u_Updating held off rowMoved from the signals fired during Close and Open; one explicit
    // rowMoved below does the update.
    u_Updating = false;
    // The period is recorded even after an error, so the editors do not retry the same failing
    // refresh.
    u_EditFrom = dteFrom->date();
    u_EditTo = dteTo->date();
    cxgDiary->SetCurrentRow(qrDiary->RecNo());
    focusList();
    rowMoved();
}

void TfrmDiary::rowMoved() {
    if (u_Updating) return;
    // The count uses Korean number grouping, so 1234 rows show as " 1,234 건 ".
    lbCount->setText(qrDiary->Active()
                         ? u' ' + QLocale(QLocale::Korean).toString(qrDiary->RecordCount()) +
                               QStringLiteral(" 건 ")
                         : QStringLiteral(" 0 건 "));
    // Thumbnails follow the focused row only while the photo view is shown.
    if (u_PhotoView == 1) UP_LoadThumbs();
}

void TfrmDiary::UP_LoadThumbs() {
    // The model is cleared first so that a missing row leaves an empty picture list.
    tblPhoto->removeRows(0, tblPhoto->rowCount());
    const QDate d = UF_FocusedDate();
    if (!d.isValid()) return;
    const TThumbLoad load =
        UF_LoadThumbs(d, qrDiary->FieldByName(QStringLiteral("passwd")).AsString());
    UP_FillThumbModel(tblPhoto, load.Thumbs);
    cxgPhoto->SetCurrentRow(0);
    // Archives that could not be read are named to the user, while the readable ones stay shown.
    UP_ReportUnreadable(this, u_Title, load.Failed);
}

void TfrmDiary::focusList() {
    if (isVisible() && !cxgDiary->hasFocus()) cxgDiary->setFocus();
}

void TfrmDiary::UP_OpenEntry(const QDate& ADate) {
    auto* dlg = new TdlgDiary(dm_, this);
    dlg->dteDate->setDate(ADate);
    UF_ExecModal(dlg);
    // The result is read before delete because the dialog owns it; the refresh only runs when the
    // dialog reports a change.
    const bool changed = dlg->r_OK;
    delete dlg;
    if (changed) UP_Refresh();
}

void TfrmDiary::btnNewClick() {
    focusList();
    // New entries always open on today's date.
    UP_OpenEntry(UF_Today());
}

void TfrmDiary::btnEditClick() {
    focusList();
    const QDate d = UF_FocusedDate();
    if (d.isValid()) UP_OpenEntry(d);
}

void TfrmDiary::btnDelClick() {
    focusList();
    const QDate d = UF_FocusedDate();
    if (!d.isValid()) return;
    if (UF_MsgYesNo(this, u_Title,
                    QStringLiteral("선택된 일기 및 사진들을 삭제하시겠습니까?\r\n※ 사진 및 일기 "
                                   "삭제가 데이터베이스에 바로 적용됨."),
                    false) != C_IdYes)
        return;
    TDatabase& db = dm_->dbMain;
    // UF_SaveWrites receives the delete and a follow-up that calls UP_UpdateDateTime on the main
    // data module, and reports whether the write went through.
    const bool deleted = UF_SaveWrites(
        this, u_Title, db,
        [&db, d] {
            TQuery del(&db);
            del.SQL = {QStringLiteral("DELETE FROM pims_diary WHERE reg_date = :Old_reg_date")};
            del.SetParam(QStringLiteral("Old_reg_date"), d);
            del.ExecSQL();
        },
        [this] { dm_->UP_UpdateDateTime(this); });
    if (!deleted) return; // the row stays, and so do its pictures
    // Pictures are only trashed after the row was deleted; files that could not be moved or
    // removed are reported.
    UF_ReportRemoved(this, u_Title, UF_TrashPictures(d));
    UP_Refresh();
}

void TfrmDiary::btnFindClick() {
    focusList();
    auto* dlg = new TdlgDiaryFind(dm_, this);
    UF_ExecModal(dlg);
    const bool ok = dlg->r_OK;
    const QDate found = dlg->r_Date;
    delete dlg;
    // The dialog is deleted before its values are used, so they are copied out first.
    if (!ok) return;
    QDate from = dteFrom->date(), to = dteTo->date();
    // The period is widened only as far as the found date. For a period of one month and a date
    // three months before it, only the start moves to that date.
    const bool widen = from > found || to < found;
    setPeriodQuietly(std::min(from, found), std::max(to, found));
    // A refresh runs only when the period changed; otherwise the date is already among the loaded
    // rows.
    if (widen) UP_Refresh();
    // Locate moves qrDiary to the found date, and the card view is then moved to the same record.
    if (qrDiary->Locate(QStringLiteral("reg_date"), found)) {
        cxgDiary->SetCurrentRow(qrDiary->RecNo());
        focusList();
    }
}

namespace {
// The period dialog; false when cancelled.
bool askPeriod(QWidget* AOwner, QDate& AFrom, QDate& ATo) {
    // The dialog lives on the stack, so it is destroyed when askPeriod returns.
    TdlgGetDate dlg(AOwner);
    UF_ExecModal(&dlg);
    if (!dlg.r_OK) return false;
    AFrom = dlg.r_FDate;
    ATo = dlg.r_TDate;
    return true;
}
} // namespace

void TfrmDiary::UP_Export() {
    QDate from, to;
    if (!askPeriod(this, from, to)) return;
    const QString caption = QStringLiteral("자료 변환");
    // The suggested file name holds the chosen period, and the callback builds the overwrite
    // question for an existing file.
    const QString file = UF_AskExportFile(
        this, caption,
        QStringLiteral("일기장(%1 ~ %2).txt")
            .arg(from.toString(QStringLiteral("yyyy-MM-dd")),
                 to.toString(QStringLiteral("yyyy-MM-dd"))),
        QStringLiteral("텍스트 파일 (*.txt);;모든 파일 (*.*)"), QStringLiteral("txt"),
        [](const QString& AName) {
            return u'"' + AName +
                   QStringLiteral("\" 파일이 존재합니다.\r\n기존 파일을 삭제하시겠습니까?");
        });
    if (file.isEmpty()) return;
    UP_ShowWait(C_WaitText);
    QList<TDiaryEntry> rows;
    bool ok = false;
    try {
        TQuery q(&dm_->dbMain);
        // Export runs its own query so the chosen period does not have to match the one on screen.
        q.SQL = {QStringLiteral("SELECT reg_date, ttl, cont FROM pims_diary WHERE reg_date "
                                "BETWEEN :f_date AND :t_date ORDER BY reg_date DESC")};
        q.SetParam(QStringLiteral("f_date"), from);
        q.SetParam(QStringLiteral("t_date"), to);
        q.Open();
        for (int r = 0; r < q.RecordCount(); ++r)
            rows << TDiaryEntry{q.RowValue(r, 0).toDate(), q.RowValue(r, 1).toString(),
                                q.RowValue(r, 2).toString()};
        // The text is encoded as CP949 before writing, and ok stays false if UF_WriteFileSafely
        // does not complete.
        ok = UF_WriteFileSafely(this, caption, file, Cp949::encode(UF_DiaryExportText(rows)));
    } catch (const std::exception& e) {
        // The wait display is hidden before the error box so the two do not overlap.
        UP_HideWait();
        UP_ShowSaveError(this, caption, e);
        return;
    }
    UP_HideWait();
    if (ok)
        UP_MsgInfo(this, caption,
                   QStringLiteral("자료변환이 완료되었습니다! [ ") +
                       QLocale(QLocale::Korean).toString(rows.size()) + QStringLiteral(" 건 ]"));
}

void TfrmDiary::UP_Print() {
    focusList();
    QDate from, to;
    if (!askPeriod(this, from, to)) return;
    TqrptDiary rpt(dm_);
    rpt.d_FDate = from;
    rpt.d_TDate = to;
    // The report reads its own period (d_FDate, d_TDate), independent of the page's query.
    UP_PreviewReport(this, rpt);
}

void TfrmDiary::UP_TogglePhoto() {
    u_PhotoView = u_PhotoView == 1 ? 0 : 1;
    itmPhoto->setText(u_PhotoView ? QStringLiteral("사진 감추기") : QStringLiteral("사진 보이기"));
    // Showing the photos loads the focused entry's thumbnails, and hiding them empties the model
    // so nothing stale stays behind.
    if (u_PhotoView == 1)
        UP_LoadThumbs();
    else
        tblPhoto->removeRows(0, tblPhoto->rowCount());
    cxgPhoto->setVisible(u_PhotoView == 1);
    // The new setting is saved at once, so it is read back in the next constructor.
    TIniFile(UF_UserIniPath()).WriteInteger(kIniSection, QStringLiteral("PhotoView"), u_PhotoView);
}

void TfrmDiary::UP_ViewPicture() {
    const int row = cxgPhoto->CurrentRow();
    const QDate d = UF_FocusedDate();
    // Nothing opens without a chosen thumbnail and a focused entry.
    if (row < 0 || !d.isValid()) return;
    // The thumbnail name from column 0 and the entry's passwd let UP_ViewPhoto find and open the
    // matching photo.
    UP_ViewPhoto(this, u_Title, d, tblPhoto->item(row, 0)->text(),
                 qrDiary->FieldByName(QStringLiteral("passwd")).AsString());
}

void TfrmDiary::contextMenuEvent(QContextMenuEvent* AEvent) {
    // The card view's geometry and the event position are both in this widget's coordinates, so
    // the list menu appears only over the diary cards.
    if (cxgDiary->geometry().contains(AEvent->pos())) pmList->popup(AEvent->globalPos());
}

bool TfrmDiary::FormKeyDown(QKeyEvent* AEvent) {
    // F5 refreshes only when pressed alone.
    if (AEvent->key() == Qt::Key_F5 && AEvent->modifiers() == Qt::NoModifier) {
        UP_Refresh();
        return true;
    }
    // Ctrl with N, M, D or F matches the buttons' mnemonics; other keys go to TfrmChild.
    if (AEvent->modifiers() == Qt::ControlModifier) {
        switch (AEvent->key()) {
        case Qt::Key_N:
            btnNewClick();
            return true;
        case Qt::Key_M:
            btnEditClick();
            return true;
        case Qt::Key_D:
            btnDelClick();
            return true;
        case Qt::Key_F:
            btnFindClick();
            return true;
        default:
            break;
        }
    }
    return TfrmChild::FormKeyDown(AEvent);
}
