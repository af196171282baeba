#pragma once
#include "core/db/DbError.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>

class TDatabase;
class TQuery;

enum class TFieldType { Integer, Float, String, Memo, Date, DateTime, Time, Blob };

// DisplayLabel, Tag and Visible are the window's settings: they are kept by
// field name when the query closes and come back when it opens again.
struct TFieldDef {
    QString FieldName;
    TFieldType DataType = TFieldType::String;
    int Size = 0;         // declared length of a VARCHAR(n)
    QString DisplayLabel; // column heading and export heading
    int Tag = 0;          // non-zero: left out of text exports
    bool Visible = true;
    bool Calculated = false; // computed by OnCalcFields, not a column of the SELECT
};

// Accessor of one field of the current row (the edit buffer while editing).
class TField {
public:
    TField(TQuery* AQuery, int AIndex) : q_(AQuery), i_(AIndex) {}
    const TFieldDef& Def() const;
    TFieldDef& Def();
    QVariant Value() const;
    bool IsNull() const;
    QString AsString() const;
    qint64 AsLargeInt() const;
    int AsInteger() const { return int(AsLargeInt()); }
    QDate AsDate() const;
    QDateTime AsDateTime() const;
    // Setting a value puts the query into edit mode when it is browsing.
    void SetValue(const QVariant& AValue);

private:
    TQuery* q_;
    int i_;
};

// One row while its calculated fields are computed: every field can be read,
// only calculated ones set.
class TCalcRow {
public:
    TCalcRow(const TQuery& AQuery, QVector<QVariant>& AValues) : q_(AQuery), values_(AValues) {}
    QVariant Value(const QString& AField) const; // throws EDbError for an unknown name
    void SetValue(const QString& AField, const QVariant& AValue);

private:
    int index(const QString& AField) const;
    const TQuery& q_;
    QVector<QVariant>& values_;
};

// A query on the connection: SQL held as lines, named :params (dates bound as
// "YYYY-MM-DD"), all rows in memory with a current row, an optional
// in-memory filter, and cached inserts/updates/deletes applied by the
// statements in InsertSQL/UpdateSQL/DeleteSQL, which may name :Old_ values.
// Cached changes are applied in the order they were made, so a key can be
// handed from row to row (14 to 15, then 13 to 14) under a unique key.
class TQuery : public QObject {
    Q_OBJECT
public:
    enum TState { dsInactive, dsBrowse, dsEdit, dsInsert };
    enum TRowStatus { rsUnmodified, rsModified, rsInserted };

    explicit TQuery(TDatabase* ADatabase, QObject* AParent = nullptr);
    ~TQuery() override;

    TDatabase* Database() const { return db_; }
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
    int FieldCount() const { return int(fields_.size()); }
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
    int RecordCount() const { return int(view_.size()); }
    bool IsEmpty() const { return view_.isEmpty(); }
    int RecNo() const { return cur_; } // 0-based, -1 when empty
    void MoveTo(int ARecNo);
    void First() { MoveTo(0); }
    void Last() { MoveTo(RecordCount() - 1); }
    void Next();
    bool Eof() const { return eof_; }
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
    bool Filtered() const { return filtered_; }
    QVariant RawValue(int ARawRow, const QString& AField) const;
    QVariant RawValue(int ARawRow, int AField) const; // by field index, for filters over many rows
    int RawRowCount() const { return int(rows_.size()); } // every loaded row, filtered or not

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
    friend class TCalcRow;
    struct TRow {
        QVector<QVariant> values;
        QVector<QVariant> old; // as last read or applied
        TRowStatus status = rsUnmodified;
        int id = 0;     // names the row in the change log
        int origin = 0; // position when deleted, to put a cancelled delete back
    };
    // One cached change. Consecutive edits of one row make one change; a new
    // row is written once, with its last values.
    struct TChange {
        enum TKind { Insert, Update, Delete } Kind;
        int Row;                  // TRow::id
        QVector<QVariant> Values; // the row after the change
        QVector<QVariant> Old;    // the row as the database holds it before (Update, Delete)
    };
    QVariant fieldValue(int AField) const;
    void setFieldValue(int AField, const QVariant& AValue);
    QVariant convertIn(int AField, const QVariant& AValue) const;
    void calcFields(QVector<QVariant>& AValues) const;
    bool sameData(const QVector<QVariant>& A, const QVector<QVariant>& B) const;
    void keepSettings();
    void restoreSettings(QList<TFieldDef>& AFields) const;
    void logPost(const TRow& ARow, const QVector<QVariant>& ANew, bool AInserting);
    void rebuildView();
    void emitLayout();
    void checkBrowse(); // posts a pending edit
    void applyRow(const QVector<QVariant>& AValues, const QVector<QVariant>& AOld,
                  const QStringList& ASQL);
    void applyAt(int ARaw);
    QString sqlText(const QStringList& ALines) const { return ALines.join(u'\n'); }

    TDatabase* db_;
    QHash<QString, QVariant> params_; // lower-case names
    QList<TFieldDef> fields_;
    QList<TFieldDef> calcDefs_;
    QHash<QString, TFieldDef> settings_; // window settings by lower-case field name
    QList<TRow> rows_;
    QList<TRow> deleted_;
    QList<TChange> changes_;
    QHash<int, int> lastUpdate_; // row id -> its update in changes_, while that is its last change
    QStringList oldKeys_, oldKeysOf_; // fields named by :Old_ in UpdateSQL, and that text
    int nextId_ = 0;
    QList<int> view_; // raw row index of each visible row
    int cur_ = -1;
    bool eof_ = true;
    TState state_ = dsInactive;
    QVector<QVariant> buffer_;
    int insertRaw_ = -1; // raw index of the row being inserted
    bool modified_ = false;
    bool filtered_ = false;
    int disabled_ = 0;
    bool layoutPending_ = false;
};

// Text of a value bound to SQLite: dates as "YYYY-MM-DD".
QVariant UF_DbValue(const QVariant& AValue);
