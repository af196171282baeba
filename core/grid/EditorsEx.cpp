/*
 * More column delegates for a TDBGrid: dates, numbers typed as expressions, button cells, and the
 * rows of a grouped grid. Date and calc editors write back only when the value changed and the
 * column's OnValidate, checked through refused, accepts it. A rejection leaves the model untouched
 * and queues the grid's error report until after the editor has closed. Button cells open no
 * editor; they call the column's OnButtonClick on a click on the painted button, a double click,
 * F2 or Space. TGroupRowDelegate draws group rows itself and forwards data rows, which carry a
 * negative group level, to the column's own delegate.
 */
#include "core/grid/EditorsEx.h"

#include "core/grid/DBGrid.h"
#include "core/grid/GridFormat.h"
#include "core/grid/GridStyle.h"
#include "core/grid/GroupModel.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpressionValidator>

namespace {
// The column's check of a value: its message, empty when accepted. The
// message is shown once the editor has closed (a box while it commits
// would take its focus and commit again).
bool refused(TDBGrid* AGrid, const TGridColumn& AColumn, const QVariant& AValue) {
    // With no OnValidate set, every value is accepted.
    if (!AColumn.OnValidate) return false;
    const QString msg = AColumn.OnValidate(AValue);
    if (msg.isEmpty()) return false;
    // The QPointer guards the queued call: if the grid is destroyed before the event loop runs it,
    // the report is skipped.
    QPointer<TDBGrid> grid(AGrid);
    QMetaObject::invokeMethod(
        AGrid,
        [grid, msg] {
            if (grid) grid->ReportError(msg);
        },
        Qt::QueuedConnection);
    return true;
}
} // namespace

// ---- TDateDelegate -----------------------------------------------------------

QWidget* TDateDelegate::MakeEditor(QWidget* AParent, const QModelIndex&) const {
    auto* ed = new QDateEdit(AParent);
    ed->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    ed->setCalendarPopup(true);
    ed->setAlignment(Qt::AlignCenter);
    ed->setFrame(false);
    ed->setMinimumDate(QDate(1900, 1, 1));
    ed->setMaximumDate(QDate(2999, 12, 31));
    // Any date change marks the editor as touched; the editor is the connection's context, so the
    // connection ends with it.
    connect(ed, &QDateEdit::dateChanged, ed, [ed] { ed->setProperty("larkTouched", true); });
    return ed;
}

void TDateDelegate::setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const {
    auto* ed = static_cast<QDateEdit*>(AEditor);
    const QDate d = AIndex.data(Qt::EditRole).toDate();
    // An empty or invalid stored date opens on today's date; the touched flag keeps that default
    // from being written.
    ed->setDate(d.isValid() ? d : QDate::currentDate());
    // The flag is reset after setDate, because setDate itself can emit dateChanged and mark the
    // editor touched.
    ed->setProperty("larkTouched", false);
    // Typing starts on the year.
    ed->setSelectedSection(QDateTimeEdit::YearSection);
}

void TDateDelegate::setModelData(QWidget* AEditor, QAbstractItemModel* AModel,
                                 const QModelIndex& AIndex) const {
    auto* ed = static_cast<QDateEdit*>(AEditor);
    const QDate old = AIndex.data(Qt::EditRole).toDate();
    const QDate d = ed->date();
    // an empty date the user did not touch stays empty
    if (!old.isValid() && !ed->property("larkTouched").toBool()) return;
    // An unchanged date writes nothing and skips validation.
    if (old == d) return;
    if (refused(grid_, Column(AIndex), d)) return;
    AModel->setData(AIndex, d, Qt::EditRole);
}

bool TDateDelegate::eventFilter(QObject* AObj, QEvent* AEvent) {
    // the calendar drop-down takes the focus: keep the editor
    if (AEvent->type() == QEvent::FocusOut)
        if (auto* ed = qobject_cast<QDateEdit*>(AObj);
            ed && ed->calendarWidget() && ed->calendarWidget()->isVisible())
            return false;
    // All other events, and a focus loss while the calendar is closed, go to the base filter,
    // which commits and closes the editor on focus out.
    return TGridDelegate::eventFilter(AObj, AEvent);
}

// ---- TCalcDelegate -----------------------------------------------------------

QWidget* TCalcDelegate::MakeEditor(QWidget* AParent, const QModelIndex& AIndex) const {
    auto* ed = new QLineEdit(AParent);
    ed->setFrame(false);
    ed->setAlignment(Column(AIndex).Alignment);
    ed->setMaxLength(60);
    ed->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9.,+\\-*/×÷−() ]*")), ed));
    return ed;
}

void TCalcDelegate::setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const {
    auto* ed = static_cast<QLineEdit*>(AEditor);
    const QVariant v = AIndex.data(Qt::EditRole);
    ed->setText(v.isNull() ? QString()
                           : UF_FormatFloat(QStringLiteral("0.##########"), v.toDouble()));
    ed->selectAll();
}

void TCalcDelegate::setModelData(QWidget* AEditor, QAbstractItemModel* AModel,
                                 const QModelIndex& AIndex) const {
    const QString text = static_cast<QLineEdit*>(AEditor)->text().trimmed();
    const QVariant old = AIndex.data(Qt::EditRole);
    QVariant value;
    if (!text.isEmpty()) {
        double v = 0;
        if (!UF_CalcExpr(text, v)) return; // not an expression: the old value stays
        // 15 significant digits: 0.1 + 0.2 is 0.3
        value = QString::number(v, 'g', 15).toDouble();
    }
    // Empty text means null. Null over null, or equal numbers, write nothing; clearing a set value
    // goes on to OnValidate with a null value and then stores null.
    if (value.isNull() ? old.isNull() : (!old.isNull() && old.toDouble() == value.toDouble()))
        return;
    if (refused(grid_, Column(AIndex), value)) return;
    AModel->setData(AIndex, value, Qt::EditRole);
}

// ---- TEllipsisDelegate -------------------------------------------------------

QRect TEllipsisDelegate::ButtonRect(const QRect& ACell) {
    // A 17-pixel strip inside the cell's right edge, 1 pixel in from top and bottom: a cell with
    // right 199, top 0 and height 20 gives x 182, y 1, 17 by 18.
    return QRect(ACell.right() - 17, ACell.top() + 1, 17, ACell.height() - 2);
}

void TEllipsisDelegate::paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
                              const QModelIndex& AIndex) const {
    // The button shows only on the current row, in editable cells wider than 30 pixels.
    const bool button = grid_->currentIndex().row() == AIndex.row() &&
                        (AIndex.flags() & Qt::ItemIsEditable) && AOption.rect.width() > 30;
    QStyleOptionViewItem opt = AOption;
    initStyleOption(&opt, AIndex);
    PaintBackground(APainter, opt);
    // The text area then loses 18 pixels, so the text does not run under the button.
    if (button) opt.rect.setRight(opt.rect.right() - 18);
    QStyledItemDelegate::paint(APainter, opt, AIndex);
    if (!button) return;
    QStyleOptionButton b;
    // The button is placed from the full cell, not from the shortened text rectangle.
    b.rect = ButtonRect(AOption.rect);
    b.text = QStringLiteral("…");
    b.state = QStyle::State_Enabled | QStyle::State_Raised;
    b.palette = grid_->palette();
    b.fontMetrics = grid_->fontMetrics();
    grid_->style()->drawControl(QStyle::CE_PushButton, &b, APainter, grid_);
}

bool TEllipsisDelegate::Press(const QModelIndex& AIndex) const {
    if (!AIndex.isValid() || !(AIndex.flags() & Qt::ItemIsEditable)) return false;
    const TGridColumn& c = Column(AIndex);
    const int rec = grid_->RecNoOfLine(AIndex.row());
    // A negative record number means the line has no record, so nothing is called.
    if (!c.OnButtonClick || rec < 0) return false;
    // the call may reopen the query: the column is copied first
    const auto click = c.OnButtonClick;
    click(rec);
    return true;
}

bool TEllipsisDelegate::editorEvent(QEvent* AEvent, QAbstractItemModel*,
                                    const QStyleOptionViewItem& AOption,
                                    const QModelIndex& AIndex) {
    switch (AEvent->type()) {
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(AEvent);
        // Only a left click on the button itself presses it; any other click is not consumed.
        if (m->button() != Qt::LeftButton ||
            !ButtonRect(AOption.rect).contains(m->position().toPoint()))
            return false;
        return Press(AIndex);
    }
    case QEvent::MouseButtonDblClick:
        // A double click anywhere in the cell presses the button.
        return Press(AIndex);
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(AEvent);
        // Any modifier other than the keypad flag stops the press, so Shift+Space or Ctrl+F2 is
        // passed on.
        if ((k->key() == Qt::Key_F2 || k->key() == Qt::Key_Space) &&
            (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
            return Press(AIndex);
        return false;
    }
    default:
        return false;
    }
}

// ---- TGroupRowDelegate -------------------------------------------------------

TGroupRowDelegate::TGroupRowDelegate(TDBGrid* AGrid) : QStyledItemDelegate(AGrid), grid_(AGrid) {}

QRect TGroupRowDelegate::MarkRect(const QRect& ACell, int ALevel) {
    // The mark is indented 14 pixels per level: left 0 and level 2 give a 9-pixel box at x 32,
    // centred vertically.
    return QRect(ACell.left() + 4 + ALevel * 14, ACell.center().y() - 4, 9, 9);
}

QSize TGroupRowDelegate::sizeHint(const QStyleOptionViewItem& AOption,
                                  const QModelIndex& AIndex) const {
    // Data rows take the size their column's own delegate asks for.
    if (AIndex.data(C_RoleGroupLevel).toInt() < 0)
        return grid_->ColumnDelegate(AIndex.column())->sizeHint(AOption, AIndex);
    return QStyledItemDelegate::sizeHint(AOption, AIndex);
}

bool TGroupRowDelegate::editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&,
                                    const QModelIndex&) {
    return false; // grouped lines are not edited
}

void TGroupRowDelegate::paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
                              const QModelIndex& AIndex) const {
    const int level = AIndex.data(C_RoleGroupLevel).toInt();
    if (level < 0) {
        grid_->ColumnDelegate(AIndex.column())->paint(APainter, AOption, AIndex);
        return;
    }
    const TGridStyle* s = grid_->StyleGroupRow();
    const bool selected = AOption.state & QStyle::State_Selected;
    // Group rows use the group style's colours, falling back to the palette's alternate base and
    // text; when the row is selected, the selection style or the palette highlight replaces both.
    QColor back = s ? s->Color : AOption.palette.color(QPalette::AlternateBase);
    QColor text =
        s && s->TextColor.isValid() ? s->TextColor : AOption.palette.color(QPalette::Text);
    if (selected) {
        const TGridStyle* sel = grid_->StyleSelection();
        back = sel ? sel->Color : AOption.palette.color(QPalette::Highlight);
        text = sel && sel->TextColor.isValid() ? sel->TextColor
                                               : AOption.palette.color(QPalette::HighlightedText);
    }
    // The painter is saved and restored so the pen, brush and font set here do not carry over to
    // later cells.
    APainter->save();
    APainter->fillRect(AOption.rect, back);
    QFont f = s ? s->Font : AOption.font;
    APainter->setPen(text);
    const auto* groups = qobject_cast<const TGroupModel*>(AIndex.model());
    // Only the model's title column gets the mark and the bold title; the other columns show their
    // text with the model's alignment.
    if (groups && AIndex.column() == groups->TitleColumn()) {
        const QRect mark = MarkRect(AOption.rect, level);
        APainter->setPen(QColor(0x80, 0x80, 0x80));
        APainter->setBrush(Qt::white);
        APainter->drawRect(mark);
        APainter->setPen(Qt::black);
        const int cy = mark.center().y();
        APainter->drawLine(mark.left() + 2, cy, mark.right() - 2, cy);
        // The horizontal bar is always drawn; a collapsed group adds the vertical bar, making a
        // plus.
        if (!AIndex.data(C_RoleExpanded).toBool())
            APainter->drawLine(mark.center().x(), mark.top() + 2, mark.center().x(),
                               mark.bottom() - 2);
        f.setBold(true);
        APainter->setFont(f);
        APainter->setPen(text);
        // The title starts 6 pixels right of the mark: for a cell at x 0 and level 0, the mark
        // ends at 12 and the text starts at 18.
        const QRect r = AOption.rect.adjusted(mark.right() - AOption.rect.left() + 6, 0, -2, 0);
        APainter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                           AIndex.data(Qt::DisplayRole).toString());
    } else {
        APainter->setFont(f);
        // Vertical centring is forced, whatever alignment the model gives.
        const auto align = Qt::Alignment(AIndex.data(Qt::TextAlignmentRole).toInt());
        APainter->drawText(AOption.rect.adjusted(3, 0, -3, 0),
                           static_cast<int>((align | Qt::AlignVCenter).toInt()),
                           AIndex.data(Qt::DisplayRole).toString());
    }
    APainter->restore();
}
