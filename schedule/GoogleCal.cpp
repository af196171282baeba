/*
 * Builds the addresses, queries and bodies of the calendar service's authorisation and events
 * requests, and runs them one at a time through the TNetSession owned by TGoogleCalClient. Every
 * operation goes through send, which refuses non-HTTPS addresses, attaches the token, and turns an
 * HTTP status or a transport error into a TGoogleCalError made of a user text and a detail. The
 * cancel flag set by UP_Cancel is checked before and after each request, so once it is set every
 * later request of the operation fails at once until UP_Begin clears it. A 401 clears the held
 * token, so LoggedIn turns false and the next UF_Login exchanges a code again.
 */
#include "schedule/GoogleCal.h"

#include "sync/net/NetSession.h"

#include <QJsonArray>
#include <QJsonDocument>

// The URL builders below read these at call time, so changing them affects every request built
// afterwards.
TGoogleCalUrls G_GoogleCalUrls;
// Handed to each request as its idle limit; send also quotes it in seconds in the timeout detail,
// so 20000 shows as 20.
int G_GoogleCalIdleMs = 20000;

namespace {
// Four-digit year, two-digit month and day, joined by hyphens; used by the list query and by event
// bodies alike.
QString dateText(const QDate& ADate) {
    return ADate.toString(QStringLiteral("yyyy-MM-dd"));
}

// The service's own explanation of a refused request, when it gives one.
QString serviceMessage(const QByteArray& ABody) {
    // A body that does not parse, or is not an object, yields an empty object, so every lookup
    // below gives an empty string and no detail is added.
    const QJsonObject o = QJsonDocument::fromJson(ABody).object();
    const QJsonValue err = o.value(QStringLiteral("error"));
    // An error given as an object wins, through its message member.
    if (err.isObject()) return err.toObject().value(QStringLiteral("message")).toString();
    // Otherwise error_description, falling back to error read as a plain string.
    QString text = o.value(QStringLiteral("error_description")).toString();
    if (text.isEmpty()) text = err.toString();
    return text;
}
// What a refused request means to the user.
QString statusText(int AStatus) {
    // Only 401 and 5xx get their own text; any other status outside 200-299 gets the general
    // refusal.
    if (AStatus == 401)
        return QStringLiteral("인증이 거부되었습니다. 인증키를 새로 받아 다시 시도해 주세요!");
    if (AStatus >= 500)
        return QStringLiteral("서버에 오류가 발생하였습니다. 잠시 후 다시 시도해 주세요!");
    return QStringLiteral("서버가 요청을 거절하였습니다!");
}

// What a request that got no answer means to the user. The transfer
// timeout is the only abort that is not the user's.
QString transportText(TNetError ACode, bool ACertificate) {
    switch (ACode) {
    // A user cancel is caught by send's flag check before this is called, so Aborted here is
    // treated as getting no answer.
    case TNetError::Aborted:
    case TNetError::TimedOut:
        return QStringLiteral("서버가 응답하지 않습니다!");
    case TNetError::ConnectionRefused:
    case TNetError::HostNotFound:
        return QStringLiteral("서버에 연결할 수 없습니다!");
    case TNetError::RemoteClosed:
    case TNetError::Temporary:
        return QStringLiteral("서버와의 연결이 끊어졌습니다!");
    default:
        break;
    }
    // Certificate trouble is tested only after the codes above, so a timeout that also carries SSL
    // errors still reports the timeout.
    if (ACertificate || ACode == TNetError::SslHandshake)
        return QStringLiteral("서버의 인증서를 신뢰할 수 없어 연결하지 않았습니다!");
    return QStringLiteral("서버와 통신하지 못했습니다!");
}
} // namespace

// Works on UTF-8 bytes, so a Hangul syllable becomes three %xx groups; for example "a b/" gives
// "a+b%2f".
QString UF_UrlEncode(const QString& AText) {
    static const QByteArray keep = QByteArrayLiteral("*@._-$!'()");
    QString out;
    for (const char ch : AText.toUtf8()) {
        // Unsigned so bytes above 127 compare and format as 128-255 rather than as negative
        // values.
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            keep.contains(ch))
            out += QChar(c);
        else if (c == ' ')
            out += u'+';
        else
            out += u'%' + QStringLiteral("%1").arg(c, 2, 16, QChar(u'0'));
    }
    return out;
}

// Only the parameter values are encoded; the scope's ':' and '/' become %3a and %2f.
QString UF_AuthUrl(const QString& AClientId, const QString& ARedirect) {
    return G_GoogleCalUrls.Auth + QStringLiteral("?scope=") + UF_UrlEncode(C_GoogleCalScope) +
           QStringLiteral("&redirect_uri=") + UF_UrlEncode(ARedirect) +
           QStringLiteral("&response_type=code&client_id=") + UF_UrlEncode(AClientId);
}

QByteArray UF_TokenBody(const QString& ACode, const QString& AClientId, const QString& ASecret,
                        const QString& ARedirect) {
    QString body;
    // Names are plain ASCII and go in as they are; grant_type is always authorization_code.
    for (const auto& [name, value] :
         {std::pair{"code", ACode}, std::pair{"client_id", AClientId},
          std::pair{"client_secret", ASecret}, std::pair{"redirect_uri", ARedirect},
          std::pair{"grant_type", QStringLiteral("authorization_code")}})
        body += QLatin1String(name) + u'=' + UF_UrlEncode(value) + u'&';
    return body.toUtf8();
}

// Blanks around the address are dropped before encoding; '@' is in the keep set, so it stays as it
// is in the path.
QString UF_EventsUrl(const QString& AEMail) {
    QString url = G_GoogleCalUrls.Events;
    return url.replace(QStringLiteral("<e-Mail>"), UF_UrlEncode(AEMail.trimmed()));
}

QString UF_ListQuery(const QDate& AFrom, const QDate& ATo, const QString& AKey,
                     const QString& APageToken) {
    // The period runs from midnight of AFrom to the last second of ATo at UTC+9, so ATo is
    // included; the ':' and '+' of the times are percent-encoded.
    QString q = QStringLiteral("?orderBy=startTime&singleEvents=true&timeMax=") +
                UF_UrlEncode(dateText(ATo) + QStringLiteral("T23:59:59+09:00")) +
                QStringLiteral("&timeMin=") +
                UF_UrlEncode(dateText(AFrom) + QStringLiteral("T00:00:00+09:00"));
    if (!AKey.isEmpty()) q += QStringLiteral("&&key=") + UF_UrlEncode(AKey);
    q += QStringLiteral("&timeZone=") + UF_UrlEncode(C_GoogleCalTimeZone);
    // Empty for the first page; later pages pass the token returned by the previous reply.
    if (!APageToken.isEmpty()) q += QStringLiteral("&pageToken=") + UF_UrlEncode(APageToken);
    return q;
}

QString UF_CompleteEMail(const QString& AText) {
    const QString t = AText.trimmed();
    if (t.isEmpty() || t.contains(u'@')) return AText;
    return t + u'@' + C_GoogleMailDomain;
}

QByteArray UF_EventJson(const QString& AText, const QDate& ADate) {
    // members in a fixed order, which QJsonObject would sort
    QByteArray summary = QJsonDocument(QJsonArray{AText}).toJson(QJsonDocument::Compact);
    // Serialising a one-element array and cutting off the brackets leaves a correctly escaped JSON
    // string, so say "hi" becomes "say \"hi\"".
    summary = summary.mid(1, summary.size() - 2);
    // An all-day date object, {"date":"yyyy-MM-dd"}.
    const auto day = [](const QDate& ADay) {
        return "{\"date\":\"" + dateText(ADay).toLatin1() + "\"}";
    };
    return "{\"summary\":" + summary + ",\"start\":" + day(ADate) +
           ",\"end\":" + day(ADate.addDays(1)) + '}';
}

// The session is owned by the client and lives exactly as long as it.
TGoogleCalClient::TGoogleCalClient(QObject* AParent)
    : QObject(AParent), u_Net(std::make_unique<TNetSession>()) {}

TGoogleCalClient::~TGoogleCalClient() = default;

bool TGoogleCalClient::Busy() const {
    return u_Net->Busy();
}

// The flag is set before the abort, so send, which tests it as soon as UF_Send returns, reports a
// cancel rather than the transport error.
void TGoogleCalClient::UP_Cancel() {
    u_Cancelled = true;
    u_Net->UP_Abort();
}

TGoogleCalClient::TReply TGoogleCalClient::send(const QByteArray& AVerb, const QString& AUrl,
                                                const QByteArray& AContentType,
                                                const QByteArray& ABody, bool AAuthorised) {
    TReply r;
    // Fails without touching the network; Cancelled true means no message is shown for it.
    if (u_Cancelled) {
        r.Error = {QStringLiteral("사용자가 취소하였습니다."), {}, true};
        return r;
    }
    // StrictMode rejects malformed addresses; anything other than https, plain http included, is
    // refused with the address as the detail.
    const QUrl url(AUrl, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https")) {
        r.Error = {QStringLiteral("주소가 올바르지 않습니다!"), AUrl, false};
        return r;
    }
    TNetRequest req;
    req.Method = AVerb;
    req.Url = url;
    req.Body = ABody;
    req.ExtraCaPem = ExtraCaPem;
    req.FollowRedirects = true;
    // restarts with every byte that moves: only a silent connection ends here
    req.IdleMs = G_GoogleCalIdleMs;
    if (!AContentType.isEmpty())
        req.Headers.append(qMakePair(QByteArray("Content-Type"), AContentType));
    // Only list, create and delete requests are authorised; the token request is not.
    if (AAuthorised)
        req.Headers.append(
            qMakePair(QByteArray("Authorization"), (TokenType + u' ' + AccessToken).toUtf8()));
    const TNetReply reply = u_Net->UF_Send(req);
    r.Status = reply.Status;
    r.Body = reply.Body;
    const TNetError code = reply.Error;
    const QString technical = reply.ErrorText;
    const QStringList& sslErrors = reply.SslErrors;

    // Tested again after the reply: a cancel during the request overrides whatever status or error
    // came back.
    if (u_Cancelled) {
        r.Error = {QStringLiteral("사용자가 취소하였습니다."), {}, true};
        return r;
    }
    // Success needs both a 2xx status and no transport error.
    const bool httpOk = r.Status >= 200 && r.Status <= 299;
    if (httpOk && code == TNetError::None) return r;
    QStringList detail;
    // A non-2xx status wins over a transport error; status 0 means no HTTP answer came back, so
    // the transport branch explains it. For example, 503 gives the server-error text and the
    // detail "HTTP 503".
    if (r.Status != 0 && !httpOk) {
        if (r.Status == 401) {
            // the token is no longer good: the next operation logs in again
            AccessToken.clear();
            TokenType.clear();
        }
        r.Error.Text = statusText(r.Status);
        detail << QStringLiteral("HTTP %1").arg(r.Status);
    } else {
        r.Error.Text = transportText(code, !sslErrors.isEmpty());
        detail << technical;
        // SSL errors that the technical text already quotes are not repeated.
        for (const QString& e : sslErrors)
            if (!technical.contains(e)) detail << e;
        if (code == TNetError::TimedOut)
            detail << QStringLiteral("%1초 동안 받은 자료가 없습니다.")
                          .arg(static_cast<double>(G_GoogleCalIdleMs) / 1000.0);
    }
    // The service's own explanation, when the body carries one, is added in both branches.
    const QString why = serviceMessage(r.Body);
    if (!why.isEmpty()) detail << why;
    r.Error.Detail = detail.join(QStringLiteral("\r\n"));
    return r;
}

bool TGoogleCalClient::UF_Login(const QString& ACode, const QString& AClientId,
                                const QString& ASecret, const QString& ARedirect,
                                TGoogleCalError& AError) {
    // A held token skips the exchange, so the one-time code is used only once per token.
    if (LoggedIn()) return true;
    const TReply r = send("POST", G_GoogleCalUrls.Token, "application/x-www-form-urlencoded",
                          UF_TokenBody(ACode, AClientId, ASecret, ARedirect), false);
    if (!r.Ok()) {
        AError = r.Error;
        return false;
    }
    // A body that is not a JSON object counts as an error even after a 2xx status.
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(r.Body, &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        AError = {QStringLiteral("인증 서버의 응답을 읽을 수 없습니다!"), parse.errorString(),
                  false};
        return false;
    }
    const QString token = doc.object().value(QStringLiteral("access_token")).toString();
    const QString type = doc.object().value(QStringLiteral("token_type")).toString();
    // Both members are required: LoggedIn tests both, and send joins them into the Authorization
    // header.
    if (token.isEmpty() || type.isEmpty()) {
        AError = {QStringLiteral("인증 서버의 응답에 인증 정보가 없습니다!"),
                  QStringLiteral("access_token, token_type"), false};
        return false;
    }
    AccessToken = token;
    TokenType = type;
    return true;
}

bool TGoogleCalClient::UF_ListEvents(const QString& AEMail, const QDate& AFrom, const QDate& ATo,
                                     const QString& AKey, QList<QJsonObject>& AItems,
                                     TGoogleCalError& AError) {
    AItems.clear();
    QString pageToken;
    // Pages are counted from 1, and the loop runs until a reply has no nextPageToken; page
    // C_MaxEventPages + 1 is refused before it is requested.
    for (int page = 1;; ++page) {
        if (page > C_MaxEventPages) {
            AError = {QStringLiteral("일정 목록이 너무 깁니다. 기간을 줄여 주세요!"),
                      QStringLiteral("%1쪽 초과").arg(C_MaxEventPages), false};
            return false;
        }
        const TReply r =
            send("GET", UF_EventsUrl(AEMail) + UF_ListQuery(AFrom, ATo, AKey, pageToken),
                 "application/json; charset=UTF-8", {}, true);
        if (!r.Ok()) {
            AError = r.Error;
            return false;
        }
        QJsonParseError parse{};
        const QJsonDocument doc = QJsonDocument::fromJson(r.Body, &parse);
        if (!doc.isObject()) {
            AError = {QStringLiteral("일정 목록을 읽을 수 없습니다!"),
                      QStringLiteral("%1쪽: %2").arg(page).arg(parse.errorString()), false};
            return false;
        }
        // Entries that are not objects are skipped; events accumulate across all pages.
        for (const QJsonValue v : doc.object().value(QStringLiteral("items")).toArray())
            if (v.isObject()) AItems << v.toObject();
        // OnPage receives the running total of events, not the count on this page.
        if (OnPage) OnPage(page, AItems.size());
        const QString next = doc.object().value(QStringLiteral("nextPageToken")).toString();
        if (next.isEmpty()) return true;
        // A token equal to the one just sent would request the same page forever, so the loop
        // stops with an error.
        if (next == pageToken) {
            AError = {QStringLiteral("일정 목록을 읽을 수 없습니다!"),
                      QStringLiteral("%1쪽: nextPageToken이 바뀌지 않습니다.").arg(page), false};
            return false;
        }
        pageToken = next;
    }
}

bool TGoogleCalClient::UF_DeleteEvent(const QString& AEMail, const QString& AId,
                                      TGoogleCalError& AError) {
    // The id is encoded as a single path segment.
    const TReply r = send("DELETE", UF_EventsUrl(AEMail) + u'/' + UF_UrlEncode(AId),
                          "application/x-www-form-urlencoded; charset=UTF-8", {}, true);
    // an event already gone is what a delete wants
    if (r.Status == 404 || r.Status == 410) return true;
    // For any other status the error from send is passed on; it is empty on success. On 404 and
    // 410 AError is left untouched.
    AError = r.Error;
    return r.Ok();
}

bool TGoogleCalClient::UF_CreateEvent(const QString& AEMail, const QString& AText,
                                      const QDate& ADate, TGoogleCalError& AError) {
    const TReply r = send("POST", UF_EventsUrl(AEMail), "application/json; charset=UTF-8",
                          UF_EventJson(AText, ADate), true);
    AError = r.Error;
    return r.Ok();
}
