#pragma once
#include "core/grid/GridColumn.h"

#include <QPointer>
#include <QTableView>

class TGridDelegate;
class TGridModel;
class TQuery;
struct TGridStyle;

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

    // Behaviour.
    void SetRowSelect(bool AOn); // whole rows instead of cells
    bool RowSelect() const;
    bool GoToNextCellOnEnter = true; // otherwise Enter emits EnterPressed
    void SetGoToNextCellOnTab(bool AOn) { setTabKeyNavigation(AOn); }
    bool FocusFirstCellOnNewRecord = true;
    bool AppendOnDown = true;

    bool Editing() const { return editor_ != nullptr; }
    // Posts the value of an open cell editor and closes it.
    void PostEditor();
    void FocusCell(int ARecNo, int AColumn);
    int FocusedColumn() const { return currentIndex().column(); }
    int FirstVisibleColumn() const;

signals:
    // Enter on a row while not editing, when Enter does not move between cells.
    void EnterPressed();

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;
    void currentChanged(const QModelIndex& ACurrent, const QModelIndex& APrevious) override;
    void closeEditor(QWidget* AEditor, QAbstractItemDelegate::EndEditHint AHint) override;

private:
    friend class TGridDelegate;
    void noteEditor(QWidget* AEditor) {
        editor_ = AEditor;
        enterCommit_ = false;
    }
    void noteEnter() { enterCommit_ = true; }
    void moveNextCell();
    void appendRow();
    void syncFromQuery();
    void applyStyleSheet();

    TQuery* q_ = nullptr;
    TGridModel* model_ = nullptr;
    QList<TGridColumn> cols_;
    const TGridStyle* content_ = nullptr;
    const TGridStyle* selection_ = nullptr;
    const TGridStyle* header_ = nullptr;
    QColor gridLine_;
    TGridDelegate* delegates_[4]; // by TEditorKind
    QPointer<QWidget> editor_;
    int lastColumn_ = -1; // current column before a reset
    bool enterCommit_ = false;
    bool syncing_ = false;
};
