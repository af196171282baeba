/*
 * Qt item delegates that draw and edit the cells of a TDBGrid, one kind per column editor. Each
 * delegate reads its column's settings from the grid by the index's column number and lets the
 * grid restyle every view option. Each one builds its editor in MakeEditor, which createEditor
 * wraps so that the grid learns of every editor it opens. Text and number cells edit in a line
 * edit and write back through setModelData only when the value changed. Check boxes have no
 * editor: editorEvent writes the column's checked or unchecked value straight to the model.
 */
#include "core/grid/Editors.h"

#include "core/db/Query.h"
#include "core/grid/DBGrid.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridStyle.h"
#include "core/lib/LarkLib.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>

// ---- TGridDelegate -----------------------------------------------------------

TGridDelegate::TGridDelegate(TDBGrid* AGrid) : QStyledItemDelegate(AGrid), grid_(AGrid) {}

const TGridColumn& TGridDelegate::Column(const QModelIndex& AIndex) const {
    // The column is looked up by the index's view column number, so the grid's column list and the
    // model's columns must line up.
    return grid_->Column(AIndex.column());
}

QWidget* TGridDelegate::createEditor(QWidget* AParent, const QStyleOptionViewItem&,
                                     const QModelIndex& AIndex) const {
    // A null editor, which the check box delegate returns, is not reported to the grid, and no
    // editor opens.
    QWidget* w = MakeEditor(AParent, AIndex);
    if (w) grid_->noteEditor(w);
    return w;
}

void TGridDelegate::initStyleOption(QStyleOptionViewItem* AOption,
                                    const QModelIndex& AIndex) const {
    QStyledItemDelegate::initStyleOption(AOption, AIndex);
    // The grid's styling runs after the base, so its colours and fonts override what the model's
    // roles set.
    grid_->InitCellStyle(AOption, AIndex);
}

void TGridDelegate::PaintBackground(QPainter* APainter, const QStyleOptionViewItem& AOption) const {
    const bool selected = AOption.state & QStyle::State_Selected;
    QColor c = AOption.palette.color(QPalette::Base);
    if (selected) {
        c = AOption.palette.color(QPalette::Highlight);
        // A grid selection style replaces the palette highlight. Unselected cells use any
        // background brush the style option carries, otherwise the palette's base colour.
        if (const TGridStyle* s = grid_->StyleSelection()) c = s->Color;
    } else if (AOption.backgroundBrush.style() != Qt::NoBrush) {
        c = AOption.backgroundBrush.color();
    }
    APainter->fillRect(AOption.rect, c);
}

bool TGridDelegate::eventFilter(QObject* AObj, QEvent* AEvent) {
    if (AEvent->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(AEvent)->key();
        // The grid is told of Enter before the base filter handles the key, which commits the
        // editor's data and closes it.
        if (k == Qt::Key_Return || k == Qt::Key_Enter) grid_->noteEnter();
    }
    return QStyledItemDelegate::eventFilter(AObj, AEvent);
}

// ---- TTextDelegate -----------------------------------------------------------

QWidget* TTextDelegate::MakeEditor(QWidget* AParent, const QModelIndex& AIndex) const {
    auto* ed = new QLineEdit(AParent);
    ed->setFrame(false);
    ed->setAlignment(Column(AIndex).Alignment);
    // The length limit is the column's MaxLength when positive, else the declared size of the
    // field behind the column; a column with no field (f < 0) and no MaxLength gets no limit.
    int len = Column(AIndex).MaxLength;
    const int f = grid_->Model()->FieldOfColumn(AIndex.column());
    if (len <= 0 && f >= 0) len = grid_->DataSet()->FieldDef(f).Size;
    if (len > 0) ed->setMaxLength(len);
    return ed;
}

void TTextDelegate::setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const {
    auto* ed = static_cast<QLineEdit*>(AEditor);
    ed->setText(AIndex.data(Qt::EditRole).toString());
    // The whole text is selected so that typing replaces the value.
    ed->selectAll();
}

void TTextDelegate::setModelData(QWidget* AEditor, QAbstractItemModel* AModel,
                                 const QModelIndex& AIndex) const {
    const QString text = static_cast<QLineEdit*>(AEditor)->text();
    if (text == AIndex.data(Qt::EditRole).toString()) return; // nothing typed: no change
    // Cleared text is stored as a null value, not an empty string.
    AModel->setData(AIndex, text.isEmpty() ? QVariant() : QVariant(text), Qt::EditRole);
}

// ---- TNumberDelegate ---------------------------------------------------------

QWidget* TNumberDelegate::MakeEditor(QWidget* AParent, const QModelIndex& AIndex) const {
    auto* ed = static_cast<QLineEdit*>(TTextDelegate::MakeEditor(AParent, AIndex));
    const TGridColumn& c = Column(AIndex);
    // For example, MinValue -500 and MaxValue 100 give 3 digits (from 500) and an optional minus,
    // so the limit is 4 characters and the pattern is -?\d{0,3}; with no range it is 18 digits and
    // a sign, 19 characters.
    const bool ranged = c.MinValue != 0 || c.MaxValue != 0;
    const int digits =
        ranged ? int(QString::number(qMax(qAbs(c.MinValue), qAbs(c.MaxValue))).size()) : 18;
    const QString sign = !ranged || c.MinValue < 0 ? QStringLiteral("-?") : QString();
    ed->setMaxLength(digits + int(sign.size() > 0));
    // The validator is parented to the editor and is deleted with it.
    ed->setValidator(new QRegularExpressionValidator(
        QRegularExpression(sign + QStringLiteral("\\d{0,%1}").arg(digits)), ed));
    return ed;
}

void TNumberDelegate::setModelData(QWidget* AEditor, QAbstractItemModel* AModel,
                                   const QModelIndex& AIndex) const {
    const QString text = static_cast<QLineEdit*>(AEditor)->text().trimmed();
    const TGridColumn& c = Column(AIndex);
    const bool ranged = c.MinValue != 0 || c.MaxValue != 0;
    const QVariant old = AIndex.data(Qt::EditRole);
    if (text.isEmpty()) {
        // a ranged number always holds a value
        if (!ranged && !old.isNull()) AModel->setData(AIndex, QVariant(), Qt::EditRole);
        return;
    }
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    // Text that does not parse, or that falls outside the range, is dropped without a message: 150
    // with a range of 1..100 leaves the field unchanged.
    if (!ok || (ranged && (v < c.MinValue || v > c.MaxValue))) return;
    // The values are compared as numbers, so typing 007 over a stored 7 writes nothing.
    if (!old.isNull() && old.toLongLong() == v) return;
    AModel->setData(AIndex, v, Qt::EditRole);
}

// ---- TCheckDelegate ----------------------------------------------------------

bool TCheckDelegate::IsChecked(const QModelIndex& AIndex) const {
    // Any stored value other than ValueChecked, null included, reads as unchecked.
    return AIndex.data(Qt::EditRole).toString() == Column(AIndex).ValueChecked;
}

void TCheckDelegate::paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
                           const QModelIndex& AIndex) const {
    QStyleOptionViewItem opt = AOption;
    initStyleOption(&opt, AIndex);
    PaintBackground(APainter, opt);
    QStyleOptionButton box;
    const QStyle* style = grid_->style();
    const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, grid_);
    const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, grid_);
    // The indicator is centred in the cell: with a centre x of 50 and a width of 13, the box
    // starts at x 45.
    box.rect = QRect(opt.rect.center().x() - w / 2 + 1, opt.rect.center().y() - h / 2 + 1, w, h);
    box.state = QStyle::State_Enabled | (IsChecked(AIndex) ? QStyle::State_On : QStyle::State_Off);
    box.palette = opt.palette;
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, APainter, grid_);
}

bool TCheckDelegate::editorEvent(QEvent* AEvent, QAbstractItemModel* AModel,
                                 const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) {
    // Cells that are not editable ignore clicks and keys, so a read-only check box cannot toggle.
    if (!(AModel->flags(AIndex) & Qt::ItemIsEditable)) return false;
    switch (AEvent->type()) {
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(AEvent);
        // A release of another button, or one outside the cell, is passed on untouched.
        if (m->button() != Qt::LeftButton || !AOption.rect.contains(m->position().toPoint()))
            return false;
        break;
    }
    case QEvent::MouseButtonDblClick:
        return true; // the first click already toggled
    case QEvent::KeyPress: {
        const int k = static_cast<QKeyEvent*>(AEvent)->key();
        if (k != Qt::Key_Space && k != Qt::Key_Select) return false;
        break;
    }
    default:
        return false;
    }
    const TGridColumn& c = Column(AIndex);
    // The cell toggles to the opposite stored value, and the result of setData tells the view
    // whether the event was used.
    return AModel->setData(AIndex, IsChecked(AIndex) ? c.ValueUnchecked : c.ValueChecked,
                           Qt::EditRole);
}
