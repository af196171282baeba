/*
 * Dialog that writes a memo into the day schedules of pims_sch on the days a rule picks from a
 * period, or removes it from them when d_IsReg is false. The mode must be set before the first
 * show, because showEvent adapts the layout and labels only once. btnOKClick asks for
 * confirmation, turns the controls into a period (UF_Period) and a rule (UF_Rule), lets
 * UF_BatchDays pick the days, and hands them to apply, which edits qrMaster's cached rows and
 * saves them through the data module. A refused run sets u_Refused and keeps the dialog open with
 * its text.
 */
#include "schedule/SchBatchDlg.h"

#include "core/ColorDlg.h"
#include "core/ErrorReport.h"
#include "core/GetDateDlg.h"
#include "core/MainDM.h"
#include "core/lib/Clock.h"
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {
constexpr int kWhite = 16777215;

// An invalid (default) rectangle leaves the placement to a layout, as with the month combos.
QComboBox* fixedList(QWidget* AParent, const QStringList& AItems, const QRect& AGeom) {
    auto* c = new QComboBox(AParent);
    c->addItems(AItems);
    c->setMaxVisibleItems(16);
    if (AGeom.isValid()) c->setGeometry(AGeom);
    return c;
}

QStringList monthItems() {
    QStringList items;
    for (int m = 1; m <= 12; ++m)
        items << QStringLiteral("%1월").arg(m);
    return items;
}

QLabel* word(QWidget* AParent, const QString& AText) {
    auto* l = new QLabel(AText, AParent);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// Accepts years 1900..2199 without step buttons; the value goes to UF_MonthSpan as it stands.
QSpinBox* yearEdit(QWidget* AParent) {
    auto* e = new QSpinBox(AParent);
    e->setRange(1900, 2199);
    e->setButtonSymbols(QAbstractSpinBox::NoButtons);
    e->setAlignment(Qt::AlignCenter);
    e->setFixedWidth(37);
    return e;
}

// sch_date may arrive as a QDate or as text. Text is read from its first ten characters as
// yyyy-MM-dd, so a trailing time is ignored. Anything else gives an invalid date, which matches no
// chosen day.
QDate dateOf(const QVariant& AValue) {
    if (AValue.typeId() == QMetaType::QDate) return AValue.toDate();
    return QDate::fromString(AValue.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}
} // namespace

TdlgSchBatch::TdlgSchBatch(QWidget* AParent, TdmMain* ADM)
    : TdlgPopup(AParent), dm_(ADM ? ADM : dmMain) {
    setWindowTitle(QStringLiteral("일정 일괄 등록"));
    setFixedSize(362, 262);
    cbxType =
        fixedList(this, {QStringLiteral("일별"), QStringLiteral("월별")}, QRect(16, 20, 49, 21));
    // Monthly mode is chosen before the signal is connected, so cbxTypeChange does not run; pnDate
    // is hidden by hand below to match.
    cbxType->setCurrentIndex(1);

    pnMonth = new QWidget(this);
    pnMonth->setGeometry(68, 20, 277, 21);
    auto* hm = new QHBoxLayout(pnMonth);
    hm->setContentsMargins(0, 0, 0, 0);
    hm->setSpacing(2);
    edFrom = yearEdit(pnMonth);
    cbxFrom = fixedList(pnMonth, monthItems(), QRect());
    edTo = yearEdit(pnMonth);
    cbxTo = fixedList(pnMonth, monthItems(), QRect());
    // wide enough for "12월" beside the arrow
    for (QComboBox* c : {cbxFrom, cbxTo})
        c->setMinimumWidth(54);
    hm->addWidget(edFrom);
    hm->addWidget(word(pnMonth, QStringLiteral("년")));
    hm->addWidget(cbxFrom);
    hm->addWidget(word(pnMonth, QStringLiteral("~")));
    hm->addWidget(edTo);
    hm->addWidget(word(pnMonth, QStringLiteral("년")));
    hm->addWidget(cbxTo);
    hm->addStretch(1);

    pnDate = new QWidget(this);
    // pnDate and pnMonth share one rectangle; only the panel for the current type is visible.
    pnDate->setGeometry(68, 20, 277, 21);
    dteFrom = UF_NewDateEdit(pnDate, 0, 0);
    word(pnDate, QStringLiteral("~"))->setGeometry(89, 0, 11, 21);
    dteTo = UF_NewDateEdit(pnDate, 100, 0);
    pnDate->hide();

    cbxSet = fixedList(this, {QStringLiteral("요일지정"), QStringLiteral("날짜지정")},
                       QRect(16, 48, 73, 21));
    cbxTerm = fixedList(this,
                        {QStringLiteral("-"), QStringLiteral("첫째"), QStringLiteral("둘째"),
                         QStringLiteral("셋째"), QStringLiteral("넷째")},
                        QRect(92, 48, 61, 21));
    // Left empty here; cbxSetChange fills it at the end of the constructor.
    cbxValue = fixedList(this, {}, QRect(156, 48, 61, 21));

    gxSchedule = new QGroupBox(this);
    gxSchedule->setGeometry(16, 76, 329, 113);
    auto* gl = new QVBoxLayout(gxSchedule);
    gl->setContentsMargins(2, 2, 2, 2);
    memCont = new QPlainTextEdit(gxSchedule);
    memCont->setFrameShape(QFrame::NoFrame);
    memCont->setLineWrapMode(QPlainTextEdit::NoWrap);
    memCont->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memCont->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    gl->addWidget(memCont);
    // Also sets u_Color, which apply writes as bg_color.
    SetMemoColor(UF_IntToColor(kWhite));

    cbxOverwrite =
        fixedList(this, {QStringLiteral("기존 일정에 추가"), QStringLiteral("기존 일정 삭제")},
                  QRect(16, 196, 125, 21));
    cbxColor =
        fixedList(this, {QStringLiteral("기존 색상 유지"), QStringLiteral("새로운 색상 적용")},
                  QRect(16, 224, 125, 21));
    btnOK = new QPushButton(QStringLiteral("일괄등록(&O)"), this);
    btnOK->setGeometry(176, 217, 89, 27);
    btnCancel = new QPushButton(QStringLiteral("취소(&X)"), this);
    btnCancel->setGeometry(268, 217, 77, 27);
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    buildMenu();

    qrMaster = new TQuery(&dm_->dbMain, this);
    qrMaster->SQL =
        QStringList{QStringLiteral("SELECT sch_date, cont, bg_color FROM pims_sch WHERE "
                                   "sch_date BETWEEN :f_date AND :t_date ORDER BY "
                                   "sch_date")};
    // Updates and deletes find a row by the date it was read with (:Old_sch_date), so each date is
    // treated as a single row.
    qrMaster->InsertSQL = QStringList{
        QStringLiteral("INSERT INTO pims_sch"), QStringLiteral("(sch_date, cont, bg_color)"),
        QStringLiteral("VALUES"), QStringLiteral("(:sch_date, :cont, :bg_color)")};
    qrMaster->UpdateSQL =
        QStringList{QStringLiteral("UPDATE pims_sch"), QStringLiteral("SET"),
                    QStringLiteral("sch_date = :sch_date, cont = :cont, bg_color = :bg_color"),
                    QStringLiteral("WHERE"), QStringLiteral("sch_date = :Old_sch_date")};
    qrMaster->DeleteSQL =
        QStringList{QStringLiteral("DELETE FROM pims_sch"), QStringLiteral("WHERE"),
                    QStringLiteral("sch_date = :Old_sch_date")};

    connect(cbxType, &QComboBox::currentIndexChanged, this, &TdlgSchBatch::cbxTypeChange);
    connect(cbxSet, &QComboBox::currentIndexChanged, this, &TdlgSchBatch::cbxSetChange);
    connect(btnOK, &QPushButton::clicked, this, &TdlgSchBatch::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Fills cbxValue for the initial weekday mode, since no index change is signalled during
    // construction.
    cbxSetChange();
}

void TdlgSchBatch::buildMenu() {
    pmMain = new QMenu(this);
    QAction* undo =
        pmMain->addAction(QStringLiteral("실행 취소(&U)"), memCont, &QPlainTextEdit::undo);
    pmMain->addSeparator();
    QAction* cut = pmMain->addAction(QStringLiteral("잘라내기(&T)"), memCont, &QPlainTextEdit::cut);
    QAction* copy = pmMain->addAction(QStringLiteral("복사(&C)"), memCont, &QPlainTextEdit::copy);
    QAction* paste =
        pmMain->addAction(QStringLiteral("붙여넣기(&P)"), memCont, &QPlainTextEdit::paste);
    QAction* del = pmMain->addAction(QStringLiteral("삭제(&D)"), this,
                                     [this] { memCont->textCursor().removeSelectedText(); });
    pmMain->addSeparator();
    pmMain->addAction(QStringLiteral("모두 선택(&A)"), memCont, &QPlainTextEdit::selectAll);
    itmChgBG =
        pmMain->addAction(QStringLiteral("바탕색 변경(&B)"), this, &TdlgSchBatch::itmChgBGClick);
    memCont->setContextMenuPolicy(Qt::CustomContextMenu);
    // The enabled states are worked out each time the menu opens, from the current selection, the
    // undo history and the clipboard.
    connect(memCont, &QWidget::customContextMenuRequested, this, [=, this](const QPoint& p) {
        const bool sel = memCont->textCursor().hasSelection();
        undo->setEnabled(memCont->document()->isUndoAvailable());
        cut->setEnabled(sel);
        copy->setEnabled(sel);
        del->setEnabled(sel);
        paste->setEnabled(!QApplication::clipboard()->text().isEmpty());
        pmMain->exec(memCont->mapToGlobal(p));
    });
}

void TdlgSchBatch::SetMemoColor(const QColor& AColor) {
    // An invalid colour falls back to kWhite, so u_Color holds a valid colour after construction.
    u_Color = AColor.isValid() ? AColor : UF_IntToColor(kWhite);
    memCont->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: %1; }").arg(u_Color.name()));
}

void TdlgSchBatch::itmChgBGClick() {
    TdlgGetColor dlg(this);
    UF_ExecModal(&dlg);
    if (dlg.r_OK) SetMemoColor(UF_IntToColor(dlg.r_Color));
}

void TdlgSchBatch::showEvent(QShowEvent* AEvent) {
    TdlgPopup::showEvent(AEvent);
    // Runs once per dialog, so showing it again keeps the user's period and the layout for the
    // mode.
    if (u_Shown) return;
    u_Shown = true;
    const QDate today = UF_Today();
    dteFrom->setDate(today);
    dteTo->setDate(today);
    edFrom->setValue(today.year());
    edTo->setValue(today.year());
    // The month combos use indexes 0..11, so the month is shifted down by one.
    cbxFrom->setCurrentIndex(today.month() - 1);
    cbxTo->setCurrentIndex(today.month() - 1);
    // Delete mode hides the two combos under the memo and grows the memo box by 28 px: 76 + 113 +
    // 28 = 217, the top of the buttons.
    if (!d_IsReg) {
        gxSchedule->resize(gxSchedule->width(), gxSchedule->height() + 28);
        cbxOverwrite->hide();
        cbxColor->hide();
        itmChgBG->setVisible(false);
        setWindowTitle(QStringLiteral("일정 일괄 삭제"));
        btnOK->setText(QStringLiteral("일괄삭제(&O)"));
    }
    cbxType->setFocus();
}

void TdlgSchBatch::cbxTypeChange() {
    pnDate->setVisible(cbxType->currentIndex() == 0);
    pnMonth->setVisible(cbxType->currentIndex() != 0);
}

void TdlgSchBatch::cbxSetChange() {
    const bool byWeekday = cbxSet->currentIndex() == 0;
    cbxTerm->setVisible(byWeekday);
    // Each switch rebuilds the list and resets it to "-", index 0, which the rule reads as any
    // day. Weekday items put Sunday at index 1 through Saturday at 7, matching UF_WeekdaySun1; day
    // items put day n at index n.
    cbxValue->clear();
    cbxValue->addItem(QStringLiteral("-"));
    if (byWeekday) {
        for (const char* d : {"일요일", "월요일", "화요일", "수요일", "목요일", "금요일", "토요일"})
            cbxValue->addItem(QString::fromUtf8(d));
        cbxValue->move(156, 48);
    } else {
        for (int d = 1; d <= 31; ++d)
            cbxValue->addItem(QStringLiteral("%1일").arg(d));
        // Day mode hides cbxTerm, so the value list moves into its place.
        cbxValue->move(cbxTerm->pos());
    }
    cbxValue->setCurrentIndex(0);
}

std::pair<QDate, QDate> TdlgSchBatch::UF_Period() const {
    if (cbxType->currentIndex() == 0) return {dteFrom->date(), dteTo->date()};
    // The combo indexes are 0-based, while UF_MonthSpan takes months 1..12.
    return UF_MonthSpan(edFrom->value(), cbxFrom->currentIndex() + 1, edTo->value(),
                        cbxTo->currentIndex() + 1);
}

TBatchRule TdlgSchBatch::UF_Rule() const {
    TBatchRule r;
    r.Set = cbxSet->currentIndex() == 0 ? TBatchRule::ByWeekday : TBatchRule::ByDay;
    // The week choice counts only when choosing by weekday; in day mode it is forced to any week.
    r.Term = r.Set == TBatchRule::ByWeekday ? cbxTerm->currentIndex() : 0;
    // Because of the leading "-" item, the combo index is the rule value directly.
    r.Value = cbxValue->currentIndex();
    return r;
}

void TdlgSchBatch::btnOKClick() {
    // A blank memo does nothing and shows no message.
    if (memCont->toPlainText().trimmed().isEmpty()) return;
    const QString ask =
        d_IsReg ? QStringLiteral("해당 기간의 일정을 일괄 등록하시겠습니까?")
                : QStringLiteral("해당 기간의 일정에서 해당 내용을 일괄 삭제하시겠습니까?");
    if (UF_MsgYesNo(this, G_AppTitle, ask, false) != C_IdYes) return;
    const auto [from, to] = UF_Period();
    // a failed run keeps the text and the dialog for another try
    u_Refused = !apply(UF_BatchDays(from, to, UF_Rule()), from, to);
    if (u_Refused) return;
    // Also reached when the rule picked no day, because apply then succeeds without touching the
    // database.
    r_OK = true;
    accept();
}

bool TdlgSchBatch::apply(const QList<QDate>& ADays, const QDate& AFrom, const QDate& ATo) {
    if (ADays.isEmpty()) return true;
    const QString memo = memCont->toPlainText();
    const int color = UF_ColorToInt(u_Color);
    // Overwrite index 1 replaces the existing text. Colour index 1 also recolours existing rows,
    // while new rows always get the memo colour.
    const bool replace = cbxOverwrite->currentIndex() == 1;
    const bool newColor = cbxColor->currentIndex() == 1;
    try {
        qrMaster->Close();
        qrMaster->SetParam(QStringLiteral("f_date"), AFrom);
        qrMaster->SetParam(QStringLiteral("t_date"), ATo);
        // The whole period is read, not only the chosen days, and rowOf maps each date to its row.
        // When two rows share a date, the later one is used.
        qrMaster->Open();
        const int fDate = qrMaster->FieldIndex(QStringLiteral("sch_date"));
        const int fCont = qrMaster->FieldIndex(QStringLiteral("cont"));
        QHash<QDate, int> rowOf;
        for (int i = 0; i < qrMaster->RecordCount(); ++i)
            rowOf.insert(dateOf(qrMaster->RowValue(i, fDate)), i);
        TField cont = qrMaster->FieldByName(QStringLiteral("cont"));
        TField bg = qrMaster->FieldByName(QStringLiteral("bg_color"));
        // From the last day back: deleting a row moves only the rows after it,
        // and new rows go to the end, so the row numbers read above stay valid.
        for (qsizetype i = ADays.size() - 1; i >= 0; --i) {
            const QDate d = ADays[i];
            const int row = rowOf.value(d, -1);
            if (d_IsReg) {
                if (row >= 0) {
                    qrMaster->MoveTo(row);
                    cont.SetValue(
                        UF_BatchText(qrMaster->RowValue(row, fCont).toString(), memo, replace));
                    if (newColor) bg.SetValue(color);
                } else {
                    qrMaster->Append();
                    qrMaster->FieldByName(QStringLiteral("sch_date")).SetValue(d);
                    // A new row starts from an empty text, so only the memo's lines are stored.
                    cont.SetValue(UF_BatchText(QString(), memo, true));
                    bg.SetValue(color);
                }
                qrMaster->Post();
            } else if (row >= 0) {
                qrMaster->MoveTo(row);
                // The memo is trimmed before matching. A day left empty loses its row instead of
                // keeping a blank text, and a day without a row is skipped.
                const QString rest =
                    UF_BatchRemove(qrMaster->RowValue(row, fCont).toString(), memo.trimmed());
                if (rest.isEmpty()) {
                    qrMaster->Delete();
                } else {
                    cont.SetValue(rest);
                    qrMaster->Post();
                }
            }
        }
    } catch (const std::exception& e) {
        // Any error while reading or editing is shown and counts as a refusal, so btnOKClick keeps
        // the dialog open.
        qrMaster->Close();
        UP_ShowSaveError(this, G_AppTitle, e);
        return false;
    }
    const TdmMain::TSaveResult saved = dm_->UF_SaveCached(this, {qrMaster});
    // nothing of a refused run stays pending: the next try starts from the file again
    qrMaster->Close();
    // Only a Failed save counts as a refusal; any other result lets the dialog close.
    return saved != TdmMain::TSaveResult::Failed;
}

bool TdlgSchBatch::FormKeyDown(QKeyEvent* AEvent) {
    const Qt::KeyboardModifiers mods = AEvent->modifiers();
    // Selects all of the memo only while it has the focus. The modifiers must match exactly, so
    // Ctrl+Shift+A falls through to the base class.
    if (mods == Qt::ControlModifier && AEvent->key() == Qt::Key_A && memCont->hasFocus()) {
        memCont->selectAll();
        return true;
    }
    // Ctrl+O and Alt+O both run the batch, whatever widget has the focus.
    if ((mods == Qt::ControlModifier || mods == Qt::AltModifier) && AEvent->key() == Qt::Key_O) {
        btnOKClick();
        return true;
    }
    return TdlgPopup::FormKeyDown(AEvent);
}
