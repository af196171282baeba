#pragma once
#include "sync/DavClient.h"

#include <QList>
#include <QString>

// A calendar or address book on the server.
struct TDavCollectionInfo {
    QString Href; // path on the server, with a trailing '/'
    QString DisplayName;
    bool CardDav = false;
    QStringList Components; // VEVENT, VTODO, ... (calendars)
};

struct TDavDiscovery {
    QString Principal;
    QString CalendarHome;
    QString AddressbookHome;
    QList<TDavCollectionInfo> Calendars;
    QList<TDavCollectionInfo> Addressbooks;
    TDavResponse Failure; // set when discovery stopped
    bool Ok() const { return Failure.Ok(); }
};

// From the server address the user typed: /.well-known/caldav and carddav,
// then current-user-principal, calendar-home-set, addressbook-home-set and
// the collections in each home.
TDavDiscovery UF_Discover(TDavClient& AClient);

// Makes a calendar (MKCALENDAR) or an address book (extended MKCOL) at AHref.
TDavResponse UF_MakeCollection(TDavClient& AClient, const QString& AHref, bool ACardDav,
                               const QString& ADisplayName);
