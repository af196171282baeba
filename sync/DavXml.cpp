/*
 * Parses WebDAV multistatus answers into TDavEntry lists and writes the XML request bodies for the
 * sync. Parsing streams through QXmlStreamReader, one response at a time. Each propstat's
 * properties are read into a scratch entry and merged only when that propstat's status is 2xx.
 * Writing goes through TWriter, which declares five namespaces with fixed prefixes on the root
 * element. It maps "prefix:name" strings to namespaced elements, so callers write "d:getetag" or
 * "c:calendar-data".
 */
#include "sync/DavXml.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// This is the same "namespace|localname" form that TDavEntry::Prop and HrefProp build, e.g.
// "DAV:|displayname".
QString key(const QXmlStreamReader& x) {
    return x.namespaceUri().toString() + QLatin1Char('|') + x.name().toString();
}

// Takes the second space-separated field: "HTTP/1.1 404 Not Found" gives 404, and a line without a
// number gives 0.
int statusOf(const QString& ALine) {
    // "HTTP/1.1 404 Not Found"
    return ALine.section(QLatin1Char(' '), 1, 1).toInt();
}

// Reads one <prop> element's children into AProps (status not yet known).
void readProp(QXmlStreamReader& x, TDavEntry& AOut) {
    // Properties are told apart by local name alone, but each is stored under its full namespaced
    // key.
    while (x.readNextStartElement()) {
        const QString k = key(x);
        const QString name = x.name().toString();
        // Child names such as "collection" or "calendar" go into Types. The property is stored
        // with empty text so that its presence still shows in Props.
        if (name == QLatin1String("resourcetype")) {
            while (x.readNextStartElement()) {
                AOut.Types << x.name().toString();
                x.skipCurrentElement();
            }
            AOut.Props.insert(k, QString());
        } else if (name == QLatin1String("supported-calendar-component-set")) {
            // Each <comp name="VEVENT"/> adds its name attribute, here "VEVENT".
            while (x.readNextStartElement()) {
                AOut.Components << x.attributes().value(QLatin1String("name")).toString();
                x.skipCurrentElement();
            }
        } else if (name == QLatin1String("current-user-principal") ||
                   name == QLatin1String("calendar-home-set") ||
                   name == QLatin1String("addressbook-home-set") ||
                   name == QLatin1String("principal-URL")) {
            // Every href child is kept trimmed and other children are skipped. HrefProp later
            // returns only the first.
            QStringList hrefs;
            while (x.readNextStartElement()) {
                if (x.name() == QLatin1String("href"))
                    hrefs << x.readElementText().trimmed();
                else
                    x.skipCurrentElement();
            }
            AOut.HrefProps.insert(k, hrefs);
        } else {
            // For any other property, such as getetag or displayname, the text is kept with the
            // text of nested elements included.
            AOut.Props.insert(k, x.readElementText(QXmlStreamReader::IncludeChildElements));
        }
    }
}

// readNextStartElement returns false at the end tag of the current element, so each loop here
// consumes exactly its parent's content.
void readResponse(QXmlStreamReader& x, TDavEntry& e) {
    while (x.readNextStartElement()) {
        const auto n = x.name();
        if (n == QLatin1String("href")) {
            e.Href = x.readElementText().trimmed();
        } else if (n == QLatin1String("status")) {
            e.Status = statusOf(x.readElementText().trimmed());
        } else if (n == QLatin1String("propstat")) {
            // Properties wait in a scratch entry until the propstat's status is known. A propstat
            // without a status counts as 200.
            TDavEntry part;
            int status = 200;
            while (x.readNextStartElement()) {
                if (x.name() == QLatin1String("prop"))
                    readProp(x, part);
                else if (x.name() == QLatin1String("status"))
                    status = statusOf(x.readElementText().trimmed());
                else
                    x.skipCurrentElement();
            }
            // Properties reported under a non-2xx status, e.g. 404 for an unknown property, are
            // dropped, so Prop returns empty for them. On a duplicate key the later propstat's
            // value overwrites the earlier one.
            if (status / 100 == 2) {
                e.Props.insert(part.Props);
                e.HrefProps.insert(part.HrefProps);
                e.Types << part.Types;
                e.Components << part.Components;
            }
        } else {
            x.skipCurrentElement();
        }
    }
}

} // namespace

// A root other than multistatus gives no entries and Valid false. The sync-token sits beside the
// responses in sync-collection answers.
TDavMultiStatus UF_ParseMultiStatus(const QByteArray& AXml) {
    TDavMultiStatus out;
    QXmlStreamReader x(AXml);
    if (!x.readNextStartElement() || x.name() != QLatin1String("multistatus")) return out;
    while (x.readNextStartElement()) {
        if (x.name() == QLatin1String("response")) {
            TDavEntry e;
            readResponse(x, e);
            out.Entries << e;
        } else if (x.name() == QLatin1String("sync-token")) {
            out.SyncToken = x.readElementText().trimmed();
        } else {
            x.skipCurrentElement();
        }
    }
    // On an XML error, the entries read up to that point are still returned, but with Valid false.
    out.Valid = !x.hasError();
    return out;
}

namespace {

// out must stay declared before w, because members are built in declaration order and w writes
// into out.
struct TWriter {
    QByteArray out;
    QXmlStreamWriter w{&out};
    TWriter() {
        w.writeStartDocument();
        w.writeNamespace(QString::fromLatin1(DavNs::Dav), QStringLiteral("d"));
        w.writeNamespace(QString::fromLatin1(DavNs::CalDav), QStringLiteral("c"));
        w.writeNamespace(QString::fromLatin1(DavNs::CardDav), QStringLiteral("a"));
        w.writeNamespace(QString::fromLatin1(DavNs::CalServer), QStringLiteral("cs"));
        w.writeNamespace(QString::fromLatin1(DavNs::Apple), QStringLiteral("ical"));
    }
    // Any prefix not listed here maps to DAV:.
    static QString ns(const QString& APrefix) {
        if (APrefix == QLatin1String("c")) return QString::fromLatin1(DavNs::CalDav);
        if (APrefix == QLatin1String("a")) return QString::fromLatin1(DavNs::CardDav);
        if (APrefix == QLatin1String("cs")) return QString::fromLatin1(DavNs::CalServer);
        if (APrefix == QLatin1String("ical")) return QString::fromLatin1(DavNs::Apple);
        return QString::fromLatin1(DavNs::Dav);
    }
    // The name is split at its first colon: "c:calendar-data" becomes the CalDAV namespace with
    // local name "calendar-data".
    void start(const QString& AQualified) {
        w.writeStartElement(ns(AQualified.section(QLatin1Char(':'), 0, 0)),
                            AQualified.section(QLatin1Char(':'), 1));
    }
    void empty(const QString& AQualified) {
        w.writeEmptyElement(ns(AQualified.section(QLatin1Char(':'), 0, 0)),
                            AQualified.section(QLatin1Char(':'), 1));
    }
    void text(const QString& AQualified, const QString& AText) {
        w.writeTextElement(ns(AQualified.section(QLatin1Char(':'), 0, 0)),
                           AQualified.section(QLatin1Char(':'), 1), AText);
    }
    // writeEndDocument would close any elements still open. The builders below close theirs
    // explicitly.
    QByteArray done() {
        w.writeEndDocument();
        return out;
    }
};

} // namespace

// The body is propfind, then prop, then one empty element for each name asked.
QByteArray UF_PropfindBody(const QStringList& AProps) {
    TWriter t;
    t.start(QStringLiteral("d:propfind"));
    t.start(QStringLiteral("d:prop"));
    for (const QString& p : AProps)
        t.empty(p);
    t.w.writeEndElement();
    t.w.writeEndElement();
    return t.done();
}

// sync-level 1 limits the report to direct members, and only getetag is asked for each changed
// member.
QByteArray UF_SyncCollectionBody(const QString& AToken) {
    TWriter t;
    t.start(QStringLiteral("d:sync-collection"));
    t.text(QStringLiteral("d:sync-token"), AToken);
    t.text(QStringLiteral("d:sync-level"), QStringLiteral("1"));
    t.start(QStringLiteral("d:prop"));
    t.empty(QStringLiteral("d:getetag"));
    t.w.writeEndElement();
    t.w.writeEndElement();
    return t.done();
}

// The prop block must come before the hrefs. It asks for the ETag and for the data element of the
// collection's kind.
QByteArray UF_MultigetBody(bool ACardDav, const QStringList& AHrefs) {
    TWriter t;
    t.start(ACardDav ? QStringLiteral("a:addressbook-multiget")
                     : QStringLiteral("c:calendar-multiget"));
    t.start(QStringLiteral("d:prop"));
    t.empty(QStringLiteral("d:getetag"));
    t.empty(ACardDav ? QStringLiteral("a:address-data") : QStringLiteral("c:calendar-data"));
    t.w.writeEndElement();
    for (const QString& h : AHrefs)
        t.text(QStringLiteral("d:href"), h);
    t.w.writeEndElement();
    return t.done();
}

// MKCALENDAR implies the resource type. The extended MKCOL for an address book must state both
// collection and addressbook.
QByteArray UF_MkCollectionBody(bool ACardDav, const QString& ADisplayName) {
    TWriter t;
    t.start(ACardDav ? QStringLiteral("d:mkcol") : QStringLiteral("c:mkcalendar"));
    t.start(QStringLiteral("d:set"));
    t.start(QStringLiteral("d:prop"));
    if (ACardDav) {
        t.start(QStringLiteral("d:resourcetype"));
        t.empty(QStringLiteral("d:collection"));
        t.empty(QStringLiteral("a:addressbook"));
        t.w.writeEndElement();
    }
    t.text(QStringLiteral("d:displayname"), ADisplayName);
    t.w.writeEndElement();
    t.w.writeEndElement();
    t.w.writeEndElement();
    return t.done();
}

// Each text is set as given. The component set is written only when non-empty, so a collection is
// never given an empty set.
QByteArray UF_ProppatchBody(const QList<QPair<QString, QString>>& AProps,
                            const QStringList& AComponents) {
    TWriter t;
    t.start(QStringLiteral("d:propertyupdate"));
    t.start(QStringLiteral("d:set"));
    t.start(QStringLiteral("d:prop"));
    for (const auto& p : AProps)
        t.text(p.first, p.second);
    if (!AComponents.isEmpty()) {
        t.start(QStringLiteral("c:supported-calendar-component-set"));
        for (const QString& c : AComponents) {
            t.empty(QStringLiteral("c:comp"));
            // An attribute written right after writeEmptyElement belongs to that empty element.
            t.w.writeAttribute(QStringLiteral("name"), c);
        }
        t.w.writeEndElement();
    }
    t.w.writeEndElement();
    t.w.writeEndElement();
    t.w.writeEndElement();
    return t.done();
}
