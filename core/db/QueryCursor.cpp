/*
 * Runs the query's statements with its named parameters and keeps the rows they return, together
 * with the visible view over them. Load and Fetch fill rows_, and Revert and row removal change
 * it. All of these leave view_ for the caller's Rebuild. AddPinned and DropPinned instead patch
 * view_ directly so the current row stays on the row being inserted, and MoveTo moves the current
 * row within view_.
 */
#include "core/db/QueryCursor.h"

#include "core/db/Database.h"
#include "core/db/Statement.h"

#include <sqlite3.h>

void TQueryCursor::SetParam(const QString& AName, const QVariant& AValue) {
    // Names are lower-cased both when set and when looked up, so :Name and :name bind the same
    // value.
    params_.insert(AName.toLower(), AValue);
}

QVariant TQueryCursor::Param(const QString& AName) const {
    return params_.value(AName.toLower());
}

void TQueryCursor::Load(const QString& ASQL, TFieldList& AFields, const TCalc& ACalc) {
    TStatement st(db_, ASQL);
    st.Bind([this](const QString& n) { return Param(n); });
    QVector<bool> typed;
    // typed marks the columns whose type the statement gave; the others take the type of their
    // first non-null value below.
    QList<TFieldDef> fields = AFields.Describe(st, typed);
    const int n = st.ColumnCount();
    const int total = int(fields.size());
    QList<QVector<QVariant>> raw;
    while (st.Step()) {
        QVector<QVariant> vals(total);
        for (int i = 0; i < n; ++i) {
            vals[i] = st.Column(i);
            if (!typed[i] && !vals[i].isNull()) {
                fields[i].DataType = TFieldList::TypeOfValue(vals[i]);
                typed[i] = true;
            }
        }
        raw.append(vals);
    }
    // The fields and rows_ are replaced only after every step, so if a step throws, the previous
    // rows and fields remain. Values are converted once all column types are known.
    AFields.Assign(std::move(fields));
    QList<TQueryRow> rows;
    rows.reserve(raw.size());
    for (auto& vals : raw) {
        TQueryRow r;
        for (int i = 0; i < n; ++i)
            vals[i] = AFields.ConvertIn(i, vals[i]);
        // Slots after the SELECT's columns start null and are filled by the calculated-field
        // callback.
        ACalc(vals);
        r.values = vals;
        r.old = vals;
        // nextId_ is never reset, so ids stay unique across reloads and fetches.
        r.id = ++nextId_;
        rows.append(std::move(r));
    }
    rows_ = std::move(rows);
    view_.clear();
    pinned_ = -1;
}

int TQueryCursor::Fetch(const QString& ASQL, const TFieldList& AFields, const TKeep& AKeep,
                        const TCalc& ACalc) {
    TStatement st(db_, ASQL);
    st.Bind([this](const QString& n) { return Param(n); });
    const int n = st.ColumnCount();
    // Fetched values are converted with the types Load settled, so the column count must match the
    // field list's DataCount.
    if (n != AFields.DataCount())
        throw EDbError(SQLITE_MISUSE,
                       QStringLiteral("The rows to add have other columns than the query"));
    int added = 0;
    while (st.Step()) {
        QVector<QVariant> vals(AFields.Count());
        for (int i = 0; i < n; ++i)
            vals[i] = AFields.ConvertIn(i, st.Column(i));
        // AKeep sees converted values before the calculated fields are filled.
        if (AKeep && !AKeep(vals)) continue;
        ACalc(vals);
        TQueryRow r;
        r.values = vals;
        r.old = vals;
        r.id = ++nextId_;
        // Appending keeps the existing raw indexes valid.
        rows_.append(std::move(r));
        ++added;
    }
    return added;
}

int TQueryCursor::Exec(const QString& ASQL) {
    TStatement st(db_, ASQL);
    st.Bind([this](const QString& n) { return Param(n); });
    while (st.Step()) {
    }
    return st.Changes();
}

void TQueryCursor::Clear() {
    rows_.clear();
    view_.clear();
    cur_ = -1;
    eof_ = true;
    pinned_ = -1;
}

void TQueryCursor::AddPinned(TQueryRow ARow, bool ABeforeCurrent) {
    if (!ABeforeCurrent) {
        rows_.append(std::move(ARow));
        pinned_ = int(rows_.size()) - 1;
        view_.append(pinned_);
        cur_ = int(view_.size()) - 1;
        eof_ = false;
        return;
    }
    // The new row takes the current row's raw index, and view entries at or above it shift up. For
    // example, view [0,2,5] with record 1 current gives a row inserted at raw 2, view [0,2,3,6],
    // and record 1 current.
    const int at = cur_ < 0 ? 0 : cur_;
    const int raw = view_.isEmpty() ? int(rows_.size()) : view_[at];
    rows_.insert(raw, std::move(ARow));
    for (int& v : view_)
        if (v >= raw) ++v;
    view_.insert(at, raw);
    pinned_ = raw;
    cur_ = at;
    eof_ = false;
}

void TQueryCursor::DropPinned() {
    // The pinned row is taken to be the current one. Entries above its raw index shift down, and
    // the current record is clamped, becoming -1 when the view is empty.
    const int raw = view_[cur_];
    rows_.removeAt(raw);
    view_.removeAt(cur_);
    for (int& v : view_)
        if (v > raw) --v;
    pinned_ = -1;
    cur_ = qMin(cur_, int(view_.size()) - 1);
    eof_ = view_.isEmpty();
}

void TQueryCursor::MarkStored() {
    for (TQueryRow& r : rows_) {
        r.status = TQueryRow::rsUnmodified;
        r.old = r.values;
    }
}

void TQueryCursor::Revert(QList<TQueryRow> ADeleted) {
    QList<TQueryRow> kept;
    for (TQueryRow& r : rows_) {
        // Rows added since the last commit are dropped, and edited rows go back to old.
        if (r.status == TQueryRow::rsInserted) continue;
        if (r.status == TQueryRow::rsModified) {
            r.values = r.old;
            r.status = TQueryRow::rsUnmodified;
        }
        kept.append(r);
    }
    // Deleted rows are put back lowest origin first, each at its recorded raw position clamped to
    // the end.
    std::sort(ADeleted.begin(), ADeleted.end(),
              [](const TQueryRow& a, const TQueryRow& b) { return a.origin < b.origin; });
    for (TQueryRow& r : ADeleted) {
        r.values = r.old;
        r.status = TQueryRow::rsUnmodified;
        kept.insert(qMin(r.origin, int(kept.size())), r);
    }
    rows_ = kept;
}

bool TQueryCursor::MoveTo(int ARecNo) {
    if (view_.isEmpty()) {
        cur_ = -1;
        eof_ = true;
        return false;
    }
    eof_ = false;
    // MoveTo(7) on 3 rows goes to 2; Eof is cleared even when the row does not change.
    const int next = qBound(0, ARecNo, int(view_.size()) - 1);
    if (next == cur_) return false;
    cur_ = next;
    return true;
}
