/*
 * A dialog over one pims_env code group, shown in a grid bound to qrMaster. Its cached inserts,
 * updates and deletes go back through the SQL set up in the constructor. The caller sets d_Gbn,
 * d_UseYN and, for picking, qrMaster->ReadOnly before the first show; showEvent then shapes the
 * columns once and opens the query once. When picking, a double click or Enter fills the r_ fields
 * and accepts. In upkeep, the buttons and edit keys add, delete and save, and the leave step saves
 * or drops pending changes.
 */
#include "core/BaseDlg.h"

#include "core/MainDM.h"
#include "core/db/Query.h"
#include "core/grid/ColorBox.h"
#include "core/grid/DBGrid.h"
#include "core/lib/LarkLib.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Highest code the No. column accepts, and the end of UF_NewCode's gap search.
constexpr int kMaxCode = 9999;
// 86 + 64, the widths of the two columns hidden outside group 41: the width 451 becomes 301.
constexpr int kNarrower = 150; // colour and late-check columns are left out

// The buttons sit 72 pixels apart on the condition panel. Without auto-default, Enter never
// presses one.
QPushButton* button(const QString& text, QWidget* parent, int x) {
    auto* b = new QPushButton(text, parent);
    b->setGeometry(x, 5, 69, 27);
    b->setAutoDefault(false);
    return b;
}
} // namespace

// A null ADM falls back to the global dmMain.
TdlgBase::TdlgBase(QWidget* AParent, TdmMain* ADM) : TdlgPopup(AParent), dm_(ADM ? ADM : dmMain) {
    setFixedSize(451, 355);
    pnCond = new QWidget(this);
    pnCond->setFixedHeight(36);
    btnNew = button(QStringLiteral("등록(&N)"), pnCond, 6);
    btnDel = button(QStringLiteral("삭제(&D)"), pnCond, 78);
    btnSave = button(QStringLiteral("저장(&S)"), pnCond, 150);
    cxgBase = new TDBGrid(this);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(pnCond);
    lay->addWidget(cxgBase);

    qrMaster = new TQuery(&dm_->dbMain, this);
    qrMaster->SQL = QStringList{
        QStringLiteral("SELECT gbn, base_code, s_value, i_value, b_value, use_yn"),
        QStringLiteral("FROM pims_env"), QStringLiteral("WHERE gbn = :gbn"),
        QStringLiteral("AND use_yn LIKE :use_yn"), QStringLiteral("ORDER BY gbn, base_code")};
    qrMaster->InsertSQL =
        QStringList{QStringLiteral("INSERT INTO pims_env"),
                    QStringLiteral("(gbn, base_code, s_value, i_value, b_value, use_yn)"),
                    QStringLiteral("VALUES"),
                    QStringLiteral("(:gbn, :base_code, :s_value, :i_value, :b_value, :use_yn)")};
    // Update and delete match on the Old_ values, so a row whose base_code was changed in the grid
    // is still found by its stored key.
    qrMaster->UpdateSQL = QStringList{
        QStringLiteral("UPDATE pims_env"), QStringLiteral("SET"),
        QStringLiteral(
            "gbn = :gbn, base_code = :base_code, s_value = :s_value, i_value = :i_value, "
            "b_value = :b_value, use_yn = :use_yn"),
        QStringLiteral("WHERE"), QStringLiteral("gbn = :Old_gbn AND base_code = :Old_base_code")};
    qrMaster->DeleteSQL =
        QStringList{QStringLiteral("DELETE FROM pims_env"), QStringLiteral("WHERE"),
                    QStringLiteral("gbn = :Old_gbn AND base_code = :Old_base_code")};
    qrMaster->RefreshSQL = QStringList{
        QStringLiteral("SELECT gbn, base_code, s_value, i_value, b_value, use_yn FROM pims_env"),
        QStringLiteral("WHERE"), QStringLiteral("gbn = :Old_gbn AND base_code = :Old_base_code")};
    // No row is inserted while u_IsDnKey is set.
    qrMaster->BeforeInsert = [this](TQuery&) { return !u_IsDnKey; };
    // Defaults for a new row: the current group, the next free code, and in use.
    qrMaster->OnNewRecord = [this](TQuery& q) {
        q.FieldByName(QStringLiteral("gbn")).SetValue(d_Gbn);
        q.FieldByName(QStringLiteral("base_code")).SetValue(UF_NewCode());
        // a state's value is its rows' background: start without a colour, not black
        q.FieldByName(QStringLiteral("i_value")).SetValue(d_Gbn == 41 ? TColorBox::C_White : 0);
        q.FieldByName(QStringLiteral("b_value")).SetValue(QStringLiteral("0"));
        q.FieldByName(QStringLiteral("use_yn")).SetValue(QStringLiteral("1"));
    };

    cxgBase->EmptyText = QStringLiteral("<표시할 자료가 없습니다!>");
    cxgBase->SetStyles(&dm_->styCont, &dm_->stySelected, &dm_->styTitle);
    cxgBase->SetDataSet(qrMaster);
    TGridColumn c;
    c.FieldName = QStringLiteral("use_yn");
    c.Caption = QStringLiteral("사용");
    c.Editor = TEditorKind::CheckBox;
    c.Width = 36;
    c.Fixed = true;
    // The column indices returned by AddColumn are kept for prepare and SetTitle.
    colUseYN = cxgBase->AddColumn(c);
    c = TGridColumn();
    c.FieldName = QStringLiteral("base_code");
    c.Caption = QStringLiteral("No.");
    c.Editor = TEditorKind::Number;
    c.MinValue = 1;
    c.MaxValue = kMaxCode;
    c.Alignment = Qt::AlignCenter;
    c.Width = 42;
    c.Fixed = true;
    colCode = cxgBase->AddColumn(c);
    c = TGridColumn();
    c.FieldName = QStringLiteral("s_value");
    c.Caption = QStringLiteral("명 칭");
    c.MaxLength = 100;
    c.Width = 180;
    colName = cxgBase->AddColumn(c);
    c = TGridColumn();
    c.FieldName = QStringLiteral("i_value");
    c.Caption = QStringLiteral("배경색");
    c.Editor = TEditorKind::Color;
    c.Width = 86;
    c.Fixed = true;
    colColor = cxgBase->AddColumn(c);
    c = TGridColumn();
    c.FieldName = QStringLiteral("b_value");
    c.Caption = QStringLiteral("지연체크");
    c.Editor = TEditorKind::CheckBox;
    c.Width = 64;
    c.Fixed = true;
    colLateChk = cxgBase->AddColumn(c);

    connect(btnNew, &QPushButton::clicked, this, &TdlgBase::btnNewClick);
    connect(btnDel, &QPushButton::clicked, this, &TdlgBase::btnDelClick);
    connect(btnSave, &QPushButton::clicked, this, &TdlgBase::btnSaveClick);
    connect(cxgBase, &QAbstractItemView::doubleClicked, this, &TdlgBase::cxgBaseDblClick);
    connect(cxgBase, &TDBGrid::EnterPressed, this, &TdlgBase::cxgBaseDblClick);
    // the grid keeps Enter and the arrows while it (or its cell editor) has the focus
    u_FocusConn = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Focus moving into another window leaves Tag as it was.
        if (now && now->window() == this)
            Tag = now == cxgBase || cxgBase->isAncestorOf(now) ? 1 : 0;
    });
}

void TdlgBase::SetTitle(const QString& ATitle) {
    // This is stored on the column only. prepare copies it to the window title at the first show,
    // so it must be called before that.
    cxgBase->Column(colName).Caption = ATitle;
}

bool TdlgBase::Picking() const {
    // A read-only master, set by the caller, is what makes this dialog a picker.
    return qrMaster->ReadOnly;
}

void TdlgBase::showEvent(QShowEvent* AEvent) {
    // prepare runs once, before the base show, and the query opens once, after it. Showing the
    // dialog again neither reshapes nor reloads it.
    if (!u_Prepared) {
        u_Prepared = true;
        prepare(); // before the base centres the window on its final size
    }
    TdlgPopup::showEvent(AEvent);
    if (!u_Opened) {
        u_Opened = true;
        openMaster();
    }
}

void TdlgBase::prepare() {
    setWindowTitle(cxgBase->Column(colName).Caption);
    // Only group 41 keeps the colour column, fed with the stored custom colours. Other groups lose
    // both extra columns, and the window narrows by kNarrower.
    if (d_Gbn == 41) {
        cxgBase->Column(colColor).CustomColors = UF_ReadCustomColors();
    } else {
        cxgBase->Column(colColor).Visible = false;
        cxgBase->Column(colLateChk).Visible = false;
        setFixedSize(width() - kNarrower, height());
    }
    if (Picking()) {
        cxgBase->Column(colUseYN).Visible = false;
        cxgBase->SetRowSelect(true);
        cxgBase->SetGoToNextCellOnTab(false);
        cxgBase->GoToNextCellOnEnter = false;
        cxgBase->FocusFirstCellOnNewRecord = false;
        // SQL[4] is the ORDER BY entry: a picker lists by name instead of by code.
        qrMaster->SQL[4] = QStringLiteral("ORDER BY gbn, s_value");
        pnCond->hide();
    }
    // Applied last, after every visibility change.
    cxgBase->UP_ApplyColumns();
}

void TdlgBase::openMaster() {
    try {
        qrMaster->SetParam(QStringLiteral("gbn"), d_Gbn);
        qrMaster->SetParam(QStringLiteral("use_yn"), d_UseYN);
        qrMaster->Open();
    } catch (const std::exception& e) {
        // A failed open leaves the query closed, so the buttons and the save return early.
        UP_MsgError(this, G_AppTitle, C_SaveErrText, QString::fromUtf8(e.what()));
    }
    cxgBase->setFocus();
}

int TdlgBase::UF_NewCode() const {
    // One more than the highest code listed: the row count + 1 while the codes
    // run 1..n, and never a code that is already listed when they have gaps.
    const int f = qrMaster->FieldIndex(QStringLiteral("base_code"));
    QList<qint64> used;
    qint64 top = 0;
    for (int i = 0; i < qrMaster->RecordCount(); ++i) {
        const QVariant v = qrMaster->RowValue(i, f);
        // Rows whose code is empty are skipped.
        if (v.isNull()) continue;
        used << v.toLongLong();
        top = qMax(top, v.toLongLong());
    }
    // Codes 1, 2 and 5 give 6. With 9999 listed and only 3 missing from 1..9999, the search below
    // gives 3.
    if (top < kMaxCode) return int(top + 1);
    for (int code = 1; code <= kMaxCode; ++code)
        if (!used.contains(code)) return code;
    // Reached only when every code from 1 to 9999 is listed.
    return int(top + 1);
}

void TdlgBase::btnNewClick() {
    cxgBase->setFocus();
    // Posting the open cell editor first commits a pending cell before the new row is appended.
    cxgBase->PostEditor();
    if (!qrMaster->Active() || Picking()) return;
    try {
        qrMaster->Append();
    } catch (const std::exception& e) {
        UP_MsgError(this, G_AppTitle, C_SaveErrText, QString::fromUtf8(e.what()));
    }
}

void TdlgBase::btnDelClick() {
    cxgBase->setFocus();
    cxgBase->PostEditor();
    if (!qrMaster->Active() || qrMaster->IsEmpty() || Picking()) return;
    if (UF_MsgYesNo(this, G_AppTitle, QStringLiteral("선택된 내용을 삭제하시겠습니까?"), false) !=
        6)
        return;
    try {
        qrMaster->Delete(); // a row still being inserted is only dropped
    } catch (const std::exception& e) {
        UP_MsgError(this, G_AppTitle, C_SaveErrText, QString::fromUtf8(e.what()));
    }
}

bool TdlgBase::UF_Save(bool AShowMsg) {
    cxgBase->setFocus();
    cxgBase->PostEditor();
    if (!qrMaster->Active() || Picking()) return true;
    qrMaster->DisableControls();
    const TdmMain::TSaveResult saved = dm_->UF_SaveCached(this, {qrMaster});
    qrMaster->EnableControls();
    // Nothing to save counts as success but sets neither r_OK nor the message. Any result other
    // than Saved or Nothing returns false.
    if (saved != TdmMain::TSaveResult::Saved) return saved == TdmMain::TSaveResult::Nothing;
    // r_OK is what UF_SetBase reports to its caller.
    r_OK = true;
    if (AShowMsg) UP_MsgInfo(this, G_AppTitle, QStringLiteral("저장 되었습니다!"));
    return true;
}

void TdlgBase::cxgBaseDblClick() {
    if (!Picking() || !qrMaster->Active() || qrMaster->IsEmpty()) return;
    // A row without a code returns nothing and keeps the dialog open.
    if (qrMaster->FieldByName(QStringLiteral("base_code")).IsNull()) return;
    r_Code = qrMaster->FieldByName(QStringLiteral("base_code")).AsInteger();
    r_Name = qrMaster->FieldByName(QStringLiteral("s_value")).AsString();
    r_Value = qrMaster->FieldByName(QStringLiteral("i_value")).AsInteger();
    r_Bool = qrMaster->FieldByName(QStringLiteral("b_value")).AsString();
    r_OK = true;
    accept();
}

bool TdlgBase::FormKeyDown(QKeyEvent* AEvent) {
    // A picker gets no add, delete or save keys; those keys fall through to the base.
    if (!Picking() && UF_EditKeys(
                          AEvent, [this] { btnNewClick(); }, [this] { btnDelClick(); },
                          [this] { btnSaveClick(); }))
        return true;
    return TdlgPopup::FormKeyDown(AEvent);
}

bool TdlgBase::UF_SaveOnLeave() {
    // A picker, or a query that never opened, has nothing to save. Otherwise the save runs without
    // its message.
    return Picking() || !qrMaster->Active() || UF_Save(false);
}

void TdlgBase::UP_DropOnLeave() {
    // Drops every cached change not yet applied, appended rows included.
    qrMaster->CancelUpdates();
}
