#pragma once
#include "core/grid/GridColumn.h"

#include <QStyledItemDelegate>

class TDBGrid;

// Base of the column editors: paints cells in the grid's content and
// selection styles, and reports its editors to the grid (which posts an
// open editor before a save and moves on after Enter).
class TGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TGridDelegate(TDBGrid* AGrid);

    QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                          const QModelIndex& AIndex) const final;

protected:
    virtual QWidget* MakeEditor(QWidget* AParent, const QModelIndex& AIndex) const = 0;
    void initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const override;
    bool eventFilter(QObject* AObj, QEvent* AEvent) override;
    const TGridColumn& Column(const QModelIndex& AIndex) const;
    // Background, then the selection colour when the cell is selected.
    void PaintBackground(QPainter* APainter, const QStyleOptionViewItem& AOption) const;

    TDBGrid* grid_;
};

class TTextDelegate : public TGridDelegate {
    Q_OBJECT
public:
    using TGridDelegate::TGridDelegate;
    void setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const override;
    void setModelData(QWidget* AEditor, QAbstractItemModel* AModel,
                      const QModelIndex& AIndex) const override;

protected:
    QWidget* MakeEditor(QWidget* AParent, const QModelIndex& AIndex) const override;
};

// Whole numbers; a text that is not a number in range leaves the value as it was.
class TNumberDelegate : public TTextDelegate {
    Q_OBJECT
public:
    using TTextDelegate::TTextDelegate;
    void setModelData(QWidget* AEditor, QAbstractItemModel* AModel,
                      const QModelIndex& AIndex) const override;

protected:
    QWidget* MakeEditor(QWidget* AParent, const QModelIndex& AIndex) const override;
};

// A centred check box; a click on the cell or Space toggles and posts it.
class TCheckDelegate : public TGridDelegate {
    Q_OBJECT
public:
    using TGridDelegate::TGridDelegate;
    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
               const QModelIndex& AIndex) const override;
    bool editorEvent(QEvent* AEvent, QAbstractItemModel* AModel,
                     const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) override;
    bool IsChecked(const QModelIndex& AIndex) const;

protected:
    QWidget* MakeEditor(QWidget*, const QModelIndex&) const override { return nullptr; }
};
