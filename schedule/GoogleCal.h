#pragma once
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class TNetSession;

// Exchange of day schedules with the online calendar service over HTTPS:
// the OAuth 2.0 authorisation-code flow and the events interface.

// The service's addresses; tests point them at a local server. The events
// address holds "<e-Mail>" where the calendar's identifier goes.
struct TGoogleCalUrls {
    QString Auth = QStringLiteral("https://accounts.google.com/o/oauth2/auth");
    QString Token = QStringLiteral("https://accounts.google.com/o/oauth2/token");
    QString Events =
        QStringLiteral("https://www.googleapis.com/calendar/v3/calendars/<e-Mail>/events");
};
extern TGoogleCalUrls G_GoogleCalUrls;

// Full read and write access to the user's calendars.
inline const QString C_GoogleCalScope = QStringLiteral("https://www.googleapis.com/auth/calendar");
inline const QString C_GoogleMailDomain = QStringLiteral("gmail.com");
// Event lists longer than this many pages are refused rather than read forever.
inline constexpr int C_MaxEventPages = 300;
// A request that receives nothing for this long is given up; tests shorten it.
extern int G_GoogleCalIdleMs;
// Events are listed on the Korean clock.
inline const QString C_GoogleCalTimeZone = QStringLiteral("Asia/Seoul");

// Form encoding of a value (UTF-8): letters, digits and * @ . _ - $ ! ' ( )
// stay, a blank becomes "+", every other byte "%" and two lower-case hex digits.
QString UF_UrlEncode(const QString& AText);
// The address that asks the user's consent in the browser.
QString UF_AuthUrl(const QString& AClientId, const QString& ARedirect);
// The form body of the token request (every pair followed by "&").
QByteArray UF_TokenBody(const QString& ACode, const QString& AClientId, const QString& ASecret,
                        const QString& ARedirect);
// The events address of the calendar AEMail.
QString UF_EventsUrl(const QString& AEMail);
// The query of one page of the period's events; AKey is added when not empty.
QString UF_ListQuery(const QDate& AFrom, const QDate& ATo, const QString& AKey,
                     const QString& APageToken);
// A bare account name gets the service's mail domain.
QString UF_CompleteEMail(const QString& AText);
// The body that creates an all-day event of ADate with the title AText; its
// end is the next day, as the service's end date is exclusive.
QByteArray UF_EventJson(const QString& AText, const QDate& ADate);
// Why a request failed: a Korean text for the user and the technical
// detail beside it.
struct TGoogleCalError {
    QString Text;
    QString Detail;
    bool Cancelled = false; // the user stopped it: nothing to report
};

// The HTTPS client of one opening of the dialog: it keeps the access token.
// Requests wait in a local event loop that takes user input, so the window
// stays alive and UP_Cancel can stop the request under way.
class TGoogleCalClient : public QObject {
    Q_OBJECT
public:
    explicit TGoogleCalClient(QObject* AParent = nullptr);
    ~TGoogleCalClient() override;

    // Certificates are always verified; tests add their own authority (PEM) here.
    QList<QByteArray> ExtraCaPem;
    QString AccessToken, TokenType;
    // Called after each page of events with the page number and the events so far.
    std::function<void(int, qsizetype)> OnPage;

    bool LoggedIn() const { return !AccessToken.isEmpty() && !TokenType.isEmpty(); }
    bool Busy() const;
    // Starts an operation of several requests: a cancel of the last one is forgotten.
    void UP_Begin() { u_Cancelled = false; }
    // Stops the request under way; every further request of the operation fails at once.
    void UP_Cancel();
    // Exchanges the one-time code for a token, unless one is held already.
    bool UF_Login(const QString& ACode, const QString& AClientId, const QString& ASecret,
                  const QString& ARedirect, TGoogleCalError& AError);
    // Every event of the period, all pages.
    bool UF_ListEvents(const QString& AEMail, const QDate& AFrom, const QDate& ATo,
                       const QString& AKey, QList<QJsonObject>& AItems, TGoogleCalError& AError);
    bool UF_DeleteEvent(const QString& AEMail, const QString& AId, TGoogleCalError& AError);
    bool UF_CreateEvent(const QString& AEMail, const QString& AText, const QDate& ADate,
                        TGoogleCalError& AError);

private:
    struct TReply {
        int Status = 0;
        QByteArray Body;
        TGoogleCalError Error; // Text empty when the request succeeded
        bool Ok() const { return Error.Text.isEmpty(); }
    };
    TReply send(const QByteArray& AVerb, const QString& AUrl, const QByteArray& AContentType,
                const QByteArray& ABody, bool AAuthorised);
    std::unique_ptr<TNetSession> u_Net;
    bool u_Cancelled = false;
};
