// The WebDAV, CalDAV and CardDAV client against a real Radicale.
#include "sync/DavClient.h"
#include "sync/DavCollection.h"
#include "sync/DavDiscovery.h"
#include "sync/net/NetSession.h"
#include "tests/common/TestEnv.h"
#include "tests/sync/RadicaleServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// Builds a minimal all-day iCalendar event with CRLF line endings. Only the UID and SUMMARY vary,
// so two bodies differ just in those fields.
QByteArray vevent(const QString& AUid, const QString& ASummary) {
    return QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
                          "BEGIN:VEVENT\r\nUID:%1\r\nDTSTAMP:20260101T000000Z\r\n"
                          "DTSTART;VALUE=DATE:20260105\r\nDTEND;VALUE=DATE:20260106\r\n"
                          "SUMMARY:%2\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
        .arg(AUid, ASummary)
        .toUtf8();
}

// Each call makes a new client for the fixture server and test user; passing another password lets
// a test provoke an authentication failure.
std::unique_ptr<TDavClient> client(const char* APassword = RadicaleServer::password()) {
    return std::make_unique<TDavClient>(RadicaleServer::url(),
                                        QString::fromLatin1(RadicaleServer::user()),
                                        QString::fromLatin1(APassword));
}

} // namespace

class TestDavClient : public QObject {
    Q_OBJECT
private slots:
    // Every test needs the fixture, and port() returns 0 when the port file is missing or
    // unreadable.
    void initTestCase() { QVERIFY2(RadicaleServer::port() > 0, "radicale fixture not running"); }

    // The network plug-in is loaded by the first request; when it cannot be,
    // the request fails with the cause, and the keyring counts as absent.
    // First of the cases: once loaded, the plug-in stays.
    void missingNetworkPlugin() {
        // QTest runs slots in declaration order, so this check relies on no earlier request having
        // loaded the plug-in in this process.
        QVERIFY(!UF_NetPluginLoaded());
        UP_SetNetPluginPath(QStringLiteral("/nonexistent/liblarknet.so"));
        auto c = client();
        const TDavResponse r = c->UF_Send("PROPFIND", RadicaleServer::url());
        QVERIFY(!r.Ok());
        // Status 0 means no HTTP exchange took place; the failure happened locally, before
        // anything was sent.
        QCOMPARE(r.Status, 0);
        QCOMPARE(r.Error, QStringLiteral("서버와 통신하는 중 오류가 발생하였습니다."));
        QVERIFY2(r.Detail.startsWith(QStringLiteral("통신 모듈을 불러올 수 없습니다: ")) &&
                     r.Detail.contains(QStringLiteral("/nonexistent/liblarknet.so")),
                 qPrintable(r.Detail));
        QString password;
        QVERIFY(!UF_KeyringRead(QStringLiteral("Larkspur8"), QStringLiteral("k"), password));
        // A failed load leaves the flag false, so clearing the path lets the next request load the
        // plug-in from its usual place.
        QVERIFY(!UF_NetPluginLoaded());
        UP_SetNetPluginPath(QString());
        // Any status above 0 proves a real HTTP answer arrived, whatever its code.
        QVERIFY(client()->UF_Send("PROPFIND", RadicaleServer::url()).Status > 0);
        QVERIFY(UF_NetPluginLoaded());
    }

    // From the bare server address to the user's calendars and address books.
    void discoveryFindsHomesAndCollections() {
        auto c = client();
        const QString cal = RadicaleServer::freshCollection("cal");
        const QString book = RadicaleServer::freshCollection("book");
        QVERIFY(UF_MakeCollection(*c, cal, false, QStringLiteral("일정")).Ok());
        QVERIFY(UF_MakeCollection(*c, book, true, QStringLiteral("주소록")).Ok());
        const TDavDiscovery d = UF_Discover(*c);
        QVERIFY2(d.Ok(), qPrintable(UF_DavErrorText(d.Failure)));
        // On this Radicale the principal, the calendar home and the address book home are all the
        // user's root path.
        QCOMPARE(d.Principal, QStringLiteral("/lark/"));
        QCOMPARE(d.CalendarHome, QStringLiteral("/lark/"));
        QCOMPARE(d.AddressbookHome, QStringLiteral("/lark/"));
        // Returns whether the first entry with that href carries the expected display name, or
        // false when no entry has the href; the third check thereby shows that an address book is
        // not listed among the calendars.
        auto has = [](const QList<TDavCollectionInfo>& AList, const QString& AHref,
                      const QString& AName) {
            for (const auto& i : AList)
                if (i.Href == AHref) return i.DisplayName == AName;
            return false;
        };
        QVERIFY(has(d.Calendars, cal, QStringLiteral("일정")));
        QVERIFY(has(d.Addressbooks, book, QStringLiteral("주소록")));
        QVERIFY(!has(d.Calendars, book, QStringLiteral("주소록")));
    }

    // Conditional writes and deletes, and what sync-collection reports after them.
    void conditionalWritesAndIncrementalListing() {
        auto c = client();
        const QString href = RadicaleServer::freshCollection("cal");
        QVERIFY(UF_MakeCollection(*c, href, false, QStringLiteral("c")).Ok());
        TDavCollection coll(*c, href, false);
        const QString a = coll.UF_MemberHref(QStringLiteral("a.ics"));
        const QString b = coll.UF_MemberHref(QStringLiteral("b.ics"));
        QByteArray etagA, etagB, etagA2, unused;
        // An empty expected tag makes the write create-only, so the second Put to the same href is
        // answered 412.
        QVERIFY(
            coll.UF_Put(a, vevent(QStringLiteral("a"), QStringLiteral("하나")), {}, etagA).Ok());
        QVERIFY(!etagA.isEmpty());
        QVERIFY(coll.UF_Put(b, vevent(QStringLiteral("b"), QStringLiteral("둘")), {}, etagB).Ok());
        // a new item never overwrites one that exists
        QCOMPARE(
            coll.UF_Put(a, vevent(QStringLiteral("a"), QStringLiteral("x")), {}, unused).Status,
            412);

        TRemoteChanges first;
        // With no token the listing is full: Full is set, each member href maps to its current
        // tag, and a token for the next call is returned.
        QVERIFY(coll.UF_Changes({}, {}, first).Ok());
        QVERIFY(first.Full);
        QCOMPARE(first.Members.value(a), etagA);
        QCOMPARE(first.Members.value(b), etagB);
        QVERIFY(!first.Token.isEmpty());

        // Passing etagA as the precondition updates the item only while it is unchanged; the new
        // tag comes back in etagA2.
        QVERIFY(coll.UF_Put(a, vevent(QStringLiteral("a"), QStringLiteral("하나+")), etagA, etagA2)
                    .Ok());
        // the old tag no longer matches: neither a write nor a delete goes through
        const TDavResponse stale =
            coll.UF_Put(a, vevent(QStringLiteral("a"), QStringLiteral("y")), etagA, unused);
        QCOMPARE(stale.Status, 412);
        QVERIFY(stale.Error.contains(QStringLiteral("바뀌었습니다")));
        // The stale tag blocks the delete too, while b goes away because etagB is still current.
        QCOMPARE(coll.UF_Delete(a, etagA).Status, 412);
        QVERIFY(coll.UF_Delete(b, etagB).Ok());

        TRemoteChanges next;
        // Given the earlier token, only the changes since then come back: a with its new tag, and
        // b in Removed.
        QVERIFY(coll.UF_Changes(first.Token, {}, next).Ok());
        QVERIFY(!next.Full);
        QCOMPARE(next.Members.keys(), QStringList{a});
        QCOMPARE(next.Members.value(a), etagA2);
        QCOMPARE(next.Removed, QStringList{b});

        QMap<QString, TRemoteItem> items;
        // Fetching an href that was removed yields no entry rather than a failure of the whole
        // call.
        QVERIFY(coll.UF_Fetch({a, b}, items).Ok());
        QCOMPARE(items.keys(), QStringList{a});
        QVERIFY(QString::fromUtf8(items.value(a).Data).contains(QStringLiteral("하나+")));
        QCOMPARE(items.value(a).ETag, etagA2);

        // an unknown token falls back to a full listing
        TRemoteChanges again;
        // The server does not know this token, so the client falls back to a full listing instead
        // of failing.
        QVERIFY(
            coll.UF_Changes(QStringLiteral("http://radicale.org/ns/sync/bogus"), {}, again).Ok());
        QVERIFY(again.Full);
        QCOMPARE(again.Members.keys(), QStringList{a});
    }

    void wrongPasswordIsNamed() {
        // Discovery's first request meets a 401, which is mapped to the Korean credentials
        // message; Detail starts with the HTTP status.
        auto c = client("wrong");
        const TDavDiscovery d = UF_Discover(*c);
        QVERIFY(!d.Ok());
        QCOMPARE(d.Failure.Status, 401);
        QCOMPARE(d.Failure.Error, QStringLiteral("사용자 이름이나 암호가 맞지 않습니다."));
        QVERIFY(d.Failure.Detail.startsWith(QStringLiteral("HTTP 401")));
    }

    // A server that takes the connection and never answers.
    void silentServerTimesOut() {
        // Accepted connections are taken from the queue and kept in held, so the client waits for
        // an answer that never comes instead of seeing the connection end.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QList<QTcpSocket*> held;
        connect(&silent, &QTcpServer::newConnection, this,
                [&] { held << silent.nextPendingConnection(); });
        TDavClient c(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort())),
                     QStringLiteral("lark"), QStringLiteral("secret"));
        // A 300 ms timeout keeps the test short; Status 0 then records that no response arrived at
        // all.
        c.SetTimeout(300);
        const TDavDiscovery d = UF_Discover(c);
        QVERIFY(!d.Ok());
        QCOMPARE(d.Failure.Status, 0);
        QCOMPARE(d.Failure.Error,
                 QStringLiteral("서버가 응답하지 않습니다. 잠시 후 다시 시도해 주세요."));
        // The error text names the port, so the user can tell which server went silent.
        QVERIFY(UF_DavErrorText(d.Failure).contains(QString::number(silent.serverPort())));
        // Exactly one connection shows that discovery stops after the first timeout without
        // retrying.
        QCOMPARE(held.size(), 1);
    }

    // A certificate no authority signed is refused; trusted on purpose, it works.
    void untrustedCertificateRefused() {
        // The fixture's TLS endpoint uses a certificate that is not in the system store, so a
        // default client refuses it.
        TDavClient c(RadicaleServer::tlsUrl(), QString::fromLatin1(RadicaleServer::user()),
                     QString::fromLatin1(RadicaleServer::password()));
        const TDavDiscovery d = UF_Discover(c);
        QVERIFY(!d.Ok());
        QCOMPARE(d.Failure.Error,
                 QStringLiteral("서버의 인증서를 신뢰할 수 없어 연결하지 않았습니다."));
        QVERIFY(!d.Failure.Detail.isEmpty());

        TDavClient trusted(RadicaleServer::tlsUrl(), QString::fromLatin1(RadicaleServer::user()),
                           QString::fromLatin1(RadicaleServer::password()));
        // Adding the fixture's PEM certificates as extra authorities lets the same endpoint pass
        // verification.
        trusted.SetExtraCaCertificates(RadicaleServer::tlsCertificate());
        const TDavDiscovery ok = UF_Discover(trusted);
        QVERIFY2(ok.Ok(), qPrintable(UF_DavErrorText(ok.Failure)));
        QCOMPARE(ok.Principal, QStringLiteral("/lark/"));
    }
};

QTEST_MAIN(TestDavClient)
#include "test_davclient.moc"
