#pragma once
#include <QAbstractTableModel>

class TQuery;

// A table model over a query for the grids: one column per field, the
// visible rows of the query; edits go through the query's edit buffer and
// are posted at once.
class TQueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TQueryModel(TQuery* AQuery, QObject* AParent = nullptr);

    TQuery* Query() const { return q_; }
    int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& AIndex, int ARole) const override;
    bool setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole) const override;
    Qt::ItemFlags flags(const QModelIndex& AIndex) const override;

private:
    TQuery* q_;
};
