#pragma once
#include "core/grid/DBGrid.h"
#include "core/grid/GridStyle.h"

#include <functional>

// The task grid: each row may take a look of its own (the state's colour,
// red text when late). Cells are painted by the grid's column editors over
// the row's background, which this grid lays down first.
class TWorkGrid : public TDBGrid {
    Q_OBJECT
public:
    explicit TWorkGrid(QWidget* AParent = nullptr);
    // The look of a visible row of the query; null: the column's own look.
    std::function<const TGridStyle*(int ARecNo)> OnRowStyle;
    // Content, ellipsis-column, selection and header styles.
    void SetWorkStyles(const TGridStyle* AContent, const TGridStyle* APopup,
                       const TGridStyle* ASelection, const TGridStyle* AHeader);
    // Once the columns are added: their editors paint over the row's background.
    void UP_ClearColumnStyles();
    // Background and text colour a cell is painted with.
    void UP_CellColors(const QModelIndex& AIndex, QColor& ABack, QColor& AText) const;
    // A column edited by a fixed drop-down list of AItems (no typing; the
    // mouse wheel does not change it).
    void SetListColumn(int AColumn, const QStringList& AItems);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    QAbstractItemDelegate* itemDelegateForIndex(const QModelIndex& AIndex) const override;

private:
    class TRowPainter;
    class TListEditor;
    TRowPainter* painter_;
    TListEditor* list_ = nullptr;
    int listColumn_ = -1;
    bool painting_ = false;
    TGridStyle clear_; // the editors paint no background of their own
    const TGridStyle* content_ = nullptr;
    const TGridStyle* popup_ = nullptr;
};
