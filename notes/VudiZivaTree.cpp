/*
 * Keeps a tree view of folders and notes in step with the note list and the editor. Items are made
 * lazily: an item gets its children only when first opened, marked by C_FilledRole, and u_Items
 * finds an item by its seq. u_Expanded remembers open seqs so UP_Fill can reopen them after a
 * rebuild. A selection the user makes posts the edited row, moves the list and emits CurrentMoved.
 * Selections made by the code run under TBusy so they do not loop back. Drops, moves to top and
 * parent changes post first, rewrite the list, rebuild and reselect.
 */
#include "notes/VudiZivaTree.h"

#include "core/db/Query.h"
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"
#include "notes/GetPerentDlg.h"
#include "notes/NoteDM.h"
#include "notes/NoteIcons.h"
#include "notes/NoteList.h"
#include "notes/NoteTreeView.h"
#include "notes/QelDBRichEdit.h"
#include "notes/VudiZivaEditor.h"

#include <QAction>

namespace notes {

namespace {
const QString kUpSeq = QStringLiteral("up_seq");

// Suspends the reactions to the tree's own selection changes.
struct TBusy {
    // Restores the old value on destruction, so nested guards keep the flag set until the
    // outermost one ends.
    explicit TBusy(bool& AFlag) : flag(AFlag), old(AFlag) { flag = true; }
    ~TBusy() { flag = old; }
    bool& flag;
    bool old;
};
} // namespace

// The pixmap is used when it is at least 16 wide; otherwise the style's icon is used.
QIcon UF_SmallIcon(QStyle* AStyle, QStyle::StandardPixmap APixmap) {
    const QPixmap p = AStyle->standardPixmap(APixmap);
    return p.width() >= 16 ? QIcon(p) : AStyle->standardIcon(APixmap);
}

TVudiZivaTree::TVudiZivaTree(TNoteList* AList, TVudiZivaEditor* AEditor, QWidget* AOwner)
    : QObject(AOwner), u_List(AList), u_Editor(AEditor), owner_(AOwner) {
    QStyle* st = AOwner->style();
    // Builds an icon that shows the second pixmap, at each size it has, when its item is selected.
    auto twoState = [st](QStyle::StandardPixmap ANormal, QStyle::StandardPixmap ASelected) {
        QIcon icon = UF_SmallIcon(st, ANormal);
        const QIcon sel = UF_SmallIcon(st, ASelected);
        for (const QSize& s : sel.availableSizes())
            icon.addPixmap(sel.pixmap(s), QIcon::Selected);
        return icon;
    };
    u_IconFolder = twoState(QStyle::SP_DirClosedIcon, QStyle::SP_DirOpenIcon);
    u_IconNote = twoState(QStyle::SP_FileIcon, QStyle::SP_FileDialogContentsView);

    btnExpand =
        new QAction(UF_NoteIcon(QStringLiteral("list-add")), QStringLiteral("전체 펼치기"), this);
    btnCollapse =
        new QAction(UF_NoteIcon(QStringLiteral("list-remove")), QStringLiteral("전체 접기"), this);
    connect(btnExpand, &QAction::triggered, this, [this] { UP_ExpandAll(); });
    connect(btnCollapse, &QAction::triggered, this, [this] { UP_CollapseAll(); });

    tvInfo = new TNoteTreeView(AOwner);
    tvInfo->setObjectName(QStringLiteral("tvInfo"));
    // The view can refuse a drop during the drag by the same rule UP_DropEntry checks again.
    tvInfo->CanDrop = [this](int ASeq, int ATarget) { return u_List->UF_CanMove(ASeq, ATarget); };
    connect(tvInfo, &TNoteTreeView::EntryDropped, this,
            [this](int ASeq, int ATarget, bool ACopy) { UP_DropEntry(ASeq, ATarget, ACopy); });
    connect(tvInfo, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* ACurrent) { currentChanged(ACurrent); });
    // The first open fills the children. The seq is recorded so UP_Fill reopens it.
    connect(tvInfo, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* AItem) {
        fillChildren(AItem);
        u_Expanded.insert(TNoteTreeView::UF_Seq(AItem));
    });
    connect(tvInfo, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* AItem) { u_Expanded.remove(TNoteTreeView::UF_Seq(AItem)); });
    // After the editor posts a row, its item takes the new title and icon and moves to its new
    // place.
    connect(AEditor, &TVudiZivaEditor::Posted, this, [this](int ASeq) { UP_PlaceItem(ASeq); });
}

QTreeWidgetItem* TVudiZivaTree::UF_ItemOf(int ASeq) const {
    return u_Items.value(ASeq, nullptr);
}

// The indicator comes from the list before any children exist, since only fillChildren adds them.
QTreeWidgetItem* TVudiZivaTree::makeItem(int ASeq) {
    auto* item = new TNoteItem(ASeq, u_List->UF_TitleOf(ASeq),
                               u_List->UF_IsFolder(ASeq) ? u_IconFolder : u_IconNote);
    // children are added when the entry is first opened
    item->setChildIndicatorPolicy(u_List->UF_HasChildren(ASeq)
                                      ? QTreeWidgetItem::ShowIndicator
                                      : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    u_Items.insert(ASeq, item);
    return item;
}

// The flag is set before filling, so later expansions return at once and no child is added twice.
void TVudiZivaTree::fillChildren(QTreeWidgetItem* AItem) {
    if (AItem->data(0, TNoteTreeView::C_FilledRole).toBool()) return;
    AItem->setData(0, TNoteTreeView::C_FilledRole, true);
    QList<QTreeWidgetItem*> kids;
    for (int s : u_List->UF_Children(TNoteTreeView::UF_Seq(AItem)))
        kids << makeItem(s);
    AItem->addChildren(kids);
}

// Rebuilds from the list, using seq 0's children as the top level. The loop appends children to
// `open`, so it walks breadth-first. Example: with 3 and its child 7 remembered, 3 is filled and
// opened, then 7 is reached and opened. A remembered entry under a closed parent is not reached.
void TVudiZivaTree::UP_Fill() {
    TBusy busy(u_Busy);
    const int current = u_List->UF_CurrentSeq();
    tvInfo->setUpdatesEnabled(false);
    tvInfo->clear();
    u_Items.clear();
    QList<QTreeWidgetItem*> top;
    for (int s : u_List->UF_Children(0))
        top << makeItem(s);
    tvInfo->addTopLevelItems(top);
    // open again what was open, parents first
    QList<QTreeWidgetItem*> open = top;
    for (qsizetype i = 0; i < open.size(); ++i) {
        QTreeWidgetItem* it = open[i];
        if (!u_Expanded.contains(TNoteTreeView::UF_Seq(it))) continue;
        fillChildren(it);
        it->setExpanded(true);
        for (int c = 0; c < it->childCount(); ++c)
            open << it->child(c);
    }
    tvInfo->setUpdatesEnabled(true);
    // Reselects under TBusy, so currentChanged does not post again.
    if (current) UP_SelectSeq(current);
}

void TVudiZivaTree::UP_Clear() {
    TBusy busy(u_Busy);
    u_Expanded.clear();
    tvInfo->clear();
    u_Items.clear();
}

void TVudiZivaTree::UP_SelectSeq(int ASeq) {
    TBusy busy(u_Busy);
    // open the way down to the entry
    QList<int> path;
    // Collects ancestors up to seq 0, prepending so the top comes first. The guard caps the walk
    // at 10000 steps.
    for (int s = u_List->UF_ParentOf(ASeq), guard = 0; s != 0 && guard < 10000;
         s = u_List->UF_ParentOf(s), ++guard)
        path.prepend(s);
    // Ancestors are filled top-down, since UF_ItemOf finds only items already made.
    for (int s : path)
        if (QTreeWidgetItem* it = UF_ItemOf(s)) {
            fillChildren(it);
            it->setExpanded(true);
            u_Expanded.insert(s);
        }
    QTreeWidgetItem* item = UF_ItemOf(ASeq);
    if (!item) return;
    tvInfo->setCurrentItem(item);
    tvInfo->scrollToItem(item);
    // The list moves, and CurrentMoved is emitted, only when the row differs.
    const int row = u_List->UF_RowOf(ASeq);
    if (row >= 0 && row != u_List->qrList->RecNo()) {
        u_List->qrList->MoveTo(row);
        emit CurrentMoved();
    }
}

void TVudiZivaTree::UP_PlaceItem(int ASeq) {
    QTreeWidgetItem* item = UF_ItemOf(ASeq);
    if (!item) return;
    QTreeWidgetItem* parent = item->parent();
    // an entry given another parent is placed by the rebuild that follows
    if (TNoteTreeView::UF_Seq(parent) != u_List->UF_ParentOf(ASeq)) return;
    TBusy busy(u_Busy);
    static_cast<TNoteItem*>(item)->SetLook(u_List->UF_TitleOf(ASeq),
                                           u_List->UF_IsFolder(ASeq) ? u_IconFolder : u_IconNote);
    const QList<int> order = u_List->UF_Children(u_List->UF_ParentOf(ASeq));
    // Example: the parent's order is [4, 9, 2] and seq 9 sits at index 2. Then want is 1, so 9 is
    // taken out and inserted at 1.
    const int want = int(order.indexOf(ASeq));
    const int now = parent ? parent->indexOfChild(item) : tvInfo->indexOfTopLevelItem(item);
    if (want < 0 || want == now) return;
    // Expanded state and currency are saved before the item is taken out and restored after it is
    // inserted again.
    const bool expanded = item->isExpanded();
    const bool current = tvInfo->currentItem() == item;
    if (parent) {
        parent->takeChild(now);
        parent->insertChild(want, item);
    } else {
        tvInfo->takeTopLevelItem(now);
        tvInfo->insertTopLevelItem(want, item);
    }
    item->setExpanded(expanded);
    if (current) tvInfo->setCurrentItem(item);
}

void TVudiZivaTree::UP_AddItem(int ASeq, int AParent) {
    TBusy busy(u_Busy);
    QTreeWidgetItem* pItem = UF_ItemOf(AParent);
    // An unfilled parent reads all its children on filling, the new one included, so no insert is
    // needed.
    if (pItem && !pItem->data(0, TNoteTreeView::C_FilledRole).toBool()) {
        fillChildren(pItem); // adds the new one too
        return;
    }
    QTreeWidgetItem* item = makeItem(ASeq);
    // The position is the new seq's index in its parent's list order.
    const int at = int(u_List->UF_Children(AParent).indexOf(ASeq));
    if (pItem) {
        pItem->insertChild(at, item);
        pItem->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    } else {
        tvInfo->insertTopLevelItem(at, item);
    }
}

// Skipped under TBusy, with no item, with a closed list, or when the item is already the current
// entry.
void TVudiZivaTree::currentChanged(QTreeWidgetItem* ACurrent) {
    if (u_Busy || !ACurrent || !u_List->qrList->Active()) return;
    const int seq = TNoteTreeView::UF_Seq(ACurrent);
    if (seq == u_List->UF_CurrentSeq()) return;
    // leaving an entry posts it into the cache
    u_Editor->UF_PostRow();
    // A seq missing from the list leaves the list where it was.
    const int row = u_List->UF_RowOf(seq);
    if (row < 0) return;
    u_List->qrList->MoveTo(row);
    emit CurrentMoved();
}

// Fills and opens every item that has children, breadth-first, and records each one as open.
void TVudiZivaTree::UP_ExpandAll() {
    TBusy busy(u_Busy);
    u_List->UP_LoadAll(); // one read instead of one a folder
    tvInfo->setUpdatesEnabled(false);
    QList<QTreeWidgetItem*> open;
    for (int i = 0; i < tvInfo->topLevelItemCount(); ++i)
        open << tvInfo->topLevelItem(i);
    for (qsizetype i = 0; i < open.size(); ++i) {
        fillChildren(open[i]);
        // Childless items stay closed and are not recorded.
        if (open[i]->childCount() == 0) continue;
        open[i]->setExpanded(true);
        u_Expanded.insert(TNoteTreeView::UF_Seq(open[i]));
        for (int c = 0; c < open[i]->childCount(); ++c)
            open << open[i]->child(c);
    }
    tvInfo->setUpdatesEnabled(true);
}

void TVudiZivaTree::UP_CollapseAll() {
    // With nothing remembered, the next UP_Fill opens nothing.
    u_Expanded.clear();
    tvInfo->collapseAll();
}

// The edited row is posted before copying or moving. A copy shows the new seq UP_Copy returns. A
// failed move returns before anything is rebuilt.
void TVudiZivaTree::UP_DropEntry(int ASeq, int ATarget, bool ACopy) {
    if (!u_List->UF_CanMove(ASeq, ATarget)) return;
    u_Editor->UF_PostRow();
    int shown = ASeq;
    if (ACopy) {
        shown = u_List->UP_Copy(ASeq, ATarget);
    } else if (!u_List->UP_Move(ASeq, ATarget)) {
        return;
    }
    // The target is remembered as open so the entry shows after the rebuild; target 0 is the top
    // level.
    if (ATarget) u_Expanded.insert(ATarget);
    UP_Fill();
    UP_SelectSeq(shown);
    emit CurrentMoved();
}

void TVudiZivaTree::UP_MoveToTop() {
    const int seq = u_List->UF_CurrentSeq();
    if (!seq || u_List->UF_ParentOf(seq) == 0) return;
    if (UF_MsgYesNo(owner_, G_AppTitle,
                    QStringLiteral("선택된 내용을 최상위로 항목으로 변경하시겠습니까?"),
                    false) == C_IdNo)
        return;
    // The parent field is set to 0 inside a row edit and posted. The tree is then rebuilt because
    // the item's parent changed.
    u_Editor->UP_BeginRowEdit();
    u_List->qrList->FieldByName(kUpSeq).SetValue(0);
    u_Editor->UF_PostRow();
    UP_Fill();
    UP_SelectSeq(seq);
    emit Changed();
}

bool TVudiZivaTree::UF_CheckUnsaved() {
    // True only when the list has nothing pending and the body is unchanged; otherwise a message
    // is shown.
    if (!u_List->UF_Pending() && !u_Editor->redMaster->UF_Changed()) return true;
    UP_MsgError(owner_, owner_->windowTitle(), QStringLiteral("저장되지않은 정보가 있습니다!"));
    return false;
}

void TVudiZivaTree::UP_ChangeParent(int AFolder) {
    const int seq = u_List->UF_CurrentSeq();
    if (!seq || !UF_CheckUnsaved()) return;
    // Nothing happens for the entry itself, its current parent, or a folder no longer in the list.
    if (AFolder == seq || AFolder == u_List->UF_ParentOf(seq)) return;
    if (u_List->UF_RowOf(AFolder) < 0) return; // the folder is gone: stay on the entry
    // a folder inside the entry's own subtree is refused as a drop would be
    UP_DropEntry(seq, AFolder, false);
}

void TVudiZivaTree::UP_ChooseParent() {
    const int seq = u_List->UF_CurrentSeq();
    if (!seq || !UF_CheckUnsaved()) return;
    // The dialog reads the list's database; a chosen parent goes through UP_ChangeParent's checks.
    TdlgGetPerent d(&u_List->DM->dbMain, seq, owner_);
    UF_ExecModal(&d);
    if (d.r_OK) UP_ChangeParent(d.r_Seq);
}

} // namespace notes
