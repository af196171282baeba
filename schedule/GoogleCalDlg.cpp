#include "schedule/GoogleCalDlg.h"

#include "core/MainDM.h"
#include "core/db/Transaction.h"
#include "core/lib/Clock.h"
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"
#include "schedule/GoogleCal.h"

#include <QDateEdit>
#include <QDesktopServices>
#include <QGroupBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QUrl>

namespace {
const QString kRcvAsk =
    QStringLiteral("구글캘린더에서 일정을 가져오시겠습니까? (기념일 제외)\r\n"
                   "※ Larkspur Diary의 지정된 기간내 일정이 구글캘린더의 일정으로 변경됩니다!");
const QString kSndAsk =
    QStringLiteral("구글캘린더에 일정을 등록하시겠습니까? (기념일 제외)\r\n"
                   "※ 구글캘린더의 지정된 기간내 일정이 Larkspur Diary의 일정으로 변경됩니다!");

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

    connect(btnGetKey, &QPushButton::clicked, this, &TdlgGoogleCal::btnGetKeyClick);
    connect(btnRcv, &QPushButton::clicked, this, &TdlgGoogleCal::btnRcvClick);
    connect(btnSnd, &QPushButton::clicked, this, &TdlgGoogleCal::btnSndClick);
    connect(edEMail, &QLineEdit::editingFinished, this,
            [this] { edEMail->setText(UF_CompleteEMail(edEMail->text())); });
    u_Client->OnPage = [](int APage) {
        UP_ShowWait(C_WaitText + QStringLiteral(" (%1쪽)").arg(APage));
    };
    u_Caption = windowTitle();
}

void TdlgGoogleCal::showEvent(QShowEvent* AEvent) {
    TdlgPopup::showEvent(AEvent);
    if (u_Shown) return;
    u_Shown = true;
    dteTo->setDate(UF_Today());
    dteFrom->setDate(UF_Today().addDays(-7));
    edID->setText(u_DM->UF_GetBaseValue(this, false, 2));
    edPasswd->setText(u_DM->UF_GetBaseValue(this, true, 3));
    edURI->setText(u_DM->UF_GetBaseValue(this, false, 4));
    edEMail->setText(u_DM->UF_GetBaseValue(this, false, 5));
}

void TdlgGoogleCal::btnGetKeyClick() {
    const QString caption = windowTitle();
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
    if (!QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode)))
        UP_MsgError(this, caption,
                    QStringLiteral("웹브라우저를 열 수 없습니다!\r\n"
                                   "다음 주소를 웹브라우저에서 열어 주세요."),
                    url);
    u_Mark = true;
    edKey->setFocus();
}

bool TdlgGoogleCal::UF_PeriodOk() {
    if (dteTo->date() >= dteFrom->date()) return true;
    UP_MsgError(this, windowTitle(), QStringLiteral("기간 설정이 잘못 되었습니다!"));
    return false;
}

void TdlgGoogleCal::UP_Wait(const QString& AStep) {
    UP_ShowWait(C_WaitText);
    setWindowTitle(u_Caption + QStringLiteral(" - ") + AStep);
}

void TdlgGoogleCal::UP_EndWait() {
    UP_HideWait();
    setWindowTitle(u_Caption);
}

bool TdlgGoogleCal::UF_Login() {
    QString err;
    if (u_Client->UF_Login(edKey->text().trimmed(), edID->text().trimmed(), edPasswd->text(),
                           edURI->text().trimmed(), err))
        return true;
    UP_HideWait();
    UP_MsgError(this, windowTitle(), QStringLiteral("로그인 오류!\r\n") + err);
    return false;
}

void TdlgGoogleCal::btnRcvClick() {
    if (!UF_PeriodOk()) return;
    if (UF_MsgYesNo(this, btnRcv->text(), kRcvAsk, false) != C_IdYes) return;
    UP_Wait(QStringLiteral("Login"));
    if (UF_Login()) {
        setWindowTitle(u_Caption + QStringLiteral(" - Insert Data"));
        UP_RcvData(dteTo->date(), dteFrom->date());
    }
    UP_EndWait();
}

void TdlgGoogleCal::UP_RcvData(const QDate& ATo, const QDate& AFrom) {
    auto fail = [this](const QString& AWhy) {
        UP_HideWait();
        UP_MsgError(this, windowTitle(), QStringLiteral("자료 가져오기 오류!\r\n") + AWhy);
    };
    // every page is read and understood before anything local changes
    QList<QJsonObject> items;
    QString err;
    if (!u_Client->UF_ListEvents(edEMail->text(), AFrom, ATo, QString(), items, err))
        return fail(err);
    QMap<QDate, QString> days;
    try {
        days = UF_GroupEvents(items);
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }
    if (days.isEmpty()) {
        UP_HideWait();
        UP_MsgInfo(this, btnRcv->text(), QStringLiteral("구글캘린더에 등록된 일정이 없습니다!"));
        return;
    }
    TDatabase& db = u_DM->dbMain;
    try {
        TTransaction tx(db);
        TQuery q(&db);
        q.SQL = QStringList{QStringLiteral("DELETE FROM pims_sch"),
                            QStringLiteral("WHERE sch_date BETWEEN ") +
                                UF_QuotedStr(AFrom.toString(QStringLiteral("yyyy-MM-dd"))),
                            QStringLiteral("AND ") +
                                UF_QuotedStr(ATo.toString(QStringLiteral("yyyy-MM-dd")))};
        q.ExecSQL();
        q.SQL = QStringList{QStringLiteral("INSERT INTO pims_sch ( sch_date, cont, bg_color ) "
                                           "VALUES ( :sch_date, :cont, :bg_color )")};
        for (auto it = days.cbegin(); it != days.cend(); ++it) {
            q.SetParam(QStringLiteral("sch_date"), it.key());
            q.SetParam(QStringLiteral("cont"), it.value());
            q.SetParam(QStringLiteral("bg_color"), 16777215);
            q.ExecSQL();
        }
        tx.Commit();
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }
    r_OK = true;
    u_Mark = true;
    UP_HideWait();
    UP_MsgInfo(this, btnRcv->text(),
               QStringLiteral("Larkspur Diary에 일정이 성공적으로 등록되었습니다!"));
}

void TdlgGoogleCal::btnSndClick() {
    if (!UF_PeriodOk()) return;
    if (UF_MsgYesNo(this, btnSnd->text(), kSndAsk, false) != C_IdYes) return;
    UP_ShowWait(C_WaitText);
    QList<QPair<QDate, QString>> rows;
    try {
        TQuery q(&u_DM->dbMain);
        q.SQL =
            QStringList{QStringLiteral("SELECT sch_date, cont FROM pims_sch"),
                        QStringLiteral("WHERE sch_date BETWEEN ") +
                            UF_QuotedStr(dteFrom->date().toString(QStringLiteral("yyyy-MM-dd"))),
                        QStringLiteral("AND ") +
                            UF_QuotedStr(dteTo->date().toString(QStringLiteral("yyyy-MM-dd"))),
                        QStringLiteral("ORDER BY sch_date")};
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            rows << qMakePair(q.Fields(0).AsDate(), q.Fields(1).AsString());
    } catch (const std::exception& e) {
        UP_EndWait();
        UP_ShowDbError(this, e);
        return;
    }
    if (rows.isEmpty()) {
        UP_EndWait();
        UP_MsgInfo(this, btnSnd->text(),
                   QStringLiteral("Larkspur Diary에 등록된 일정이 없습니다!"));
        return;
    }
    setWindowTitle(u_Caption + QStringLiteral(" - Login"));
    if (!UF_Login()) return UP_EndWait();
    setWindowTitle(u_Caption + QStringLiteral(" - Delete Data"));
    if (!UF_DelData(dteTo->date(), dteFrom->date())) return UP_EndWait();
    setWindowTitle(u_Caption + QStringLiteral(" - Insert Data"));
    for (const auto& [day, text] : rows)
        for (const QString& line : UF_ScheduleLines(text))
            if (!UF_SndData(line, day)) return UP_EndWait();
    u_Mark = true;
    UP_HideWait();
    UP_MsgInfo(this, btnSnd->text(),
               QStringLiteral("구글캘린더에 일정이 성공적으로 등록되었습니다!"));
    UP_EndWait();
}

bool TdlgGoogleCal::UF_DelData(const QDate& ATo, const QDate& AFrom) {
    auto fail = [this](const QString& AWhy) {
        UP_HideWait();
        UP_MsgError(this, windowTitle(), QStringLiteral("자료 삭제 오류!\r\n") + AWhy);
        return false;
    };
    // the whole list first: deleting while paging would shift the pages
    QList<QJsonObject> items;
    QString err;
    if (!u_Client->UF_ListEvents(edEMail->text(), AFrom, ATo, edKey->text().trimmed(), items, err))
        return fail(err);
    int done = 0;
    for (const QJsonObject& item : items) {
        const QString id = item.value(QStringLiteral("id")).toString();
        if (id.isEmpty()) continue;
        if (!u_Client->UF_DeleteEvent(edEMail->text(), id, err)) return fail(err);
        if (++done % 20 == 0)
            UP_ShowWait(C_WaitText + QStringLiteral(" (%1/%2)").arg(done).arg(items.size()));
    }
    return true;
}

bool TdlgGoogleCal::UF_SndData(const QString& AText, const QDate& ADate) {
    QString err;
    if (u_Client->UF_CreateEvent(edEMail->text(), AText, ADate, err)) return true;
    UP_HideWait();
    UP_MsgError(this, windowTitle(), QStringLiteral("자료 등록 오류!\r\n") + err);
    return false;
}

bool TdlgGoogleCal::UF_SaveOnLeave() {
    if (!u_Mark) return true;
    try {
        // the four settings together or none; each write reports its own failure
        TTransaction tx(u_DM->dbMain);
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
