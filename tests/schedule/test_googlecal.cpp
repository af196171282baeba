#include "core/MainDM.h"
#include "core/lib/Clock.h"
#include "core/lib/LarkLib.h"
#include "schedule/GoogleCal.h"
#include "schedule/GoogleCalDlg.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"
#include "tests/schedule/test_googlecal_server.h"

#include <QDateEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {
const QString kMail = QStringLiteral("lark@gmail.com");
const QString kEvents = QStringLiteral("/calendar/v3/calendars/lark@gmail.com/events");
const QString kInfoNone = QStringLiteral("구글캘린더에 등록된 일정이 없습니다!");
const QString kImported = QStringLiteral("Larkspur Diary에 일정이 성공적으로 등록되었습니다!");
const QString kExported = QStringLiteral("구글캘린더에 일정이 성공적으로 등록되었습니다!");

QJsonObject allDay(const QString& AId, const QString& ASummary, const QString& AStart,
                   const QString& AEnd = {}) {
    QJsonObject o{{"id", AId},
                  {"start", QJsonObject{{"date", AStart}}},
                  {"end", QJsonObject{{"date", AEnd.isEmpty() ? AStart : AEnd}}}};
    if (!ASummary.isNull()) o.insert("summary", ASummary);
    return o;
}
QJsonObject timed(const QString& AId, const QString& ASummary, const QString& AStart) {
    return QJsonObject{{"id", AId},
                       {"summary", ASummary},
                       {"start", QJsonObject{{"dateTime", AStart}}},
                       {"end", QJsonObject{{"dateTime", AStart}}}};
}
} // namespace

// The online calendar as the local server plays it: a token endpoint and
// one calendar's events, listed in pages.
struct TFakeService {
    QList<QJsonObject> events;
    int pageSize = 100;
    int failPage = 0; // this page answers 500
    THttpResponse token{200, R"({"access_token":"tok","token_type":"Bearer","expires_in":3600})"};
    int nextId = 1000;

    THttpResponse operator()(const THttpRequest& r) {
        if (r.Path == QLatin1String("/o/oauth2/token")) return token;
        if (r.Headers.value("authorization") != "Bearer tok") return {401, "{}"};
        if (r.Method == "GET" && r.Path == kEvents) {
            const int page =
                r.Query.queryItemValue(QStringLiteral("pageToken")).isEmpty()
                    ? 1
                    : r.Query.queryItemValue(QStringLiteral("pageToken")).mid(1).toInt();
            if (page == failPage)
                return {500, R"({"error":{"code":500,"message":"Backend Error"}})"};
            QJsonArray items;
            for (qsizetype i = (page - 1) * pageSize;
                 i < std::min<qsizetype>(page * pageSize, events.size()); ++i)
                items << events[i];
            QJsonObject o{{"kind", "calendar#events"}, {"items", items}};
            if (page * pageSize < events.size())
                o.insert("nextPageToken", QStringLiteral("p%1").arg(page + 1));
            return {200, QJsonDocument(o).toJson(QJsonDocument::Compact)};
        }
        if (r.Method == "DELETE" && r.Path.startsWith(kEvents + u'/')) {
            const QString id = r.Path.mid(kEvents.size() + 1);
            for (int i = 0; i < events.size(); ++i)
                if (events[i].value("id").toString() == id) {
                    events.removeAt(i);
                    return {204, {}};
                }
            return {404, R"({"error":{"code":404,"message":"Not Found"}})"};
        }
        if (r.Method == "POST" && r.Path == kEvents) {
            QJsonObject e = QJsonDocument::fromJson(r.Body).object();
            e.insert("id", QString::number(nextId++));
            events << e;
            return {200, QJsonDocument(e).toJson(QJsonDocument::Compact)};
        }
        return {404, "{}"};
    }
};

class TestGoogleCal : public QObject, public TDbFixture {
    Q_OBJECT

    TFakeService service;
    std::unique_ptr<TLocalHttps> server;
    QList<bool> waitShown; // the wait notice, as each request arrived

    void exec(const QString& ASQL) { dm->dbMain.ExecSQL(ASQL); }
    QString schedules() {
        return UF_Scalar(
            dm->dbMain,
            "SELECT group_concat(sch_date || '=' || replace(cont, char(13, 10), '/') "
            "|| '#' || bg_color, ' | ') FROM (SELECT * FROM pims_sch ORDER BY sch_date)");
    }
    QString setting(int ACode) {
        return UF_Scalar(
            dm->dbMain,
            QStringLiteral("SELECT s_value FROM pims_env WHERE gbn = 0 AND base_code = %1")
                .arg(ACode));
    }
    int count(const QByteArray& AMethod, const QString& APathStart) {
        int n = 0;
        for (const THttpRequest& r : server->requests)
            n += r.Method == AMethod && r.Path.startsWith(APathStart);
        return n;
    }
    // Opens the dialog for May 2013, typing the credentials, and works it.
    void run(TScriptedUi& AUi, const std::function<void(TdlgGoogleCal&)>& ADriver,
             bool ATrusting = true, bool* AOK = nullptr) {
        TdlgGoogleCal dlg(dm.get());
        if (ATrusting) dlg.u_Client->Ssl = TLocalHttps::trusting();
        AUi.onModal([&](QDialog*) {
            dlg.edID->setText(QStringLiteral("id-1.apps"));
            dlg.edPasswd->setText(QStringLiteral("s3cr&t/+"));
            dlg.edURI->setText(QStringLiteral("urn:ietf:wg:oauth:2.0:oob"));
            dlg.edEMail->setText(kMail);
            dlg.edKey->setText(QStringLiteral("4/ab+c&d"));
            dlg.dteFrom->setDate(QDate(2013, 5, 1));
            dlg.dteTo->setDate(QDate(2013, 5, 10));
            ADriver(dlg);
            dlg.close();
            return dlg.result();
        });
        UF_ExecModal(&dlg);
        if (AOK) *AOK = dlg.r_OK;
    }
    void importOnce(TScriptedUi& AUi, bool* AOK = nullptr) {
        AUi.answerYes();
        run(
            AUi, [](TdlgGoogleCal& d) { d.btnRcv->click(); }, true, AOK);
    }

private slots:
    void init() {
        UP_OpenDb();
        UP_SetNow(QDateTime(QDate(2013, 5, 10), QTime(9, 0)));
        service = TFakeService();
        waitShown.clear();
        server = std::make_unique<TLocalHttps>([this](const THttpRequest& r) {
            waitShown << UF_WaitVisible();
            return service(r);
        });
        QVERIFY(server->listening());
        QVERIFY(!TLocalHttps::certificate().isNull());
        G_GoogleCalUrls.Auth = server->base() + QStringLiteral("/o/oauth2/auth");
        G_GoogleCalUrls.Token = server->base() + QStringLiteral("/o/oauth2/token");
        G_GoogleCalUrls.Events =
            server->base() + QStringLiteral("/calendar/v3/calendars/<e-Mail>/events");
        exec("INSERT INTO pims_sch (sch_date, cont, bg_color) VALUES ('2013-05-02', 'old', 255)");
        exec("INSERT INTO pims_sch (sch_date, cont, bg_color) VALUES ('2013-05-20', 'later', 255)");
    }
    void cleanup() {
        server.reset();
        UP_CloseDb();
    }

    // Values are form-encoded, so "/", "+" and "&" arrive as typed.
    void encoding() {
        QCOMPARE(UF_UrlEncode(QStringLiteral("2013-05-01T23:59:59+09:00")),
                 QStringLiteral("2013-05-01T23%3a59%3a59%2b09%3a00"));
        QCOMPARE(UF_UrlEncode(QStringLiteral("a b/c&d*@._-$!'()")),
                 QStringLiteral("a+b%2fc%26d*@._-$!'()"));
        QCOMPARE(UF_UrlEncode(QStringLiteral("일")), QStringLiteral("%ec%9d%bc"));
        G_GoogleCalUrls.Auth = QStringLiteral("https://x/o/oauth2/auth");
        QCOMPARE(UF_AuthUrl(QStringLiteral("id&1"), QStringLiteral("http://h/cb?a=1")),
                 QStringLiteral("https://x/o/oauth2/auth?scope=https%3a%2f%2fwww.googleapis.com%2f"
                                "auth%2fcalendar&redirect_uri=http%3a%2f%2fh%2fcb%3fa%3d1"
                                "&response_type=code&client_id=id%261"));
    }

    // The token exchange: a good answer logs in; an HTTP error, an answer that
    // is not JSON or lacks a member fails with the reason and reads nothing.
    void tokenExchange_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reason"); // empty: logged in
        QTest::newRow("good") << 200
                              << QByteArray(R"({"access_token":"tok","token_type":"Bearer"})")
                              << QString();
        QTest::newRow("HTTP error")
            << 400 << QByteArray(R"({"error":"invalid_grant","error_description":"Bad Request"})")
            << QStringLiteral("Bad Request");
        QTest::newRow("not JSON") << 200 << QByteArray("<html>hello</html>")
                                  << QStringLiteral("응답을 읽을 수 없습니다");
        QTest::newRow("no token_type")
            << 200 << QByteArray(R"({"access_token":"tok"})") << QStringLiteral("token_type");
        QTest::newRow("no access_token")
            << 200 << QByteArray(R"({"token_type":"Bearer"})") << QStringLiteral("access_token");
    }
    void tokenExchange() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, reason);
        service.token = {status, body};
        service.events << allDay("e1", "online", "2013-05-03");
        TScriptedUi ui;
        bool ok = false;
        importOnce(ui, &ok);
        QCOMPARE(count("POST", "/o/oauth2/token"), 1);
        const THttpRequest& t = server->requests.first();
        QCOMPARE(t.Body,
                 QByteArray("code=4%2fab%2bc%26d&client_id=id-1.apps&client_secret=s3cr%26t%2f%2b"
                            "&redirect_uri=urn%3aietf%3awg%3aoauth%3a2.0%3aoob"
                            "&grant_type=authorization_code&"));
        QCOMPARE(t.Headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
        if (reason.isEmpty()) {
            QVERIFY(ok);
            QCOMPARE(ui.texts(TUiRequest::Info), QStringList{kImported});
            QCOMPARE(schedules(),
                     QStringLiteral("2013-05-03=online#16777215 | 2013-05-20=later#255"));
        } else {
            QVERIFY(!ok);
            const QStringList errors = ui.texts(TUiRequest::Error);
            QCOMPARE(errors.size(), 1);
            QVERIFY2(errors[0].startsWith(QStringLiteral("로그인 오류!\r\n")) &&
                         errors[0].contains(reason),
                     qPrintable(errors[0]));
            QCOMPARE(count("GET", kEvents), 0);
            QCOMPARE(schedules(), QStringLiteral("2013-05-02=old#255 | 2013-05-20=later#255"));
            QCOMPARE(setting(2), QStringLiteral("<none>")); // settings kept only after success
        }
    }

    // Import reads every page, groups events by start day in the service's
    // order, and replaces the period's local schedules.
    void importGroupsByStartDay() {
        service.pageSize = 2;
        service.events << allDay("a", "첫째", "2013-05-01")
                       << timed("b", "둘째", "2013-05-01T21:30:00+09:00")
                       << allDay("c", "사흘", "2013-05-03", "2013-05-06")
                       << allDay("d", QString(), "2013-05-04")
                       << QJsonObject{{"id", "e"}, {"summary", "no start"}}
                       << allDay("f", "마지막", "2013-05-10");
        TScriptedUi ui;
        bool ok = false;
        importOnce(ui, &ok);
        QVERIFY(ok);
        QCOMPARE(ui.texts(TUiRequest::YesNo).size(), 1);
        QCOMPARE(ui.shown[1].kind, TUiRequest::YesNo);
        QCOMPARE(ui.shown[1].caption, QStringLiteral("구글캘린더에서 일정 가져오기"));
        QCOMPARE(ui.texts(TUiRequest::Info), QStringList{kImported});
        QCOMPARE(schedules(),
                 QStringLiteral("2013-05-01=첫째/둘째#16777215 | 2013-05-03=사흘#16777215 | "
                                "2013-05-04=#16777215 | 2013-05-10=마지막#16777215 | "
                                "2013-05-20=later#255"));
        QCOMPARE(count("GET", kEvents), 3);
        // the wait notice stands while the requests run, and goes
        QCOMPARE(waitShown, QList<bool>(4, true));
        QVERIFY(!UF_WaitVisible());
        const THttpRequest& list = server->requests[1];
        QVERIFY(list.Target.contains(
            QStringLiteral(
                "?orderBy=startTime&singleEvents=true&timeMax=2013-05-10T23%3a59%3a59%2b09%3a00"
                "&timeMin=2013-05-01T00%3a00%3a00%2b09%3a00"),
            Qt::CaseInsensitive));
        QVERIFY(!list.Target.contains(QStringLiteral("key=")));
        QCOMPARE(server->requests[3].Query.queryItemValue("pageToken"), QStringLiteral("p3"));
    }

    // Nothing online: the local schedules stay as they are.
    void emptyPeriodKeepsLocal() {
        TScriptedUi ui;
        bool ok = true;
        importOnce(ui, &ok);
        QVERIFY(!ok);
        QCOMPARE(ui.texts(TUiRequest::Info), QStringList{kInfoNone});
        QCOMPARE(schedules(), QStringLiteral("2013-05-02=old#255 | 2013-05-20=later#255"));
        QCOMPARE(setting(2), QStringLiteral("<none>"));
    }

    // A page that fails, or an event whose start cannot be read, changes nothing locally.
    void failedImportChangesNothing_data() {
        QTest::addColumn<bool>("badDate");
        QTest::newRow("second page fails") << false;
        QTest::newRow("unreadable start") << true;
    }
    void failedImportChangesNothing() {
        QFETCH(bool, badDate);
        service.pageSize = 2;
        service.events << allDay("a", "x", "2013-05-01") << allDay("b", "y", "2013-05-02")
                       << allDay("c", "z", badDate ? "05/03/2013" : "2013-05-03");
        if (!badDate) service.failPage = 2;
        TScriptedUi ui;
        bool ok = true;
        importOnce(ui, &ok);
        QVERIFY(!ok);
        const QStringList errors = ui.texts(TUiRequest::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].startsWith(QStringLiteral("자료 가져오기 오류!\r\n")),
                 qPrintable(errors[0]));
        QVERIFY(errors[0].contains(badDate ? QStringLiteral("05/03/2013")
                                           : QStringLiteral("Backend Error")));
        QCOMPARE(schedules(), QStringLiteral("2013-05-02=old#255 | 2013-05-20=later#255"));
        QCOMPARE(ui.shown.last().caption, QStringLiteral("구글캘린더 데이터 연동 - Insert Data"));
    }

    // Export deletes the period's online events on every page, then creates
    // one all-day event per non-empty line.
    void exportReplacesOnline() {
        exec("UPDATE pims_sch SET cont = 'one' || char(13, 10) || char(13, 10) || 'three' "
             "WHERE sch_date = '2013-05-02'");
        exec("INSERT INTO pims_sch (sch_date, cont, bg_color) VALUES ('2013-05-05', '\"따옴표\" \\ "
             "끝', 0)");
        service.pageSize = 2;
        for (int i = 0; i < 5; ++i)
            service.events << allDay(QStringLiteral("old%1").arg(i), "x",
                                     "2013-05-0" + QString::number(i + 1));
        TScriptedUi ui;
        ui.answerYes();
        bool ok = true;
        run(
            ui, [](TdlgGoogleCal& d) { d.btnSnd->click(); }, true, &ok);
        QVERIFY(!ok); // nothing local changed
        QCOMPARE(ui.texts(TUiRequest::Info), QStringList{kExported});
        QCOMPARE(count("DELETE", kEvents), 5);
        QCOMPARE(count("GET", kEvents), 3);
        // (the address is sent with upper-case hex digits)
        QVERIFY2(server->requests[1].Target.contains(QStringLiteral("&&key=4%2fab%2bc%26d"),
                                                     Qt::CaseInsensitive),
                 qPrintable(server->requests[1].Target));
        QList<QByteArray> created;
        for (const THttpRequest& r : server->requests)
            if (r.Method == "POST" && r.Path == kEvents) created << r.Body;
        QCOMPARE(
            created,
            (QList<QByteArray>{
                R"({"summary":"one","start":{"date":"2013-05-02"},"end":{"date":"2013-05-02"}})",
                R"({"summary":"three","start":{"date":"2013-05-02"},"end":{"date":"2013-05-02"}})",
                QString(
                    R"({"summary":"\"따옴표\" \\ 끝","start":{"date":"2013-05-05"},"end":{"date":"2013-05-05"}})")
                    .toUtf8()}));
        QCOMPARE(service.events.size(), 3);
        QCOMPARE(schedules(),
                 QStringLiteral("2013-05-02=one//three#255 | 2013-05-05=\"따옴표\" \\ 끝#0 | "
                                "2013-05-20=later#255"));
    }

    // Export errors stop with the step's message.
    void exportErrors() {
        service.failPage = 1;
        TScriptedUi ui;
        ui.answerYes();
        run(ui, [](TdlgGoogleCal& d) { d.btnSnd->click(); });
        QCOMPARE(ui.texts(TUiRequest::Error).size(), 1);
        QVERIFY(ui.texts(TUiRequest::Error)[0].startsWith(QStringLiteral("자료 삭제 오류!\r\n")));
        QCOMPARE(count("POST", kEvents), 0);

        // nothing local in the period: the service is not contacted
        exec("DELETE FROM pims_sch");
        server->requests.clear();
        TScriptedUi ui2;
        ui2.answerYes();
        run(ui2, [](TdlgGoogleCal& d) { d.btnSnd->click(); });
        QCOMPARE(ui2.texts(TUiRequest::Info),
                 QStringList{QStringLiteral("Larkspur Diary에 등록된 일정이 없습니다!")});
        QVERIFY(server->requests.isEmpty());
    }

    // One login per opening: the second operation reuses the token.
    void tokenReusedWithinOneOpening() {
        service.events << allDay("a", "x", "2013-05-03");
        TScriptedUi ui;
        ui.answerYes();
        ui.answerYes();
        run(ui, [](TdlgGoogleCal& d) {
            d.btnRcv->click();
            d.btnSnd->click();
        });
        QCOMPARE(count("POST", "/o/oauth2/token"), 1);
        QCOMPARE(ui.texts(TUiRequest::Info), (QStringList{kImported, kExported}));
    }

    // The settings are stored only after an operation succeeded, the secret scrambled.
    void settingsAfterSuccess() {
        TScriptedUi ui;
        run(ui, [](TdlgGoogleCal&) {});
        QCOMPARE(setting(2), QStringLiteral("<none>"));

        service.events << allDay("a", "x", "2013-05-03");
        TScriptedUi ui2;
        importOnce(ui2);
        QCOMPARE(setting(2), QStringLiteral("id-1.apps"));
        QVERIFY(setting(3) != QStringLiteral("s3cr&t/+"));
        QCOMPARE(UF_DecodeSecret(setting(3)), QStringLiteral("s3cr&t/+"));
        QCOMPARE(setting(4), QStringLiteral("urn:ietf:wg:oauth:2.0:oob"));
        QCOMPARE(setting(5), kMail);

        // the next opening shows them
        TScriptedUi ui3;
        TdlgGoogleCal dlg(dm.get());
        QString shown;
        ui3.onModal([&](QDialog*) {
            shown = dlg.edID->text() + u'|' + dlg.edPasswd->text() + u'|' + dlg.edURI->text() +
                    u'|' + dlg.edEMail->text() + u'|' + dlg.dteFrom->date().toString(Qt::ISODate) +
                    u'|' + dlg.dteTo->date().toString(Qt::ISODate);
            dlg.close();
            return 0;
        });
        UF_ExecModal(&dlg);
        QCOMPARE(shown, QStringLiteral("id-1.apps|s3cr&t/+|urn:ietf:wg:oauth:2.0:oob|") + kMail +
                            QStringLiteral("|2013-05-03|2013-05-10"));
    }

    // A refused settings save keeps the dialog open unless the user drops them.
    void refusedSettingsSave() {
        service.events << allDay("a", "x", "2013-05-03");
        exec("CREATE TRIGGER refuse BEFORE INSERT ON pims_env BEGIN SELECT RAISE(ABORT,'refused'); "
             "END");
        TScriptedUi ui;
        ui.answerYes(); // import
        ui.answerNo();  // do not leave without saving
        ui.answerYes(); // then leave
        bool visibleAfterNo = false;
        run(ui, [&](TdlgGoogleCal& d) {
            d.btnRcv->click();
            d.close();
            visibleAfterNo = d.isVisible();
        });
        QVERIFY(visibleAfterNo);
        QCOMPARE(ui.texts(TUiRequest::YesNo).size(), 3);
        QCOMPARE(ui.texts(TUiRequest::YesNo)[1], C_CloseUnsavedText);
        QCOMPARE(setting(2), QStringLiteral("<none>"));
    }

    // A bare account name gets the mail domain when the field is left.
    void emailCompletion_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        QTest::newRow("bare with blanks") << " lark "
                                          << "lark@gmail.com";
        QTest::newRow("bare") << "lark"
                              << "lark@gmail.com";
        QTest::newRow("with @") << "me@example.org"
                                << "me@example.org";
        QTest::newRow("blank") << "  "
                               << "  ";
    }
    void emailCompletion() {
        QFETCH(QString, typed);
        QFETCH(QString, result);
        TScriptedUi ui;
        QString after;
        run(ui, [&](TdlgGoogleCal& d) {
            d.edEMail->setFocus();
            d.edEMail->setText(typed);
            QTest::keyClick(d.edEMail, Qt::Key_Tab);
            emit d.edEMail->editingFinished();
            after = d.edEMail->text();
        });
        QCOMPARE(after, result);
    }

    // A certificate the client does not trust is refused before anything is sent.
    void untrustedCertificate() {
        TScriptedUi ui;
        ui.answerYes();
        run(
            ui, [](TdlgGoogleCal& d) { d.btnRcv->click(); }, false);
        const QStringList errors = ui.texts(TUiRequest::Error);
        QCOMPARE(errors.size(), 1);
        // with the reason
        QVERIFY2(errors[0].startsWith(QStringLiteral("로그인 오류!\r\n")) &&
                     errors[0].contains(QStringLiteral("certificate"), Qt::CaseInsensitive),
                 qPrintable(errors[0]));
        QVERIFY(server->requests.isEmpty());
        QCOMPARE(schedules(), QStringLiteral("2013-05-02=old#255 | 2013-05-20=later#255"));
    }

    // Checks before anything is sent: the period and the browser step's fields.
    void inputChecks() {
        TScriptedUi ui;
        QString url;
        run(ui, [&](TdlgGoogleCal& d) {
            d.dteFrom->setDate(QDate(2013, 5, 11));
            d.btnRcv->click();
            d.btnSnd->click();
            d.edURI->clear();
            d.btnGetKey->click();
            d.edURI->setText(QStringLiteral("http://localhost/cb"));
            d.btnGetKey->click(); // no browser here: the address is shown
        });
        QCOMPARE(
            ui.texts(TUiRequest::Error),
            (QStringList{
                QStringLiteral("기간 설정이 잘못 되었습니다!"),
                QStringLiteral("기간 설정이 잘못 되었습니다!"),
                QStringLiteral("\"URI 리디렉션\"를 입력하세요!"),
                QStringLiteral(
                    "웹브라우저를 열 수 없습니다!\r\n다음 주소를 웹브라우저에서 열어 주세요.")}));
        QVERIFY(ui.shown.last().detail.endsWith(QStringLiteral(
            "&redirect_uri=http%3a%2f%2flocalhost%2fcb&response_type=code&client_id=id-1.apps")));
        QVERIFY(server->requests.isEmpty());
        // the browser step marks the settings for saving
        QCOMPARE(setting(4), QStringLiteral("http://localhost/cb"));
    }
};

QTEST_MAIN(TestGoogleCal)
#include "test_googlecal.moc"
