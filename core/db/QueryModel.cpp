/*
 * Exposes a TQuery as a flat Qt table for the item views: rows and columns come straight from the
 * query's record and field counts, and FieldOfColumn is the one place a column becomes a field
 * index, so a subclass can remap columns by overriding it. The query's LayoutChanged becomes a
 * full model reset and its RowChanged a repaint of one row. Edits move the query to the row, set
 * the field, and post at once; on failure the edit is cancelled and reported through EditFailed
 * instead of throwing.
 */
#include "core/db/QueryModel.h"

#include "core/db/Query.h"

TQueryModel::TQueryModel(TQuery* AQuery, QObject* AParent)
    : QAbstractTableModel(AParent), q_(AQuery) {
    // LayoutReset runs between begin and end so a subclass can rebuild its column map while views
    // hold no indexes.
    connect(q_, &TQuery::LayoutChanged, this, [this] {
        beginResetModel();
        LayoutReset();
        endResetModel();
    });
    connect(q_, &TQuery::RowChanged, this, [this](int row) {
        // The query may signal a row the model no longer has, or a query with no fields, so
        // out-of-range rows are dropped rather than turned into invalid indexes.
        if (row >= 0 && row < rowCount() && columnCount() > 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

int TQueryModel::FieldOfColumn(int AColumn) const {
    return AColumn >= 0 && AColumn < q_->FieldCount() ? AColumn : -1;
}

int TQueryModel::rowCount(const QModelIndex& AParent) const {
    // An inactive query reports no rows whatever its RecordCount says, so views show an empty
    // table.
    return AParent.isValid() || !q_->Active() ? 0 : q_->RecordCount();
}

int TQueryModel::columnCount(const QModelIndex& AParent) const {
    return AParent.isValid() ? 0 : q_->FieldCount();
}

QVariant TQueryModel::data(const QModelIndex& AIndex, int ARole) const {
    if (!AIndex.isValid()) return {};
    const int f = FieldOfColumn(AIndex.column());
    if (f < 0) return {};
    const QVariant v = q_->RowValue(AIndex.row(), f);
    switch (ARole) {
    case Qt::DisplayRole:
        // Dates are formatted for display only, for example 2024-03-05 for a date and 2024-03-05
        // 14:07 for a date and time; EditRole below hands editors the raw value.
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
        return v;
    case Qt::EditRole:
        return v;
    default:
        return {};
    }
}

bool TQueryModel::setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) {
    // Read-only queries, other roles and columns without a field refuse the edit before the query
    // is touched.
    if (!AIndex.isValid() || ARole != Qt::EditRole || q_->ReadOnly) return false;
    const int f = FieldOfColumn(AIndex.column());
    if (f < 0) return false;
    // Exceptions must not cross the item view's event handling.
    try {
        // MoveTo must come first, because SetValue and Post act on the query's current record.
        q_->MoveTo(AIndex.row());
        q_->Fields(f).SetValue(AValue);
        q_->Post();
        return true;
    } catch (const std::exception& e) {
        // Cancel has its own try so that a second failure while undoing cannot escape and hide the
        // first message.
        try {
            q_->Cancel();
        } catch (...) {
        }
        emit EditFailed(QString::fromUtf8(e.what()));
        return false;
    }
}

QVariant TQueryModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const {
    // Vertical headers always fall back to the base class, which numbers the rows.
    const int f = AOrientation == Qt::Horizontal ? FieldOfColumn(ASection) : -1;
    if (ARole != Qt::DisplayRole || f < 0)
        return QAbstractTableModel::headerData(ASection, AOrientation, ARole);
    return q_->FieldDef(f).DisplayLabel;
}

Qt::ItemFlags TQueryModel::flags(const QModelIndex& AIndex) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(AIndex);
    const int field = FieldOfColumn(AIndex.column());
    // Calculated fields never get the editable flag, even on a writable query.
    if (!q_->ReadOnly && !(field >= 0 && q_->FieldDef(field).Calculated)) f |= Qt::ItemIsEditable;
    return f;
}
