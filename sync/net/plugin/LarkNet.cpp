// The network plug-in: Qt's network library and the keyring client behind
// a few C functions, so that the programs load them only when a request is
// sent or a password is kept.
#include "sync/net/NetSession.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {

// One plug-in session: its own access manager and the reply under way, held in a QPointer so it
// reads null once that reply object is destroyed.
struct TSession {
    QNetworkAccessManager Nam;
    QPointer<QNetworkReply> Current;
};

// Maps Qt's network errors onto the program's; HTTP error statuses and every code not listed
// become Other.
TNetError errorOf(QNetworkReply::NetworkError ACode) {
    switch (ACode) {
    case QNetworkReply::NoError:
        return TNetError::None;
    case QNetworkReply::OperationCanceledError:
        return TNetError::Aborted;
    case QNetworkReply::TimeoutError:
        return TNetError::TimedOut;
    case QNetworkReply::ConnectionRefusedError:
        return TNetError::ConnectionRefused;
    case QNetworkReply::HostNotFoundError:
        return TNetError::HostNotFound;
    case QNetworkReply::RemoteHostClosedError:
        return TNetError::RemoteClosed;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return TNetError::Temporary;
    case QNetworkReply::SslHandshakeFailedError:
        return TNetError::SslHandshake;
    default:
        return TNetError::Other;
    }
}

// False when the keyring did not answer in time.
bool waitFor(QKeychain::Job& AJob) {
    QEventLoop loop;
    bool done = false;
    // The connection's context is the loop, so it is dropped when the function returns and the
    // lambda never outlives the locals it references.
    QObject::connect(&AJob, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    // a keyring that never answers counts as none
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    AJob.start();
    // done covers a job that finished during start(), which skips the loop; otherwise it waits up
    // to five seconds with user input held back.
    if (!done) loop.exec(QEventLoop::ExcludeUserInputEvents);
    return done;
}

} // namespace

extern "C" {

Q_DECL_EXPORT void* lark_net_open() {
    // The caller owns the session and hands it back to lark_net_close.
    return new TSession;
}

Q_DECL_EXPORT void lark_net_close(void* ASession) {
    delete static_cast<TSession*>(ASession);
}

Q_DECL_EXPORT void lark_net_abort(void* ASession) {
    auto* s = static_cast<TSession*>(ASession);
    // Current is null when no request is running, so an abort then does nothing.
    if (s->Current) s->Current->abort();
}

Q_DECL_EXPORT void lark_net_send(void* ASession, const TNetRequest& ARequest, TNetReply& AReply) {
    auto* s = static_cast<TSession*>(ASession);
    QNetworkRequest req(ARequest.Url);
    // NoLessSafe follows redirects except those from HTTPS to HTTP; Manual hands any 3xx back to
    // the caller as the reply.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     ARequest.FollowRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                              : QNetworkRequest::ManualRedirectPolicy);
    for (const auto& h : ARequest.Headers)
        req.setRawHeader(h.first, h.second);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    // Peers are checked against the system's authorities plus each ExtraCaPem entry; a PEM that
    // does not parse adds no certificate.
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    for (const QByteArray& pem : ARequest.ExtraCaPem)
        ssl.addCaCertificates(QSslCertificate::fromData(pem, QSsl::Pem));
    req.setSslConfiguration(ssl);

    // The method goes out as given, so any verb the caller names uses this same path.
    QNetworkReply* reply = s->Nam.sendCustomRequest(req, ARequest.Method, ARequest.Body);
    s->Current = reply;
    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    bool timedOut = false;
    // The idle timer aborts the reply; timedOut then takes precedence over the cancel error the
    // abort causes, so the caller sees TimedOut, not Aborted.
    QObject::connect(&idle, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    // any progress restarts the limit: a slow large answer is not a dead server
    QObject::connect(reply, &QNetworkReply::downloadProgress, &idle,
                     [&] { idle.start(ARequest.IdleMs); });
    QObject::connect(reply, &QNetworkReply::uploadProgress, &idle,
                     [&] { idle.start(ARequest.IdleMs); });
    // The errors are only recorded, not ignored, so a certificate problem still fails the request
    // with their texts in SslErrors.
    QObject::connect(reply, &QNetworkReply::sslErrors, &loop,
                     [&AReply](const QList<QSslError>& AErrors) {
                         for (const QSslError& e : AErrors)
                             AReply.SslErrors << e.errorString();
                     });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    idle.start(ARequest.IdleMs);
    // user input too: a cancel button must answer
    if (!reply->isFinished()) loop.exec();
    idle.stop();
    // Cleared once the loop ends, so a later lark_net_abort no longer reaches this reply.
    s->Current.clear();

    // Status stays 0 when no HTTP answer arrived, as the attribute is then invalid.
    AReply.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    AReply.Reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    if (reply->isOpen()) AReply.Body = reply->readAll();
    AReply.Headers = reply->rawHeaderPairs();
    // Without a timeout the Qt error decides; a user abort maps to Aborted.
    AReply.Error = timedOut ? TNetError::TimedOut : errorOf(reply->error());
    AReply.ErrorText = reply->error() == QNetworkReply::NoError ? QString() : reply->errorString();
    // Disconnected before deleteLater so no late signal reaches the lambdas, which reference
    // locals of this function.
    reply->disconnect();
    reply->deleteLater();
}

Q_DECL_EXPORT bool lark_keyring_write(const QString& AService, const QString& AKey,
                                      const QString& APassword) {
    QKeychain::WritePasswordJob job(AService);
    // Auto-delete is off because the job lives on the stack; waitFor then reads its result here.
    job.setAutoDelete(false);
    job.setKey(AKey);
    job.setTextData(APassword);
    // A keyring that does not answer within the wait, or reports any error, counts as a failed
    // write.
    return waitFor(job) && job.error() == QKeychain::NoError;
}

Q_DECL_EXPORT bool lark_keyring_read(const QString& AService, const QString& AKey,
                                     QString& APassword) {
    QKeychain::ReadPasswordJob job(AService);
    job.setAutoDelete(false);
    job.setKey(AKey);
    if (!waitFor(job) || job.error() != QKeychain::NoError) return false;
    // Only on success is the password set; on failure APassword keeps what the caller passed in.
    APassword = job.textData();
    return true;
}
}
