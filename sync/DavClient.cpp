/*
 * Sends WebDAV requests through a TNetSession and turns each answer into a TDavResponse. UF_Send
 * repeats sendOnce to follow redirects. sendOnce builds the request, maps timeouts, cancellation,
 * network failures and HTTP errors to a Korean Error, and puts the server's or network layer's
 * words in Detail. The cancelled_ flag is shared by every call: once UP_Cancel sets it, each later
 * sendOnce returns at once without sending. UF_DavErrorText joins Error and Detail for display.
 */
#include "sync/DavClient.h"

#include "sync/net/NetSession.h"

namespace {

// Named codes get their own sentence; any other code splits at 500. For example, 502 reads as an
// internal server error, while 400 or 405 read as a refused request.
QString statusText(int AStatus) {
    switch (AStatus) {
    case 401:
        return QStringLiteral("사용자 이름이나 암호가 맞지 않습니다.");
    case 403:
        return QStringLiteral("서버가 이 작업을 허락하지 않았습니다.");
    case 404:
        return QStringLiteral("서버에 해당 항목이 없습니다.");
    case 412:
        return QStringLiteral("서버의 항목이 그 사이에 바뀌었습니다.");
    case 507:
        return QStringLiteral("서버의 저장 공간이 부족합니다.");
    default:
        return AStatus >= 500 ? QStringLiteral("서버 내부에서 오류가 발생하였습니다.")
                              : QStringLiteral("서버가 요청을 거절하였습니다.");
    }
}

// The server's own words, kept short enough for a message box.
QString serverDetail(int AStatus, const QByteArray& AReason, const QByteArray& ABody) {
    // Only the first 600 bytes of the body are read, and at most three lines are kept. A body
    // starting with '<', such as HTML or XML, is dropped, leaving only the status line.
    QString detail = QStringLiteral("HTTP %1 %2").arg(AStatus).arg(QString::fromUtf8(AReason));
    QString body = QString::fromUtf8(ABody.left(600)).trimmed();
    if (!body.isEmpty() && !body.startsWith(QLatin1Char('<')))
        detail += QStringLiteral(": ") + body.section(QLatin1Char('\n'), 0, 2);
    return detail.trimmed();
}

} // namespace

TDavClient::TDavClient(const QUrl& ABase, const QString& AUser, const QString& APassword)
    : base_(ABase), net_(std::make_unique<TNetSession>()) {
    // Built once: "user:password" encoded as UTF-8 and then as base64.
    auth_ = "Basic " + (AUser + QLatin1Char(':') + APassword).toUtf8().toBase64();
}

TDavClient::~TDavClient() = default;

void TDavClient::UP_Cancel() {
    cancelled_ = true;
    net_->UP_Abort();
}

TDavResponse TDavClient::UF_Send(const QByteArray& AMethod, const QUrl& AUrl,
                                 const QByteArray& ABody, const TDavHeaders& AHeaders) {
    QUrl url = AUrl;
    // Hop 0 is the original request, so at most five redirects are followed: six requests at most.
    // When hop reaches 5, the redirect answer itself is returned.
    for (int hop = 0;; ++hop) {
        TDavResponse r = sendOnce(AMethod, url, ABody, AHeaders);
        const bool redirect =
            r.Status == 301 || r.Status == 302 || r.Status == 307 || r.Status == 308;
        if (!redirect || r.Location.isEmpty() || hop == 5) return r;
        // Resolving against the current URL lets a relative Location, such as a bare path, work.
        const QUrl next = url.resolved(QUrl(QString::fromUtf8(r.Location)));
        // never leave TLS for plain text on a redirect
        if (url.scheme() == QLatin1String("https") && next.scheme() != QLatin1String("https"))
            return r;
        url = next;
    }
}

TDavResponse TDavClient::sendOnce(const QByteArray& AMethod, const QUrl& AUrl,
                                  const QByteArray& ABody, const TDavHeaders& AHeaders) {
    TDavResponse r;
    if (cancelled_) {
        r.Error = QStringLiteral("동기화를 취소하였습니다.");
        return r;
    }
    TNetRequest req;
    req.Method = AMethod;
    req.Url = AUrl;
    req.Body = ABody;
    req.Headers = {{"Authorization", auth_}, {"User-Agent", "Larkspur8"}};
    // the caller's own Content-Type, set after it, replaces this one
    if (!ABody.isEmpty())
        req.Headers.append(
            qMakePair(QByteArray("Content-Type"), QByteArray("application/xml; charset=utf-8")));
    req.Headers += AHeaders;
    req.ExtraCaPem = extraCa_;
    req.IdleMs = timeout_;
    // Counts every request actually handed to the network layer, redirect hops included. Calls
    // that stop at the cancelled check before sending are not counted.
    ++requests_;
    const TNetReply reply = net_->UF_Send(req);
    r.Status = reply.Status;
    r.Body = reply.Body;
    r.ETag = reply.Header("ETag");
    r.Location = reply.Header("Location");

    // Status is forced to 0 even if a status arrived. With the default 30000 ms, Detail reads 30
    // seconds.
    if (reply.Error == TNetError::TimedOut) {
        r.Status = 0;
        r.Error = QStringLiteral("서버가 응답하지 않습니다. 잠시 후 다시 시도해 주세요.");
        r.Detail = QStringLiteral("%1 초 동안 응답 없음: %2")
                       .arg(timeout_ / 1000)
                       .arg(AUrl.toDisplayString());
        return r;
    }
    // A cancel during the request wins over any status that came back. Status 0 also keeps UF_Send
    // from following a redirect.
    if (cancelled_) {
        r.Status = 0;
        r.Error = QStringLiteral("동기화를 취소하였습니다.");
        return r;
    }
    if (r.Status == 0) {
        if (reply.Error == TNetError::SslHandshake)
            r.Error = QStringLiteral("서버의 인증서를 신뢰할 수 없어 연결하지 않았습니다.");
        else if (reply.Error == TNetError::HostNotFound)
            r.Error = QStringLiteral("서버 주소를 찾을 수 없습니다.");
        else if (reply.Error == TNetError::ConnectionRefused)
            r.Error = QStringLiteral("서버에 연결할 수 없습니다.");
        else
            r.Error = QStringLiteral("서버와 통신하는 중 오류가 발생하였습니다.");
        r.Detail = reply.ErrorText;
        return r;
    }
    // Redirects that carry a Location get no Error, so UF_Send can follow them. 1xx and 2xx
    // answers also stay without an Error.
    if (r.Status >= 300 && !(r.Status < 400 && !r.Location.isEmpty())) {
        r.Error = statusText(r.Status);
        r.Detail = serverDetail(r.Status, reply.Reason, r.Body);
    }
    return r;
}

QString UF_DavErrorText(const TDavResponse& AResponse) {
    if (AResponse.Detail.isEmpty()) return AResponse.Error;
    return AResponse.Error + QStringLiteral(" (") + AResponse.Detail + QLatin1Char(')');
}
