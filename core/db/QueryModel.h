#pragma once
#include <QAbstractTableModel>

class TQuery;

// A table model over a query for the grids: by default one column per field,
// the visible rows of the query; edits go through the query's edit buffer and
// are posted at once. A subclass may map its columns onto fields.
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

    // Field shown in a column, -1 for none.
    virtual int FieldOfColumn(int AColumn) const;

signals:
    // An edit could not be posted (the query refused it); the row is left as it was.
    void EditFailed(const QString& AMessage);

protected:
    // Called inside the model reset that follows a change of the query's layout.
    virtual void LayoutReset() {}

private:
    TQuery* q_;
};
