#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

// HTTP(S) requests and the desktop keyring. Both live in a plug-in of their
// own (liblarknet beside the program) that brings Qt's network library and
// the keyring client with it, so neither is loaded before the first request
// or password; a program that never goes online never loads them.

using TNetHeaders = QList<QPair<QByteArray, QByteArray>>;

struct TNetRequest {
    QByteArray Method;
    QUrl Url;
    QByteArray Body;
    TNetHeaders Headers;
    // certificates (PEM) trusted besides the system's: a household server's own
    QList<QByteArray> ExtraCaPem;
    // redirects to the same or a safer scheme are followed by the transport;
    // otherwise the caller gets the 3xx answer
    bool FollowRedirects = false;
    // nothing received or sent for this long ends the request (TimedOut)
    int IdleMs = 30000;
};

enum class TNetError {
    None,
    Aborted, // UP_Abort
    TimedOut,
    ConnectionRefused,
    HostNotFound,
    RemoteClosed,
    Temporary, // the connection or the network went away
    SslHandshake,
    Other, // also an HTTP error status, and a plug-in that could not be loaded
};

struct TNetReply {
    int Status = 0; // the HTTP status, 0 when no answer came
    QByteArray Reason;
    QByteArray Body;
    TNetHeaders Headers;
    TNetError Error = TNetError::None;
    QString ErrorText; // the network layer's own words
    QStringList SslErrors;
    // the first header of that name, whatever its case
    QByteArray Header(const QByteArray& AName) const {
        for (const auto& h : Headers)
            if (h.first.compare(AName, Qt::CaseInsensitive) == 0) return h.second;
        return {};
    }
};

// One connection pool; each request waits in a local event loop that takes
// user input, so the window keeps painting and a cancel button can call
// UP_Abort.
class TNetSession {
public:
    TNetSession() = default;
    ~TNetSession();
    TNetSession(const TNetSession&) = delete;
    TNetSession& operator=(const TNetSession&) = delete;

    TNetReply UF_Send(const TNetRequest& ARequest);
    // Ends the request under way, if any.
    void UP_Abort();
    bool Busy() const { return u_Busy; }

private:
    void* u_Handle = nullptr;
    bool u_Busy = false;
};

// The desktop keyring through the plug-in: false when it could not be
// loaded, no keyring answered in time, or the keyring refused.
bool UF_KeyringWrite(const QString& AService, const QString& AKey, const QString& APassword);
bool UF_KeyringRead(const QString& AService, const QString& AKey, QString& APassword);

// Whether the plug-in is loaded (tests: the start must not load it).
bool UF_NetPluginLoaded();
// Tests point the plug-in's file elsewhere (empty: beside the program).
void UP_SetNetPluginPath(const QString& APath);
