#pragma once
#include "sync/DavCollection.h"
#include "sync/SyncKind.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class TDatabase;

struct TSyncResult {
    int Sent = 0;        // items written or deleted on the server
    int Received = 0;    // items taken in or deleted locally
    int Merged = 0;      // items both sides changed
    QStringList Skipped; // items the program could not read, with the reason
    QString Error;       // empty when the sync finished
    bool Ok() const { return Error.isEmpty(); }
};

// Two-way sync of one kind with one collection. Remote changes come first,
// each applied with its row in one transaction; then local changes go out,
// the row written only after the server took them. A sync cut off anywhere
// resumes on the next run without duplicates or losses.
class TSyncEngine {
public:
    TSyncEngine(TDatabase& ADb, TDavCollection& ACollection, TSyncKind& AKind);
    // Called after each item, for the progress display.
    std::function<void(const TSyncResult&)> OnProgress;
    TSyncResult UF_Run();

private:
    bool pull(TSyncResult& AResult);
    bool push(TSyncResult& AResult);
    // Writes AData over the server's item, fetching and merging again when
    // the server's copy changed meanwhile.
    bool send(TSyncRow ARow, QByteArray AData, QByteArray AHash, TSyncResult& AResult);
    bool applyRemote(const QString& AHref, const TRemoteItem& AItem, TSyncResult& AResult);
    // A member without a row that is one of our uploads not yet confirmed
    // (found by its UID): its row moves to the member's href.
    void adoptPending(const QString& AHref, const TRemoteItem& AItem,
                      QHash<QString, QString>& APendingByUid);
    bool fail(const TDavResponse& AResponse, TSyncResult& AResult);
    void progress(const TSyncResult& AResult);

    TDatabase& db_;
    TDavCollection& coll_;
    TSyncKind& kind_;
    TSyncState state_;
    QMap<QString, TSyncRow> rows_;
    QSet<QString> handled_;
    bool serverEmpty_ = false; // the listing of this run named no member
};
