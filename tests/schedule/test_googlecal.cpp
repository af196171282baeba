/*
 * Tests the Google Calendar sync dialog end to end against a local HTTPS server that plays the
 * calendar service, with a scripted UI that answers each message box in turn. Each test runs init
 * first: it opens a fresh database with two local schedules outside and inside May 2013, pins the
 * clock and points the dialog's URLs at the server. The run helper opens the dialog, types the
 * credentials and the period 2013-05-01..2013-05-10, and then calls a driver that clicks buttons.
 * Assertions then read back the recorded requests, the fake service's events, the messages shown
 * and the pims_sch and pims_env tables.
 */
#include "core/MainDM.h"
#include "core/lib/Clock.h"
#include "core/lib/LarkLib.h"
#include "schedule/GoogleCal.h"
#include "schedule/GoogleCalDlg.h"
#include "schedule/GoogleCalRules.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"
#include "tests/schedule/test_googlecal_server.h"

#include <QDateEdit>
#include <QFrame>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <memory>

namespace {
const QString kMail = QStringLiteral("lark@gmail.com");
// Path the fake service answers for listing, inserting and deleting; the dialog must put the typed
// mail into the events URL template to reach it.
const QString kEvents = QStringLiteral("/calendar/v3/calendars/lark@gmail.com/events");
const QString kInfoNone = QStringLiteral("구글캘린더에 등록된 일정이 없습니다!");
const QString kImported = QStringLiteral("Larkspur Diary에 일정이 성공적으로 등록되었습니다!");
const QString kExported = QStringLiteral("구글캘린더에 일정이 성공적으로 등록되었습니다!");
// a title that JSON must escape
const QString kQuoted = QStringLiteral("\"따옴표\" \\ 끝");
// Exact POST body expected for the kQuoted line on 2013-05-05: the quote and backslash escaped by
// JSON, and the end one day later because all-day ends are exclusive.
const QByteArray kQuotedJson =
    QStringLiteral(
        R"({"summary":"\"따옴표\" \\ 끝","start":{"date":"2013-05-05"},"end":{"date":"2013-05-06"}})")
        .toUtf8();
// Text that schedules() yields for the two rows init inserts, used to check that a failed or
// refused operation left the table untouched.
const QString kKept = QStringLiteral("2013-05-02=old#255 | 2013-05-20=later#255");

// Adds one calendar day to an ISO date, e.g. "2013-05-03" gives "2013-05-04".
QString nextDay(const QString& ADay) {
    return QDate::fromString(ADay, Qt::ISODate).addDays(1).toString(Qt::ISODate);
}
// An all-day event; AEnd is the service's exclusive end (the next day when not given).
QJsonObject allDay(const QString& AId, const QString& ASummary, const QString& AStart,
                   const QString& AEnd = {}) {
    // A null summary leaves the member out entirely, which is how the untitled-event case is
    // built; an empty but non-null string would still be inserted.
    QJsonObject o{{"id", AId},
                  {"status", "confirmed"},
                  {"start", QJsonObject{{"date", AStart}}},
                  {"end", QJsonObject{{"date", AEnd.isEmpty() ? nextDay(AStart) : AEnd}}}};
    if (!ASummary.isNull()) o.insert("summary", ASummary);
    return o;
}
QJsonObject timed(const QString& AId, const QString& ASummary, const QString& AStart,
                  const QString& AEnd) {
    return QJsonObject{{"id", AId},
                       {"status", "confirmed"},
                       {"summary", ASummary},
                       {"start", QJsonObject{{"dateTime", AStart}}},
                       {"end", QJsonObject{{"dateTime", AEnd}}}};
}
// Takes the event by value and returns a changed copy, so the same allDay(...) call can be wrapped
// inline.
QJsonObject cancelled(QJsonObject AEvent) {
    AEvent.insert("status", "cancelled");
    return AEvent;
}

// Where an event lies on the time line; all-day events by the Korean clock.
QDateTime bound(const QJsonObject& AWhen) {
    // Date-only events start at 00:00 at offset +09:00, so "2013-05-03" becomes 2013-05-02T15:00Z;
    // dateTime values keep their own offset or Z.
    const QString date = AWhen.value("date").toString();
    if (!date.isEmpty())
        return QDateTime(QDate::fromString(date, Qt::ISODate), QTime(0, 0), Qt::OffsetFromUTC,
                         9 * 3600);
    return QDateTime::fromString(AWhen.value("dateTime").toString(), Qt::ISODate);
}
} // namespace

// The online calendar as the local server plays it, with the service's
// rules: a token endpoint; events listed when they overlap timeMin..timeMax,
// in pages joined by nextPageToken, cancelled ones included; an all-day
// event's end date is exclusive and an empty range is refused. Faults are
// switched on per test.
struct TFakeService {
    // Events held online, in insertion order; list() pages them in this order and POST appends new
    // ones at the end.
    QList<QJsonObject> events;
    // Events per listing page; tests lower it to force nextPageToken chains.
    int pageSize = 100;
    // Each fault page number is 1-based and 0 switches that fault off, since the page computed in
    // list() is never 0.
    int failPage = 0;         // this page answers 500
    int garbagePage = 0;      // this page answers text that is not JSON
    int unauthorisedPage = 0; // from this page on the token is refused
    int stallPage = 0;        // this page is never answered
    int dropInsertFrom = 0;   // from this insert on the connection is dropped
    int inserts = 0;
    // Answer to every token request; tokenExchange replaces it with an error or malformed body.
    THttpResponse token{200, R"({"access_token":"tok","token_type":"Bearer","expires_in":3600})"};
    // Ids given to created events, counting up from here so they never clash with the string ids
    // tests choose.
    int nextId = 1000;

    // Builds a body shaped like the service's error JSON, e.g. error(500, "Backend Error") gives
    // {"error":{"code":500,"message":"Backend Error"}}.
    static THttpResponse error(int AStatus, const char* AMessage) {
        return {AStatus, QStringLiteral(R"({"error":{"code":%1,"message":"%2"}})")
                             .arg(AStatus)
                             .arg(QLatin1String(AMessage))
                             .toUtf8()};
    }
    // Faults are checked before the range is read, in the order stall, refusal, 500, garbage, so a
    // stalled page wins over any other fault on the same page.
    THttpResponse list(const THttpRequest& r) {
        const QString tok = r.Query.queryItemValue("pageToken");
        // The first request has no pageToken and is page 1; later tokens are "p<n>", so "p3" gives
        // page 3.
        const int page = tok.isEmpty() ? 1 : tok.mid(1).toInt();
        // The fourth member is the Stall flag that the server handler in init checks to schedule
        // onStall.
        if (page == stallPage) return {200, {}, {}, true};
        // Refusal applies to this page and every later one, unlike the other faults which hit only
        // their own page.
        if (unauthorisedPage && page >= unauthorisedPage) return error(401, "Invalid Credentials");
        if (page == failPage) return error(500, "Backend Error");
        if (page == garbagePage) return {200, "{\"items\":[{\"id\":"};
        // The dialog sends the offset's "+" as %2b; full decoding restores it so the ISO parse
        // keeps the +09:00 offset.
        const QDateTime min = QDateTime::fromString(
            r.Query.queryItemValue("timeMin", QUrl::FullyDecoded), Qt::ISODate);
        const QDateTime max = QDateTime::fromString(
            r.Query.queryItemValue("timeMax", QUrl::FullyDecoded), Qt::ISODate);
        // Without both bounds the service refuses the listing, so any import or export must send
        // timeMin and timeMax.
        if (!min.isValid() || !max.isValid()) return error(400, "Bad Request");
        QList<QJsonObject> overlapping;
        // Overlap is strict on both sides: an all-day 2013-04-25..2013-05-01 event ends at 05-01
        // 00:00+09, which is not after timeMin, so it is not listed.
        for (const QJsonObject& e : events)
            if (bound(e.value("end").toObject()) > min && bound(e.value("start").toObject()) < max)
                overlapping << e;
        QJsonArray items;
        // Page p covers overlapping indices (p-1)*pageSize up to p*pageSize, cut at the list end;
        // with 10 events and 3 a page, page 4 holds only index 9.
        for (qsizetype i = (page - 1) * pageSize;
             i < std::min<qsizetype>(page * pageSize, overlapping.size()); ++i)
            items << overlapping[i];
        QJsonObject o{{"kind", "calendar#events"}, {"items", items}};
        // A further token is offered only while events remain: 10 events at 3 a page give tokens
        // after pages 1, 2 and 3, so four GETs in all.
        if (page * pageSize < overlapping.size())
            o.insert("nextPageToken", QStringLiteral("p%1").arg(page + 1));
        return {200, QJsonDocument(o).toJson(QJsonDocument::Compact)};
    }
    THttpResponse operator()(const THttpRequest& r) {
        // The token endpoint is answered without an Authorization header, since it is where the
        // token comes from.
        if (r.Path == QLatin1String("/o/oauth2/token")) return token;
        // Every other request must carry exactly the token from the default token body, so a
        // dialog that lost or never got a token is refused with 401.
        if (r.Headers.value("authorization") != "Bearer tok")
            return error(401, "Invalid Credentials");
        if (r.Method == "GET" && r.Path == kEvents) return list(r);
        // The event id is whatever follows "events/" in the path; only an exact match is removed,
        // otherwise 404.
        if (r.Method == "DELETE" && r.Path.startsWith(kEvents + u'/')) {
            const QString id = r.Path.mid(kEvents.size() + 1);
            for (qsizetype i = 0; i < events.size(); ++i)
                if (events[i].value("id").toString() == id) {
                    events.removeAt(i);
                    return {204, {}};
                }
            return error(404, "Not Found");
        }
        if (r.Method == "POST" && r.Path == kEvents) {
            QJsonObject e = QJsonDocument::fromJson(r.Body).object();
            // Like the real service, an event whose end is not after its start is refused, which
            // catches all-day events sent with end equal to start.
            if (!(bound(e.value("end").toObject()) > bound(e.value("start").toObject())))
                return error(400, "The specified time range is empty.");
            // The insert counter only advances while the fault is set; with dropInsertFrom = 4 the
            // first three inserts succeed and the fourth and later get the dropped-connection
            // answer.
            if (dropInsertFrom && ++inserts >= dropInsertFrom) return {0, {}, {}, false, true};
            // The service, not the client, gives the id and the confirmed status, so created
            // events can later be found and deleted by id.
            e.insert("id", QString::number(nextId++));
            e.insert("status", "confirmed");
            events << e;
            return {200, QJsonDocument(e).toJson(QJsonDocument::Compact)};
        }
        return {404, "{}"};
    }
    // "start day=summary" of every event, sorted.
    QStringList online() const {
        // Cancelled events are listed too, so a cancelled event that is never deleted still
        // appears here.
        QStringList out;
        for (const QJsonObject& e : events)
            out << bound(e.value("start").toObject()).date().toString(Qt::ISODate) + u'=' +
                       e.value("summary").toString();
        out.sort();
        return out;
    }
};

// Test class; TDbFixture supplies dm and the database that init opens and cleanup closes.
class TestGoogleCal : public QObject, public TDbFixture {
    Q_OBJECT

    TFakeService service;
    // Recreated in each init so its recorded requests start empty for every test.
    std::unique_ptr<TLocalHttps> server;
    TdlgGoogleCal* current = nullptr; // the dialog under test, while it is open
    QList<bool> progressShown;        // its progress panel, as each request arrived
    // Scheduled by the server handler when a stalled page arrives; reset in init so it cannot leak
    // into the next test.
    std::function<void()> onStall;    // runs once a stalled request has arrived

    void exec(const QString& ASQL) { dm->dbMain.ExecSQL(ASQL); }
    // Renders the whole pims_sch table as "date=lines#bg_color" joined by " | ", in date order,
    // with CRLF line breaks shown as "/".
    QString schedules() {
        return UF_Scalar(
            dm->dbMain,
            "SELECT group_concat(sch_date || '=' || replace(cont, char(13, 10), '/') "
            "|| '#' || bg_color, ' | ') FROM (SELECT * FROM pims_sch ORDER BY sch_date)");
    }
    // Reads one general setting by code; codes 2 to 5 hold the client id, the scrambled secret,
    // the redirect URI and the mail, as settingsAfterSuccess shows.
    QString setting(int ACode) {
        return UF_Scalar(
            dm->dbMain,
            QStringLiteral("SELECT s_value FROM pims_env WHERE gbn = 0 AND base_code = %1")
                .arg(ACode));
    }
    // The bool comparison adds 1 per matching request, counting by method and path prefix.
    int count(const QByteArray& AMethod, const QString& APathStart) {
        int n = 0;
        for (const THttpRequest& r : server->requests)
            n += r.Method == AMethod && r.Path.startsWith(APathStart);
        return n;
    }
    // Opens the dialog for May 2013, typing the credentials, and works it.
    void run(TScriptedUi& AUi, const std::function<void(TdlgGoogleCal&)>& ADriver,
             bool ATrusting = true, bool* AOK = nullptr) {
        // The dialog lives on this stack frame, which is why current is cleared once the modal run
        // returns.
        TdlgGoogleCal dlg(dm.get());
        current = &dlg;
        // Trusting the local server's certificate is the default; untrustedCertificate passes
        // false to see the handshake refused.
        if (ATrusting) dlg.u_Client->ExtraCaPem = TLocalHttps::trusting();
        // The driver runs inside the modal loop, after the fields are filled, so every click sees
        // the typed credentials and period.
        AUi.onModal([&](QDialog*) {
            // The id, secret and key contain "&", "/" and "+" so that the form and query encoding
            // is exercised on each request.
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
        // Returns only after the callback has closed the dialog; message boxes raised on the way
        // are answered by AUi in the order scripted.
        UF_ExecModal(&dlg);
        current = nullptr;
        // r_OK is read after the modal run, when the dialog has finished its work.
        if (AOK) *AOK = dlg.r_OK;
    }
    // Export asks for confirmation first, so one yes is queued before clicking.
    void exportOnce(TScriptedUi& AUi) {
        AUi.answerYes();
        run(AUi, [](TdlgGoogleCal& d) { d.btnSnd->click(); });
    }
    // Bodies of all event inserts, in the order they were sent.
    QList<QByteArray> created() {
        QList<QByteArray> out;
        for (const THttpRequest& r : server->requests)
            if (r.Method == "POST" && r.Path == kEvents) out << r.Body;
        return out;
    }
    // The one error shown, with its detail.
    static QString shownError(const TScriptedUi& AUi) {
        // Only the first error is returned, with its detail between brackets so tests can check
        // both the Korean text and the service's words.
        for (const TUiRequest& r : AUi.shown)
            if (r.kind == TUiRequest::Error) return r.text + QStringLiteral(" [") + r.detail + u']';
        return {};
    }
    // Queues the one confirmation that import asks for, then clicks the import button.
    void importOnce(TScriptedUi& AUi, bool* AOK = nullptr) {
        AUi.answerYes();
        run(
            AUi, [](TdlgGoogleCal& d) { d.btnRcv->click(); }, true, AOK);
    }

private slots:
    void init() {
        UP_OpenDb();
        // The clock is fixed at 2013-05-10 09:00 so date defaults do not depend on when the tests
        // run.
        UP_SetNow(QDateTime(QDate(2013, 5, 10), QTime(9, 0)));
        // A fresh service clears events, faults and counters left by the previous test.
        service = TFakeService();
        progressShown.clear();
        onStall = nullptr;
        // Restores the long idle time, since silentServer shortens it.
        G_GoogleCalIdleMs = 20000;
        server = std::make_unique<TLocalHttps>([this](const THttpRequest& r) {
            // Records, for every request, whether the progress panel was visible at that moment;
            // false when no dialog is open.
            progressShown << (current && current->pnProgress->isVisible());
            THttpResponse a = service(r);
            // Deferred with a zero timer so the callback runs from the event loop after this
            // answer is returned, while the dialog waits on the request.
            if (a.Stall && onStall) QTimer::singleShot(0, this, onStall);
            return a;
        });
        QVERIFY(server->listening());
        QVERIFY(!TLocalHttps::certificate().isNull());
        // The dialog's endpoints are redirected to the local server; the events template keeps its
        // placeholder for the typed mail.
        G_GoogleCalUrls.Auth = server->base() + QStringLiteral("/o/oauth2/auth");
        G_GoogleCalUrls.Token = server->base() + QStringLiteral("/o/oauth2/token");
        G_GoogleCalUrls.Events =
            server->base() + QStringLiteral("/calendar/v3/calendars/<e-Mail>/events");
        // One schedule inside the test period and one after it, which kKept describes.
        exec("INSERT INTO pims_sch (sch_date, cont, bg_color) VALUES ('2013-05-02', 'old', 255)");
        exec("INSERT INTO pims_sch (sch_date, cont, bg_color) VALUES ('2013-05-20', 'later', 255)");
    }
    void cleanup() {
        // The server goes first so no request handler can run against a closed database.
        server.reset();
        UP_CloseDb();
    }

    // Values are form-encoded, so "/", "+" and "&" arrive as typed.
    void encoding() {
        // Hex escapes are lowercase and ":" and "+" are encoded, so a +09:00 offset survives as
        // %2b09%3a00.
        QCOMPARE(UF_UrlEncode(QStringLiteral("2013-05-01T23:59:59+09:00")),
                 QStringLiteral("2013-05-01T23%3a59%3a59%2b09%3a00"));
        // A space becomes "+", while "*@._-$!'()" pass through unchanged.
        QCOMPARE(UF_UrlEncode(QStringLiteral("a b/c&d*@._-$!'()")),
                 QStringLiteral("a+b%2fc%26d*@._-$!'()"));
        // Non-ASCII text is encoded byte by byte from its UTF-8 form.
        QCOMPARE(UF_UrlEncode(QStringLiteral("일")), QStringLiteral("%ec%9d%bc"));
        G_GoogleCalUrls.Auth = QStringLiteral("https://x/o/oauth2/auth");
        // The auth URL takes the configured base and its parameters in the fixed order scope,
        // redirect_uri, response_type, client_id, each value encoded.
        QCOMPARE(UF_AuthUrl(QStringLiteral("id&1"), QStringLiteral("http://h/cb?a=1")),
                 QStringLiteral("https://x/o/oauth2/auth?scope=https%3a%2f%2fwww.googleapis.com%2f"
                                "auth%2fcalendar&redirect_uri=http%3a%2f%2fh%2fcb%3fa%3d1"
                                "&response_type=code&client_id=id%261"));
    }

    // The token exchange: a good answer logs in; an HTTP error, an answer that
    // is not JSON or lacks a member fails with the reason and reads nothing.
    void tokenExchange_data() {
        // Row data: the HTTP status and body the token endpoint returns, and the reason text the
        // error must contain.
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
        // Only the token answer changes per row; one event waits online so a good login ends in a
        // successful import.
        service.token = {status, body};
        service.events << allDay("e1", "online", "2013-05-03");
        TScriptedUi ui;
        if (reason.isEmpty())
            ui.expectInfo(kImported);
        else
            ui.expectError(reason);
        bool ok = false;
        importOnce(ui, &ok);
        // Exactly one token request in every row, also the failing ones, so the dialog does not
        // retry the exchange.
        QCOMPARE(count("POST", "/o/oauth2/token"), 1);
        const THttpRequest& t = server->requests.first();
        // The form body ends with a trailing "&", and the key "4/ab+c&d" arrives as
        // 4%2fab%2bc%26d.
        QCOMPARE(t.Body,
                 QByteArray("code=4%2fab%2bc%26d&client_id=id-1.apps&client_secret=s3cr%26t%2f%2b"
                            "&redirect_uri=urn%3aietf%3awg%3aoauth%3a2.0%3aoob"
                            "&grant_type=authorization_code&"));
        QCOMPARE(t.Headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
        if (reason.isEmpty()) {
            QVERIFY(ok);
            QCOMPARE(ui.texts(TUiRequest::Info), QStringList{kImported});
            QCOMPARE(schedules(),
                     QStringLiteral("2013-05-02=old#255 | 2013-05-03=online#16777215 | "
                                    "2013-05-20=later#255"));
        } else {
            QVERIFY(!ok);
            QCOMPARE(ui.texts(TUiRequest::Error).size(), 1);
            const QString error = shownError(ui);
            QVERIFY2(error.startsWith(QStringLiteral("로그인 오류!\r\n")) && error.contains(reason),
                     qPrintable(error));
            QCOMPARE(count("GET", kEvents), 0);
            QCOMPARE(schedules(), kKept);
            // A failed login stores no settings, matching settingsAfterSuccess.
            QCOMPARE(setting(2), QStringLiteral("<none>")); // settings kept only after success
        }
    }

    // Import reads every page and adds each event's title to every day of
    // the period it covers, on the Korean clock: an event that began before
    // the period lands only inside it (also when its start day has a local
    // schedule), a day that has a schedule gets the lines it lacks, cancelled
    // and untitled events are left out. A second import changes nothing.
    void importLandsOnItsDays() {
        exec("INSERT INTO pims_sch (sch_date, cont, bg_color) VALUES ('2013-04-28', 'april', 255)");
        // Three per page over the 10 overlapping events makes the import follow three
        // nextPageToken links.
        service.pageSize = 3;
        // o1 and o2 fall outside the period and are never listed; i and b begin before 2013-05-01
        // but still overlap it.
        service.events << allDay("o1", "지난달", "2013-04-20")
                       << allDay("i", "여행", "2013-04-28", "2013-05-02")
                       << allDay("a", "첫째", "2013-05-01")
                       << timed("b", "둘째", "2013-04-30T15:30:00Z", "2013-04-30T16:30:00Z")
                       << allDay("c", "사흘", "2013-05-02", "2013-05-05")
                       << allDay("c2", "old", "2013-05-02") << allDay("d", QString(), "2013-05-04")
                       << QJsonObject{{"id", "e"}, {"summary", "no start"}}
                       << cancelled(allDay("g", "취소됨", "2013-05-07"))
                       << timed("h", "자정 넘김", "2013-05-08T23:00:00+09:00",
                                "2013-05-09T01:00:00+09:00")
                       << timed("k", "자정까지", "2013-05-06T22:00:00+09:00",
                                "2013-05-07T00:00:00+09:00")
                       << allDay("f", "마지막", "2013-05-10") << allDay("o2", "다음", "2013-05-11");
        // Event b at 15:30Z on 04-30 is 00:30 on 05-01 in Korea; c2 repeats 05-02's "old" so only
        // "사흘" is added there, and existing rows keep bg_color 255.
        const QString expected = QStringLiteral(
            "2013-04-28=april#255 | 2013-05-01=여행/첫째/둘째#16777215 | 2013-05-02=old/사흘#255 | "
            "2013-05-03=사흘#16777215 | 2013-05-04=사흘#16777215 | 2013-05-06=자정까지#16777215 | "
            "2013-05-08=자정 넘김#16777215 | 2013-05-09=자정 넘김#16777215 | "
            "2013-05-10=마지막#16777215 | 2013-05-20=later#255");
        TScriptedUi ui;
        bool ok = false;
        ui.expectInfo(kImported);
        importOnce(ui, &ok);
        QVERIFY(ok);
        // shown[0] is the login step's message, so the import's yes/no confirmation comes second.
        QCOMPARE(ui.shown[1].kind, TUiRequest::YesNo);
        QCOMPARE(ui.shown[1].caption, QStringLiteral("구글캘린더에서 일정 가져오기"));
        QCOMPARE(ui.texts(TUiRequest::Info), QStringList{kImported});
        QCOMPARE(schedules(), expected);
        // One token POST plus four listing pages gives the five entries of progressShown.
        QCOMPARE(count("GET", kEvents), 4); // 10 events overlap, 3 a page
        // the progress panel stands while the requests run, and goes
        QCOMPARE(progressShown, QList<bool>(5, true));
        // requests[0] is the token exchange, so index 1 is the first listing request.
        const THttpRequest& list = server->requests[1];
        QVERIFY2(
            list.Target.contains(
                QStringLiteral(
                    "?orderBy=startTime&singleEvents=true&timeMax=2013-05-10T23%3a59%3a59%2b09%3a00"
                    "&timeMin=2013-05-01T00%3a00%3a00%2b09%3a00&timeZone=Asia%2fSeoul"),
                Qt::CaseInsensitive),
            qPrintable(list.Target));
        // Import lists with the bearer token only; export, by contrast, adds the typed key to the
        // query.
        QVERIFY(!list.Target.contains(QStringLiteral("key=")));
        // requests[3] is the third listing, reached through the "p3" token.
        QCOMPARE(server->requests[3].Query.queryItemValue("pageToken"), QStringLiteral("p3"));

        // Running the import again must merge into identical text, so schedules() does not change.
        TScriptedUi again;
        again.expectInfo(kImported);
        importOnce(again, &ok);
        QCOMPARE(schedules(), expected);
    }

    // Which days an event covers, clamped to 2013-05-01..2013-05-10.
    void eventDays_data() {
        QTest::addColumn<QJsonObject>("event");
        QTest::addColumn<QString>("days"); // first..last, or empty
        // The next-day exclusive end covers one day only.
        QTest::newRow("all-day, exclusive end") << allDay("", "x", "2013-05-03") << "05-03..05-03";
        QTest::newRow("all-day, end equal to start")
            << allDay("", "x", "2013-05-03", "2013-05-03") << "05-03..05-03";
        QTest::newRow("all-day, three days")
            << allDay("", "x", "2013-05-03", "2013-05-06") << "05-03..05-05";
        // Start is clamped to the period's first day and the exclusive end 05-03 leaves 05-02 as
        // last.
        QTest::newRow("began before the period")
            << allDay("", "x", "2013-04-25", "2013-05-03") << "05-01..05-02";
        QTest::newRow("ends after the period")
            << allDay("", "x", "2013-05-09", "2013-05-20") << "05-09..05-10";
        // Ends exactly at the period start with an exclusive end, so no day is covered.
        QTest::newRow("wholly before") << allDay("", "x", "2013-04-25", "2013-05-01") << "";
        // 16:00Z is 01:00 on 05-03 at +09:00, so the event belongs to the next day.
        QTest::newRow("UTC time on the next Korean day")
            << timed("", "x", "2013-05-02T16:00:00Z", "2013-05-02T17:00:00Z") << "05-03..05-03";
        QTest::newRow("across midnight")
            << timed("", "x", "2013-05-02T23:00:00+09:00", "2013-05-03T01:00:00+09:00")
            << "05-02..05-03";
        // Ending exactly at midnight does not reach into the next day.
        QTest::newRow("until midnight")
            << timed("", "x", "2013-05-02T23:00:00+09:00", "2013-05-03T00:00:00+09:00")
            << "05-02..05-02";
        QTest::newRow("no start") << QJsonObject{{"summary", "x"}} << "";
    }
    void eventDays() {
        QFETCH(QJsonObject, event);
        QFETCH(QString, days);
        const QList<QDate> got = UF_EventDays(event, QDate(2013, 5, 1), QDate(2013, 5, 10));
        QString text;
        if (!got.isEmpty())
            text = got.first().toString("MM-dd") + ".." + got.last().toString("MM-dd");
        QCOMPARE(text, days);
        // The list must hold every day from first to last with no gaps or repeats.
        if (!got.isEmpty()) QCOMPARE(got.size(), got.first().daysTo(got.last()) + 1);
    }

    // Lines join a day's text only when it does not hold them already.
    void mergeLines() {
        // Duplicates within the new lines are dropped too, keeping the first occurrence's order.
        QCOMPARE(UF_MergeLines(QString(), {"a", "b", "a"}), QStringLiteral("a\r\nb"));
        // "b" and "b c" are different lines; only exact whole-line matches count as already
        // present.
        QCOMPARE(UF_MergeLines(QStringLiteral("a\r\nb c"), {"b", "b c", "a"}),
                 QStringLiteral("a\r\nb c\r\nb"));
        // Lines of blanks are dropped and the trailing CRLF yields no empty line, but other lines
        // keep their own spacing.
        QCOMPARE(UF_ScheduleLines(QStringLiteral("one\r\n   \r\n\tx \r\n")),
                 (QStringList{"one", "\tx "}));
    }

    // Nothing online: the local schedules stay as they are.
    void emptyPeriodKeepsLocal() {
        TScriptedUi ui;
        bool ok = true;
        // An empty listing is reported as information, not as an error, yet r_OK stays false.
        ui.expectInfo(kInfoNone);
        importOnce(ui, &ok);
        QVERIFY(!ok);
        QCOMPARE(ui.texts(TUiRequest::Info), QStringList{kInfoNone});
        QCOMPARE(schedules(), kKept);
        QCOMPARE(setting(2), QStringLiteral("<none>"));
    }

    // A page that fails, answers garbage or is refused after the first, or an
    // event whose start cannot be read: nothing changes locally, and the
    // message says why in Korean with the service's words beside.
    void failedImportChangesNothing_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("detail");
        QTest::newRow("500") << "500"
                             << "서버에 오류가 발생하였습니다"
                             << "Backend Error";
        QTest::newRow("401 after the first page") << "401"
                                                  << "인증이 거부되었습니다"
                                                  << "Invalid Credentials";
        QTest::newRow("not JSON") << "garbage"
                                  << "일정 목록을 읽을 수 없습니다"
                                  << "2쪽";
        QTest::newRow("unreadable start") << "date"
                                          << "일정을 읽을 수 없습니다"
                                          << "05/03/2013";
    }
    void failedImportChangesNothing() {
        QFETCH(QString, fault);
        QFETCH(QString, text);
        QFETCH(QString, detail);
        // With three events at two a page, every fault is set on page 2, after page 1 has already
        // been read.
        service.pageSize = 2;
        service.events << allDay("a", "x", "2013-05-01") << allDay("b", "y", "2013-05-02")
                       << allDay("c", "z", "2013-05-03");
        if (fault == "500") service.failPage = 2;
        if (fault == "401") service.unauthorisedPage = 2;
        if (fault == "garbage") service.garbagePage = 2;
        // A start date in a non-ISO form must stop the import; its raw text appears in the message
        // detail.
        if (fault == "date") service.events[2].insert("start", QJsonObject{{"date", "05/03/2013"}});
        TScriptedUi ui;
        bool ok = true;
        ui.expectError(text);
        importOnce(ui, &ok);
        QVERIFY(!ok);
        QCOMPARE(ui.texts(TUiRequest::Error).size(), 1);
        const QString error = shownError(ui);
        QVERIFY2(error.startsWith(QStringLiteral("자료 가져오기 오류!\r\n") + text) &&
                     error.contains(detail),
                 qPrintable(error));
        // Events from the good first page are not written either, so the import applies all or
        // nothing.
        QCOMPARE(schedules(), kKept);
        QCOMPARE(ui.shown.last().caption, QStringLiteral("구글캘린더 데이터 연동 - Insert Data"));
    }

    // A refused token is forgotten: the next operation logs in again.
    void refusedTokenLogsInAgain() {
        service.events << allDay("a", "x", "2013-05-03");
        // From page 1 on, every listing is refused even though the token itself was accepted.
        service.unauthorisedPage = 1;
        TScriptedUi ui;
        ui.answerYes();
        ui.answerYes();
        ui.expectError(QStringLiteral("인증이 거부되었습니다"));
        ui.expectInfo(kImported);
        run(ui, [this](TdlgGoogleCal& d) {
            d.btnRcv->click();
            // Lifted between the clicks, so the second click can only succeed if the dialog drops
            // the refused token and logs in again.
            service.unauthorisedPage = 0;
            d.btnRcv->click();
        });
        // Two token exchanges prove the refused token was not reused.
        QCOMPARE(count("POST", "/o/oauth2/token"), 2);
        QCOMPARE(schedules(), QStringLiteral("2013-05-02=old#255 | 2013-05-03=x#16777215 | "
                                             "2013-05-20=later#255"));
    }

    // A server that stops answering is given up after the idle time (made
    // short here), with the cause named; nothing local changes.
    void silentServer() {
        // 300 ms idle time keeps the test short; a stalled page would otherwise hold it for 20 s.
        G_GoogleCalIdleMs = 300;
        service.events << allDay("a", "x", "2013-05-03");
        // Page 1 stalls, so no listing is ever answered.
        service.stallPage = 1;
        TScriptedUi ui;
        bool ok = true;
        ui.expectError(QStringLiteral("서버가 응답하지 않습니다"));
        importOnce(ui, &ok);
        QVERIFY(!ok);
        QVERIFY(shownError(ui).startsWith(
            QStringLiteral("자료 가져오기 오류!\r\n서버가 응답하지 않습니다")));
        QCOMPARE(schedules(), kKept);
    }

    // The cancel button works while a page hangs: the request stops at once,
    // no message, nothing local changes, and the dialog is ready again. Closing
    // the dialog while a request runs cancels it too. (An idle time left at
    // its default would end a broken cancel with an unscripted error box.)
    void cancelDuringStalledPage() {
        // One event a page makes page 2 a separate request that can be stalled after page 1 is
        // read.
        service.pageSize = 1;
        service.events << allDay("a", "x", "2013-05-03") << allDay("b", "y", "2013-05-04");
        // Three yeses follow for the three import clicks below.
        service.stallPage = 2;
        TScriptedUi ui;
        ui.answerYes();
        ui.answerYes();
        ui.answerYes();
        ui.expectInfo(kImported);
        bool ok = true;
        QStringList steps;
        run(
            ui,
            [&](TdlgGoogleCal& d) {
                // Runs while page 2 hangs: it records the progress text after page 1 and checks
                // the dialog is busy with import disabled before cancelling.
                onStall = [&d, &steps] {
                    steps << d.lbProgress->text();
                    QVERIFY(d.Busy() && !d.btnRcv->isEnabled());
                    d.btnCancel->click();
                };
                d.btnRcv->click();
                // Three requests by the time the click returns: the token exchange, page 1 and the
                // stalled page 2.
                steps << QString::number(server->requests.size());
                // After cancel the dialog is idle again with its usual title, so a later click can
                // start a new import.
                QVERIFY(!d.Busy() && !d.pnProgress->isVisible() && d.btnRcv->isEnabled());
                QCOMPARE(d.windowTitle(), QStringLiteral("구글캘린더 데이터 연동"));

                // Closing during a stalled request must cancel the request instead of closing the
                // dialog.
                onStall = [&d] { d.close(); };
                d.btnRcv->click();
                QVERIFY(d.isVisible());

                // With the stall removed the third import completes and writes both events.
                service.stallPage = 0;
                d.btnRcv->click();
            },
            true, &ok);
        // Progress text recorded at the stall comes first, then the request count taken after the
        // click returned.
        QCOMPARE(steps, (QStringList{QStringLiteral("일정 목록 1쪽을 읽었습니다 (일정 1건)"),
                                     QStringLiteral("3")}));
        QCOMPARE(ui.texts(TUiRequest::Error), QStringList());
        QVERIFY(ok);
        QCOMPARE(schedules(), QStringLiteral("2013-05-02=old#255 | 2013-05-03=x#16777215 | "
                                             "2013-05-04=y#16777215 | 2013-05-20=later#255"));
    }

    // Export sends only the differences: lines not online are created as
    // all-day events (exclusive end), events with no line are removed after
    // every creation, the rest stay. Events that began before the period are
    // not removed; cancelled ones are not counted; a line of blanks is not sent.
    void exportSendsDifferences() {
        // Gives 05-02 three lines, the middle one only blanks, to show that blank lines are not
        // sent.
        exec("UPDATE pims_sch SET cont = 'one' || char(13, 10) || '   ' || char(13, 10) || 'three' "
             "WHERE sch_date = '2013-05-02'");
        exec(QStringLiteral("INSERT INTO pims_sch (sch_date, cont, bg_color) VALUES ('2013-05-05', "
                            "'%1', 0)")
                 .arg(kQuoted));
        // Two a page over the four events that overlap the period makes export follow one
        // nextPageToken.
        service.pageSize = 2;
        // "before" starts before the period, "same" matches a local line, "dead" is cancelled and
        // "after" lies outside the listed range.
        service.events << allDay("before", "여행", "2013-04-29", "2013-05-03")
                       << allDay("gone", "x", "2013-05-01") << allDay("same", "one", "2013-05-02")
                       << cancelled(allDay("dead", "three", "2013-05-02"))
                       << allDay("after", "나중", "2013-05-12");
        TScriptedUi ui;
        ui.expectInfo(kExported);
        exportOnce(ui);
        // Two added ("three" and the quoted title), one kept ("one"), one removed ("gone"); the
        // cancelled "three" does not count as present.
        QCOMPARE(ui.texts(TUiRequest::Info),
                 QStringList{kExported + QStringLiteral("\r\n( 추가 2건, 유지 1건, 삭제 1건 )")});
        QCOMPARE(count("GET", kEvents), 2);
        // Export's listing carries the typed key after a double "&".
        QVERIFY2(server->requests[1].Target.contains(QStringLiteral("&&key=4%2fab%2bc%26d"),
                                                     Qt::CaseInsensitive),
                 qPrintable(server->requests[1].Target));
        QCOMPARE(
            created(),
            (QList<QByteArray>{
                R"({"summary":"three","start":{"date":"2013-05-02"},"end":{"date":"2013-05-03"}})",
                kQuotedJson}));
        // the removal comes last
        QCOMPARE(server->requests.last().Method, QByteArray("DELETE"));
        // The one deletion targets the event with no matching local line and is sent after both
        // inserts.
        QCOMPARE(server->requests.last().Path, kEvents + QStringLiteral("/gone"));
        // "three" appears twice because the cancelled copy stays online next to the new one;
        // "before" was left in place.
        QCOMPARE(service.online(),
                 (QStringList{"2013-04-29=여행", "2013-05-02=one", "2013-05-02=three",
                              "2013-05-02=three", QStringLiteral("2013-05-05=") + kQuoted,
                              "2013-05-12=나중"}));
        // Export changes nothing locally: 05-02 keeps its blank middle line and 05-05 its bg_color
        // 0.
        QCOMPARE(schedules(), QStringLiteral("2013-05-02=one/   /three#255 | 2013-05-05=") +
                                  kQuoted + QStringLiteral("#0 | 2013-05-20=later#255"));
    }

    // An export whose connection is lost after the third new event leaves
    // every online event in place; the next export finishes the job.
    void exportInterruptedThenCompletes() {
        exec("INSERT INTO pims_sch (sch_date, cont, bg_color) VALUES ('2013-05-03', 'a' || "
             "char(13, 10) || 'b', 0), ('2013-05-05', 'c', 0), ('2013-05-06', 'd', 0), "
             "('2013-05-07', 'e', 0)");
        // x1 and x2 lie on days with no matching line, so a complete export would remove them.
        service.events << allDay("keep", "old", "2013-05-02") << allDay("x1", "x1", "2013-05-04")
                       << timed("x2", "x2", "2013-05-06T10:00:00+09:00",
                                "2013-05-06T11:00:00+09:00");
        const QStringList before = service.online();
        // Five lines (a, b, c, d, e) need creating; the fourth insert drops, so only a, b and c
        // arrive.
        service.dropInsertFrom = 4;
        TScriptedUi ui;
        ui.expectError(QStringLiteral("서버와의 연결이 끊어졌습니다"));
        exportOnce(ui);
        QVERIFY2(shownError(ui).startsWith(QStringLiteral("자료 등록 오류!\r\n")),
                 qPrintable(shownError(ui)));
        QCOMPARE(count("DELETE", kEvents), 0);
        // Deletion never starts after the failure, so x1 and x2 are still online beside the three
        // new events.
        QStringList expected = before + QStringList{"2013-05-03=a", "2013-05-03=b", "2013-05-05=c"};
        expected.sort();
        QCOMPARE(service.online(), expected);

        // Requests are cleared so the second run's counts cover only that run.
        service.dropInsertFrom = 0;
        server->requests.clear();
        TScriptedUi again;
        again.expectInfo(kExported);
        exportOnce(again);
        // The second run finds a, b and c online: it adds d and e, keeps old, a, b and c, and
        // removes x1 and x2.
        QCOMPARE(again.texts(TUiRequest::Info),
                 QStringList{kExported + QStringLiteral("\r\n( 추가 2건, 유지 4건, 삭제 2건 )")});
        QCOMPARE(service.online(), (QStringList{"2013-05-02=old", "2013-05-03=a", "2013-05-03=b",
                                                "2013-05-05=c", "2013-05-06=d", "2013-05-07=e"}));
    }

    // Export errors stop with the step's message.
    void exportErrors() {
        // The first listing page fails, so export stops before any insert.
        service.failPage = 1;
        TScriptedUi ui;
        ui.expectError(QStringLiteral("자료 삭제 오류!"));
        exportOnce(ui);
        QCOMPARE(ui.texts(TUiRequest::Error).size(), 1);
        QVERIFY(ui.texts(TUiRequest::Error)[0].startsWith(QStringLiteral("자료 삭제 오류!\r\n")));
        QCOMPARE(count("POST", kEvents), 0);

        // nothing local in the period: the service is not contacted
        exec("DELETE FROM pims_sch");
        // With no local schedule in the period, export stops before even the token exchange.
        server->requests.clear();
        TScriptedUi ui2;
        ui2.expectInfo(QStringLiteral("Larkspur Diary에 등록된 일정이 없습니다!"));
        exportOnce(ui2);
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
        ui.expectInfo(kImported);
        ui.expectInfo(kExported);
        run(ui, [](TdlgGoogleCal& d) {
            d.btnRcv->click();
            d.btnSnd->click();
        });
        // One token exchange serves both import and export within the same opening.
        QCOMPARE(count("POST", "/o/oauth2/token"), 1);
        QCOMPARE(ui.texts(TUiRequest::Info).size(), 2);
        QVERIFY(ui.texts(TUiRequest::Info)[1].startsWith(kExported));
    }

    // The settings are stored only after an operation succeeded, the secret scrambled.
    void settingsAfterSuccess() {
        TScriptedUi ui;
        // Opening and closing without an operation stores no settings.
        run(ui, [](TdlgGoogleCal&) {});
        QCOMPARE(setting(2), QStringLiteral("<none>"));

        service.events << allDay("a", "x", "2013-05-03");
        TScriptedUi ui2;
        ui2.expectInfo(kImported);
        importOnce(ui2);
        QCOMPARE(setting(2), QStringLiteral("id-1.apps"));
        // The stored secret differs from what was typed but decodes back to it.
        QVERIFY(setting(3) != QStringLiteral("s3cr&t/+"));
        QCOMPARE(UF_DecodeSecret(setting(3)), QStringLiteral("s3cr&t/+"));
        QCOMPARE(setting(4), QStringLiteral("urn:ietf:wg:oauth:2.0:oob"));
        QCOMPARE(setting(5), kMail);

        // the next opening shows them
        TScriptedUi ui3;
        // A second dialog on the same database loads the stored values into its fields.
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
        // The stored secret is shown decoded; the period expected is 2013-05-03..2013-05-10 at the
        // clock set in init.
        QCOMPARE(shown, QStringLiteral("id-1.apps|s3cr&t/+|urn:ietf:wg:oauth:2.0:oob|") + kMail +
                            QStringLiteral("|2013-05-03|2013-05-10"));
    }

    // A refused settings save keeps the dialog open unless the user drops them.
    void refusedSettingsSave() {
        service.events << allDay("a", "x", "2013-05-03");
        // The trigger makes every insert into pims_env fail with "refused", so saving the settings
        // after a good import fails.
        exec("CREATE TRIGGER refuse BEFORE INSERT ON pims_env BEGIN SELECT RAISE(ABORT,'refused'); "
             "END");
        TScriptedUi ui;
        ui.answerYes(); // import
        ui.answerNo();  // do not leave without saving
        ui.answerYes(); // then leave
        ui.expectInfo(kImported);
        ui.expectError(QStringLiteral("refused"));
        ui.expectError(QStringLiteral("refused"));
        bool visibleAfterNo = false;
        run(ui, [&](TdlgGoogleCal& d) {
            d.btnRcv->click();
            d.close();
            visibleAfterNo = d.isVisible();
        });
        QVERIFY(visibleAfterNo);
        // Three yes/no questions: the import confirmation and two questions on closing with
        // unsaved settings.
        QCOMPARE(ui.texts(TUiRequest::YesNo).size(), 3);
        QCOMPARE(ui.texts(TUiRequest::YesNo)[1], C_CloseUnsavedText);
        // Nothing was written past the trigger.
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
            // Focus is placed in the field first so the Tab press leaves it.
            d.edEMail->setFocus();
            d.edEMail->setText(typed);
            QTest::keyClick(d.edEMail, Qt::Key_Tab);
            // editingFinished is also raised directly so completion runs even where Tab does not
            // move focus; completing an address twice must not change it.
            emit d.edEMail->editingFinished();
            after = d.edEMail->text();
        });
        QCOMPARE(after, result);
    }

    // A certificate the client does not trust is refused before anything is sent.
    void untrustedCertificate() {
        TScriptedUi ui;
        // Yes to the import confirmation; the login then fails on the handshake.
        ui.answerYes();
        ui.expectError(QStringLiteral("로그인 오류!"));
        // The third argument leaves the server's certificate untrusted.
        run(
            ui, [](TdlgGoogleCal& d) { d.btnRcv->click(); }, false);
        const QStringList errors = ui.texts(TUiRequest::Error);
        QCOMPARE(errors.size(), 1);
        // in Korean, with the technical reason beside
        const QString error = shownError(ui);
        QVERIFY2(
            error.startsWith(QStringLiteral("로그인 오류!\r\n서버의 인증서를 신뢰할 수 없어")) &&
                error.contains(QStringLiteral("certificate"), Qt::CaseInsensitive),
            qPrintable(error));
        // The server records no request, since the connection is refused before one is sent.
        QVERIFY(server->requests.isEmpty());
        QCOMPARE(schedules(), kKept);
    }

    // Checks before anything is sent: the period and the browser step's fields.
    void inputChecks() {
        TScriptedUi ui;
        // Both buttons check the period first, so each reports the reversed period once.
        ui.expectError(QStringLiteral("기간 설정이 잘못 되었습니다!"));
        ui.expectError(QStringLiteral("기간 설정이 잘못 되었습니다!"));
        ui.expectError(QStringLiteral("\"URI 리디렉션\"를 입력하세요!"));
        ui.expectError(QStringLiteral("웹브라우저를 열 수 없습니다!"));
        QString url;
        run(ui, [&](TdlgGoogleCal& d) {
            // A start after the end, 2013-05-11 against 2013-05-10, is the reversed period.
            d.dteFrom->setDate(QDate(2013, 5, 11));
            d.btnRcv->click();
            d.btnSnd->click();
            // An empty redirect URI stops the browser step with its own message.
            d.edURI->clear();
            d.btnGetKey->click();
            d.edURI->setText(QStringLiteral("http://localhost/cb"));
            // The URL that could not be opened is given as the error's detail.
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
        // The address carries the typed redirect URI and client id, encoded like UF_AuthUrl.
        QVERIFY(ui.shown.last().detail.endsWith(QStringLiteral(
            "&redirect_uri=http%3a%2f%2flocalhost%2fcb&response_type=code&client_id=id-1.apps")));
        QVERIFY(server->requests.isEmpty());
        // the browser step marks the settings for saving
        QCOMPARE(setting(4), QStringLiteral("http://localhost/cb"));
    }
};

// Generates main for the QObject test class; the moc include supplies its meta-object code.
QTEST_MAIN(TestGoogleCal)
#include "test_googlecal.moc"
