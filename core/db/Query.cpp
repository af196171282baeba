/*
 * Drives a dataset over one SELECT. TQueryCursor holds every row read plus the visible, ordered
 * view and its current row. TFieldList describes the columns and the declared calculated fields,
 * and TCachedUpdates logs changes while CachedUpdates is set. Open loads the rows, rebuilds the
 * view and picks the first row. Edits go into buffer_, which Post copies back into the row and
 * then either logs or writes at once. Navigation and filter changes post a pending edit first, and
 * LayoutChanged is held back while DisableControls is in effect.
 */
#include "core/db/Query.h"

#include <sqlite3.h>

TQuery::TQuery(TDatabase* ADatabase, QObject* AParent) : QObject(AParent), cursor_(ADatabase) {}
TQuery::~TQuery() = default;

void TQuery::SetParam(const QString& AName, const QVariant& AValue) {
    cursor_.SetParam(AName, AValue);
}

QVariant TQuery::Param(const QString& AName) const {
    return cursor_.Param(AName);
}

void TQuery::AddCalcField(const QString& AName, TFieldType AType, const QString& ADisplayLabel) {
    // Refused while open, because the loaded rows were sized at Open for the fields declared then;
    // a new calculated field takes effect at the next Open.
    if (Active())
        throw EDbError(SQLITE_MISUSE,
                       QStringLiteral("Calculated field '%1' must be declared while the query is "
                                      "closed")
                           .arg(AName));
    fields_.AddCalc(AName, AType, ADisplayLabel);
}

void TQuery::calcFields(QVector<QVariant>& AValues) const {
    // Plain queries skip building the row wrapper when there is no handler or no calculated field.
    if (!OnCalcFields || !fields_.HasCalc()) return;
    TCalcRow row(fields_, AValues);
    OnCalcFields(row);
}

TQueryCursor::TCalc TQuery::calc() const {
    // Passed to the cursor so each row read by Load or Fetch gets its calculated fields filled; it
    // captures this and is used only during those calls.
    return [this](QVector<QVariant>& AValues) { calcFields(AValues); };
}

void TQuery::checkReadOnly() const {
    if (ReadOnly) throw EDbError(SQLITE_READONLY, QStringLiteral("The dataset is read-only"));
}

void TQuery::checkWritable(int AField) const {
    if (fields_[AField].Calculated)
        throw EDbError(SQLITE_READONLY, QStringLiteral("Field '%1' is calculated and cannot be "
                                                       "modified")
                                            .arg(fields_[AField].FieldName));
}

void TQuery::Open() {
    // Reopening goes through Close, which discards any unposted edit and the cached changes.
    if (Active()) Close();
    // Load leaves the view empty, so it must be rebuilt before a current row can be set.
    cursor_.Load(sqlText(SQL), fields_, calc());
    cache_.Clear();
    state_ = dsBrowse;
    modified_ = false;
    rebuildView();
    // The first row becomes current; when the SELECT or the filter leaves nothing visible, the
    // record is -1 and Eof is set.
    cursor_.SetCurrent(cursor_.IsEmpty() ? -1 : 0);
    cursor_.SetEof(cursor_.IsEmpty());
    emitLayout();
    emit CurrentChanged(RecNo());
}

int TQuery::FetchMore(const QStringList& ASQL,
                      const std::function<bool(const QVector<QVariant>&)>& AKeep) {
    if (!Active()) throw EDbError(SQLITE_MISUSE, QStringLiteral("The query is not open"));
    const int added = cursor_.Fetch(sqlText(ASQL), fields_, AKeep, calc());
    if (added == 0) return 0;
    // Fetch only appends, so existing raw indexes stay valid and the current row is found again by
    // its raw index. For example, record 3 on raw row 7 becomes record 5 when two fetched rows
    // sort before it, and CurrentChanged then fires.
    const int oldCur = RecNo();
    const int curRaw = cursor_.CurrentRaw();
    rebuildView();
    if (curRaw >= 0)
        cursor_.SetCurrent(cursor_.IndexOfRaw(curRaw));
    else if (!cursor_.IsEmpty())
        cursor_.SetCurrent(0);
    // Eof is cleared only when the dataset went from no current row to having one; an Eof set by
    // Next is kept.
    if (oldCur < 0 && RecNo() >= 0) cursor_.SetEof(false);
    emitLayout();
    if (RecNo() != oldCur) emit CurrentChanged(RecNo());
    return added;
}

void TQuery::Close() {
    // Clears rows, fields, cached changes and the edit buffer without posting; only the layout
    // signal is sent.
    fields_.Clear();
    cursor_.Clear();
    cache_.Clear();
    state_ = dsInactive;
    buffer_.clear();
    emitLayout();
}

void TQuery::Refresh() {
    const int keep = RecNo();
    // The reopen loses unposted edits and cached changes.
    Open();
    // Open resets to the first row, so the old record number is clamped to the new count: record
    // 10 with 5 rows left goes to 4, and -1 goes to 0.
    if (!IsEmpty()) MoveTo(qBound(0, keep, RecordCount() - 1));
}

int TQuery::ExecSQL() {
    // Runs SQL with the current parameters and returns the changed-row count; the loaded rows are
    // not touched.
    return cursor_.Exec(sqlText(SQL));
}

int TQuery::FieldIndex(const QString& AName) const {
    return fields_.IndexOf(AName);
}

TField TQuery::FieldByName(const QString& AName) {
    const int i = FieldIndex(AName);
    if (i < 0) throw EDbError(SQLITE_ERROR, QStringLiteral("Field '%1' not found").arg(AName));
    return TField(this, i);
}

QVariant TQuery::fieldValue(int AField) const {
    // While editing, reads come from the buffer, so unposted values are seen; an index out of
    // range reads as null through value().
    if (editing()) return buffer_.value(AField);
    const int raw = cursor_.CurrentRaw();
    if (raw < 0) return QVariant();
    return cursor_.Row(raw).values.value(AField);
}

void TQuery::setFieldValue(int AField, const QVariant& AValue) {
    // In browse state, setting a field starts an edit implicitly; on a closed dataset editing()
    // stays false and the throw below fires.
    if (state_ == dsBrowse) Edit();
    if (!editing())
        throw EDbError(SQLITE_MISUSE, QStringLiteral("The dataset is not in edit or insert mode"));
    checkWritable(AField);
    buffer_[AField] = fields_.ConvertIn(AField, AValue);
    // Calculated fields are recomputed on every set so they follow the buffer before Post.
    calcFields(buffer_);
    modified_ = true;
    emit RowChanged(RecNo());
}

QVariant TQuery::RowValue(int ARecNo, int AField) const {
    if (ARecNo == RecNo() && editing()) return buffer_.value(AField);
    if (ARecNo < 0 || ARecNo >= cursor_.Count()) return QVariant();
    return cursor_.Row(cursor_.RawOf(ARecNo)).values.value(AField);
}

TQuery::TRowStatus TQuery::RowStatus(int ARecNo) const {
    if (ARecNo < 0 || ARecNo >= cursor_.Count()) return rsUnmodified;
    return cursor_.Row(cursor_.RawOf(ARecNo)).status;
}

QVariant TQuery::RawValue(int ARawRow, const QString& AField) const {
    return RawValue(ARawRow, FieldIndex(AField));
}

QVariant TQuery::RawValue(int ARawRow, int AField) const {
    // Raw indexes include filtered-out rows, so Filter callbacks can read any loaded row; an
    // unknown field name arrives as -1 and reads as null.
    if (AField < 0 || ARawRow < 0 || ARawRow >= cursor_.RawCount()) return QVariant();
    // A filter run during an edit sees the current row's unposted values.
    if (editing() && ARawRow == cursor_.CurrentRaw()) return buffer_.value(AField);
    return cursor_.Row(ARawRow).values.value(AField);
}

void TQuery::rebuildView() {
    QList<int> keys;
    // Names that are not fields are skipped silently and add no sort key.
    for (const QString& n : std::as_const(IndexFieldNames))
        if (const int f = FieldIndex(n); f >= 0) keys << f;
    cursor_.Rebuild(
        [this](int ARaw) {
            // A missing filter accepts every row. Rebuild consults this only while filtered and
            // keeps the pinned row regardless.
            return (!Filter || Filter(*this, ARaw)) && (!ViewFilter || ViewFilter(*this, ARaw));
        },
        keys);
}

void TQuery::emitLayout() {
    // The signal is remembered and sent once by the outermost EnableControls.
    if (disabled_ > 0) {
        layoutPending_ = true;
        return;
    }
    emit LayoutChanged();
}

void TQuery::checkBrowse() {
    // Because this posts, BeforePost or the database write can throw out of navigation calls.
    if (editing()) Post();
}

void TQuery::MoveTo(int ARecNo) {
    if (!Active()) return;
    checkBrowse();
    // The cursor clamps the target to the visible rows, and CurrentChanged fires only when the row
    // actually changed.
    if (cursor_.MoveTo(ARecNo)) emit CurrentChanged(RecNo());
}

void TQuery::Next() {
    if (!Active()) return;
    checkBrowse();
    // At the last row Next sets Eof instead of moving, so a while (!Eof()) loop visits the last
    // row once. An empty dataset (RecNo -1, count 0) sets Eof at once.
    if (RecNo() + 1 >= RecordCount()) {
        cursor_.SetEof(true);
        return;
    }
    MoveTo(RecNo() + 1);
}

bool TQuery::Locate(const QString& AField, const QVariant& AValue) {
    const int f = FieldIndex(AField);
    if (f < 0) return false;
    // A pending edit is posted first so the scan sees its values.
    checkBrowse();
    // The search value is converted like a stored one so the types match; the first visible row in
    // view order whose posted value is equal wins.
    const QVariant want = fields_.ConvertIn(f, AValue);
    for (int i = 0; i < cursor_.Count(); ++i)
        if (cursor_.Row(cursor_.RawOf(i)).values[f] == want) {
            MoveTo(i);
            return true;
        }
    return false;
}

// ---- the row being edited ------------------------------------------------------------

void TQuery::Edit() {
    if (!Active()) throw EDbError(SQLITE_MISUSE, QStringLiteral("The dataset is closed"));
    // Calling Edit again keeps the buffer and the changes already made.
    if (editing()) return;
    checkReadOnly();
    // With no current row, editing becomes appending a new row.
    if (RecNo() < 0) {
        Append();
        return;
    }
    // The row itself changes only in Post; until then the buffer is a copy.
    buffer_ = cursor_.Row(cursor_.CurrentRaw()).values;
    state_ = dsEdit;
    modified_ = false;
}

void TQuery::Append() {
    if (!Active()) throw EDbError(SQLITE_MISUSE, QStringLiteral("The dataset is closed"));
    checkReadOnly();
    // A pending edit on another row is posted before the new row is created.
    checkBrowse();
    if (BeforeInsert && !BeforeInsert(*this)) return;
    TQueryRow r;
    // Every field starts null, and calculated fields are then filled from those nulls.
    r.values = QVector<QVariant>(FieldCount());
    calcFields(r.values);
    r.status = rsInserted;
    r.id = cursor_.NewId();
    buffer_ = r.values;
    // The row is appended to the rows and the view and made current; pinning keeps it visible and
    // unsorted until Post or Cancel.
    cursor_.AddPinned(std::move(r), false);
    state_ = dsInsert;
    modified_ = false;
    if (OnNewRecord) OnNewRecord(*this);
    emitLayout();
    emit CurrentChanged(RecNo());
}

void TQuery::Insert() {
    if (!Active()) throw EDbError(SQLITE_MISUSE, QStringLiteral("The dataset is closed"));
    checkReadOnly();
    checkBrowse();
    if (BeforeInsert && !BeforeInsert(*this)) return;
    TQueryRow r;
    r.values = QVector<QVariant>(FieldCount());
    calcFields(r.values);
    r.status = rsInserted;
    r.id = cursor_.NewId();
    buffer_ = r.values;
    // Same as Append, except the pinned row goes before the current one.
    cursor_.AddPinned(std::move(r), true);
    state_ = dsInsert;
    modified_ = false;
    if (OnNewRecord) OnNewRecord(*this);
    emitLayout();
    emit CurrentChanged(RecNo());
}

void TQuery::Post() {
    if (!editing()) return;
    if (BeforePost) BeforePost(*this); // may throw to refuse
    // Calculated fields are refreshed from the final buffer so the stored row and the logged
    // change agree.
    calcFields(buffer_);
    const int raw = cursor_.CurrentRaw();
    TQueryRow& row = cursor_.Row(raw);
    const bool inserting = state_ == dsInsert;
    // A post with no real change, as judged by the field list, neither logs nor writes.
    const bool changed = !fields_.SameData(row.values, buffer_);
    // With an order set, a new row is always placed, since it was held where it was added; an
    // edited row moves only when one of its sort fields changed.
    bool moved = inserting && !IndexFieldNames.isEmpty();
    for (const QString& n : std::as_const(IndexFieldNames))
        if (const int f = FieldIndex(n); f >= 0 && row.values.value(f) != buffer_.value(f))
            moved = true;
    // The log gets the row before its values are overwritten, so it still holds the values prior
    // to this post.
    if (CachedUpdates && (inserting || changed))
        cache_.LogPost(row, buffer_, inserting, UpdateSQL, fields_);
    row.values = buffer_;
    // Inserted rows keep rsInserted until applied, so a later edit is still written as an insert.
    if (!inserting && changed && row.status == rsUnmodified) row.status = rsModified;
    state_ = dsBrowse;
    buffer_.clear();
    // Unpinning before the rebuild lets the new row be sorted and filtered like any other.
    cursor_.Unpin();
    if (!CachedUpdates && (inserting || changed)) applyAt(raw);
    if (moved) { // to its place in the order, the current row going with it
        rebuildView();
        // If the filter now hides the row, IndexOfRaw gives -1 and the first row becomes current.
        // Without moved the view is not rebuilt, so a row that no longer passes Filter stays
        // visible until the next rebuild.
        cursor_.SetCurrent(qMax(0, cursor_.IndexOfRaw(raw)));
        emitLayout();
        emit CurrentChanged(RecNo());
    }
    emit RowChanged(RecNo());
    if (AfterPost) AfterPost(*this);
}

void TQuery::Cancel() {
    // Cancelling an insert removes the pinned row; the cursor keeps the current record in range.
    if (state_ == dsInsert) {
        cursor_.DropPinned();
        state_ = dsBrowse;
        buffer_.clear();
        emitLayout();
        emit CurrentChanged(RecNo());
        return;
    }
    // Cancelling an edit only drops the buffer, since the row was never changed, and repaints it.
    if (state_ == dsEdit) {
        state_ = dsBrowse;
        buffer_.clear();
        emit RowChanged(RecNo());
    }
}

void TQuery::Delete() {
    if (!Active() || RecNo() < 0) return;
    checkReadOnly();
    if (state_ == dsInsert) { // deleting a row still being inserted only drops it
        Cancel();
        return;
    }
    // An edit in progress is discarded, not posted.
    if (state_ == dsEdit) Cancel();
    const int raw = cursor_.CurrentRaw();
    // Taking the row shifts every later raw index down by one, so the view is stale until
    // rebuildView below; origin keeps the position for CancelUpdates.
    TQueryRow row = cursor_.TakeRow(raw);
    row.origin = raw;
    if (row.status == rsInserted) { // never written: its insert goes
        cache_.Forget(row.id);
    } else if (!CachedUpdates) {
        cursor_.PutRow(raw, row); // keep it until the database has removed it
        TCachedUpdates::WriteRow(Database(), DeleteSQL, fields_, cursor_, row.values, row.old);
        cursor_.RemoveRow(raw);
    } else {
        cache_.LogDelete(row);
    }
    rebuildView();
    // The same record number now names the following row. Deleting the last of 5 rows gives
    // qMin(4, 3) = 3, and an empty view gives -1.
    cursor_.SetCurrent(qMin(RecNo(), RecordCount() - 1));
    cursor_.SetEof(IsEmpty());
    emitLayout();
    emit CurrentChanged(RecNo());
    if (AfterDelete) AfterDelete(*this);
}

void TQuery::SetRowValue(int ARecNo, int AField, const QVariant& AValue) {
    // Out-of-range rows or fields are ignored silently, while the read-only, calculated and
    // edited-row checks below throw.
    if (ARecNo < 0 || ARecNo >= RecordCount() || AField < 0 || AField >= FieldCount()) return;
    checkReadOnly();
    checkWritable(AField);
    const int raw = cursor_.RawOf(ARecNo);
    if (raw == cursor_.Pinned() || (editing() && ARecNo == RecNo()))
        throw EDbError(SQLITE_MISUSE, QStringLiteral("The row is being edited"));
    TQueryRow& row = cursor_.Row(raw);
    const QVariant v = fields_.ConvertIn(AField, AValue);
    // The write is skipped only when both the value and its null-ness match.
    if (row.values.value(AField) == v && row.values.value(AField).isNull() == v.isNull()) return;
    QVector<QVariant> next = row.values;
    next[AField] = v;
    // Calculated fields are recomputed on a copy so the log still sees the old values in row.
    calcFields(next);
    if (CachedUpdates) cache_.LogPost(row, next, false, UpdateSQL, fields_);
    row.values = std::move(next);
    if (row.status == rsUnmodified) row.status = rsModified;
    // Nothing here emits signals, re-sorts or re-filters; the caller tells the views once after
    // its batch.
    if (!CachedUpdates) applyAt(raw);
}

void TQuery::applyAt(int ARaw) {
    TQueryRow& r = cursor_.Row(ARaw);
    // Rows still rsInserted are written with InsertSQL and any other with UpdateSQL; old supplies
    // the :Old_ values.
    TCachedUpdates::WriteRow(Database(), r.status == rsInserted ? InsertSQL : UpdateSQL, fields_,
                             cursor_, r.values, r.old);
    // The row now counts as stored, and old moves up so the next update matches on these values.
    r.status = rsUnmodified;
    r.old = r.values;
}

// ---- cached updates ------------------------------------------------------------------

bool TQuery::UpdatesPending() const {
    return cache_.Pending();
}

void TQuery::ApplyUpdates() {
    checkBrowse();
    // The log is not cleared here; CommitUpdates must follow a successful apply.
    cache_.Apply(Database(), fields_, cursor_, InsertSQL, UpdateSQL, DeleteSQL);
}

void TQuery::CommitUpdates() {
    // The view and the current row are left untouched.
    cache_.Clear();
    cursor_.MarkStored();
}

void TQuery::CancelUpdates() {
    if (editing()) Cancel();
    // Deleted rows come back from the log, inserted rows are dropped and edited ones restored; the
    // view is then rebuilt.
    cursor_.Revert(cache_.TakeDeleted());
    rebuildView();
    // The old record number is clamped into the new view, or -1 when empty; no CurrentChanged is
    // emitted.
    cursor_.SetCurrent(IsEmpty() ? -1 : qMin(qMax(RecNo(), 0), RecordCount() - 1));
    cursor_.SetEof(IsEmpty());
    emitLayout();
}

// ---- filter and views ------------------------------------------------------------------

void TQuery::SetFiltered(bool AOn) {
    checkBrowse();
    cursor_.SetFiltered(AOn);
    rebuildView();
    // Turning the filter on or off always moves to the first visible row.
    cursor_.SetCurrent(IsEmpty() ? -1 : 0);
    cursor_.SetEof(IsEmpty());
    emitLayout();
    emit CurrentChanged(RecNo());
}

void TQuery::DisableControls() {
    // Calls nest, and each must be matched by EnableControls.
    ++disabled_;
}

void TQuery::EnableControls() {
    // Only the outermost enable sends LayoutChanged, and only if one was held back; extra enables
    // at zero are ignored.
    if (disabled_ > 0 && --disabled_ == 0 && layoutPending_) {
        layoutPending_ = false;
        emit LayoutChanged();
    }
}
