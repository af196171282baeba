/*
 * Supplies tree items that answer title, icon and key from their own fields, and a single-column
 * view whose drag and drop only reports what was dropped where. During a drag, target() checks
 * that it started in this view and asks CanDrop whether the current entry may go under the entry
 * beneath the pointer. The drop then emits EntryDropped and tells Qt nothing was done, leaving the
 * rebuild to the listener; Ctrl turns the move into a copy.
 */
#include "notes/NoteTreeView.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>

namespace notes {

namespace {
// Rows of 18 pixels: a style sheet rule of the view's own would give the
// same, at the cost of polishing the view through it.
class TRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Keeps the base width and forces the height to 18; with uniform row heights set in the
    // constructor, the view can size every row from one hint.
    QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override {
        QSize s = QStyledItemDelegate::sizeHint(AOption, AIndex);
        s.setHeight(18);
        return s;
    }
};
} // namespace

QVariant TNoteItem::data(int AColumn, int ARole) const {
    if (AColumn != 0) return QTreeWidgetItem::data(AColumn, ARole);
    switch (ARole) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
        return title_;
    case Qt::DecorationRole:
        return icon_;
    // C_SeqRole is answered from seq_, which UF_Seq reads back; C_FilledRole falls to the default
    // branch and is kept as ordinary item data.
    case TNoteTreeView::C_SeqRole:
        return seq_;
    default:
        return QTreeWidgetItem::data(AColumn, ARole);
    }
}

void TNoteItem::SetLook(const QString& ATitle, const QIcon& AIcon) {
    // An unchanged look skips emitDataChanged, so the row is not repainted; icons are compared by
    // cache key, so an icon with equal pixels but another key counts as changed.
    if (ATitle == title_ && AIcon.cacheKey() == icon_.cacheKey()) return;
    title_ = ATitle;
    icon_ = AIcon;
    emitDataChanged();
}

TNoteTreeView::TNoteTreeView(QWidget* AParent) : QTreeWidget(AParent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectRows);
    setEditTriggers(NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setUniformRowHeights(true);
    setExpandsOnDoubleClick(true);
    setItemDelegate(new TRowDelegate(this));
}

bool TNoteTreeView::target(QDropEvent* AEvent, int& ASeq, int& ATarget) const {
    // Drags from other widgets, or with no current item, are refused; the dragged entry is taken
    // to be the current item.
    if (AEvent->source() != this || !currentItem()) return false;
    ASeq = UF_Seq(currentItem());
    // Empty space has no item, and UF_Seq gives 0 for it: the top level.
    ATarget = UF_Seq(itemAt(AEvent->position().toPoint()));
    // Without a CanDrop every target is allowed.
    return !CanDrop || CanDrop(ASeq, ATarget);
}

void TNoteTreeView::dragMoveEvent(QDragMoveEvent* AEvent) {
    int seq = 0, to = 0;
    if (!target(AEvent, seq, to)) {
        AEvent->ignore();
        return;
    }
    AEvent->setDropAction((AEvent->modifiers() & Qt::ControlModifier) ? Qt::CopyAction
                                                                      : Qt::MoveAction);
    AEvent->accept();
}

void TNoteTreeView::dropEvent(QDropEvent* AEvent) {
    int seq = 0, to = 0;
    const bool ok = target(AEvent, seq, to);
    // the view never moves its items itself: the window rebuilds them
    AEvent->setDropAction(Qt::IgnoreAction);
    AEvent->accept();
    // A refused drop is still accepted but not reported, so nothing changes.
    if (ok) emit EntryDropped(seq, to, AEvent->modifiers() & Qt::ControlModifier);
}

void TNoteTreeView::keyPressEvent(QKeyEvent* AEvent) {
    if (AEvent->key() == Qt::Key_Delete) {
        AEvent->accept(); // deleting is a command of the window, asked first
        return;
    }
    QTreeWidget::keyPressEvent(AEvent);
}

} // namespace notes
