#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <memory>

class TNetSession;

// One answer of the server. Status is the HTTP status, 0 when none came;
// Error is empty on success (2xx), otherwise a Korean sentence for the user,
// with Detail the server's own words (its status line, its body's first
// lines, or the network layer's message).
struct TDavResponse {
    int Status = 0;
    QByteArray Body;
    QByteArray ETag;
    QByteArray Location;
    QString Error;
    QString Detail;
    bool Ok() const { return Error.isEmpty(); }
};

using TDavHeaders = QList<QPair<QByteArray, QByteArray>>;

// WebDAV requests with basic authentication, certificates verified, a time
// limit for a server that stops answering, and a cancel that ends the
// request under way. Each call waits in a local event loop, so the window
// keeps painting while it runs.
class TDavClient {
public:
    TDavClient(const QUrl& ABase, const QString& AUser, const QString& APassword);
    ~TDavClient();
    TDavClient(const TDavClient&) = delete;
    TDavClient& operator=(const TDavClient&) = delete;

    const QUrl& Base() const { return base_; }
    QUrl UF_Resolve(const QString& AHref) const { return base_.resolved(QUrl(AHref)); }
    void SetTimeout(int AMilliseconds) { timeout_ = AMilliseconds; }
    int Timeout() const { return timeout_; }
    // Certificates (PEM) trusted besides the system's (a household server's own).
    void SetExtraCaCertificates(const QList<QByteArray>& APem) { extraCa_ = APem; }

    // Redirects of the same method are followed (up to five).
    TDavResponse UF_Send(const QByteArray& AMethod, const QUrl& AUrl, const QByteArray& ABody = {},
                         const TDavHeaders& AHeaders = {});

    // Ends the request under way and every later one, with a "취소" error.
    void UP_Cancel();
    bool Cancelled() const { return cancelled_; }
    // Requests sent since made (benchmarks count them).
    int RequestCount() const { return requests_; }

private:
    TDavResponse sendOnce(const QByteArray& AMethod, const QUrl& AUrl, const QByteArray& ABody,
                          const TDavHeaders& AHeaders);
    QUrl base_;
    QByteArray auth_;
    int timeout_ = 30000;
    QList<QByteArray> extraCa_;
    std::unique_ptr<TNetSession> net_;
    bool cancelled_ = false;
    int requests_ = 0;
};

// The user's text of a failed answer: AError, then the detail in brackets.
QString UF_DavErrorText(const TDavResponse& AResponse);
