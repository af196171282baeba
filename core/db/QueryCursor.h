#pragma once
#include "core/db/Field.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>
#include <algorithm>
#include <functional>

class TDatabase;

// One row a query read or added.
struct TQueryRow {
    enum TStatus { rsUnmodified, rsModified, rsInserted };
    QVector<QVariant> values;
    QVector<QVariant> old; // as last read or applied
    TStatus status = rsUnmodified;
    int id = 0;     // names the row in the change log
    int origin = 0; // position when deleted, to put a cancelled delete back
};

// The statement side of a query: named parameters (dates bound as
// "YYYY-MM-DD"), every row the SELECT read, in memory, the visible rows over
// them (filtered, in order) and the current one among those.
class TQueryCursor {
public:
    using TCalc = std::function<void(QVector<QVariant>& AValues)>;
    using TKeep = std::function<bool(const QVector<QVariant>& AValues)>;

    explicit TQueryCursor(TDatabase* ADatabase) : db_(ADatabase) {}
    TDatabase* Database() const { return db_; }

    void SetParam(const QString& AName, const QVariant& AValue);
    QVariant Param(const QString& AName) const;

    // Reads every row of ASQL in place of the loaded ones; AFields takes the
    // statement's fields once all rows are read. The view is left empty.
    void Load(const QString& ASQL, TFieldList& AFields, const TCalc& ACalc);
    // Adds the rows of ASQL that AKeep accepts after the loaded ones; the number added.
    int Fetch(const QString& ASQL, const TFieldList& AFields, const TKeep& AKeep,
              const TCalc& ACalc);
    int Exec(const QString& ASQL); // rows affected
    void Clear();

    // Every loaded row, by raw index.
    int RawCount() const { return int(rows_.size()); }
    const TQueryRow& Row(int ARaw) const { return rows_[ARaw]; }
    TQueryRow& Row(int ARaw) { return rows_[ARaw]; }
    int NewId() { return ++nextId_; }
    // A new row, appended or put before the current one, made current and
    // kept visible and in place (pinned) until it is posted or dropped.
    void AddPinned(TQueryRow ARow, bool ABeforeCurrent);
    void DropPinned(); // the pinned row goes, the current row stays in range
    void Unpin() { pinned_ = -1; }
    int Pinned() const { return pinned_; }
    TQueryRow TakeRow(int ARaw) { return rows_.takeAt(ARaw); }
    void PutRow(int ARaw, const TQueryRow& ARow) { rows_.insert(ARaw, ARow); }
    void RemoveRow(int ARaw) { rows_.removeAt(ARaw); }
    void MarkStored(); // every row as the database now holds it
    // Drops new rows, undoes edits and puts ADeleted back where they were.
    void Revert(QList<TQueryRow> ADeleted);

    // Visible rows.
    int Count() const { return int(view_.size()); }
    bool IsEmpty() const { return view_.isEmpty(); }
    int RawOf(int ARecNo) const { return view_[ARecNo]; }
    int IndexOfRaw(int ARaw) const { return int(view_.indexOf(ARaw)); }
    int RecNo() const { return cur_; }
    int CurrentRaw() const { return cur_ >= 0 && cur_ < view_.size() ? view_[cur_] : -1; }
    bool Eof() const { return eof_; }
    void SetCurrent(int ARecNo) { cur_ = ARecNo; }
    void SetEof(bool AEof) { eof_ = AEof; }
    // Bounded to the visible rows; true when the current row changed.
    bool MoveTo(int ARecNo);

    bool Filtered() const { return filtered_; }
    void SetFiltered(bool AOn) { filtered_ = AOn; }
    // The view again: while filtered, the rows AVisible(raw) accepts, and the
    // pinned row; sorted by the fields AKeys ascending when there are any.
    template <class TVisible> void Rebuild(const TVisible& AVisible, const QList<int>& AKeys);

private:
    TDatabase* db_;
    QHash<QString, QVariant> params_; // lower-case names
    QList<TQueryRow> rows_;
    QList<int> view_; // raw row index of each visible row
    int cur_ = -1;
    bool eof_ = true;
    bool filtered_ = false;
    int pinned_ = -1; // raw index of the row being inserted
    int nextId_ = 0;
};

template <class TVisible>
void TQueryCursor::Rebuild(const TVisible& AVisible, const QList<int>& AKeys) {
    view_.clear();
    view_.reserve(rows_.size());
    for (int i = 0; i < rows_.size(); ++i)
        if (!filtered_ || i == pinned_ || AVisible(i)) view_.append(i);
    if (AKeys.isEmpty()) return;
    // the row being inserted stays where it was appended until it is posted
    const auto before = [&](int A, int B) {
        if (A == pinned_ || B == pinned_) return false;
        for (const int f : AKeys) {
            const QVariant& a = rows_[A].values[f];
            const QVariant& b = rows_[B].values[f];
            const auto c = QVariant::compare(a, b);
            if (c == QPartialOrdering::Less) return true;
            if (c == QPartialOrdering::Greater) return false;
        }
        return false;
    };
    // mostly already in order (as read, or one row moved): checking is cheap
    if (!std::is_sorted(view_.begin(), view_.end(), before))
        std::stable_sort(view_.begin(), view_.end(), before);
}
