/*
 * Generates one self-signed certificate and key per process by running openssl, serves them from a
 * QSslServer on a free loopback port, and gives the same certificate to clients through
 * trusting(). Bytes from each accepted socket collect in buffers_ until serve() can cut a whole
 * request out of them. Each request is appended to requests and passed to handler_, whose
 * THttpResponse chooses between writing a reply, aborting the connection and stalling it. One
 * connection may carry several requests in a row, and setHandler() takes effect from the next
 * request on.
 */
#pragma once
// A small HTTPS server on 127.0.0.1 for the online calendar tests and
// benchmark: a certificate made with openssl for the run, trusted only by
// the client configuration that asks for it. Requests are answered by a
// handler, in the thread of the caller's event loop.
#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <functional>

// Filled by serve(): header names are trimmed and lower-cased, values are trimmed, and a repeated
// header keeps its last value.
struct THttpRequest {
    QByteArray Method;
    QString Path;   // decoded path without the query
    QString Target; // path and query as sent
    QUrlQuery Query;
    QMap<QByteArray, QByteArray> Headers; // lower-case names
    QByteArray Body;
};

// serve() tests Drop before Stall, so Drop wins when both are set; otherwise Status, ContentType
// and Body are written into the reply.
struct THttpResponse {
    int Status = 200;
    QByteArray Body;
    QByteArray ContentType = "application/json; charset=UTF-8";
    bool Stall = false; // never answer, keep the connection open
    bool Drop = false;  // close the connection without an answer
};

class TLocalHttps : public QObject {
public:
    using THandler = std::function<THttpResponse(const THttpRequest&)>;

    // The server presents the generated certificate and key and asks clients for none of theirs;
    // listen() with no port takes any free port, which base() reports, and a failed listen leaves
    // listening() false.
    explicit TLocalHttps(THandler AHandler) : handler_(std::move(AHandler)) {
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setLocalCertificate(certificate());
        conf.setPrivateKey(key());
        conf.setPeerVerifyMode(QSslSocket::VerifyNone);
        server_.setSslConfiguration(conf);
        connect(&server_, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (server_.hasPendingConnections())
                if (auto* s = qobject_cast<QSslSocket*>(server_.nextPendingConnection())) accept(s);
        });
        server_.listen(QHostAddress::LocalHost);
    }
    bool listening() const { return server_.isListening(); }
    QString base() const {
        return QStringLiteral("https://127.0.0.1:%1").arg(server_.serverPort());
    }
    // The certificates a client adds to trust this server.
    static QList<QByteArray> trusting() { return {certificate().toPem()}; }
    // Every parsed request in arrival order, appended before the handler runs, so dropped and
    // stalled requests are recorded too.
    QList<THttpRequest> requests;
    void setHandler(THandler AHandler) { handler_ = std::move(AHandler); }

    static QSslCertificate certificate() { return files().cert; }
    static QSslKey key() { return files().key; }

private:
    struct TFiles {
        QSslCertificate cert;
        QSslKey key;
    };
    // The static local runs openssl once per process; the temporary directory is removed when the
    // lambda returns, after both files are read into memory. If openssl fails or is absent, the
    // files do not open and cert and key stay null.
    static const TFiles& files() {
        static const TFiles f = [] {
            TFiles out;
            QTemporaryDir dir;
            const QString crt = dir.filePath(QStringLiteral("c.pem")),
                          k = dir.filePath(QStringLiteral("k.pem"));
            QProcess::execute(QStringLiteral("openssl"),
                              {"req", "-x509", "-newkey", "ec", "-pkeyopt",
                               "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", k, "-out", crt,
                               "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                               "subjectAltName=IP:127.0.0.1,DNS:localhost"});
            QFile cf(crt), kf(k);
            if (cf.open(QIODevice::ReadOnly)) out.cert = QSslCertificate(&cf, QSsl::Pem);
            if (kf.open(QIODevice::ReadOnly)) out.key = QSslKey(&kf, QSsl::Ec, QSsl::Pem);
            return out;
        }();
        return f;
    }

    // Parenting to this object ties the socket's life to the server at the latest; the destroyed
    // hook removes its buffer so no stale bytes stay keyed by a freed pointer.
    void accept(QSslSocket* ASocket) {
        ASocket->setParent(this);
        connect(ASocket, &QSslSocket::readyRead, this, [this, ASocket] { serve(ASocket); });
        connect(ASocket, &QSslSocket::disconnected, ASocket, &QObject::deleteLater);
        connect(ASocket, &QObject::destroyed, this, [this, ASocket] { buffers_.remove(ASocket); });
    }

    // Answers every complete request in the socket's buffer (keep-alive).
    void serve(QSslSocket* ASocket) {
        QByteArray& buf = buffers_[ASocket];
        buf += ASocket->readAll();
        for (;;) {
            const qsizetype end = buf.indexOf("\r\n\r\n");
            if (end < 0) return;
            THttpRequest r;
            const QList<QByteArray> lines = buf.left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            r.Method = first.value(0);
            r.Target = QString::fromUtf8(first.value(1));
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    r.Headers[lines[i].left(colon).trimmed().toLower()] =
                        lines[i].mid(colon + 1).trimmed();
            }
            // A missing or non-numeric Content-Length counts as 0. Example: with the blank line
            // found at index 40 and Content-Length 10, the request needs 40 + 4 + 10 = 54 bytes;
            // with fewer, serve() returns and reparses the headers when more data arrives.
            const qsizetype length = r.Headers.value("content-length", "0").toLongLong();
            if (buf.size() < end + 4 + length) return;
            r.Body = buf.mid(end + 4, length);
            // Only the consumed request leaves the buffer, so a pipelined next request is handled
            // by the next pass of the loop.
            buf.remove(0, end + 4 + length);
            const qsizetype q = r.Target.indexOf(u'?');
            // Example: the target /a%20b?x=1 gives Path "/a b" and a Query holding x=1.
            r.Path = QUrl::fromPercentEncoding(r.Target.left(q < 0 ? r.Target.size() : q).toUtf8());
            if (q >= 0) r.Query = QUrlQuery(r.Target.mid(q + 1));
            requests << r;
            const THttpResponse a = handler_(r);
            if (a.Drop) {
                ASocket->abort();
                return;
            }
            if (a.Stall) {
                // a server that stops answering: the rest of this connection goes unread
                disconnect(ASocket, &QSslSocket::readyRead, this, nullptr);
                // Clearing the buffer also discards any requests already received behind the
                // stalled one.
                buf.clear();
                return;
            }
            // Any non-2xx status gets the reason phrase Error, so 404 becomes HTTP/1.1 404 Error;
            // no Connection header is sent, so the connection stays open for further requests.
            QByteArray out =
                "HTTP/1.1 " + QByteArray::number(a.Status) +
                (a.Status / 100 == 2 ? " OK" : " Error") + "\r\nContent-Type: " + a.ContentType +
                "\r\nContent-Length: " + QByteArray::number(a.Body.size()) + "\r\n\r\n" + a.Body;
            ASocket->write(out);
        }
    }

    QSslServer server_;
    THandler handler_;
    // Unparsed bytes per open socket; an entry is created on first read and removed when the
    // socket is destroyed.
    QHash<QSslSocket*, QByteArray> buffers_;
};
