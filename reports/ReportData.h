#pragma once
#include <QList>
#include <QStringList>
#include <QVariant>

class TQuery;

// The rows a report walks, first to last.
class TReportData {
public:
    virtual ~TReportData() = default;
    virtual int RowCount() const = 0;
    // Throws EDbError for a field the data does not have.
    virtual QVariant Value(int ARow, const QString& AField) const = 0;
};

// The rows of an open query as they stand (filter and calculated fields included).
class TQueryData : public TReportData {
public:
    explicit TQueryData(const TQuery* AQuery) : q_(AQuery) {}
    int RowCount() const override;
    QVariant Value(int ARow, const QString& AField) const override;

private:
    const TQuery* q_;
};

// An in-memory table filled by the caller.
class TMemTable : public TReportData {
public:
    explicit TMemTable(const QStringList& AFields) : fields_(AFields) {}
    void Append(const QVariantList& AValues);
    void Clear() { rows_.clear(); }
    // Keeps the rows in the order of AField (rows with equal values stay as they were).
    void SortBy(const QString& AField);
    int RowCount() const override { return int(rows_.size()); }
    QVariant Value(int ARow, const QString& AField) const override;

private:
    int index(const QString& AField) const;
    QStringList fields_;
    QList<QVariantList> rows_;
};
