/*
 * Works with one CalDAV or CardDAV collection through a shared TDavClient. UF_Changes lists what
 * changed: it tries a sync-collection REPORT with the saved token, then compares the collection
 * tag, and finally falls back to a full Depth 1 listing. UF_Fetch fetches the changed items in
 * multiget batches. UF_Put and UF_Delete change single items under ETag preconditions. UF_Info
 * reads the collection's properties, and UF_PropsBody and UF_Proppatch write them back after a
 * whole-content UF_PutAll. href_ always ends with '/', which isMember depends on to tell the
 * collection's own entry from its items.
 */
#include "sync/DavCollection.h"

#include "core/archive/FaultPoint.h"
#include "sync/DavXml.h"

namespace {

// With collection "/cal/home/": "/cal/home/a.ics" is a member; "/cal/home/" and "/cal/home" are
// the collection itself; "/cal/home/sub/" is a sub-collection and is skipped. The href is not
// checked to lie under the collection.
bool isMember(const QString& AHref, const QString& ACollection) {
    return AHref != ACollection && AHref + QLatin1Char('/') != ACollection &&
           !AHref.endsWith(QLatin1Char('/'));
}

// Hrefs as the server wrote them may be absolute URLs or paths.
QString pathOf(const QString& AHref) {
    // A path-only href is compared with href_ as written, so both must use the same encoding.
    return AHref.startsWith(QLatin1String("http")) ? QUrl(AHref).path(QUrl::FullyEncoded) : AHref;
}

// The properties kept across a whole-content write, as "prefix:name".
const char* const kKeptProps[] = {"d:displayname", "c:calendar-description", "ical:calendar-color",
                                  "ical:calendar-order", "a:addressbook-description"};

// Maps the prefixes used in kKeptProps to namespaces. "d" and any unknown prefix fall back to Dav.
const char* nsOf(const QString& AQualified) {
    const QString prefix = AQualified.section(QLatin1Char(':'), 0, 0);
    if (prefix == QLatin1String("c")) return DavNs::CalDav;
    if (prefix == QLatin1String("a")) return DavNs::CardDav;
    if (prefix == QLatin1String("ical")) return DavNs::Apple;
    return DavNs::Dav;
}

} // namespace

TDavCollection::TDavCollection(TDavClient& AClient, const QString& AHref, bool ACardDav)
    : c_(AClient), href_(AHref.endsWith(QLatin1Char('/')) ? AHref : AHref + QLatin1Char('/')),
      cardDav_(ACardDav) {}

TDavResponse TDavCollection::UF_Changes(const QString& AToken, const QString& ACTag,
                                        TRemoteChanges& AOut) {
    // Cleared first, so an early return never leaves stale results from an earlier call.
    AOut = {};
    const QUrl url = c_.UF_Resolve(href_);
    QString token = AToken;
    TDavResponse r = c_.UF_Send("REPORT", url, UF_SyncCollectionBody(token), {{"Depth", "0"}});
    // The retry happens only when a token was sent and the server refused it with 400, 403 or 409.
    // With the token cleared, the second REPORT asks for everything, and Full becomes true.
    if (!r.Ok() && !token.isEmpty() && (r.Status == 403 || r.Status == 409 || r.Status == 400)) {
        // an expired token: start over with a full listing
        token.clear();
        r = c_.UF_Send("REPORT", url, UF_SyncCollectionBody(token), {{"Depth", "0"}});
    }
    // A network failure, a cancel or a wrong password would fail the same way on the PROPFIND, so
    // they are returned at once.
    if (r.Status == 0 || r.Status == 401) return r;
    if (r.Ok()) {
        const TDavMultiStatus ms = UF_ParseMultiStatus(r.Body);
        // An answer without a new sync token is treated like an unsupported REPORT and falls
        // through to the collection tag.
        if (ms.Valid && !ms.SyncToken.isEmpty()) {
            AOut.Full = token.isEmpty();
            AOut.Token = ms.SyncToken;
            for (const TDavEntry& e : ms.Entries) {
                const QString h = pathOf(e.Href);
                if (!isMember(h, href_)) continue;
                if (e.Status == 404)
                    AOut.Removed << h;
                else
                    AOut.Members.insert(h, e.Prop(DavNs::Dav, "getetag").toUtf8());
            }
            return r;
        }
    }
    // The collection tag tells whether anything changed at all.
    const TDavResponse tag =
        c_.UF_Send("PROPFIND", url,
                   UF_PropfindBody({QStringLiteral("cs:getctag"), QStringLiteral("d:sync-token")}),
                   {{"Depth", "0"}});
    if (!tag.Ok()) return tag;
    const TDavMultiStatus ms = UF_ParseMultiStatus(tag.Body);
    for (const TDavEntry& e : ms.Entries)
        if (!isMember(pathOf(e.Href), href_)) AOut.CTag = e.Prop(DavNs::CalServer, "getctag");
    // When the tag matches, AOut holds only CTag, with no members and Full false; the caller reads
    // this as nothing changed. An empty tag always leads to a full listing.
    if (!AOut.CTag.isEmpty() && AOut.CTag == ACTag) return tag;
    return listAll(AOut);
}

// Full is set only when the listing succeeds. Token stays empty, so the next call starts again
// without a token.
TDavResponse TDavCollection::listAll(TRemoteChanges& AOut) {
    const TDavResponse r =
        c_.UF_Send("PROPFIND", c_.UF_Resolve(href_), UF_PropfindBody({QStringLiteral("d:getetag")}),
                   {{"Depth", "1"}});
    if (!r.Ok()) return r;
    AOut.Full = true;
    for (const TDavEntry& e : UF_ParseMultiStatus(r.Body).Entries) {
        const QString h = pathOf(e.Href);
        if (isMember(h, href_)) AOut.Members.insert(h, e.Prop(DavNs::Dav, "getetag").toUtf8());
    }
    return r;
}

TDavResponse TDavCollection::UF_Fetch(const QStringList& AHrefs, QMap<QString, TRemoteItem>& AOut) {
    // For example, 450 hrefs are sent as three REPORTs of 200, 200 and 50. An empty list sends
    // nothing and returns a default response, which is Ok(). The first failed batch stops the
    // loop, and items from earlier batches stay in AOut.
    const int batch = 200;
    TDavResponse last;
    for (int i = 0; i < AHrefs.size(); i += batch) {
        last = c_.UF_Send("REPORT", c_.UF_Resolve(href_),
                          UF_MultigetBody(cardDav_, AHrefs.mid(i, batch)), {{"Depth", "1"}});
        if (!last.Ok()) return last;
        for (const TDavEntry& e : UF_ParseMultiStatus(last.Body).Entries) {
            // Entries that are not 200, or that have no data, are left out silently, so AOut can
            // hold fewer items than were asked for.
            if (e.Status != 200) continue;
            const QString data = cardDav_ ? e.Prop(DavNs::CardDav, "address-data")
                                          : e.Prop(DavNs::CalDav, "calendar-data");
            if (data.isEmpty()) continue;
            AOut.insert(pathOf(e.Href), {e.Prop(DavNs::Dav, "getetag").toUtf8(), data.toUtf8()});
        }
        LARK_STEP("sync-fetch-batch");
    }
    return last;
}

TDavResponse TDavCollection::UF_Get(const QString& AHref, TRemoteItem& AOut) {
    const TDavResponse r = c_.UF_Send("GET", c_.UF_Resolve(AHref));
    if (r.Ok()) AOut = {r.ETag, r.Body};
    return r;
}

TDavResponse TDavCollection::UF_Put(const QString& AHref, const QByteArray& AData,
                                    const QByteArray& AIfMatch, QByteArray& ANewETag) {
    TDavHeaders h{{"Content-Type", cardDav_ ? QByteArrayLiteral("text/vcard; charset=utf-8")
                                            : QByteArrayLiteral("text/calendar; charset=utf-8")}};
    // With no known ETag, "If-None-Match: *" lets the PUT only create. Otherwise If-Match makes it
    // fail with 412 when the server's copy has changed.
    if (AIfMatch.isEmpty())
        h.append(qMakePair(QByteArray("If-None-Match"), QByteArray("*")));
    else
        h.append(qMakePair(QByteArray("If-Match"), AIfMatch));
    const TDavResponse r = c_.UF_Send("PUT", c_.UF_Resolve(AHref), AData, h);
    if (!r.Ok()) return r;
    ANewETag = r.ETag;
    // When the PUT reply has no ETag, a PROPFIND asks for it. A failure there is not reported, and
    // ANewETag stays empty when no entry comes back; with several entries, the last one wins.
    if (ANewETag.isEmpty()) {
        const TDavResponse p =
            c_.UF_Send("PROPFIND", c_.UF_Resolve(AHref),
                       UF_PropfindBody({QStringLiteral("d:getetag")}), {{"Depth", "0"}});
        for (const TDavEntry& e : UF_ParseMultiStatus(p.Body).Entries)
            ANewETag = e.Prop(DavNs::Dav, "getetag").toUtf8();
    }
    return r;
}

TDavResponse TDavCollection::UF_Delete(const QString& AHref, const QByteArray& AIfMatch) {
    TDavHeaders h;
    // Without an ETag the delete is unconditional.
    if (!AIfMatch.isEmpty()) h.append(qMakePair(QByteArray("If-Match"), AIfMatch));
    return c_.UF_Send("DELETE", c_.UF_Resolve(AHref), {}, h);
}

TDavResponse TDavCollection::UF_Info(TCollectionInfo& AOut) {
    AOut = {};
    QStringList asked{QStringLiteral("d:getetag"),
                      QStringLiteral("c:supported-calendar-component-set")};
    for (const char* p : kKeptProps)
        asked << QLatin1String(p);
    const TDavResponse r =
        c_.UF_Send("PROPFIND", c_.UF_Resolve(href_), UF_PropfindBody(asked), {{"Depth", "0"}});
    if (!r.Ok()) return r;
    // Only the collection's own entry is read. Props keys are "namespace|name", so
    // "c:calendar-description" is looked up under the CalDav namespace followed by
    // "|calendar-description". Empty values are not kept.
    for (const TDavEntry& e : UF_ParseMultiStatus(r.Body).Entries) {
        if (isMember(pathOf(e.Href), href_)) continue;
        AOut.ETag = e.Prop(DavNs::Dav, "getetag").toUtf8();
        AOut.Components = e.Components;
        for (const char* p : kKeptProps) {
            const QString q = QLatin1String(p);
            const QString value =
                e.Props.value(QLatin1String(nsOf(q)) + QLatin1Char('|') + q.section(u':', 1));
            if (!value.isEmpty()) AOut.Props.append({q, value});
        }
    }
    return r;
}

TDavResponse TDavCollection::UF_PutAll(const QByteArray& AData, const QByteArray& AIfMatch,
                                       int AItems) {
    const TDavHeaders h{{"Content-Type", cardDav_
                                             ? QByteArrayLiteral("text/vcard; charset=utf-8")
                                             : QByteArrayLiteral("text/calendar; charset=utf-8")},
                        {"If-Match", AIfMatch}};
    // the server reads every item before it answers: silence is no dead server yet
    const int timeout = c_.Timeout();
    // The timeout is raised to 20 ms per item when that is longer: 5000 items give 100000 ms
    // against the default 30000. The old value is restored right after the call.
    c_.SetTimeout(qMax(timeout, AItems * 20));
    const TDavResponse r = c_.UF_Send("PUT", c_.UF_Resolve(href_), AData, h);
    c_.SetTimeout(timeout);
    return r;
}

QByteArray TDavCollection::UF_PropsBody(const TCollectionInfo& AInfo) const {
    // The component set applies only to calendars, so it is dropped for CardDAV. An empty result
    // makes UF_Proppatch send nothing.
    const QStringList components = cardDav_ ? QStringList() : AInfo.Components;
    if (AInfo.Props.isEmpty() && components.isEmpty()) return {};
    return UF_ProppatchBody(AInfo.Props, components);
}

TDavResponse TDavCollection::UF_Proppatch(const QByteArray& ABody) {
    // With nothing to write, a default response comes back: Status 0 with an empty Error, which is
    // Ok().
    if (ABody.isEmpty()) return {};
    return c_.UF_Send("PROPPATCH", c_.UF_Resolve(href_), ABody);
}
