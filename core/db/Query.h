#pragma once
#include "core/db/CachedUpdates.h"
#include "core/db/DbError.h"
#include "core/db/Field.h"
#include "core/db/QueryCursor.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>

class TDatabase;

// A query on the connection: SQL held as lines, named :params, all rows in
// memory with a current row and an optional in-memory filter (its cursor),
// its fields, the row being edited, and cached inserts/updates/deletes
// applied by the statements in InsertSQL/UpdateSQL/DeleteSQL, which may name
// :Old_ values. The query puts the parts together and tells the views.
class TQuery : public QObject {
    Q_OBJECT
public:
    enum TState { dsInactive, dsBrowse, dsEdit, dsInsert };
    using TRowStatus = TQueryRow::TStatus;
    static constexpr TRowStatus rsUnmodified = TQueryRow::rsUnmodified;
    static constexpr TRowStatus rsModified = TQueryRow::rsModified;
    static constexpr TRowStatus rsInserted = TQueryRow::rsInserted;

    explicit TQuery(TDatabase* ADatabase, QObject* AParent = nullptr);
    ~TQuery() override;

    TDatabase* Database() const { return cursor_.Database(); }
    QStringList SQL, InsertSQL, UpdateSQL, DeleteSQL, RefreshSQL;
    bool CachedUpdates = true;
    bool ReadOnly = false;

    // Parameters of SQL (for Open and ExecSQL), names without the colon.
    void SetParam(const QString& AName, const QVariant& AValue);
    QVariant Param(const QString& AName) const;

    void Open();
    void Close();
    void Refresh(); // reopen, keeping the current row position where possible
    bool Active() const { return state_ != dsInactive; }
    int ExecSQL(); // rows affected
    // Runs ASQL (a SELECT with the same columns as SQL) with the parameters
    // and adds the rows AKeep accepts after the loaded ones, unmodified. The
    // current row, its edit and the cached changes stay. For datasets read
    // a part at a time. The number of rows added.
    int FetchMore(const QStringList& ASQL,
                  const std::function<bool(const QVector<QVariant>& AValues)>& AKeep = {});

    // Fields.
    int FieldCount() const { return fields_.Count(); }
    int FieldIndex(const QString& AName) const; // -1 when absent
    TField Fields(int AIndex) { return TField(this, AIndex); }
    TField FieldByName(const QString& AName); // throws EDbError when absent
    TFieldDef& FieldDef(int AIndex) { return fields_[AIndex]; }
    const TFieldDef& FieldDef(int AIndex) const { return fields_[AIndex]; }

    // Calculated fields: declared while the query is closed, added after the
    // SELECT's columns at every open, filled by OnCalcFields for each row as
    // it is read, as a field of the row being edited changes, and as it is
    // posted. They are read-only and never bound by the update statements (a
    // parameter of the same name is looked up in the parameters).
    void AddCalcField(const QString& AName, TFieldType AType,
                      const QString& ADisplayLabel = QString());
    std::function<void(TCalcRow& ARow)> OnCalcFields;

    // Rows and navigation over the visible (filtered) rows.
    int RecordCount() const { return cursor_.Count(); }
    bool IsEmpty() const { return cursor_.IsEmpty(); }
    int RecNo() const { return cursor_.RecNo(); } // 0-based, -1 when empty
    void MoveTo(int ARecNo);
    void First() { MoveTo(0); }
    void Last() { MoveTo(RecordCount() - 1); }
    void Next();
    bool Eof() const { return cursor_.Eof(); }
    bool Locate(const QString& AField, const QVariant& AValue);
    QVariant RowValue(int ARecNo, int AField) const; // posted value of a visible row
    TRowStatus RowStatus(int ARecNo) const;

    // Editing.
    TState State() const { return state_; }
    void Edit();
    void Append();
    void Insert(); // before the current row
    void Post();
    void Cancel();
    void Delete();
    bool Modified() const { return modified_; }
    // Sets one field of a posted visible row as Edit, setting it and Post
    // would (calculated fields, cached change, no events), without moving
    // the current row: for recomputations over many rows, which tell the
    // views once at the end. Not for the row being edited or inserted.
    void SetRowValue(int ARecNo, int AField, const QVariant& AValue);

    // Cached updates.
    bool UpdatesPending() const;
    void ApplyUpdates();  // runs the statements; throws, leaving everything pending
    void CommitUpdates(); // marks everything applied
    void CancelUpdates(); // drops every pending change

    // In-memory order: the rows sorted by these fields, ascending, as read and
    // again whenever a posted row changed one of them; empty keeps the order read.
    QStringList IndexFieldNames;

    // In-memory filter: a row is visible when the function says so.
    std::function<bool(const TQuery&, int ARawRow)> Filter;
    // A second filter, owned by the grid showing the query (its header
    // filters); applied together with Filter while the query is filtered.
    std::function<bool(const TQuery&, int ARawRow)> ViewFilter;
    void SetFiltered(bool AOn);
    bool Filtered() const { return cursor_.Filtered(); }
    QVariant RawValue(int ARawRow, const QString& AField) const;
    QVariant RawValue(int ARawRow, int AField) const; // by field index, for filters over many rows
    int RawRowCount() const { return cursor_.RawCount(); } // every loaded row, filtered or not

    void DisableControls();
    void EnableControls();

    // Events. BeforeInsert returns false to refuse the new row.
    std::function<bool(TQuery&)> BeforeInsert;
    std::function<void(TQuery&)> OnNewRecord;
    std::function<void(TQuery&)> BeforePost;
    // After a row was posted to the cache (or written, without cached
    // updates), and after a stored row was deleted.
    std::function<void(TQuery&)> AfterPost;
    std::function<void(TQuery&)> AfterDelete;

signals:
    void LayoutChanged();            // opened, closed, rows added, removed or filtered
    void RowChanged(int ARecNo);     // values of one row
    void CurrentChanged(int ARecNo); // current row moved

private:
    friend class TField;
    QVariant fieldValue(int AField) const;
    void setFieldValue(int AField, const QVariant& AValue);
    void calcFields(QVector<QVariant>& AValues) const;
    TQueryCursor::TCalc calc() const;
    bool editing() const { return state_ == dsEdit || state_ == dsInsert; }
    void checkReadOnly() const;
    void checkWritable(int AField) const; // not a calculated field
    void rebuildView();
    void emitLayout();
    void checkBrowse(); // posts a pending edit
    void applyAt(int ARaw);
    QString sqlText(const QStringList& ALines) const { return ALines.join(u'\n'); }

    TQueryCursor cursor_;
    TFieldList fields_;
    TCachedUpdates cache_;
    TState state_ = dsInactive;
    QVector<QVariant> buffer_; // the row being edited or inserted
    bool modified_ = false;
    int disabled_ = 0;
    bool layoutPending_ = false;
};
