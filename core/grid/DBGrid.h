#pragma once
#include "core/grid/GridColumn.h"

#include <QPointer>
#include <QTableView>

class TGridDelegate;
class QStyledItemDelegate;
class TGridModel;
class TGroupModel;
class TQuery;
struct TGridStyle;

// The condition of one header filter.
struct TColumnFilter {
    enum TKind { All, Value, Blank, NonBlank };
    TKind Kind = All;
    QString Text; // Value: the text shown in the cell
    bool operator==(const TColumnFilter&) const = default;
};

// An editable grid over a query: a column list with per-column editors,
// the query's current row kept in step with the grid's, styles shared
// through the data module, and a text painted when there are no rows.
// Down on the last row appends a row; the query's BeforeInsert may refuse it
// (the windows refuse while Down is held, so scrolling never adds rows).
class TDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* AParent = nullptr);

    void SetDataSet(TQuery* AQuery);
    TQuery* DataSet() const { return q_; }
    TGridModel* Model() const { return model_; }

    // Columns: add them, or change their properties, then UP_ApplyColumns.
    int AddColumn(const TGridColumn& AColumn);
    int ColumnCount() const { return int(cols_.size()); }
    TGridColumn& Column(int AIndex) { return cols_[AIndex]; }
    const TGridColumn& Column(int AIndex) const { return cols_[AIndex]; }
    int ColumnIndex(const QString& AFieldName) const; // -1 when absent
    void UP_ApplyColumns();

    // Look.
    QString EmptyText;
    void SetRowHeight(int AHeight);
    void SetHeaderHeight(int AHeight);
    void SetGridLineColor(const QColor& AColor);
    // Content, selection and header styles; null keeps the platform's look.
    void SetStyles(const TGridStyle* AContent, const TGridStyle* ASelection,
                   const TGridStyle* AHeader);
    const TGridStyle* StyleContent() const { return content_; }
    const TGridStyle* StyleSelection() const { return selection_; }
    // Read-only columns (grey) and ellipsis columns (light yellow), unless a
    // column has its own Style; group rows (null: the header style).
    void SetColumnStyles(const TGridStyle* ADisabled, const TGridStyle* APopup);
    void SetGroupRowStyle(const TGridStyle* AStyle);
    const TGridStyle* StyleGroupRow() const { return groupRow_ ? groupRow_ : header_; }
    // The style of a column's cells.
    const TGridStyle* CellStyle(int AColumn) const;
    // The editor delegate of a column's kind.
    QStyledItemDelegate* ColumnDelegate(int AColumn) const;
    // The grid's look of a cell (styles, column colours, selection).
    void InitCellStyle(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const;

    // Behaviour.
    void SetRowSelect(bool AOn); // whole rows instead of cells
    bool RowSelect() const;
    bool GoToNextCellOnEnter = true; // otherwise Enter emits EnterPressed
    void SetGoToNextCellOnTab(bool AOn) { setTabKeyNavigation(AOn); }
    bool FocusFirstCellOnNewRecord = true;
    bool AppendOnDown = true;

    // The error path: values refused by a column's check or by the query are
    // reported here, titled ErrorTitle (empty: the program's title).
    QString ErrorTitle;
    void ReportError(const QString& AText, const QString& ADetail = QString());
    // The report of a failed edit or post (UP_MsgFailure), titled as above.
    void ReportFailure(const QString& ADetail);

    // Header filters: a drop-down button on each column with Filtering set,
    // listing "(전체)", "(공백)", "(공백 아님)" and the distinct texts shown in
    // the column. They hide rows through the query's ViewFilter, together
    // with the query's own Filter (filtering is switched on when one is set).
    void SetHeaderFilters(bool AOn);
    bool HeaderFilters() const { return headerFilters_; }
    QStringList FilterValues(int AColumn) const; // sorted, blanks left out
    void SetColumnFilter(int AColumn, const TColumnFilter& AFilter);
    TColumnFilter ColumnFilter(int AColumn) const;
    void ClearFilters();
    // The text a cell of a visible row shows (also what filters compare).
    QString CellText(int ARecNo, int AColumn) const;

    // Grouping by columns (outermost first; empty: no grouping). While
    // grouped the grid shows group rows and cannot be edited.
    void GroupBy(const QList<int>& AColumns);
    QList<int> GroupColumns() const;
    bool Grouped() const;
    TGroupModel* Groups() const { return groups_; }
    void ExpandAll();
    void CollapseAll();
    // The visible row of the query shown on a line of the grid, -1 for a group row.
    int RecNoOfLine(int ALine) const;

    // Footer summaries over the visible rows of the query (null: none).
    QVariant FooterValue(int AColumn) const;
    QString FooterText(int AColumn) const;

    bool Editing() const { return editor_ != nullptr; }
    // Posts the value of an open cell editor and closes it.
    void PostEditor();
    void FocusCell(int ARecNo, int AColumn);
    int FocusedColumn() const { return currentIndex().column(); }
    int FirstVisibleColumn() const;

signals:
    // Enter on a row while not editing, when Enter does not move between cells.
    void EnterPressed();
    void GroupingChanged();
    void FiltersChanged();
    // Values or rows changed (footers repaint).
    void ContentChanged();

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;
    void currentChanged(const QModelIndex& ACurrent, const QModelIndex& APrevious) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
    void closeEditor(QWidget* AEditor, QAbstractItemDelegate::EndEditHint AHint) override;

private:
    friend class TGridDelegate;
    void noteEditor(QWidget* AEditor) {
        editor_ = AEditor;
        enterCommit_ = false;
    }
    void noteEnter() { enterCommit_ = true; }
    void moveNextCell();
    void showFilterMenu(int AColumn);
    bool toggleGroupLine(int ALine);
    void appendRow();
    void syncFromQuery();
    void applyStyleSheet();
    void applyViewFilter();
    void resetSpans();
    void installDelegates();
    int lineOf(int ARecNo) const;

    TQuery* q_ = nullptr;
    TGridModel* model_ = nullptr;
    QList<TGridColumn> cols_;
    const TGridStyle* content_ = nullptr;
    const TGridStyle* selection_ = nullptr;
    const TGridStyle* header_ = nullptr;
    const TGridStyle* disabled_ = nullptr;
    const TGridStyle* popup_ = nullptr;
    const TGridStyle* groupRow_ = nullptr;
    QAbstractItemDelegate* groupDelegate_ = nullptr;
    QColor gridLine_;
    QStyledItemDelegate* delegates_[7]; // by TEditorKind
    TGroupModel* groups_ = nullptr;
    QList<TColumnFilter> filters_; // per column
    bool headerFilters_ = false;
    mutable QVector<QVariant> footer_; // cached footer values
    mutable bool footerValid_ = false;
    QPointer<QWidget> editor_;
    int lastColumn_ = -1; // current column before a reset
    bool enterCommit_ = false;
    bool syncing_ = false;
};
