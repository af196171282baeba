#pragma once
#include "core/grid/Editors.h"

// Dates as "yyyy-mm-dd", centred, edited with a date editor and a calendar
// drop-down. A value the column's OnValidate rejects is not set: the field
// keeps its value and the grid reports the message.
class TDateDelegate : public TGridDelegate {
    Q_OBJECT
public:
    using TGridDelegate::TGridDelegate;
    void setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const override;
    void setModelData(QWidget* AEditor, QAbstractItemModel* AModel,
                      const QModelIndex& AIndex) const override;

protected:
    QWidget* MakeEditor(QWidget* AParent, const QModelIndex& AIndex) const override;
    bool eventFilter(QObject* AObj, QEvent* AEvent) override;
};

// A number typed as an expression: digits, + - * / (also × ÷), parentheses;
// Enter evaluates and posts. An expression that does not evaluate, or a
// value the column's OnValidate rejects, leaves the field as it was.
class TCalcDelegate : public TGridDelegate {
    Q_OBJECT
public:
    using TGridDelegate::TGridDelegate;
    void setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const override;
    void setModelData(QWidget* AEditor, QAbstractItemModel* AModel,
                      const QModelIndex& AIndex) const override;

protected:
    QWidget* MakeEditor(QWidget* AParent, const QModelIndex& AIndex) const override;
};

// Text that cannot be typed over, with a button at the cell's right (on the
// focused row) that calls the column's OnButtonClick; F2, Space or Alt+Down
// press it from the keyboard.
class TEllipsisDelegate : public TGridDelegate {
    Q_OBJECT
public:
    using TGridDelegate::TGridDelegate;
    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
               const QModelIndex& AIndex) const override;
    bool editorEvent(QEvent* AEvent, QAbstractItemModel* AModel,
                     const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) override;
    // The button's place in a cell.
    static QRect ButtonRect(const QRect& ACell);
    // Calls the column's OnButtonClick for the row of AIndex, when editable.
    bool Press(const QModelIndex& AIndex) const;

protected:
    QWidget* MakeEditor(QWidget*, const QModelIndex&) const override { return nullptr; }
};

// Paints the group rows of a grouped grid (indent, expand mark, title and
// the summaries under their columns) and hands data rows to the column's
// own delegate.
class TGroupRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TGroupRowDelegate(TDBGrid* AGrid);
    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
               const QModelIndex& AIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
    bool editorEvent(QEvent* AEvent, QAbstractItemModel* AModel,
                     const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) override;
    // The expand mark of a group row's title cell.
    static QRect MarkRect(const QRect& ACell, int ALevel);

private:
    TDBGrid* grid_;
};
