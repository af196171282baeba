#include "sync/SyncEngine.h"

#include "core/archive/FaultPoint.h"
#include "core/db/Database.h"
#include "core/db/DbError.h"
#include "core/db/Transaction.h"
#include "lazylink/LazyLib.h"
#include "lazylink/Sonames.h"
#include "sync/SyncBulk.h"

#include <algorithm>
#include <optional>

namespace {
// remote items taken in per write to disk
constexpr int kApplyBatch = 200;
} // namespace

TSyncEngine::TSyncEngine(TDatabase& ADb, TDavCollection& ACollection, TSyncKind& AKind)
    : db_(ADb), coll_(ACollection), kind_(AKind), state_(ADb, ACollection.Href()) {}

TSyncResult TSyncEngine::UF_Run() {
    TSyncResult res;
    if (!UF_LazyLoad(C_SonameIcal, res.Error)) return res; // loaded on first use
    try {
        TSyncState::UP_EnsureTables(db_);
        kind_.UP_Load();
        rows_ = state_.UF_Rows();
        handled_.clear();
        if (pull(res)) push(res);
    } catch (const EDbError& e) {
        res.Error = QStringLiteral("동기화한 내용을 데이터베이스에 저장하지 못했습니다. (%1)")
                        .arg(e.Message);
    } catch (const std::exception& e) {
        res.Error = QStringLiteral("동기화한 내용을 저장하지 못했습니다. (%1)")
                        .arg(QString::fromUtf8(e.what()));
    }
    return res;
}

bool TSyncEngine::fail(const TDavResponse& AResponse, TSyncResult& AResult) {
    AResult.Error = UF_DavErrorText(AResponse);
    return false;
}

void TSyncEngine::progress(const TSyncResult& AResult) {
    if (OnProgress) OnProgress(AResult);
}

bool TSyncEngine::pull(TSyncResult& AResult) {
    TRemoteChanges changes;
    TDavResponse r = coll_.UF_Changes(state_.UF_Token(), state_.UF_CTag(), changes);
    if (!r.Ok()) return fail(r, AResult);
    serverEmpty_ = changes.Full && changes.Members.isEmpty();
    // Removals first: a change taken in next (a day's colour) must not make
    // a line the other side deleted look edited here.
    QStringList removed = changes.Removed;
    if (changes.Full)
        for (const TSyncRow& row : std::as_const(rows_))
            if (!row.ETag.isEmpty() && !changes.Members.contains(row.Href)) removed << row.Href;
    for (const QString& href : std::as_const(removed)) {
        const auto it = rows_.find(href);
        if (it == rows_.end() || it->ETag.isEmpty()) continue;
        handled_ << href;
        // A local edit of an item the server lost stays: without its row it
        // goes out again as a new item.
        TTransaction t(db_);
        if (kind_.UF_LocalState(*it) == TSyncKind::TLocal::Same) {
            kind_.UP_DeleteLocal(*it);
            ++AResult.Received;
        }
        state_.UP_Remove(href);
        t.Commit();
        rows_.erase(it);
        progress(AResult);
    }
    QStringList wanted;
    for (auto it = changes.Members.cbegin(); it != changes.Members.cend(); ++it) {
        const auto row = rows_.constFind(it.key());
        if (row == rows_.cend() || row->ETag != it.value() || it.value().isEmpty())
            wanted << it.key();
    }
    QMap<QString, TRemoteItem> items;
    r = coll_.UF_Fetch(wanted, items);
    if (!r.Ok()) return fail(r, AResult);
    QHash<QString, QString> pendingByUid;
    for (const TSyncRow& row : std::as_const(rows_))
        if (row.ETag.isEmpty() && !changes.Members.contains(row.Href))
            pendingByUid.insert(UF_UidOfHref(row.Href, kind_.Extension()), row.Href);
    pendingByUid.remove(QString());
    // Each item is taken in with its state row as one unit (a savepoint), and
    // the units are written to disk a batch at a time: a commit per item
    // would make a first download wait on the disk thousands of times. A cut
    // loses at most the open batch, which the next sync fetches again.
    std::optional<TTransaction> batch;
    int inBatch = 0;
    for (const QString& href : std::as_const(wanted)) {
        const auto item = items.constFind(href);
        if (item == items.cend()) continue;
        if (!pendingByUid.isEmpty() && !rows_.contains(href))
            adoptPending(href, *item, pendingByUid);
        const auto known = rows_.constFind(href);
        if (known != rows_.cend() && kind_.UF_LocalState(*known) == TSyncKind::TLocal::Changed) {
            // a merge may go out to the server: what came before is kept first
            if (batch) batch->Commit();
            batch.reset();
            inBatch = 0;
        } else if (!batch) {
            batch.emplace(db_);
        }
        if (!applyRemote(href, *item, AResult)) return false;
        if (batch && ++inBatch >= kApplyBatch) {
            batch->Commit();
            batch.reset();
            inBatch = 0;
            LARK_STEP("sync-after-apply-batch");
        }
    }

    TTransaction t(db_);
    state_.UP_SetToken(changes.Token, changes.CTag);
    t.Commit();
    if (batch) batch->Commit();
    return true;
}

void TSyncEngine::adoptPending(const QString& AHref, const TRemoteItem& AItem,
                               QHash<QString, QString>& APendingByUid) {
    const QString old = APendingByUid.take(UF_ItemUid(AItem.Data));
    const auto it = rows_.find(old);
    if (old.isEmpty() || it == rows_.end()) return;
    TSyncRow row = *it;
    TTransaction t(db_);
    state_.UP_Remove(row.Href);
    row.Href = AHref;
    state_.UP_Put(row);
    t.Commit();
    rows_.erase(it);
    rows_.insert(AHref, row);
}

bool TSyncEngine::applyRemote(const QString& AHref, const TRemoteItem& AItem,
                              TSyncResult& AResult) {
    handled_ << AHref;
    const auto it = rows_.constFind(AHref);
    const bool known = it != rows_.cend();
    const TSyncRow old = known ? *it : TSyncRow{};
    QString error;
    TSyncRow row{AHref, AItem.ETag, {}, {}};
    if (!known || kind_.UF_LocalState(old) != TSyncKind::TLocal::Changed) {
        // new, unchanged here, or deleted here while edited there (the edit stays)
        TTransaction t(db_);
        if (!kind_.UF_Apply(AItem.Data, known ? &old : nullptr, row, error)) {
            AResult.Skipped << AHref + QStringLiteral(": ") + error;
            return true;
        }
        state_.UP_Put(row);
        t.Commit();
        LARK_STEP("sync-after-apply");
        rows_.insert(AHref, row);
        ++AResult.Received;
        progress(AResult);
        return true;
    }
    QByteArray data;
    bool needSend = false;
    {
        TTransaction t(db_);
        if (!kind_.UF_Merge(old, AItem.Data, row, data, needSend, error)) {
            AResult.Skipped << AHref + QStringLiteral(": ") + error;
            return true;
        }
        TSyncRow stored = row;
        if (needSend) stored.Hash.clear(); // still to go out, should the sync stop here
        state_.UP_Put(stored);
        t.Commit();
        rows_.insert(AHref, stored);
    }
    ++AResult.Merged;
    ++AResult.Received;
    progress(AResult);
    return !needSend || send(row, data, row.Hash, AResult);
}

bool TSyncEngine::send(TSyncRow ARow, QByteArray AData, QByteArray AHash, TSyncResult& AResult) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        QByteArray etag;
        TDavResponse r = coll_.UF_Put(ARow.Href, AData, ARow.ETag, etag);
        if (r.Ok()) {
            LARK_STEP("sync-after-put");
            ARow.ETag = etag;
            ARow.Hash = AHash;
            TTransaction t(db_);
            state_.UP_Put(ARow);
            t.Commit();
            rows_.insert(ARow.Href, ARow);
            ++AResult.Sent;
            progress(AResult);
            return true;
        }
        if (r.Status != 412) return fail(r, AResult);
        // Changed on the server meanwhile (or already there): merge and try again.
        TRemoteItem item;
        r = coll_.UF_Get(ARow.Href, item);
        if (r.Status == 404) {
            ARow.ETag.clear();
            continue;
        }
        if (!r.Ok()) return fail(r, AResult);
        TSyncRow merged{ARow.Href, item.ETag, {}, {}};
        bool needSend = false;
        QString error;
        TTransaction t(db_);
        if (!kind_.UF_Merge(ARow, item.Data, merged, AData, needSend, error)) {
            AResult.Skipped << ARow.Href + QStringLiteral(": ") + error;
            return true;
        }
        TSyncRow stored = merged;
        if (needSend) stored.Hash.clear();
        state_.UP_Put(stored);
        t.Commit();
        rows_.insert(ARow.Href, stored);
        ++AResult.Merged;
        if (!needSend) return true;
        ARow = merged;
        AHash = merged.Hash;
    }
    TDavResponse busy;
    busy.Status = 412;
    busy.Error = QStringLiteral("서버의 항목이 계속 바뀌고 있어 저장하지 못했습니다.");
    busy.Detail = ARow.Href;
    return fail(busy, AResult);
}

bool TSyncEngine::push(TSyncResult& AResult) {
    TSyncBulk bulk(db_, coll_, kind_, state_, rows_);
    bulk.OnProgress = OnProgress;
    if (!bulk.UF_RestoreProps(AResult)) return false;
    // nothing known on the server: a first sync, or one cut off before its end
    const bool noneKnown = std::none_of(rows_.cbegin(), rows_.cend(),
                                        [](const TSyncRow& ARow) { return !ARow.ETag.isEmpty(); });
    if ((serverEmpty_ || noneKnown) &&
        bulk.UF_Run(AResult, serverEmpty_) == TSyncBulk::TOutcome::Failed)
        return false;
    const QList<TSyncRow> rows = rows_.values();
    QSet<QString> covered;
    for (const TSyncRow& row : rows)
        covered << row.LocalKey;
    for (const TSyncRow& row : rows) {
        if (handled_.contains(row.Href)) continue;
        const TSyncKind::TLocal local = kind_.UF_LocalState(row);
        if (local == TSyncKind::TLocal::Gone) {
            // an upload that may have arrived is removed whatever its tag
            const TDavResponse r = coll_.UF_Delete(row.Href, row.ETag);
            if (r.Ok() || r.Status == 404) {
                TTransaction t(db_);
                state_.UP_Remove(row.Href);
                t.Commit();
                rows_.remove(row.Href);
                ++AResult.Sent;
                progress(AResult);
                continue;
            }
            if (r.Status != 412) return fail(r, AResult);
            // edited on the server meanwhile: the edit stays
            TRemoteItem item;
            const TDavResponse g = coll_.UF_Get(row.Href, item);
            if (!g.Ok()) return fail(g, AResult);
            if (!applyRemote(row.Href, item, AResult)) return false;
            continue;
        }
        if (local == TSyncKind::TLocal::Same && !row.ETag.isEmpty()) continue;
        QByteArray hash;
        const QByteArray data = kind_.UF_Export(row, hash);
        if (!send(row, data, hash, AResult)) return false;
    }
    for (const TSyncKind::TNewItem& item : kind_.UF_NewItems(covered)) {
        QString href = coll_.UF_MemberHref(item.Name + kind_.Extension());
        for (int n = 2; rows_.contains(href); ++n)
            href = coll_.UF_MemberHref(item.Name + QLatin1Char('-') + QString::number(n) +
                                       kind_.Extension());
        // the row first: a sync cut off after the upload finds it next time
        const TSyncRow row{href, {}, item.LocalKey, {}};
        {
            TTransaction t(db_);
            state_.UP_Put(row);
            t.Commit();
        }
        rows_.insert(href, row);
        if (!send(row, item.Data, item.Hash, AResult)) return false;
    }
    return true;
}
