#pragma once
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

// One <response> of a multistatus answer. Props holds the text of each
// property found with status 200, by "namespace|localname"; HrefProps the
// hrefs inside a property (principal, home sets); Types the resource types.
struct TDavEntry {
    QString Href;
    int Status = 200; // the response's own status (404 for a removed member)
    QMap<QString, QString> Props;
    QMap<QString, QStringList> HrefProps;
    QStringList Types;
    QStringList Components; // supported-calendar-component-set names
    QString Prop(const char* ANs, const char* AName) const {
        return Props.value(QLatin1String(ANs) + QLatin1Char('|') + QLatin1String(AName));
    }
    QString HrefProp(const char* ANs, const char* AName) const {
        return HrefProps.value(QLatin1String(ANs) + QLatin1Char('|') + QLatin1String(AName))
            .value(0);
    }
};

struct TDavMultiStatus {
    QList<TDavEntry> Entries;
    QString SyncToken;
    bool Valid = false;
};

namespace DavNs {
inline constexpr const char* Dav = "DAV:";
inline constexpr const char* CalDav = "urn:ietf:params:xml:ns:caldav";
inline constexpr const char* CardDav = "urn:ietf:params:xml:ns:carddav";
inline constexpr const char* CalServer = "http://calendarserver.org/ns/";
inline constexpr const char* Apple = "http://apple.com/ns/ical/";
} // namespace DavNs

TDavMultiStatus UF_ParseMultiStatus(const QByteArray& AXml);

// Request bodies.
QByteArray UF_PropfindBody(const QStringList& AProps); // "d:getetag", "c:calendar-home-set", ...
QByteArray UF_SyncCollectionBody(const QString& AToken);
// calendar-multiget (ACardDav false) or addressbook-multiget of AHrefs
QByteArray UF_MultigetBody(bool ACardDav, const QStringList& AHrefs);
QByteArray UF_MkCollectionBody(bool ACardDav, const QString& ADisplayName);
// Sets AProps ("d:displayname", "ical:calendar-color", ... with their texts)
// and, when given, the calendar's component set.
QByteArray UF_ProppatchBody(const QList<QPair<QString, QString>>& AProps,
                            const QStringList& AComponents);
