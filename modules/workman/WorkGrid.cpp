/*
 * Extends the data grid with per-row colours and a drop-down editor for one column. While the grid
 * paints, itemDelegateForIndex returns TRowPainter. It fills each cell with the row's or column's
 * colours, then lets the column's usual delegate draw on top. Outside painting, the usual
 * delegates handle editing. UP_ClearColumnStyles swaps column styles for a transparent one, so
 * only the painted colours show. SetListColumn installs TListEditor, a combo-box editor, for one
 * column, used while the grid is not grouped.
 */
#include "modules/workman/WorkGrid.h"

#include "core/grid/Editors.h"

#include <QApplication>
#include <QComboBox>
#include <QPaintEvent>
#include <QPainter>
#include <QStyledItemDelegate>

class TWorkGrid::TRowPainter : public QStyledItemDelegate {
public:
    explicit TRowPainter(TWorkGrid* AGrid) : QStyledItemDelegate(AGrid), grid_(AGrid) {}
    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
               const QModelIndex& AIndex) const override {
        QColor back, text;
        // Colours come from the row style callback first, then the popup style for ellipsis
        // columns, then the content style. An invalid colour leaves the default in place.
        grid_->UP_CellColors(AIndex, back, text);
        if (back.isValid()) APainter->fillRect(AOption.rect, back);
        QStyleOptionViewItem opt(AOption);
        if (text.isValid()) opt.palette.setColor(QPalette::Text, text);
        // check boxes and cell buttons take the normal colours, not the cleared ones
        const QPalette normal = QApplication::palette(grid_);
        for (auto role : {QPalette::Base, QPalette::Window, QPalette::Button, QPalette::Light,
                          QPalette::Midlight, QPalette::ButtonText})
            opt.palette.setColor(role, normal.color(role));
        // This calls the base grid's delegate directly, because this grid's override would return
        // this painter again while painting and recurse.
        inner(AIndex)->paint(APainter, opt, AIndex);
    }
    QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override {
        return inner(AIndex)->sizeHint(AOption, AIndex);
    }

private:
    QAbstractItemDelegate* inner(const QModelIndex& AIndex) const {
        return grid_->TDBGrid::itemDelegateForIndex(AIndex);
    }
    TWorkGrid* grid_;
};

class TWorkGrid::TListEditor : public TGridDelegate {
public:
    TListEditor(TWorkGrid* AGrid, const QStringList& AItems)
        : TGridDelegate(AGrid), items_(AItems) {}
    void setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const override {
        auto* c = static_cast<QComboBox*>(AEditor);
        // A value not in the list selects the first item instead of leaving the combo blank.
        c->setCurrentIndex(qMax(0, c->findText(AIndex.data(Qt::EditRole).toString())));
    }
    void setModelData(QWidget* AEditor, QAbstractItemModel* AModel,
                      const QModelIndex& AIndex) const override {
        const QString v = static_cast<QComboBox*>(AEditor)->currentText();
        // Only a changed value is written, so opening and closing the combo does not modify the
        // row.
        if (v != AIndex.data(Qt::EditRole).toString()) AModel->setData(AIndex, v, Qt::EditRole);
    }

protected:
    QWidget* MakeEditor(QWidget* AParent, const QModelIndex&) const override {
        auto* c = new QComboBox(AParent);
        c->addItems(items_);
        c->setFocusPolicy(Qt::StrongFocus);
        // a choice is posted at once, as the grid's check boxes are
        connect(c, &QComboBox::activated, this,
                [this, c] { emit const_cast<TListEditor*>(this)->commitData(c); });
        return c;
    }
    bool eventFilter(QObject* AObj, QEvent* AEvent) override {
        // Wheel events on the combo are consumed here, so scrolling over it cannot change the
        // choice.
        if (AEvent->type() == QEvent::Wheel && qobject_cast<QComboBox*>(AObj)) {
            AEvent->ignore();
            return true;
        }
        return TGridDelegate::eventFilter(AObj, AEvent);
    }

private:
    QStringList items_;
};

TWorkGrid::TWorkGrid(QWidget* AParent) : TDBGrid(AParent), painter_(new TRowPainter(this)) {
    // The clear style is transparent, so cells using it show the colours painted by TRowPainter.
    clear_.Color = Qt::transparent;
}

void TWorkGrid::SetWorkStyles(const TGridStyle* AContent, const TGridStyle* APopup,
                              const TGridStyle* ASelection, const TGridStyle* AHeader) {
    content_ = AContent;
    popup_ = APopup;
    // The clear style keeps the content font, or the grid's own font when no content style is
    // given.
    clear_.Font = AContent ? AContent->Font : font();
    SetStyles(AContent, ASelection, AHeader);
}

void TWorkGrid::UP_ClearColumnStyles() {
    for (int i = 0; i < ColumnCount(); ++i)
        Column(i).Style = &clear_;
    UP_ApplyColumns();
}

void TWorkGrid::UP_CellColors(const QModelIndex& AIndex, QColor& ABack, QColor& AText) const {
    const int rec = RecNoOfLine(AIndex.row());
    // Lines with no record, where rec is negative, skip OnRowStyle and take the column styles.
    const TGridStyle* s = rec >= 0 && OnRowStyle ? OnRowStyle(rec) : nullptr;
    if (!s) {
        const int c = AIndex.column();
        const bool ellipsis =
            c >= 0 && c < ColumnCount() && Column(c).Editor == TEditorKind::Ellipsis;
        s = ellipsis && popup_ ? popup_ : content_;
    }
    ABack = s ? s->Color : QColor();
    AText = s ? s->TextColor : QColor();
}

void TWorkGrid::paintEvent(QPaintEvent* AEvent) {
    {
        // the grid's own background is left clear for the rows' colours
        QPainter p(viewport());
        // The exposed area is first filled with the content colour, or white when there is none.
        p.fillRect(AEvent->rect(), content_ ? content_->Color : QColor(Qt::white));
    }
    // painting_ sends itemDelegateForIndex to the row painter only for the duration of the base
    // paint.
    painting_ = true;
    TDBGrid::paintEvent(AEvent);
    painting_ = false;
}

void TWorkGrid::SetListColumn(int AColumn, const QStringList& AItems) {
    // Any earlier list editor is deleted, so only one column has a list at a time.
    delete list_;
    list_ = new TListEditor(this, AItems);
    listColumn_ = AColumn;
    // the view is told of its commits and closes as of any column's editor
    connect(list_, &QAbstractItemDelegate::commitData, this, &TWorkGrid::commitData);
    connect(list_, &QAbstractItemDelegate::closeEditor, this, &TWorkGrid::closeEditor);
}

QAbstractItemDelegate* TWorkGrid::itemDelegateForIndex(const QModelIndex& AIndex) const {
    // only the painting goes through the row look; editing stays with the columns' editors
    if (painting_) return painter_;
    // While the grid is grouped, the list column falls back to its normal editor.
    if (list_ && AIndex.column() == listColumn_ && !Grouped()) return list_;
    return TDBGrid::itemDelegateForIndex(AIndex);
}
