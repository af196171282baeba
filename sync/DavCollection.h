#pragma once
#include "sync/DavClient.h"

#include <QMap>
#include <QString>
#include <QStringList>

// What changed on the server since the last sync. A full listing (first
// sync, a server without sync-collection, or an expired token) names every
// member: anything known and not named was removed.
struct TRemoteChanges {
    QMap<QString, QByteArray> Members; // href -> ETag, changed or (full) all
    QStringList Removed;
    bool Full = false;
    QString Token;
    QString CTag;
};

// What a collection is besides its items: its ETag and the properties a
// client sets (name, colour, description, component set).
struct TCollectionInfo {
    QByteArray ETag;
    QList<QPair<QString, QString>> Props; // "d:displayname" -> text
    QStringList Components;
};

struct TRemoteItem {
    QByteArray ETag;
    QByteArray Data;
};

// One calendar or address book on the server.
class TDavCollection {
public:
    TDavCollection(TDavClient& AClient, const QString& AHref, bool ACardDav);
    const QString& Href() const { return href_; }
    bool CardDav() const { return cardDav_; }

    // sync-collection (RFC 6578) from AToken; when the server offers none, the
    // collection tag and a listing of ETags (unchanged tag: nothing to list).
    TDavResponse UF_Changes(const QString& AToken, const QString& ACTag, TRemoteChanges& AOut);
    // Contents of AHrefs by multiget, in batches; an href the server lacks is absent.
    TDavResponse UF_Fetch(const QStringList& AHrefs, QMap<QString, TRemoteItem>& AOut);
    TDavResponse UF_Get(const QString& AHref, TRemoteItem& AOut);
    // Writes only over AIfMatch, or only a new item when AIfMatch is empty.
    // The new ETag in AOut (asked for when the server gave none).
    TDavResponse UF_Put(const QString& AHref, const QByteArray& AData, const QByteArray& AIfMatch,
                        QByteArray& ANewETag);
    TDavResponse UF_Delete(const QString& AHref, const QByteArray& AIfMatch);
    TDavResponse UF_Info(TCollectionInfo& AOut);
    // Replaces the collection's whole content by AData (one calendar of many
    // components, or vCards one after another), only while its ETag is AIfMatch.
    // AItems tells how long the server may take to answer.
    TDavResponse UF_PutAll(const QByteArray& AData, const QByteArray& AIfMatch, int AItems);
    // Sets the properties of AInfo again (a whole-content write may drop them).
    TDavResponse UF_SetProps(const TCollectionInfo& AInfo) {
        return UF_Proppatch(UF_PropsBody(AInfo));
    }
    // The PROPPATCH body that sets AInfo's properties (empty: nothing to set).
    QByteArray UF_PropsBody(const TCollectionInfo& AInfo) const;
    TDavResponse UF_Proppatch(const QByteArray& ABody);
    TDavClient& Client() { return c_; }
    // A member's href from its file name.
    QString UF_MemberHref(const QString& AName) const { return href_ + AName; }

private:
    TDavResponse listAll(TRemoteChanges& AOut);
    TDavClient& c_;
    QString href_;
    bool cardDav_;
};
