/*
 * Builds and runs the work manager page: a top bar of filter controls and buttons above a splitter
 * that holds the task grid and a memo for the current task, with qrWork holding the tasks and
 * qrSch the schedule days. The constructor wires every control to the command methods and keeps
 * u_Guard true while it restores the saved settings, so no reload or alarm starts before FormShow,
 * which sizes the splitter, runs the first UP_Refresh and then starts the alarm. UP_SetStates
 * builds a normal and a late style for each state code, and UF_RowStyle picks one of them for each
 * painted row. rowMoved and memoTyped keep the memo and the current row's cont field in step,
 * using u_Loading to tell a load apart from typing, and FormClose writes the settings back.
 */
#include "modules/workman/WorkManFrm.h"

#include "core/BaseCodes.h"
#include "core/ErrorReport.h"
#include "core/GetDateDlg.h"
#include "core/GridPage.h"
#include "core/MainDM.h"
#include "core/lib/Clock.h"
#include "core/lib/IniFile.h"
#include "core/lib/LarkLib.h"
#include "modules/workman/AlarmSound.h"
#include "modules/workman/WorkGrid.h"
#include "reports/QrptWorkMan.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <memory>

namespace {
// The user ini section that FormClose writes and the constructor reads.
const QString kIniSection = QStringLiteral("TfrmWorkMan");
// Memo height in pixels when the ini file holds none; FormShow clamps whatever is stored.
constexpr int kContHeight = 162;
} // namespace

TfrmWorkMan::TfrmWorkMan(TdmMain* ADM, QWidget* AParent)
    : TfrmChild(QStringLiteral("작업 관리"), AParent), qrWork(new TQuery(&ADM->dbMain, this)),
      qrSch(new TQuery(&ADM->dbMain, this)), tmAlarm(new QTimer(this)), dm_(ADM) {
    setObjectName(QStringLiteral("frmWorkMan"));
    // Stays true to the end of the constructor, so the combo, date and checkbox setters below
    // neither reload the grid nor start the alarm.
    u_Guard = true;
    qrWork->SQL = UF_WorkManSQL();
    // Update and delete find the row by :Old_seq, the key as it was loaded.
    qrWork->InsertSQL = {QStringLiteral(
        "INSERT INTO pims_wrk (seq, ttl, state, grd, gbn, tchk_yn, s_dt, e_dt, alarm_gbn, cont) "
        "VALUES (:seq, :ttl, :state, :grd, :gbn, :tchk_yn, :s_dt, :e_dt, :alarm_gbn, :cont)")};
    qrWork->UpdateSQL = {QStringLiteral(
        "UPDATE pims_wrk SET ttl = :ttl, state = :state, grd = :grd, gbn = :gbn, tchk_yn = "
        ":tchk_yn, s_dt = :s_dt, e_dt = :e_dt, alarm_gbn = :alarm_gbn, cont = :cont WHERE seq = "
        ":Old_seq")};
    qrWork->DeleteSQL = {QStringLiteral("DELETE FROM pims_wrk WHERE seq = :Old_seq")};
    // the key is stored before the row exists: no key, no new row (the
    // counter has shown why)
    auto seq = std::make_shared<int>(0);
    qrWork->BeforeInsert = [this, seq](TQuery&) {
        // While u_IsDnKey is set no row is added, and a key that is not positive also stops the
        // insert.
        if (u_IsDnKey) return false;
        *seq = dm_->UF_GetMax(this, 21, 2);
        return *seq > 0;
    };
    qrWork->OnNewRecord = [this, seq](TQuery& q) {
        q.FieldByName(QStringLiteral("seq")).SetValue(*seq);
        // When the filter is on one state, the new task takes that state; under the every-state
        // item, state is left unset.
        if (cbxState->currentIndex() > 0) {
            q.FieldByName(QStringLiteral("state")).SetValue(UF_StateCode());
            q.FieldByName(QStringLiteral("state_nm")).SetValue(cbxState->currentText());
        }
        // New tasks start with no alarm, a start of now in UF_WrkStamp format and the late flag
        // off.
        q.FieldByName(QStringLiteral("alarm_gbn")).SetValue(C_AlarmNone);
        q.FieldByName(QStringLiteral("s_dt")).SetValue(UF_WrkStamp(UF_Now()));
        q.FieldByName(QStringLiteral("tchk_yn")).SetValue(QStringLiteral("0"));
    };
    // qrSch has no DeleteSQL, so copying to the schedules can only add or change days, keyed by
    // sch_date.
    qrSch->SQL = {QStringLiteral("SELECT sch_date, cont, bg_color FROM pims_sch WHERE sch_date "
                                 "BETWEEN :f_date AND :t_date ORDER BY sch_date")};
    qrSch->InsertSQL = {QStringLiteral(
        "INSERT INTO pims_sch (sch_date, cont, bg_color) VALUES (:sch_date, :cont, :bg_color)")};
    qrSch->UpdateSQL = {QStringLiteral("UPDATE pims_sch SET cont = :cont, bg_color = :bg_color "
                                       "WHERE sch_date = :Old_sch_date")};

    pnTop = new QWidget(this);
    pnTop->setFixedHeight(29);
    cbxType = new QComboBox(pnTop);
    // Index 0 is the period view and index 1 the search view; all code tests currentIndex() == 0.
    cbxType->addItems({QStringLiteral("기간"), QStringLiteral("해야할 일")});
    cbxType->setGeometry(4, 4, 80, 21);
    dteFrom = UF_NewDateEdit(pnTop, 88, 4);
    auto* lbTilde = new QLabel(QStringLiteral("~"), pnTop);
    lbTilde->setObjectName(QStringLiteral("lbTilde"));
    lbTilde->setGeometry(180, 4, 10, 21);
    dteTo = UF_NewDateEdit(pnTop, 192, 4);
    // The search box sits where the date editors are; showViewEditors shows only one set at a
    // time.
    edSearch = new QLineEdit(pnTop);
    edSearch->setGeometry(88, 4, 192, 21);
    cbxState = new QComboBox(pnTop);
    cbxState->setGeometry(288, 4, 90, 21);
    ckxAlarm = new QCheckBox(QStringLiteral("알람"), pnTop);
    ckxAlarm->setGeometry(386, 4, 52, 21);
    edGap = new QSpinBox(pnTop);
    // The gap is read by both the alarm check and the late test.
    edGap->setRange(0, 9999);
    edGap->setGeometry(440, 4, 60, 21);
    auto* lbGap = new QLabel(QStringLiteral("분전"), pnTop);
    lbGap->setGeometry(504, 4, 30, 21);
    lbCount = new QLabel(QStringLiteral(" 0 건 "), pnTop);
    lbCount->setGeometry(540, 4, 90, 21);
    const TPageButtons buttons = UF_PageButtons(pnTop, {75, 23}, 75);
    btnNew = buttons.New;
    btnDel = buttons.Del;
    btnSave = buttons.Save;
    btnMenu = buttons.Menu;
    pmMenu = new QMenu(this);
    itmExport = pmMenu->addAction(QStringLiteral("자료 변환"), this, &TfrmWorkMan::UP_Export);
    itmSchedule =
        pmMenu->addAction(QStringLiteral("일정으로 등록"), this, &TfrmWorkMan::UP_CopyToSchedule);
    itmBatch =
        pmMenu->addAction(QStringLiteral("상태 일괄변경"), this, &TfrmWorkMan::UP_BatchState);
    pmMenu->addSeparator();
    itmPrint = pmMenu->addAction(QStringLiteral("작업내역 인쇄"), this, &TfrmWorkMan::UP_Print);
    pmMenu->addSeparator();
    itmState = pmMenu->addAction(QStringLiteral("상태 관리"), this, [this] { UP_EditCodes(41); });
    itmGrade = pmMenu->addAction(QStringLiteral("중요도 관리"), this, [this] { UP_EditCodes(42); });
    itmKind = pmMenu->addAction(QStringLiteral("분류 관리"), this, [this] { UP_EditCodes(43); });
    btnMenu->setMenu(pmMenu);

    buildGrid();
    memCont = new QPlainTextEdit(this);
    memCont->setMinimumHeight(60);
    memCont->setFont(UF_Font(G_FontName, G_FontSize));
    spMain = UF_PageBody(this, pnTop, cxgWork, memCont);

    // 60000 ms gives one alarm check per minute.
    tmAlarm->setInterval(60000);
    connect(tmAlarm, &QTimer::timeout, this, &TfrmWorkMan::UP_AlarmTick);
    u_Sound = std::make_unique<TAlarmSound>(G_AppPath + QStringLiteral("user.wav"));

    connect(btnNew, &QPushButton::clicked, this, &TfrmWorkMan::btnNewClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmWorkMan::btnDelClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmWorkMan::btnSaveClick);
    // The editors swap even while guarded, but the list reloads only when the guard is off.
    connect(cbxType, &QComboBox::currentIndexChanged, this, [this] {
        showViewEditors();
        if (!u_Guard) UP_Refresh();
    });
    connect(cbxState, &QComboBox::currentIndexChanged, this, [this] {
        if (!u_Guard) UP_Refresh();
    });
    // A reload happens only when either date differs from the last loaded values, so leaving an
    // unchanged editor does nothing.
    for (QDateEdit* e : {dteFrom, dteTo})
        connect(e, &QDateEdit::editingFinished, this, [this] {
            if (u_Guard) return;
            if (dteFrom->date() != u_EditFrom || dteTo->date() != u_EditTo) UP_Refresh();
        });
    connect(edSearch, &QLineEdit::editingFinished, this, [this] {
        if (!u_Guard && edSearch->text() != u_EditSearch) UP_Refresh();
    });
    connect(ckxAlarm, &QCheckBox::toggled, this, [this](bool AOn) {
        if (!u_Guard) UP_SetAlarm(AOn);
    });
    connect(qrWork, &TQuery::CurrentChanged, this, [this] { rowMoved(); });
    connect(qrWork, &TQuery::LayoutChanged, this, [this] {
        rowMoved();
        updateCount();
    });
    // Posts and deletes can change RecordCount, so the count is refreshed after each.
    qrWork->AfterPost = [this](TQuery&) { updateCount(); };
    qrWork->AfterDelete = [this](TQuery&) { updateCount(); };
    connect(memCont, &QPlainTextEdit::textChanged, this, &TfrmWorkMan::memoTyped);
    // OnMainTag is told only when the focus crosses in or out of the grid and memo: moving from
    // grid to memo gives no call, while moving from the grid to the search box gives 0. Entering
    // the memo puts a browsed, non-empty query into edit so typing lands in cont.
    u_FocusConn =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* AOld, QWidget* ANow) {
            auto inside = [this](QWidget* W) {
                return W && (W == cxgWork || cxgWork->isAncestorOf(W) || W == memCont ||
                             memCont->isAncestorOf(W));
            };
            if (inside(AOld) != inside(ANow) && OnMainTag) OnMainTag(inside(ANow) ? 1 : 0);
            if (ANow && (ANow == memCont || memCont->isAncestorOf(ANow)) && qrWork->Active() &&
                !qrWork->IsEmpty() && qrWork->State() == TQuery::dsBrowse)
                qrWork->Edit();
        });

    // States are loaded before the saved state filter is restored, because that code is looked up
    // in u_StateLst.
    UP_SetStates();
    dteFrom->setDate(UF_Today());
    dteTo->setDate(UF_Today());
    const TIniFile ini(UF_UserIniPath());
    // Only a stored 1 restores the search view; any other value gives the period view.
    cbxType->setCurrentIndex(ini.ReadInteger(kIniSection, QStringLiteral("Type"), 0) == 1 ? 1 : 0);
    // Called directly because a combo that stays on index 0 emits no change signal.
    showViewEditors();
    ckxAlarm->setChecked(ini.ReadBool(kIniSection, QStringLiteral("AlarmSetup"), false));
    // Stored as the memo's height; FormShow reads it back to size the splitter.
    memCont->resize(memCont->width(),
                    ini.ReadInteger(kIniSection, QStringLiteral("ContHeight"), kContHeight));
    edGap->setValue(ini.ReadInteger(kIniSection, QStringLiteral("AlarmGap"), 0));
    // The ini file holds a state code, which is mapped to its combo position; a code no longer in
    // the list falls back to position 0, every state.
    const int at = static_cast<int>(u_StateLst.indexOf(
        QString::number(ini.ReadInteger(kIniSection, QStringLiteral("State"), 0))));
    cbxState->setCurrentIndex(at < 0 ? 0 : at);
    u_Guard = false;
}

TfrmWorkMan::~TfrmWorkMan() = default;

// Columns are added in display order. Each ellipsis button moves the query to the clicked record
// before its dialog writes into it.
void TfrmWorkMan::buildGrid() {
    cxgWork = new TWorkGrid(this);
    cxgWork->EmptyText = QStringLiteral("<표시할 자료가 없습니다!>");
    cxgWork->SetWorkStyles(&dm_->styCont, &dm_->styPopup, &dm_->stySelected, &dm_->styTitle);
    cxgWork->OnRowStyle = [this](int ARecNo) { return UF_RowStyle(ARecNo); };
    cxgWork->ErrorTitle = u_Title;
    cxgWork->SetDataSet(qrWork);
    cxgWork->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto add = [this](const char* AField, TEditorKind AKind, int AWidth, bool AFixed,
                      Qt::Alignment AAlign = Qt::AlignLeft | Qt::AlignVCenter) {
        TGridColumn c;
        c.FieldName = QLatin1String(AField);
        c.Editor = AKind;
        c.Width = AWidth;
        c.Fixed = AFixed;
        c.Alignment = AAlign;
        return cxgWork->AddColumn(c);
    };
    const auto centre = Qt::AlignCenter;
    int c = add("state_nm", TEditorKind::Ellipsis, 68, true, centre);
    cxgWork->Column(c).OnButtonClick = [this](int ARecNo) { UP_PickState(ARecNo); };
    c = add("grd_nm", TEditorKind::Ellipsis, 68, true, centre);
    cxgWork->Column(c).OnButtonClick = [this](int ARecNo) {
        if (ARecNo >= 0 && qrWork->RecNo() != ARecNo) qrWork->MoveTo(ARecNo);
        UF_GetBase(*dm_, qrWork, 42, u_Title + QStringLiteral(" 중요도"), QStringLiteral("grd"),
                   QStringLiteral("grd_nm"));
    };
    c = add("alarm_gbn", TEditorKind::Text, 72, true, centre);
    // Filtering is turned off for the alarm list, both stamps and the late check.
    cxgWork->Column(c).Filtering = false;
    // The alarm choices are the same three constants that UP_AlarmTick tests.
    cxgWork->SetListColumn(c, {C_AlarmNone, C_AlarmStart, C_AlarmEnd});
    c = add("ttl", TEditorKind::Text, 180, false);
    cxgWork->Column(c).MaxLength = 250;
    c = add("gbn_nm", TEditorKind::Ellipsis, 112, false);
    cxgWork->Column(c).OnButtonClick = [this](int ARecNo) {
        if (ARecNo >= 0 && qrWork->RecNo() != ARecNo) qrWork->MoveTo(ARecNo);
        UF_GetBase(*dm_, qrWork, 43, u_Title + QStringLiteral(" 분류"), QStringLiteral("gbn"),
                   QStringLiteral("gbn_nm"));
    };
    for (const char* f : {"s_dt", "e_dt"}) {
        c = add(f, TEditorKind::Ellipsis, 136, true, centre);
        cxgWork->Column(c).Filtering = false;
        // Stamps are shown through UF_WrkMaskText; the stored text is not changed.
        cxgWork->Column(c).OnGetText = [](const QVariant& AValue) {
            return UF_WrkMaskText(AValue.toString());
        };
        const QString field = QLatin1String(f);
        cxgWork->Column(c).OnButtonClick = [this, field](int ARecNo) {
            UP_PickDateTime(ARecNo, field);
        };
    }
    c = add("tchk_yn", TEditorKind::CheckBox, 64, true);
    cxgWork->Column(c).Filtering = false;
    // Must run after the last column is added.
    cxgWork->UP_ClearColumnStyles();
}

// Runs after every open, because the field definitions come from the opened query; fields missing
// from the result are skipped.
void TfrmWorkMan::setFieldDefs() {
    static const QList<std::pair<const char*, const char*>> labels = {
        {"ttl", "해야할 일"}, {"tchk_yn", "지연체크"},   {"s_dt", "시작일시"},
        {"e_dt", "종료일시"}, {"alarm_gbn", "알람설정"}, {"cont", "내 용"},
        {"gbn_nm", "분 류"},  {"grd_nm", "중요도"},      {"state_nm", "상 태"}};
    for (const auto& [f, l] : labels) {
        const int i = qrWork->FieldIndex(QLatin1String(f));
        if (i >= 0) qrWork->FieldDef(i).DisplayLabel = QString::fromUtf8(l);
    }
    for (const char* f : {"seq", "state", "grd", "gbn"}) {
        const int i = qrWork->FieldIndex(QLatin1String(f));
        if (i >= 0) qrWork->FieldDef(i).Tag = 1;
    }
}

// The tilde label has no member of its own and is found by its object name.
void TfrmWorkMan::showViewEditors() {
    const bool period = cbxType->currentIndex() == 0;
    dteFrom->setVisible(period);
    dteTo->setVisible(period);
    if (auto* t = pnTop->findChild<QLabel*>(QStringLiteral("lbTilde"))) t->setVisible(period);
    edSearch->setVisible(!period);
}

// u_StateLst runs parallel to cbxState, so item i has code u_StateLst[i]; position 0, or any
// position out of range, gives 0.
int TfrmWorkMan::UF_StateCode() const {
    const int i = cbxState->currentIndex();
    return i > 0 && i < u_StateLst.size() ? u_StateLst[i].toInt() : 0;
}

// Saves and restores u_Guard so it works both inside the guarded constructor and from
// UP_EditCodes, where clearing and refilling the combo must not trigger a reload.
void TfrmWorkMan::UP_SetStates() {
    const bool guard = u_Guard;
    u_Guard = true;
    cbxState->clear();
    u_StateLst.clear();
    u_States.Clear();
    u_Styles.clear();
    cbxState->addItem(QStringLiteral("전체"));
    u_StateLst << QStringLiteral("0");
    try {
        TQuery q(&dm_->dbMain);
        q.ReadOnly = true;
        q.SQL = QStringList{QStringLiteral("SELECT base_code, s_value, i_value"),
                            QStringLiteral("FROM pims_env"), QStringLiteral("WHERE gbn = 41"),
                            QStringLiteral("AND use_yn = '1'"), QStringLiteral("ORDER BY 1")};
        q.Open();
        for (int r = 0; r < q.RecordCount(); ++r) {
            const int code = q.RowValue(r, 0).toInt();
            const QString name = q.RowValue(r, 1).toString();
            const QColor colour = UF_IntToColor(q.RowValue(r, 2).toLongLong());
            cbxState->addItem(name);
            u_StateLst << QString::number(code);
            u_States.Add({code, name, colour});
            // Both styles copy the content style and take the state's colour as background; the
            // late one also gets red text. They are keyed by combo position, so the first state is
            // at 1.
            TGridStyle normal = dm_->styCont, late = dm_->styCont;
            normal.Color = late.Color = colour;
            late.TextColor = Qt::red;
            u_Styles[int(u_StateLst.size()) - 1] = {normal, late};
        }
    } catch (const std::exception& e) {
        // If loading fails, the combo keeps only the every-state item and rows get no colour.
        UP_ShowSaveError(this, u_Title, e);
    }
    cbxState->setCurrentIndex(0);
    u_Guard = guard;
}

// An unknown field yields an invalid QVariant, which reads as empty text.
QVariant TfrmWorkMan::rowValue(int ARecNo, const char* AField) const {
    const int f = qrWork->FieldIndex(QLatin1String(AField));
    return f < 0 ? QVariant() : qrWork->RowValue(ARecNo, f);
}

// The late test gets the row's tchk_yn flag and e_dt stamp, the current time and the gap from
// edGap.
bool TfrmWorkMan::UF_RowLate(int ARecNo) const {
    return UF_IsLate(rowValue(ARecNo, "tchk_yn").toString(), rowValue(ARecNo, "e_dt").toString(),
                     UF_Now(), edGap->value());
}

// The row's state name is turned into a position through u_States, which must use the same
// numbering that UP_SetStates used as keys in u_Styles. A position below 1 or one without a style
// gives null, so the column's own look is used.
const TGridStyle* TfrmWorkMan::UF_RowStyle(int ARecNo) const {
    if (!qrWork->Active() || ARecNo < 0 || ARecNo >= qrWork->RecordCount()) return nullptr;
    const int p = u_States.UF_Position(rowValue(ARecNo, "state_nm").toString());
    const auto it = u_Styles.find(p);
    if (p < 1 || it == u_Styles.end()) return nullptr;
    return UF_RowLate(ARecNo) ? &it->second.second : &it->second.first;
}

QList<int> TfrmWorkMan::UF_SelectedRows() const {
    QList<int> out;
    if (!qrWork->Active() || qrWork->IsEmpty()) return out;
    // selectedIndexes has one entry per selected cell, so each record is kept once; lines that map
    // to no record (negative) are skipped.
    for (const QModelIndex& i : cxgWork->selectionModel()->selectedIndexes()) {
        const int r = cxgWork->RecNoOfLine(i.row());
        if (r >= 0 && !out.contains(r)) out << r;
    }
    if (out.isEmpty() && qrWork->RecNo() >= 0) out << qrWork->RecNo();
    return out;
}

// The memo height is clamped between 60 and the window height minus 120: in a 500-pixel window a
// stored 400 becomes 380. The grid gets the rest of the splitter, at least 1.
void TfrmWorkMan::FormShow() {
    const int most = height() - 120;
    int h = memCont->height();
    if (h > most) h = most;
    if (h < 60) h = 60;
    spMain->setSizes({qMax(1, spMain->height() - h), h});
    UP_Refresh();
    if (ckxAlarm->isChecked() && !tmAlarm->isActive()) UP_SetAlarm(true);
}

void TfrmWorkMan::FormClose() {
    if (u_Sound) u_Sound->Stop();
    tmAlarm->stop();
    TIniFile ini(UF_UserIniPath());
    ini.WriteInteger(kIniSection, QStringLiteral("Type"), cbxType->currentIndex());
    ini.WriteInteger(kIniSection, QStringLiteral("ContHeight"), memCont->height());
    // The state is saved as a code rather than a combo position, so it still matches after the
    // list is reordered.
    ini.WriteInteger(kIniSection, QStringLiteral("State"), UF_StateCode());
    ini.WriteBool(kIniSection, QStringLiteral("AlarmSetup"), ckxAlarm->isChecked());
    ini.WriteInteger(kIniSection, QStringLiteral("AlarmGap"), edGap->value());
}

void TfrmWorkMan::UP_DropOnLeave() {
    UP_GridDrop(cxgWork, qrWork);
}

void TfrmWorkMan::resizeEvent(QResizeEvent* AEvent) {
    TfrmChild::resizeEvent(AEvent);
    UP_PlaceTopButtons(pnTop, 3, btnMenu, {btnSave, btnDel, btnNew});
}

bool TfrmWorkMan::FormKeyDown(QKeyEvent* AEvent) {
    // The four callbacks are refresh, new, delete and save; keys UF_PageKey does not handle go to
    // the base class.
    const TPageKeys keys{[this] { UP_Refresh(); },
                         [this] { btnNewClick(); },
                         [this] { btnDelClick(); },
                         [this] { btnSaveClick(); },
                         {cbxState, cxgWork, memCont}};
    return UF_PageKey(AEvent, keys) || TfrmChild::FormKeyDown(AEvent);
}

void TfrmWorkMan::focusGrid() {
    // Only focuses while the page is shown.
    if (isVisible()) cxgWork->setFocus();
}

void TfrmWorkMan::updateCount() {
    // The count uses Korean number grouping, so 1234 shows as " 1,234 건 ".
    lbCount->setText(qrWork->Active()
                         ? u' ' + QLocale(QLocale::Korean).toString(qrWork->RecordCount()) +
                               QStringLiteral(" 건 ")
                         : QStringLiteral(" 0 건 "));
}

void TfrmWorkMan::rowMoved() {
    // u_Loading stops the textChanged that setPlainText raises from being written back into cont
    // by memoTyped. The text is replaced only when it differs, and without a current row the memo
    // is read-only.
    u_Loading = true;
    const bool has = qrWork->Active() && !qrWork->IsEmpty() && qrWork->RecNo() >= 0;
    const QString text = has ? qrWork->FieldByName(QStringLiteral("cont")).AsString() : QString();
    if (memCont->toPlainText() != text) memCont->setPlainText(text);
    memCont->setReadOnly(!has);
    u_Loading = false;
}

void TfrmWorkMan::memoTyped() {
    if (u_Loading || !qrWork->Active() || qrWork->IsEmpty()) return;
    const QString text = memCont->toPlainText();
    TField f = qrWork->FieldByName(QStringLiteral("cont"));
    // The field is written only when the text really differs from it.
    if (f.AsString() != text) f.SetValue(text);
}
