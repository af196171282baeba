/*
 * Provides two row sources for the pager: TQueryData reads an open query's current rows, and
 * TMemTable holds rows the caller appends. Both report an unknown field by throwing EDbError, so a
 * design that names a missing field fails during layout.
 */
#include "reports/ReportData.h"

#include "core/db/Query.h"

#include <algorithm>
#include <sqlite3.h>

namespace {
[[noreturn]] void noField(const QString& AField) {
    throw EDbError(SQLITE_ERROR, QStringLiteral("Field '%1' not found").arg(AField));
}
} // namespace

int TQueryData::RowCount() const {
    // A closed query counts as having no rows.
    return q_->Active() ? q_->RecordCount() : 0;
}

QVariant TQueryData::Value(int ARow, const QString& AField) const {
    const int f = q_->FieldIndex(AField);
    if (f < 0) noField(AField);
    return q_->RowValue(ARow, f);
}

void TMemTable::Append(const QVariantList& AValues) {
    QVariantList row = AValues;
    // Rows are padded with null values, or cut, to the field count.
    row.resize(fields_.size());
    rows_.append(row);
}

void TMemTable::SortBy(const QString& AField) {
    const int f = index(AField);
    std::stable_sort(rows_.begin(), rows_.end(), [f](const QVariantList& A, const QVariantList& B) {
        // The stable sort keeps rows with equal or unordered values in the order they were
        // appended.
        return QVariant::compare(A[f], B[f]) == QPartialOrdering::Less;
    });
}

QVariant TMemTable::Value(int ARow, const QString& AField) const {
    // A row out of range gives a null value, but an unknown field still throws.
    return rows_.value(ARow).value(index(AField));
}

int TMemTable::index(const QString& AField) const {
    // Names are matched without regard to case, and with duplicate names the first one wins.
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].compare(AField, Qt::CaseInsensitive) == 0) return i;
    noField(AField);
}
