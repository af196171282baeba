#pragma once
#include "core/db/QueryModel.h"
#include "core/grid/GridColumn.h"

#include <QVector>

// The model of a TDBGrid: one model column per grid column, each bound to
// its field by name (resolved again whenever the query reopens).
class TGridModel : public TQueryModel {
    Q_OBJECT
public:
    TGridModel(TQuery* AQuery, const QList<TGridColumn>* AColumns, QObject* AParent = nullptr);

    int columnCount(const QModelIndex& AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& AIndex, int ARole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole) const override;
    Qt::ItemFlags flags(const QModelIndex& AIndex) const override;
    int FieldOfColumn(int AColumn) const override;

    // The column list was changed.
    void ColumnsChanged();

protected:
    void LayoutReset() override;

private:
    void resolve();
    const QList<TGridColumn>* cols_;
    QVector<int> fields_; // field index of each column, -1 when absent
};

// Text of a colour value in a cell: "#RRGGBB", or "-" for none.
QString UF_ColorCellText(const QVariant& AValue);
