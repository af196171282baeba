#pragma once
#include "core/db/DbError.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

class TQuery;
class TStatement;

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

// The fields of an open query: the SELECT's columns, then the calculated
// fields. The window's settings of each field outlive a close, and stored
// values are turned into the field's type here.
class TFieldList {
public:
    int Count() const { return int(fields_.size()); }
    int DataCount() const { return Count() - int(calcDefs_.size()); } // the SELECT's columns
    int IndexOf(const QString& AName) const;                          // -1 when absent
    TFieldDef& operator[](int AIndex) { return fields_[AIndex]; }
    const TFieldDef& operator[](int AIndex) const { return fields_[AIndex]; }
    bool HasCalc() const { return !calcDefs_.isEmpty(); }

    // Declared while the query is closed; added after the columns at every open.
    void AddCalc(const QString& AName, TFieldType AType, const QString& ADisplayLabel);

    // The fields a statement about to be read will have: its columns typed by
    // their declarations (ATyped false where there is none), the calculated
    // fields after them, the kept settings on both.
    QList<TFieldDef> Describe(const TStatement& AStatement, QVector<bool>& ATyped) const;
    // The type of an undeclared column, from its first value that is not NULL.
    static TFieldType TypeOfValue(const QVariant& AValue);
    void Assign(QList<TFieldDef> AFields) { fields_ = std::move(AFields); }
    void Clear(); // keeps the settings for the next open

    QVariant ConvertIn(int AField, const QVariant& AValue) const;
    // Equal in every field that is not calculated.
    bool SameData(const QVector<QVariant>& A, const QVector<QVariant>& B) const;

private:
    void restoreSettings(QList<TFieldDef>& AFields) const;

    QList<TFieldDef> fields_;
    QList<TFieldDef> calcDefs_;
    QHash<QString, TFieldDef> settings_; // window settings by lower-case field name
};

// One row while its calculated fields are computed: every field can be read,
// only calculated ones set.
class TCalcRow {
public:
    TCalcRow(const TFieldList& AFields, QVector<QVariant>& AValues)
        : fields_(AFields), values_(AValues) {}
    QVariant Value(const QString& AField) const; // throws EDbError for an unknown name
    void SetValue(const QString& AField, const QVariant& AValue);

private:
    int index(const QString& AField) const;
    const TFieldList& fields_;
    QVector<QVariant>& values_;
};

// Text of a value bound to SQLite: dates as "YYYY-MM-DD".
QVariant UF_DbValue(const QVariant& AValue);
