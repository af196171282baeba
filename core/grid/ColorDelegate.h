#pragma once
#include "core/grid/ColorBox.h"

#include <QStyledItemDelegate>
#include <functional>

// Colour cells of any item view: a swatch (and the value in hexadecimal, or
// "-" for white, the colour of no colour), edited with a TColorBox. Values
// are colour values; an empty cell counts as white.
class TColorItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TColorItemDelegate(QObject* AParent, TColorSet ASet = TColorSet::X11);

    TColorSet Set;
    bool ShowHex = false;       // "#RRGGBB" beside the swatch
    int SwatchWidth = 64;       // pixels
    bool CloseOnChoose = false; // a choice posts and closes the editor
    // Colours offered first for a cell (none when unset).
    std::function<QList<int>(const QModelIndex&)> CustomColors;
    // True: the editor opens its list at once (e.g. when edited by the mouse).
    std::function<bool()> OpenListAtOnce;
    // The editor's list opened or closed.
    std::function<void(bool AOpen)> OnPopup;
    // The view's look for a cell, applied after the item's own.
    std::function<void(QStyleOptionViewItem*, const QModelIndex&)> OnStyle;
    // An editor was made (a view that tracks its open editor notes it).
    std::function<void(QWidget*)> OnEditor;
    // A key pressed in an editor, before the delegate acts on it.
    std::function<void(QKeyEvent*)> OnEditorKey;

    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
               const QModelIndex& AIndex) const override;
    QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                          const QModelIndex& AIndex) const override;
    void setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const override;
    void setModelData(QWidget* AEditor, QAbstractItemModel* AModel,
                      const QModelIndex& AIndex) const override;

    // The colour value of a cell, white when empty.
    static int CellColor(const QModelIndex& AIndex);

protected:
    void initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const override;
    bool eventFilter(QObject* AObj, QEvent* AEvent) override;
};
