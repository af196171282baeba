#pragma once
#include <QAbstractTableModel>
#include <QSet>
#include <QVector>

class TGridModel;
struct TGridColumn;

// Item roles the grouped grid adds to its cells.
enum TGridRole {
    C_RoleGroupLevel = Qt::UserRole + 40, // group row: its level (0 outermost); data row: -1
    C_RoleExpanded,                       // group row: its children are shown
    C_RoleSummary                         // group row: the raw summary of the column (double)
};

// The lines of a grouped grid: the visible rows of the grid model sorted by
// the group columns (stable, so rows keep their order inside a group), with
// a group row before each run of equal values. A group row holds, under each
// column that has a group summary, the sum or count of its rows. Collapsed
// groups hide their lines. Rebuilt whenever the grid model resets or a
// value changes.
class TGroupModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TGroupModel(TGridModel* ASource, const QList<TGridColumn>* AColumns, QObject* AParent);

    void SetGroupColumns(const QList<int>& AColumns);
    const QList<int>& GroupColumns() const { return groupCols_; }

    int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& AIndex, int ARole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole) const override;
    Qt::ItemFlags flags(const QModelIndex& AIndex) const override;

    // Lines.
    bool IsGroupLine(int ALine) const {
        return ALine >= 0 && ALine < lines_.size() && lines_[ALine] < 0;
    }
    int GroupLevel(int ALine) const;     // -1 for a data line
    int RecNoOfLine(int ALine) const;    // the query's visible row, -1 for a group line
    int LineOfRecNo(int ARecNo) const;   // -1 when inside a collapsed group
    QString GroupTitle(int ALine) const; // "연도 : 2024"
    // Summary of a group line under a column: sum or count; null when the column has none.
    QVariant GroupSummary(int ALine, int AColumn) const;
    // Column where a group line's title starts, and how many columns it spans.
    int TitleColumn() const;
    int TitleSpan() const;

    // Expanding and collapsing.
    bool Expanded(int ALine) const;
    void SetExpanded(int ALine, bool AOn);
    void ExpandAll();
    void CollapseAll();
    int GroupCount() const { return int(groups_.size()); }

signals:
    // Lines were rebuilt (the spans of the group rows need setting again).
    void LinesRebuilt();

private:
    struct TGroup {
        int Level = 0;
        int Column = 0;   // grid column grouped on
        QString Text;     // the shown value
        QString Key;      // the path of values, kept across rebuilds
        int FirstRow = 0; // range in order_
        int EndRow = 0;
        int EndGroup = 0;     // index after the last nested group
        QVector<double> Sums; // per grid column
        QVector<int> Counts;
    };
    void rebuild();
    void relayout();
    void buildLines();
    int groupOfLine(int ALine) const { return -lines_[ALine] - 1; }

    TGridModel* src_;
    const QList<TGridColumn>* cols_;
    QList<int> groupCols_;
    QVector<int> order_;      // records in group order
    QVector<TGroup> groups_;  // in pre-order
    QVector<int> lines_;      // >= 0: record; < 0: -(group index) - 1
    QVector<int> lineOfRec_;  // line of each record, -1 when hidden
    QSet<QString> collapsed_; // keys of collapsed groups
    bool pending_ = false;    // a rebuild after changed values is queued
};
