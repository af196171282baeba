/*
 * Records a query's unwritten inserts, updates and deletes as one ordered list and replays them
 * through the query's statements. LogPost folds repeated edits into an existing change where it
 * can, finding a row's pending update through lastUpdate_, and LogDelete and Forget keep that
 * index in step with the list. Apply hands each change to WriteRow.
 */
#include "core/db/CachedUpdates.h"

#include "core/db/Database.h"
#include "core/db/Statement.h"

#include <QRegularExpression>
#include <sqlite3.h>

void TCachedUpdates::LogPost(const TQueryRow& ARow, const QVector<QVariant>& ANew, bool AInserting,
                             const QStringList& AUpdateSQL, const TFieldList& AFields) {
    if (AInserting) {
        changes_.append({TChange::Insert, ARow.id, ANew, {}});
        return;
    }
    // A row not yet stored only refreshes the values of its pending Insert, so it is inserted once
    // with its last values.
    if (ARow.status == TQueryRow::rsInserted) {
        for (TChange& c : changes_)
            if (c.Row == ARow.id) {
                c.Values = ANew;
                return;
            }
    }
    // An edit of the same row as the last change replaces that update's values and keeps its Old,
    // the row as first read.
    if (!changes_.isEmpty() && changes_.last().Kind == TChange::Update &&
        changes_.last().Row == ARow.id) {
        changes_.last().Values = ANew;
        return;
    }
    // Key fields are read from the :Old_ names of UpdateSQL only when its text changes: "WHERE id
    // = :Old_id" gives the list id.
    if (oldKeysOf_ != AUpdateSQL) {
        oldKeysOf_ = AUpdateSQL;
        oldKeys_.clear();
        static const QRegularExpression old(QStringLiteral(":Old_(\\w+)"),
                                            QRegularExpression::CaseInsensitiveOption);
        for (auto m = old.globalMatch(AUpdateSQL.join(u'\n')); m.hasNext();)
            oldKeys_ << m.next().captured(1);
    }
    // A row edited again, its key unchanged, goes into its pending update, so
    // that rows rewritten over and over (running balances) are written once.
    if (const auto it = lastUpdate_.constFind(ARow.id); it != lastUpdate_.cend()) {
        TChange& c = changes_[*it];
        // Merging needs every key field to be a field of the query and to keep the value the
        // pending update writes. If that update sets key field id to 14, a post with id 14 joins
        // it, while one with 15 becomes a new update. With no :Old_ names nothing merges.
        bool sameKey = true;
        for (const QString& k : std::as_const(oldKeys_)) {
            const int f = AFields.IndexOf(k);
            sameKey = sameKey && f >= 0 && ANew.value(f) == c.Values.value(f);
        }
        if (sameKey && !oldKeys_.isEmpty()) {
            c.Values = ANew;
            return;
        }
    }
    lastUpdate_.insert(ARow.id, int(changes_.size()));
    changes_.append({TChange::Update, ARow.id, ANew, ARow.values});
}

void TCachedUpdates::LogDelete(const TQueryRow& ARow) {
    deleted_.append(ARow);
    // Dropping the index keeps a later edit from merging into an update that precedes this delete.
    lastUpdate_.remove(ARow.id);
    changes_.append({TChange::Delete, ARow.id, {}, ARow.values});
}

void TCachedUpdates::Forget(int ARowId) {
    changes_.removeIf([&](const TChange& c) { return c.Row == ARowId; });
    lastUpdate_.clear(); // positions moved
    for (int i = 0; i < changes_.size(); ++i)
        if (changes_[i].Kind == TChange::Update) lastUpdate_.insert(changes_[i].Row, i);
}

void TCachedUpdates::Apply(TDatabase* ADatabase, const TFieldList& AFields,
                           const TQueryCursor& AParams, const QStringList& AInsertSQL,
                           const QStringList& AUpdateSQL, const QStringList& ADeleteSQL) const {
    for (const TChange& c : changes_) {
        switch (c.Kind) {
        case TChange::Insert:
            WriteRow(ADatabase, AInsertSQL, AFields, AParams, c.Values, c.Old);
            break;
        case TChange::Update:
            WriteRow(ADatabase, AUpdateSQL, AFields, AParams, c.Values, c.Old);
            break;
        case TChange::Delete:
            // A delete binds the stored row for both :Name and :Old_Name.
            WriteRow(ADatabase, ADeleteSQL, AFields, AParams, c.Old, c.Old);
            break;
        }
    }
}

void TCachedUpdates::Clear() {
    changes_.clear();
    lastUpdate_.clear();
    deleted_.clear();
}

QList<TQueryRow> TCachedUpdates::TakeDeleted() {
    changes_.clear();
    lastUpdate_.clear();
    return std::exchange(deleted_, {});
}

void TCachedUpdates::WriteRow(TDatabase* ADatabase, const QStringList& ASQL,
                              const TFieldList& AFields, const TQueryCursor& AParams,
                              const QVector<QVariant>& AValues, const QVector<QVariant>& AOld) {
    if (ASQL.isEmpty())
        throw EDbError(SQLITE_MISUSE, QStringLiteral("No statement is set for this change"));
    auto dataField = [&AFields](const QString& AName) {
        const int f = AFields.IndexOf(AName);
        // Calculated fields and unknown names give -1, so the name is looked up among the query's
        // parameters instead.
        return f >= 0 && !AFields[f].Calculated ? f : -1;
    };
    TStatement st(ADatabase, ASQL.join(u'\n'));
    st.Bind([&](const QString& name) -> QVariant {
        if (name.startsWith(QStringLiteral("Old_"), Qt::CaseInsensitive)) {
            // mid(4) drops the Old_ prefix: Old_Code reads field Code's stored value.
            const int f = dataField(name.mid(4));
            return f < 0 ? AParams.Param(name) : AOld.value(f);
        }
        const int f = dataField(name);
        return f < 0 ? AParams.Param(name) : AValues.value(f);
    });
    while (st.Step()) {
    }
}
