/*
 * Finds the user's calendars and address books through a chain of PROPFIND requests. The principal
 * comes from the typed address or a well-known path, the calendar and address book homes come from
 * the principal, and a Depth 1 listing of each home is filtered by resource type. A failing step
 * ends the chain and leaves its response in the result's Failure. A step that is answered but
 * names no href gets a response built by malformed. The file also creates new collections with
 * MKCALENDAR or MKCOL.
 */
#include "sync/DavDiscovery.h"

#include "sync/DavXml.h"

namespace {

// Depth 0 asks about the URL itself, and Depth 1 also asks about its direct members. Properties
// are named in the prefixed form UF_PropfindBody takes, such as "d:displayname".
TDavResponse propfind(TDavClient& c, const QUrl& url, const QStringList& props, int depth) {
    return c.UF_Send("PROPFIND", url, UF_PropfindBody(props),
                     {{"Depth", QByteArray::number(depth)}});
}

// The first href of AProp in a Depth 0 answer about AUrl.
QString hrefProp(const TDavResponse& r, const char* ns, const char* name) {
    // Entries are scanned in order and the first non-empty first href wins. A body lacking the
    // property gives an empty string, which every caller here treats as not found.
    const TDavMultiStatus ms = UF_ParseMultiStatus(r.Body);
    for (const TDavEntry& e : ms.Entries) {
        const QString h = e.HrefProp(ns, name);
        if (!h.isEmpty()) return h;
    }
    return {};
}

// Used when the server answered but named none of the hrefs needed. AWhat, the property names
// looked for, goes into Detail beside the error text.
TDavResponse malformed(const QString& AWhat) {
    TDavResponse r;
    r.Error = QStringLiteral("서버에서 캘린더나 주소록을 찾지 못했습니다.");
    r.Detail = AWhat;
    return r;
}

// On a failed listing, out is left untouched and failure takes the response. Entries of the other
// kind, or plain collections, are skipped by the type check below.
void listHome(TDavClient& c, const QString& home, bool cardDav, QList<TDavCollectionInfo>& out,
              TDavResponse& failure) {
    const TDavResponse r =
        propfind(c, c.UF_Resolve(home),
                 {QStringLiteral("d:resourcetype"), QStringLiteral("d:displayname"),
                  QStringLiteral("c:supported-calendar-component-set")},
                 1);
    if (!r.Ok()) {
        failure = r;
        return;
    }
    for (const TDavEntry& e : UF_ParseMultiStatus(r.Body).Entries) {
        const bool isCal = e.Types.contains(QLatin1String("calendar"));
        const bool isBook = e.Types.contains(QLatin1String("addressbook"));
        if ((cardDav && !isBook) || (!cardDav && !isCal)) continue;
        TDavCollectionInfo info;
        // The href is normalised to end in '/' so that appending a file name gives a member path,
        // e.g. "/cal/work" becomes "/cal/work/".
        info.Href = e.Href.endsWith(QLatin1Char('/')) ? e.Href : e.Href + QLatin1Char('/');
        info.DisplayName = e.Prop(DavNs::Dav, "displayname");
        info.CardDav = cardDav;
        info.Components = e.Components;
        out << info;
    }
}

} // namespace

TDavDiscovery UF_Discover(TDavClient& AClient) {
    TDavDiscovery d;
    const QStringList principalProp{QStringLiteral("d:current-user-principal")};
    // The typed address first; a server that hides DAV elsewhere names it
    // through /.well-known (the client follows the redirect).
    QString principal;
    // An empty start means the base URL itself, because *start is false only for "".
    for (const char* start : {"", "/.well-known/caldav", "/.well-known/carddav"}) {
        const QUrl url = *start ? AClient.UF_Resolve(QString::fromLatin1(start)) : AClient.Base();
        const TDavResponse r = propfind(AClient, url, principalProp, 0);
        // A 401 or no answer at all ends discovery at once, since another path cannot help. Other
        // failures, such as 404, move on to the next start.
        if (r.Status == 401 || r.Status == 0) {
            d.Failure = r; // wrong password, no server, refused certificate
            return d;
        }
        if (r.Ok()) principal = hrefProp(r, DavNs::Dav, "current-user-principal");
        if (!principal.isEmpty()) break;
    }
    if (principal.isEmpty()) {
        d.Failure = malformed(QStringLiteral("current-user-principal"));
        return d;
    }
    d.Principal = principal;
    const TDavResponse homes = propfind(
        AClient, AClient.UF_Resolve(principal),
        {QStringLiteral("c:calendar-home-set"), QStringLiteral("a:addressbook-home-set")}, 0);
    if (!homes.Ok()) {
        d.Failure = homes;
        return d;
    }
    d.CalendarHome = hrefProp(homes, DavNs::CalDav, "calendar-home-set");
    d.AddressbookHome = hrefProp(homes, DavNs::CardDav, "addressbook-home-set");
    // One home is enough. Discovery fails here only when both are missing.
    if (d.CalendarHome.isEmpty() && d.AddressbookHome.isEmpty()) {
        d.Failure = malformed(QStringLiteral("calendar-home-set, addressbook-home-set"));
        return d;
    }
    // Address books are listed only when the calendar listing did not fail, so Failure keeps the
    // first failing response.
    if (!d.CalendarHome.isEmpty()) listHome(AClient, d.CalendarHome, false, d.Calendars, d.Failure);
    if (d.Ok() && !d.AddressbookHome.isEmpty())
        listHome(AClient, d.AddressbookHome, true, d.Addressbooks, d.Failure);
    return d;
}

TDavResponse UF_MakeCollection(TDavClient& AClient, const QString& AHref, bool ACardDav,
                               const QString& ADisplayName) {
    // An address book's body carries its resourcetype (extended MKCOL). Both kinds get their
    // display name at creation.
    return AClient.UF_Send(ACardDav ? "MKCOL" : "MKCALENDAR", AClient.UF_Resolve(AHref),
                           UF_MkCollectionBody(ACardDav, ADisplayName));
}
