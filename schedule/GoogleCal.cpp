#include "schedule/GoogleCal.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <stdexcept>

TGoogleCalUrls G_GoogleCalUrls;

namespace {
constexpr int kTimeoutMs = 60000;

QString dateText(const QDate& ADate) {
    return ADate.toString(QStringLiteral("yyyy-MM-dd"));
}

// The service's own explanation of a refused request, when it gives one.
QString serviceMessage(const QByteArray& ABody) {
    const QJsonObject o = QJsonDocument::fromJson(ABody).object();
    const QJsonValue err = o.value(QStringLiteral("error"));
    if (err.isObject()) return err.toObject().value(QStringLiteral("message")).toString();
    QString text = o.value(QStringLiteral("error_description")).toString();
    if (text.isEmpty()) text = err.toString();
    return text;
}
} // namespace

QString UF_UrlEncode(const QString& AText) {
    static const QByteArray keep = QByteArrayLiteral("*@._-$!'()");
    QString out;
    for (const char ch : AText.toUtf8()) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            keep.contains(char(c)))
            out += QChar(c);
        else if (c == ' ')
            out += u'+';
        else
            out += u'%' + QStringLiteral("%1").arg(c, 2, 16, QChar(u'0'));
    }
    return out;
}

QString UF_AuthUrl(const QString& AClientId, const QString& ARedirect) {
    return G_GoogleCalUrls.Auth + QStringLiteral("?scope=") + UF_UrlEncode(C_GoogleCalScope) +
           QStringLiteral("&redirect_uri=") + UF_UrlEncode(ARedirect) +
           QStringLiteral("&response_type=code&client_id=") + UF_UrlEncode(AClientId);
}

QByteArray UF_TokenBody(const QString& ACode, const QString& AClientId, const QString& ASecret,
                        const QString& ARedirect) {
    QString body;
    for (const auto& [name, value] :
         {std::pair{"code", ACode}, std::pair{"client_id", AClientId},
          std::pair{"client_secret", ASecret}, std::pair{"redirect_uri", ARedirect},
          std::pair{"grant_type", QStringLiteral("authorization_code")}})
        body += QLatin1String(name) + u'=' + UF_UrlEncode(value) + u'&';
    return body.toUtf8();
}

QString UF_EventsUrl(const QString& AEMail) {
    QString url = G_GoogleCalUrls.Events;
    return url.replace(QStringLiteral("<e-Mail>"), UF_UrlEncode(AEMail.trimmed()));
}

QString UF_ListQuery(const QDate& AFrom, const QDate& ATo, const QString& AKey,
                     const QString& APageToken) {
    QString q = QStringLiteral("?orderBy=startTime&singleEvents=true&timeMax=") +
                UF_UrlEncode(dateText(ATo) + QStringLiteral("T23:59:59+09:00")) +
                QStringLiteral("&timeMin=") +
                UF_UrlEncode(dateText(AFrom) + QStringLiteral("T00:00:00+09:00"));
    if (!AKey.isEmpty()) q += QStringLiteral("&&key=") + UF_UrlEncode(AKey);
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
    summary = summary.mid(1, summary.size() - 2);
    const QByteArray day = "{\"date\":\"" + dateText(ADate).toLatin1() + "\"}";
    return "{\"summary\":" + summary + ",\"start\":" + day + ",\"end\":" + day + '}';
}

QStringList UF_ScheduleLines(const QString& AText) {
    QString text = AText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return text.split(u'\n', Qt::SkipEmptyParts);
}

QMap<QDate, QString> UF_GroupEvents(const QList<QJsonObject>& AItems) {
    QMap<QDate, QString> days;
    for (const QJsonObject& item : AItems) {
        const QJsonObject start = item.value(QStringLiteral("start")).toObject();
        QString when = start.value(QStringLiteral("date")).toString();
        if (when.isEmpty()) when = start.value(QStringLiteral("dateTime")).toString();
        if (when.isEmpty()) continue;
        const QDate day = QDate::fromString(when.left(10), QStringLiteral("yyyy-MM-dd"));
        if (!day.isValid())
            throw std::runtime_error(
                QStringLiteral("일정의 시작일을 읽을 수 없습니다: %1").arg(when).toStdString());
        const QString text = item.value(QStringLiteral("summary")).toString();
        auto it = days.find(day);
        if (it == days.end())
            days.insert(day, text);
        else
            *it += QStringLiteral("\r\n") + text;
    }
    return days;
}

TGoogleCalClient::TGoogleCalClient(QObject* AParent)
    : QObject(AParent), Ssl(QSslConfiguration::defaultConfiguration()) {
    Ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    u_Net.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

TGoogleCalClient::TReply TGoogleCalClient::send(const QByteArray& AVerb, const QString& AUrl,
                                                const QByteArray& AContentType,
                                                const QByteArray& ABody, bool AAuthorised) {
    TReply r;
    const QUrl url(AUrl, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https")) {
        r.Error = QStringLiteral("주소가 올바르지 않습니다: %1").arg(AUrl);
        return r;
    }
    QNetworkRequest req(url);
    req.setSslConfiguration(Ssl);
    req.setTransferTimeout(kTimeoutMs);
    if (!AContentType.isEmpty()) req.setHeader(QNetworkRequest::ContentTypeHeader, AContentType);
    if (AAuthorised) req.setRawHeader("Authorization", (TokenType + u' ' + AccessToken).toUtf8());
    QNetworkReply* reply = u_Net.sendCustomRequest(req, AVerb, ABody);
    QStringList sslErrors;
    connect(reply, &QNetworkReply::sslErrors, reply, [&sslErrors](const QList<QSslError>& AErrors) {
        for (const QSslError& e : AErrors)
            sslErrors << e.errorString();
    });
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    r.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.Body = reply->readAll();
    if (reply->error() != QNetworkReply::NoError) {
        r.Error = reply->errorString();
        for (const QString& e : sslErrors)
            if (!r.Error.contains(e)) r.Error += QStringLiteral("\r\n") + e;
        const QString why = serviceMessage(r.Body);
        if (!why.isEmpty()) r.Error += QStringLiteral("\r\n") + why;
    } else if (r.Status < 200 || r.Status > 299) {
        r.Error = QStringLiteral("HTTP %1").arg(r.Status);
    }
    reply->disconnect();
    reply->deleteLater();
    return r;
}

bool TGoogleCalClient::UF_Login(const QString& ACode, const QString& AClientId,
                                const QString& ASecret, const QString& ARedirect, QString& AError) {
    if (LoggedIn()) return true;
    const TReply r = send("POST", G_GoogleCalUrls.Token, "application/x-www-form-urlencoded",
                          UF_TokenBody(ACode, AClientId, ASecret, ARedirect), false);
    if (!r.Error.isEmpty()) {
        AError = r.Error;
        return false;
    }
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(r.Body, &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        AError = QStringLiteral("인증 서버의 응답을 읽을 수 없습니다.");
        return false;
    }
    const QString token = doc.object().value(QStringLiteral("access_token")).toString();
    const QString type = doc.object().value(QStringLiteral("token_type")).toString();
    if (token.isEmpty() || type.isEmpty()) {
        AError =
            QStringLiteral("인증 서버의 응답에 인증 정보(access_token, token_type)가 없습니다.");
        return false;
    }
    AccessToken = token;
    TokenType = type;
    return true;
}

bool TGoogleCalClient::UF_ListEvents(const QString& AEMail, const QDate& AFrom, const QDate& ATo,
                                     const QString& AKey, QList<QJsonObject>& AItems,
                                     QString& AError) {
    AItems.clear();
    QString pageToken;
    for (int page = 1;; ++page) {
        if (page > C_MaxEventPages) {
            AError = QStringLiteral("일정 목록이 너무 깁니다 (%1쪽 초과). 기간을 줄여 주세요.")
                         .arg(C_MaxEventPages);
            return false;
        }
        const TReply r =
            send("GET", UF_EventsUrl(AEMail) + UF_ListQuery(AFrom, ATo, AKey, pageToken),
                 "application/json; charset=UTF-8", {}, true);
        if (!r.Error.isEmpty()) {
            AError = r.Error;
            return false;
        }
        const QJsonDocument doc = QJsonDocument::fromJson(r.Body);
        if (!doc.isObject()) {
            AError = QStringLiteral("일정 목록을 읽을 수 없습니다 (%1쪽).").arg(page);
            return false;
        }
        for (const QJsonValue v : doc.object().value(QStringLiteral("items")).toArray())
            if (v.isObject()) AItems << v.toObject();
        if (OnPage) OnPage(page);
        const QString next = doc.object().value(QStringLiteral("nextPageToken")).toString();
        if (next.isEmpty()) return true;
        if (next == pageToken) {
            AError = QStringLiteral("일정 목록의 다음 쪽이 바뀌지 않습니다 (%1쪽).").arg(page);
            return false;
        }
        pageToken = next;
    }
}

bool TGoogleCalClient::UF_DeleteEvent(const QString& AEMail, const QString& AId, QString& AError) {
    const TReply r = send("DELETE", UF_EventsUrl(AEMail) + u'/' + UF_UrlEncode(AId),
                          "application/x-www-form-urlencoded; charset=UTF-8", {}, true);
    AError = r.Error;
    return r.Error.isEmpty();
}

bool TGoogleCalClient::UF_CreateEvent(const QString& AEMail, const QString& AText,
                                      const QDate& ADate, QString& AError) {
    const TReply r = send("POST", UF_EventsUrl(AEMail), "application/json; charset=UTF-8",
                          UF_EventJson(AText, ADate), true);
    AError = r.Error;
    return r.Error.isEmpty();
}
