/*
 * Binds each TGridColumn to a query field by name and shapes what the grid's view sees. resolve
 * fills fields_ with field indexes, or -1 while the query is closed or the name is unknown. It
 * runs at construction, on LayoutReset, and inside a full model reset from ColumnsChanged. data,
 * headerData and flags read the column list through cols_, which the model does not own, and defer
 * everything else to TQueryModel.
 */
#include "core/grid/GridModel.h"

#include "core/db/Query.h"
#include "core/grid/GridFormat.h"
#include "core/lib/LarkLib.h"

QString UF_ColorCellText(const QVariant& AValue) {
    // white is the default background: shown as no colour, like the colour drop-down
    if (AValue.isNull() || AValue.toLongLong() == 16777215) return QStringLiteral("-");
    return UF_IntToColor(AValue.toLongLong()).name(QColor::HexRgb).toUpper();
}

TGridModel::TGridModel(TQuery* AQuery, const QList<TGridColumn>* AColumns, QObject* AParent)
    : TQueryModel(AQuery, AParent), cols_(AColumns) {
    resolve();
}

void TGridModel::resolve() {
    // There is one entry per column, so FieldOfColumn can index directly and treat any other index
    // as -1.
    fields_.resize(cols_->size());
    for (int i = 0; i < cols_->size(); ++i)
        fields_[i] = Query()->Active() ? Query()->FieldIndex(cols_->at(i).FieldName) : -1;
}

void TGridModel::LayoutReset() {
    resolve();
}

void TGridModel::ColumnsChanged() {
    // A reset is needed here because the column count and mapping may change; LayoutReset only
    // re-resolves.
    beginResetModel();
    resolve();
    endResetModel();
}

int TGridModel::FieldOfColumn(int AColumn) const {
    return AColumn >= 0 && AColumn < fields_.size() ? fields_[AColumn] : -1;
}

int TGridModel::columnCount(const QModelIndex& AParent) const {
    return AParent.isValid() ? 0 : int(cols_->size());
}

QVariant TGridModel::data(const QModelIndex& AIndex, int ARole) const {
    if (!AIndex.isValid() || AIndex.column() >= cols_->size()) return {};
    const TGridColumn& c = cols_->at(AIndex.column());
    switch (ARole) {
    case Qt::TextAlignmentRole:
        return int(c.Alignment);
    case Qt::DisplayRole:
        // Check boxes show no text, colour columns show their hex text, and OnGetText takes
        // precedence over DisplayFormat; every branch formats the raw EditRole value.
        switch (c.Editor) {
        case TEditorKind::CheckBox:
            return {};
        case TEditorKind::Color:
            return UF_ColorCellText(TQueryModel::data(AIndex, Qt::EditRole));
        default:
            if (c.OnGetText) return c.OnGetText(TQueryModel::data(AIndex, Qt::EditRole));
            return UF_CellText(TQueryModel::data(AIndex, Qt::EditRole), c.DisplayFormat);
        }
    case Qt::ForegroundRole:
        if (c.TextColor.isValid()) return c.TextColor;
        return {};
    default:
        return TQueryModel::data(AIndex, ARole);
    }
}

QVariant TGridModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const {
    if (AOrientation == Qt::Horizontal && ASection >= 0 && ASection < cols_->size()) {
        const TGridColumn& c = cols_->at(ASection);
        if (ARole == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
        if (ARole == Qt::DisplayRole) {
            // Fallback order: Caption, then the query's header when the field exists, otherwise
            // the bare FieldName.
            if (!c.Caption.isEmpty()) return c.Caption;
            return FieldOfColumn(ASection) >= 0
                       ? TQueryModel::headerData(ASection, AOrientation, ARole)
                       : QVariant(c.FieldName);
        }
    }
    return TQueryModel::headerData(ASection, AOrientation, ARole);
}

Qt::ItemFlags TGridModel::flags(const QModelIndex& AIndex) const {
    Qt::ItemFlags f = TQueryModel::flags(AIndex);
    // Columns without a field, or marked ReadOnly, lose ItemIsEditable.
    if (FieldOfColumn(AIndex.column()) < 0 ||
        (AIndex.column() < cols_->size() && cols_->at(AIndex.column()).ReadOnly))
        f &= ~Qt::ItemIsEditable;
    return f;
}
