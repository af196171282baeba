/*
 * Exchanges day schedules between the local pims_sch table and the online calendar, using a
 * TGoogleCalClient the dialog owns. The key group holds the client credentials and opens the
 * consent page; the data group holds the period, the calendar address and the one-time code, and
 * its two buttons import or export. Each run goes UP_Begin, then login and requests, then UP_End,
 * while pnProgress covers the fields and u_Busy turns a close into a cancel. Import merges missing
 * lines into each day's row in one transaction; export inserts every planned event before deleting
 * outdated ones. Credentials are written back by UF_SaveOnLeave only once u_Mark is set.
 */
#include "schedule/GoogleCalDlg.h"

#include "core/ErrorReport.h"
#include "core/MainDM.h"
#include "core/WebPage.h"
#include "core/db/Transaction.h"
#include "core/lib/Clock.h"
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"
#include "schedule/GoogleCal.h"
#include "schedule/GoogleCalRules.h"

#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QUrl>

namespace {
// Confirmation texts for import and export; each warns that the period's schedules on the
// receiving side will be replaced.
const QString kRcvAsk =
    QStringLiteral("구글캘린더에서 일정을 가져오시겠습니까? (기념일 제외)\r\n"
                   "※ Larkspur Diary의 지정된 기간내 일정이 구글캘린더의 일정으로 변경됩니다!");
const QString kSndAsk =
    QStringLiteral("구글캘린더에 일정을 등록하시겠습니까? (기념일 제외)\r\n"
                   "※ 구글캘린더의 지정된 기간내 일정이 Larkspur Diary의 일정으로 변경됩니다!");

// Grey caption to the left of a field, moved 4 pixels down so that its 12-pixel height sits
// centred on the 21-pixel edit at AY.
QLabel* fieldLabel(const QString& AText, QWidget* AParent, int AY) {
    auto* l = new QLabel(AText, AParent);
    l->setGeometry(16, AY + 4, 137, 12);
    l->setAlignment(Qt::AlignCenter);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, UF_IntToColor(16119285));
    p.setColor(QPalette::WindowText, Qt::gray);
    l->setPalette(p);
    return l;
}

// The placeholder repeats the caption in quotes, followed by AHint; the caption widget is owned by
// AParent, so its pointer is not kept.
QLineEdit* textEdit(const QString& AName, QWidget* AParent, int AY, const QString& AHint) {
    auto* e = new QLineEdit(AParent);
    e->setGeometry(156, AY, 265, 21);
    e->setPlaceholderText(QStringLiteral(" < \"") + AName + u'"' + AHint + QStringLiteral(" >"));
    fieldLabel(AName, AParent, AY);
    return e;
}
} // namespace

TdlgGoogleCal::TdlgGoogleCal(TdmMain* ADM, QWidget* AParent)
    : TdlgPopup(AParent), u_Client(new TGoogleCalClient(this)), u_DM(ADM) {
    setWindowTitle(QStringLiteral("구글캘린더 데이터 연동"));
    setFixedSize(462, 381);

    gxKey = new QGroupBox(QStringLiteral(" 인증키 가져오기 "), this);
    gxKey->setGeometry(12, 16, 437, 153);
    edID = textEdit(QStringLiteral("클라이언트 ID"), gxKey, 24, QStringLiteral("를 입력하세요!"));
    edPasswd = textEdit(QStringLiteral("클라이언트 보안비밀"), gxKey, 52,
                        QStringLiteral("을 입력하세요!"));
    // The secret is shown in clear only while it is being edited.
    edPasswd->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    edURI = textEdit(QStringLiteral("URI 리디렉션"), gxKey, 80, QStringLiteral("을 입력하세요!"));
    btnGetKey = new QPushButton(style()->standardIcon(QStyle::SP_DirOpenIcon),
                                QStringLiteral("웹브라우저에서 인증키 보기"), gxKey);
    btnGetKey->setGeometry(156, 108, 265, 29);
    btnGetKey->setFlat(true);

    gxData = new QGroupBox(QStringLiteral(" 구글캘린더 자료 처리 "), this);
    gxData->setGeometry(12, 180, 437, 189);
    fieldLabel(QStringLiteral("일 정 일 자"), gxData, 24);
    dteFrom = new QDateEdit(gxData);
    dteTo = new QDateEdit(gxData);
    for (auto [e, x] : {std::pair{dteFrom, 156}, std::pair{dteTo, 256}}) {
        e->setGeometry(x, 24, 89, 21);
        e->setAlignment(Qt::AlignCenter);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
    }
    auto* tilde = new QLabel(QStringLiteral("~"), gxData);
    tilde->setGeometry(245, 24, 11, 21);
    tilde->setAlignment(Qt::AlignCenter);
    edEMail = textEdit(QStringLiteral("e-Mail 주소"), gxData, 52, QStringLiteral("를 입력하세요!"));
    edKey =
        textEdit(QStringLiteral("인증키 ( 1 회용 )"), gxData, 80, QStringLiteral("를 입력하세요!"));
    btnRcv = new QPushButton(style()->standardIcon(QStyle::SP_ArrowDown),
                             QStringLiteral("구글캘린더에서 일정 가져오기"), gxData);
    btnRcv->setGeometry(156, 108, 265, 29);
    btnSnd = new QPushButton(style()->standardIcon(QStyle::SP_ArrowUp),
                             QStringLiteral("구글캘린더에 일정 등록하기\u3000"), gxData);
    btnSnd->setGeometry(156, 144, 265, 29);
    for (QPushButton* b : {btnRcv, btnSnd})
        b->setFlat(true);

    // stands over the fields while requests run
    pnProgress = new QFrame(this);
    // Spans y 156 to 220, over the bottom of the key group and the top of the data group; the
    // raise in UP_Begin keeps it above both.
    pnProgress->setGeometry(12, 156, 437, 64);
    pnProgress->setFrameShape(QFrame::Box);
    pnProgress->setAutoFillBackground(true);
    lbProgress = new QLabel(pnProgress);
    lbProgress->setGeometry(8, 8, 421, 20);
    lbProgress->setAlignment(Qt::AlignCenter);
    btnCancel = new QPushButton(QStringLiteral("취소"), pnProgress);
    btnCancel->setGeometry(168, 32, 100, 25);
    pnProgress->hide();

    connect(btnCancel, &QPushButton::clicked, this, &TdlgGoogleCal::btnCancelClick);
    connect(btnGetKey, &QPushButton::clicked, this, &TdlgGoogleCal::btnGetKeyClick);
    connect(btnRcv, &QPushButton::clicked, this, &TdlgGoogleCal::btnRcvClick);
    connect(btnSnd, &QPushButton::clicked, this, &TdlgGoogleCal::btnSndClick);
    // Applied after each edit, so a bare account name already has the mail domain before any
    // request uses it.
    connect(edEMail, &QLineEdit::editingFinished, this,
            [this] { edEMail->setText(UF_CompleteEMail(edEMail->text())); });
    // Runs inside UF_ListEvents after each page, showing the page number and the running event
    // total.
    u_Client->OnPage = [this](int APage, qsizetype AEvents) {
        UP_Progress(
            QStringLiteral("일정 목록 %1쪽을 읽었습니다 (일정 %2건)").arg(APage).arg(AEvents));
    };
    // The base title, kept so that UP_Step and UP_End can rebuild the caption.
    u_Caption = windowTitle();
}

void TdlgGoogleCal::showEvent(QShowEvent* AEvent) {
    TdlgPopup::showEvent(AEvent);
    // Fields are filled on the first show only; later shows keep whatever the user typed.
    if (u_Shown) return;
    u_Shown = true;
    // The default period runs from seven days ago through today.
    dteTo->setDate(UF_Today());
    dteFrom->setDate(UF_Today().addDays(-7));
    // Slots 2 to 5 are the ones UF_SaveOnLeave writes back; only the secret is read with the flag
    // set to true and written through UF_EncodeSecret.
    edID->setText(u_DM->UF_GetBaseValue(this, false, 2));
    edPasswd->setText(u_DM->UF_GetBaseValue(this, true, 3));
    edURI->setText(u_DM->UF_GetBaseValue(this, false, 4));
    edEMail->setText(u_DM->UF_GetBaseValue(this, false, 5));
}

void TdlgGoogleCal::btnGetKeyClick() {
    const QString caption = windowTitle();
    // The first of the three fields that is empty stops the click with a message and receives the
    // focus.
    for (auto [edit, text] :
         {std::pair{edID, QStringLiteral("\"클라이언트 ID\"를 입력하세요!")},
          std::pair{edPasswd, QStringLiteral("\"클라이언트 보안비밀\"를 입력하세요!")},
          std::pair{edURI, QStringLiteral("\"URI 리디렉션\"를 입력하세요!")}})
        if (edit->text().isEmpty()) {
            UP_MsgError(this, caption, text);
            edit->setFocus();
            return;
        }
    const QString url = UF_AuthUrl(edID->text(), edURI->text());
    UF_OpenWebPage(this, caption, url);
    // Marks the credentials for saving when the dialog is left, even if no import or export
    // follows.
    u_Mark = true;
    edKey->setFocus();
}

bool TdlgGoogleCal::UF_PeriodOk() {
    // Equal dates are allowed and form a one-day period.
    if (dteTo->date() >= dteFrom->date()) return true;
    UP_MsgError(this, windowTitle(), QStringLiteral("기간 설정이 잘못 되었습니다!"));
    return false;
}

// Clearing the client's cancel flag keeps a cancel from the previous run from failing this one;
// the disabled groups stop a second run from being started.
void TdlgGoogleCal::UP_Begin(const QString& AStep) {
    u_Busy = true;
    u_Client->UP_Begin();
    gxKey->setEnabled(false);
    gxData->setEnabled(false);
    lbProgress->setText(C_WaitText);
    pnProgress->show();
    pnProgress->raise();
    btnCancel->setFocus();
    UP_Step(AStep);
}

void TdlgGoogleCal::UP_Step(const QString& AStep) {
    setWindowTitle(u_Caption + QStringLiteral(" - ") + AStep);
}

void TdlgGoogleCal::UP_Progress(const QString& AText) {
    lbProgress->setText(AText);
}

void TdlgGoogleCal::UP_End() {
    pnProgress->hide();
    gxKey->setEnabled(true);
    gxData->setEnabled(true);
    setWindowTitle(u_Caption);
    u_Busy = false;
}

// Only asks for a stop; the running operation unwinds through its own error path with Cancelled
// set, and UP_End then hides the panel.
void TdlgGoogleCal::btnCancelClick() {
    lbProgress->setText(QStringLiteral("취소하는 중입니다..."));
    u_Client->UP_Cancel();
}

// accept and reject end here, so while a run is busy either one becomes a cancel and the dialog
// stays open until the run unwinds.
void TdlgGoogleCal::done(int AResult) {
    if (u_Busy) {
        btnCancelClick();
        return;
    }
    TdlgPopup::done(AResult);
}

// A cancelled error shows nothing; otherwise the panel is hidden and the message joins AHead with
// the user text, passing Detail separately.
void TdlgGoogleCal::UP_Fail(const QString& AHead, const TGoogleCalError& AError) {
    if (AError.Cancelled) return;
    pnProgress->hide();
    UP_MsgError(this, windowTitle(), AHead + AError.Text, AError.Detail);
}

bool TdlgGoogleCal::UF_Login() {
    TGoogleCalError err;
    // Code, ID and redirect are trimmed; the secret is passed exactly as typed.
    if (u_Client->UF_Login(edKey->text().trimmed(), edID->text().trimmed(), edPasswd->text(),
                           edURI->text().trimmed(), err))
        return true;
    UP_Fail(QStringLiteral("로그인 오류!\r\n"), err);
    return false;
}

void TdlgGoogleCal::btnRcvClick() {
    if (u_Busy || !UF_PeriodOk()) return;
    if (UF_MsgYesNo(this, btnRcv->text(), kRcvAsk, false) != C_IdYes) return;
    UP_Begin(QStringLiteral("Login"));
    if (UF_Login()) {
        UP_Step(QStringLiteral("Insert Data"));
        // End date first, matching UP_RcvData's parameter order.
        UP_RcvData(dteTo->date(), dteFrom->date());
    }
    // Runs whether the login or the import succeeded or not, restoring the fields and the title.
    UP_End();
}

void TdlgGoogleCal::UP_RcvData(const QDate& ATo, const QDate& AFrom) {
    const QString head = QStringLiteral("자료 가져오기 오류!\r\n");
    // every page is read and understood before anything local changes
    QList<QJsonObject> items;
    TGoogleCalError err;
    // Import lists the events without a key.
    if (!u_Client->UF_ListEvents(edEMail->text(), AFrom, ATo, QString(), items, err))
        return UP_Fail(head, err);
    QMap<QDate, QStringList> days;
    try {
        // Groups the events into lines per day within the period; an exception here is reported
        // before any database change.
        days = UF_GroupEvents(items, AFrom, ATo);
    } catch (const std::exception& e) {
        return UP_Fail(
            head, {QStringLiteral("일정을 읽을 수 없습니다!"), QString::fromUtf8(e.what()), false});
    }
    if (days.isEmpty()) {
        pnProgress->hide();
        UP_MsgInfo(this, btnRcv->text(), QStringLiteral("구글캘린더에 등록된 일정이 없습니다!"));
        return;
    }
    UP_Progress(QStringLiteral("%1일의 일정을 저장하고 있습니다").arg(days.size()));
    TDatabase& db = u_DM->dbMain;
    bool changed = false;
    try {
        // a day that has a schedule gets the lines it lacks: the day is one row
        TTransaction tx(db);
        // Each query is prepared once and rerun for every day with new parameters.
        TQuery sel(&db);
        sel.SQL =
            QStringList{QStringLiteral("SELECT cont FROM pims_sch WHERE sch_date = :sch_date")};
        TQuery upd(&db);
        upd.SQL = QStringList{
            QStringLiteral("UPDATE pims_sch SET cont = :cont WHERE sch_date = :sch_date")};
        TQuery ins(&db);
        ins.SQL = QStringList{QStringLiteral("INSERT INTO pims_sch ( sch_date, cont, bg_color ) "
                                             "VALUES ( :sch_date, :cont, :bg_color )")};
        for (auto it = days.cbegin(); it != days.cend(); ++it) {
            // Closed before rebinding, since the same query is reopened for every day.
            sel.Close();
            sel.SetParam(QStringLiteral("sch_date"), it.key());
            sel.Open();
            // With no row for the day, a new row is inserted whose text is the day's lines merged
            // into empty text.
            if (sel.Eof()) {
                ins.SetParam(QStringLiteral("sch_date"), it.key());
                ins.SetParam(QStringLiteral("cont"), UF_MergeLines(QString(), it.value()));
                ins.SetParam(QStringLiteral("bg_color"), 16777215);
                ins.ExecSQL();
                changed = true;
                continue;
            }
            const QString old = sel.Fields(0).AsString();
            const QString merged = UF_MergeLines(old, it.value());
            // A day whose merge adds nothing is not written and does not count as a change.
            if (merged == old) continue;
            upd.SetParam(QStringLiteral("sch_date"), it.key());
            upd.SetParam(QStringLiteral("cont"), merged);
            upd.ExecSQL();
            changed = true;
        }
        sel.Close();
        // Commit is reached only after every day has been processed; any exception before it skips
        // the commit and goes to the error path.
        tx.Commit();
    } catch (const std::exception& e) {
        return UP_Fail(head, {QStringLiteral("일정을 저장하지 못했습니다!"),
                              QString::fromUtf8(e.what()), false});
    }
    // r_OK only ever goes from false to true, so an earlier change stays recorded even when this
    // run changed nothing.
    r_OK = r_OK || changed;
    u_Mark = true;
    pnProgress->hide();
    UP_MsgInfo(this, btnRcv->text(),
               QStringLiteral("Larkspur Diary에 일정이 성공적으로 등록되었습니다!"));
}

void TdlgGoogleCal::btnSndClick() {
    if (u_Busy || !UF_PeriodOk()) return;
    if (UF_MsgYesNo(this, btnSnd->text(), kSndAsk, false) != C_IdYes) return;
    UP_Begin(QStringLiteral("Login"));
    UP_SndAll(dteTo->date(), dteFrom->date());
    UP_End();
}

// Reads the local lines, then logs in, lists the period's online events, and lets UF_PlanExport
// decide which lines to insert, which event ids to delete and how many to keep.
void TdlgGoogleCal::UP_SndAll(const QDate& ATo, const QDate& AFrom) {
    QList<TCalLine> lines;
    try {
        TQuery q(&u_DM->dbMain);
        // Both bounds are quoted literals in the BETWEEN, so the period includes both ends.
        q.SQL = QStringList{QStringLiteral("SELECT sch_date, cont FROM pims_sch"),
                            QStringLiteral("WHERE sch_date BETWEEN ") +
                                UF_QuotedStr(AFrom.toString(QStringLiteral("yyyy-MM-dd"))),
                            QStringLiteral("AND ") +
                                UF_QuotedStr(ATo.toString(QStringLiteral("yyyy-MM-dd"))),
                            QStringLiteral("ORDER BY sch_date")};
        q.Open();
        // Each row's text is split by UF_ScheduleLines, and every line becomes one TCalLine
        // carrying the row's date.
        for (q.First(); !q.Eof(); q.Next())
            for (const QString& line : UF_ScheduleLines(q.Fields(1).AsString()))
                lines << TCalLine{q.Fields(0).AsDate(), line};
    } catch (const std::exception& e) {
        pnProgress->hide();
        UP_ShowDbError(this, e);
        return;
    }
    // With nothing local to send, the run stops before login, so the one-time code is not used.
    if (lines.isEmpty()) {
        pnProgress->hide();
        UP_MsgInfo(this, btnSnd->text(),
                   QStringLiteral("Larkspur Diary에 등록된 일정이 없습니다!"));
        return;
    }
    // UF_Login shows its own failure.
    if (!UF_Login()) return;

    // what is online now decides what to send: a stopped export runs again
    UP_Step(QStringLiteral("Read Data"));
    const QString listHead = QStringLiteral("자료 삭제 오류!\r\n");
    QList<QJsonObject> online;
    TGoogleCalError err;
    // Unlike import, export passes the key field's text to the list query.
    if (!u_Client->UF_ListEvents(edEMail->text(), AFrom, ATo, edKey->text().trimmed(), online, err))
        return UP_Fail(listHead, err);
    TExportPlan plan;
    try {
        plan = UF_PlanExport(lines, online, AFrom, ATo);
    } catch (const std::exception& e) {
        return UP_Fail(listHead, {QStringLiteral("일정을 읽을 수 없습니다!"),
                                  QString::fromUtf8(e.what()), false});
    }

    // every new event first: nothing goes before its replacement is there
    UP_Step(QStringLiteral("Insert Data"));
    // The first failed insert ends the run with its error shown and no deletion made.
    for (qsizetype i = 0; i < plan.Insert.size(); ++i) {
        UP_Progress(QStringLiteral("일정 등록 %1 / %2").arg(i + 1).arg(plan.Insert.size()));
        if (!UF_SndData(plan.Insert[i].Text, plan.Insert[i].Day)) return;
    }
    UP_Step(QStringLiteral("Delete Data"));
    if (!UF_DelData(plan.DeleteIds)) return;

    u_Mark = true;
    pnProgress->hide();
    UP_MsgInfo(this, btnSnd->text(),
               QStringLiteral("구글캘린더에 일정이 성공적으로 등록되었습니다!\r\n"
                              "( 추가 %1건, 유지 %2건, 삭제 %3건 )")
                   .arg(plan.Insert.size())
                   .arg(plan.Kept)
                   .arg(plan.DeleteIds.size()));
}

// Stops at the first failure, and deletions already done stay done; a 404 or 410 counts as
// deleted.
bool TdlgGoogleCal::UF_DelData(const QStringList& AIds) {
    TGoogleCalError err;
    for (qsizetype i = 0; i < AIds.size(); ++i) {
        UP_Progress(QStringLiteral("일정 삭제 %1 / %2").arg(i + 1).arg(AIds.size()));
        if (!u_Client->UF_DeleteEvent(edEMail->text(), AIds[i], err)) {
            UP_Fail(QStringLiteral("자료 삭제 오류!\r\n"), err);
            return false;
        }
    }
    return true;
}

bool TdlgGoogleCal::UF_SndData(const QString& AText, const QDate& ADate) {
    TGoogleCalError err;
    if (u_Client->UF_CreateEvent(edEMail->text(), AText, ADate, err)) return true;
    UP_Fail(QStringLiteral("자료 등록 오류!\r\n"), err);
    return false;
}

// Nothing is written unless u_Mark is set, which happens after opening the consent page or after a
// completed import or export.
bool TdlgGoogleCal::UF_SaveOnLeave() {
    if (!u_Mark) return true;
    try {
        // the four settings together or none; each write reports its own failure
        TTransaction tx(u_DM->dbMain);
        // The || chain stops at the first failed write and returns before Commit; u_Mark stays
        // set, so a later leave tries again.
        if (!u_DM->UF_ChgBaseValue(this, edID->text().trimmed(), 2) ||
            !u_DM->UF_ChgBaseValue(this, UF_EncodeSecret(edPasswd->text()), 3) ||
            !u_DM->UF_ChgBaseValue(this, edURI->text().trimmed(), 4) ||
            !u_DM->UF_ChgBaseValue(this, edEMail->text().trimmed(), 5))
            return false;
        tx.Commit();
    } catch (const std::exception& e) {
        UP_ShowDbError(this, e);
        return false;
    }
    u_Mark = false;
    return true;
}
