// The tree, the editing model and saving of the notes window.
#include "core/db/DbError.h"
#include "core/lib/LarkLib.h"
#include "notes/NoteDM.h"
#include "notes/NoteList.h"
#include "notes/NoteTreeView.h"
#include "notes/QelDBRichEdit.h"
#include "notes/VudiZivaFrm.h"

#include "notes/FontNameBox.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

namespace notes {

namespace {
const QString kTtl = QStringLiteral("ttl");
const QString kWw = QStringLiteral("ww");
const QString kGbn = QStringLiteral("gbn_yn");
const QString kUpSeq = QStringLiteral("up_seq");

// Suspends the reactions to the tree's own selection changes.
struct TBusy {
    explicit TBusy(bool& AFlag) : flag(AFlag), old(AFlag) { flag = true; }
    ~TBusy() { flag = old; }
    bool& flag;
    bool old;
};
} // namespace

QTreeWidgetItem* TfrmVudiZiva::UF_ItemOf(int ASeq) const {
    return u_Items.value(ASeq, nullptr);
}

bool TfrmVudiZiva::UF_Editing() const {
    const TQuery* q = u_List->qrList;
    return q->Active() && q->State() != TQuery::dsBrowse;
}

QTreeWidgetItem* TfrmVudiZiva::makeItem(int ASeq) {
    auto* item = new QTreeWidgetItem;
    item->setData(0, TNoteTreeView::C_SeqRole, ASeq);
    const QString ttl = u_List->UF_TitleOf(ASeq);
    item->setText(0, ttl);
    item->setToolTip(0, ttl);
    item->setIcon(0, u_List->UF_IsFolder(ASeq) ? u_IconFolder : u_IconNote);
    // children are added when the entry is first opened
    item->setChildIndicatorPolicy(u_List->UF_HasChildren(ASeq)
                                      ? QTreeWidgetItem::ShowIndicator
                                      : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    u_Items.insert(ASeq, item);
    return item;
}

void TfrmVudiZiva::fillChildren(QTreeWidgetItem* AItem) {
    if (AItem->data(0, TNoteTreeView::C_FilledRole).toBool()) return;
    AItem->setData(0, TNoteTreeView::C_FilledRole, true);
    QList<QTreeWidgetItem*> kids;
    for (int s : u_List->UF_Children(TNoteTreeView::UF_Seq(AItem)))
        kids << makeItem(s);
    AItem->addChildren(kids);
}

void TfrmVudiZiva::fillTree() {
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
    if (current) UP_SelectSeq(current);
}

void TfrmVudiZiva::UP_SelectSeq(int ASeq) {
    TBusy busy(u_Busy);
    // open the way down to the entry
    QList<int> path;
    for (int s = u_List->UF_ParentOf(ASeq), guard = 0; s != 0 && guard < 10000;
         s = u_List->UF_ParentOf(s), ++guard)
        path.prepend(s);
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
    const int row = u_List->UF_RowOf(ASeq);
    if (row >= 0 && row != u_List->qrList->RecNo()) {
        u_List->qrList->MoveTo(row);
        afterScroll();
    }
}

void TfrmVudiZiva::placeItem(int ASeq) {
    // the title or folder switch of one entry changed: its text, picture and
    // place among its siblings
    QTreeWidgetItem* item = UF_ItemOf(ASeq);
    if (!item) return;
    TBusy busy(u_Busy);
    const QString ttl = u_List->UF_TitleOf(ASeq);
    item->setText(0, ttl);
    item->setToolTip(0, ttl);
    item->setIcon(0, u_List->UF_IsFolder(ASeq) ? u_IconFolder : u_IconNote);
    QTreeWidgetItem* parent = item->parent();
    const QList<int> order = u_List->UF_Children(u_List->UF_ParentOf(ASeq));
    const int want = int(order.indexOf(ASeq));
    const int now = parent ? parent->indexOfChild(item) : tvInfo->indexOfTopLevelItem(item);
    if (want < 0 || want == now) return;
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

void TfrmVudiZiva::treeCurrentChanged(QTreeWidgetItem* ACurrent) {
    if (u_Busy || !ACurrent || !u_List->qrList->Active()) return;
    const int seq = TNoteTreeView::UF_Seq(ACurrent);
    if (seq == u_List->UF_CurrentSeq()) return;
    // leaving an entry posts it into the cache
    const int left = u_List->UF_CurrentSeq();
    const bool posted = UF_Editing();
    UP_PostRow();
    if (posted && left) placeItem(left);
    const int row = u_List->UF_RowOf(seq);
    if (row < 0) return;
    u_List->qrList->MoveTo(row);
    afterScroll();
}

void TfrmVudiZiva::afterScroll() {
    TQuery* q = u_List->qrList;
    const bool rows = q->Active() && !q->IsEmpty();
    {
        TBusy busy(u_Busy);
        edTitle->setText(rows ? q->FieldByName(kTtl).AsString() : QString());
        edTitle->setCursorPosition(0);
        ckxGbn->setChecked(rows && q->FieldByName(kGbn).AsString() == QLatin1String("1"));
    }
    UP_SetReadOnly(true);
    redMaster->UP_EditingChanged(UF_Editing());
    setWordWrap(rows && q->FieldByName(kWw).AsString() == QLatin1String("1"));
    redMaster->UP_DataChanged();
    UP_LoadThumbs();
    updateState();
    updateSelection();
}

void TfrmVudiZiva::setWordWrap(bool AOn) {
    itmWordWrap->setChecked(AOn);
    redMaster->setLineWrapMode(AOn ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    redMaster->setHorizontalScrollBarPolicy(AOn ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
}

void TfrmVudiZiva::UP_SetReadOnly(bool AOn) {
    redMaster->SetReadOnlyLink(AOn);
    cbxFontName->setEnabled(!AOn);
    cbxFontSize->setEnabled(!AOn);
    const QColor panel = AOn ? G_ClrButton : G_ClrWindow;
    if (pnRight->palette().color(QPalette::Window) != panel) {
        // a palette change reaches every child: only when it changes
        QPalette p = pnRight->palette();
        p.setColor(QPalette::Window, panel);
        pnRight->setPalette(p);
    }
    updateState();
}

void TfrmVudiZiva::beginRowEdit() {
    TQuery* q = u_List->qrList;
    if (q->State() == TQuery::dsBrowse) q->Edit();
    redMaster->UP_EditingChanged(true);
    UP_SetReadOnly(false);
}

void TfrmVudiZiva::titleEdited(const QString& AText) {
    if (u_Busy || !u_List->qrList->Active() || u_List->qrList->IsEmpty()) return;
    beginRowEdit();
    u_List->qrList->FieldByName(kTtl).SetValue(AText);
    updateState();
}

void TfrmVudiZiva::gbnClicked(bool AOn) {
    if (u_Busy || !u_List->qrList->Active() || u_List->qrList->IsEmpty()) {
        ckxGbn->setChecked(false);
        return;
    }
    beginRowEdit();
    u_List->qrList->FieldByName(kGbn).SetValue(AOn ? QStringLiteral("1") : QStringLiteral("0"));
    const int seq = u_List->UF_CurrentSeq();
    UP_PostRow();
    placeItem(seq);
}

void TfrmVudiZiva::UP_PostRow() {
    TQuery* q = u_List->qrList;
    if (!q->Active() || q->State() == TQuery::dsBrowse) return;
    const int seq = u_List->UF_CurrentSeq();
    q->FieldByName(kWw).SetValue(
        redMaster->lineWrapMode() == QTextEdit::NoWrap ? QStringLiteral("0") : QStringLiteral("1"));
    if (redMaster->UF_Changed()) {
        u_List->UP_SetBody(seq, redMaster->UF_FieldValue());
        redMaster->document()->setModified(false);
    }
    q->Post();
    redMaster->UP_EditingChanged(false);
    UP_SetReadOnly(true);
}

void TfrmVudiZiva::updateState() {
    const TQuery* q = u_List->qrList;
    const bool rows = q->Active() && !q->IsEmpty();
    lbCount->setText(QString::number(q->Active() ? u_List->UF_Count() : 0) + QStringLiteral("건"));
    itmSave->setEnabled(u_List->UF_Pending() || redMaster->UF_Changed());
    for (QAction* a : {itmAddChild, itmEdit, itmDelete, itmToTop, itmParent})
        a->setEnabled(rows);
    itmWordWrap->setEnabled(rows);
    for (QAction* a : {itmDate, itmFindTitle, itmFindTitleNext, itmFindText, itmFindTextNext,
                       itmImport, itmImportPaste, itmImportChildren, itmExport, itmExportChildren})
        a->setEnabled(rows);
    if (btnPicAdd) btnPicAdd->setEnabled(rows);
    const bool editable = rows && UF_Editing() && !redMaster->ReadOnlyLink();
    for (QAction* a : {btnBold, btnItalic, btnUnderline, btnStrike, btnColor, btnBack, btnPaste,
                       btnSelectAll, btnCopy, btnCut, btnUndo, btnRedo})
        if (a) a->setEnabled(rows);
    if (btnPaste) btnPaste->setEnabled(editable);
    itmReplace->setEnabled(editable);
    updateSelection();
}

void TfrmVudiZiva::UP_Refresh() {
    // the notice is for a refresh the user waits for, not for the start,
    // where a second window would only delay the first paint
    const bool notice = !u_Starting;
    if (notice) UP_ShowWait(C_WaitText);
    {
        TBusy busy(u_Busy);
        tvInfo->setUpdatesEnabled(false);
        if (u_List->qrList->Active() && UF_Editing()) u_List->qrList->Cancel();
        redMaster->document()->setModified(false);
        try {
            u_List->UP_Open();
        } catch (const EDbError& e) {
            if (notice) UP_HideWait();
            tvInfo->setUpdatesEnabled(true);
            UP_MsgError(this, G_AppTitle, C_SaveErrText, e.Message);
            return;
        }
        u_Expanded.clear();
        tvInfo->clear();
        u_Items.clear();
        tvInfo->setUpdatesEnabled(true);
    }
    if (notice) UP_HideWait();
    // the first entry of the tree becomes current before the tree is built,
    // so that its body is read once
    const QList<int> top = u_List->UF_Children(0);
    if (!top.isEmpty()) u_List->qrList->MoveTo(u_List->UF_RowOf(top.first()));
    fillTree();
    afterScroll();
}

bool TfrmVudiZiva::UP_SaveData(bool AMsg) {
    TQuery* q = u_List->qrList;
    if (!q->Active()) return true;
    const int seq = u_List->UF_CurrentSeq();
    const bool posted = UF_Editing();
    UP_PostRow();
    if (posted && seq) placeItem(seq);
    if (!u_List->UF_Pending()) {
        updateState();
        return true;
    }
    tvInfo->setUpdatesEnabled(false);
    try {
        u_List->UP_Apply();
    } catch (const std::exception& e) {
        tvInfo->setUpdatesEnabled(true);
        const auto* db = dynamic_cast<const EDbError*>(&e);
        UP_MsgError(this, G_AppTitle, C_SaveErrText,
                    db ? db->Message : QString::fromLocal8Bit(e.what()));
        updateState();
        return false;
    }
    tvInfo->setUpdatesEnabled(true);
    updateState();
    if (AMsg) UP_MsgInfo(this, G_AppTitle, QStringLiteral("저장 되었습니다!"));
    return true;
}

bool TfrmVudiZiva::UP_CheckSave() {
    return UP_SaveData(false);
}

bool TfrmVudiZiva::UF_SaveOnLeave() {
    return UP_CheckSave();
}

void TfrmVudiZiva::UP_DropOnLeave() {
    u_List->UP_Close();
}

void TfrmVudiZiva::UP_AddEntry(bool AChild) {
    TQuery* q = u_List->qrList;
    if (!q->Active()) return;
    const int cur = u_List->UF_CurrentSeq();
    if (AChild && !cur) return;
    const int left = cur;
    const bool posted = UF_Editing();
    UP_PostRow();
    if (posted && left) placeItem(left);
    const int parent = AChild ? cur : (cur ? u_List->UF_ParentOf(cur) : 0);
    const int seq = u_List->UP_Append(parent);
    // the new entry's item, under its parent
    {
        TBusy busy(u_Busy);
        QTreeWidgetItem* pItem = UF_ItemOf(parent);
        if (pItem && !pItem->data(0, TNoteTreeView::C_FilledRole).toBool()) {
            fillChildren(pItem); // adds the new one too
        } else {
            QTreeWidgetItem* item = makeItem(seq);
            const int at = int(u_List->UF_Children(parent).indexOf(seq));
            if (pItem)
                pItem->insertChild(at, item),
                    pItem->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
            else
                tvInfo->insertTopLevelItem(at, item);
        }
    }
    UP_SelectSeq(seq);
    afterScroll();
    setWordWrap(false);
    applyFont(true);
    beginRowEdit();
    updateState();
    edTitle->setFocus();
    edTitle->selectAll();
}

void TfrmVudiZiva::UP_BeginEdit() {
    TQuery* q = u_List->qrList;
    if (!q->Active() || q->IsEmpty()) return;
    const int pos = redMaster->textCursor().position();
    beginRowEdit();
    QTextCursor c = redMaster->textCursor();
    c.setPosition(std::min(pos, redMaster->document()->characterCount() - 1));
    redMaster->setTextCursor(c);
    if (redMaster->document()->isEmpty()) applyFont(true);
    updateState();
    redMaster->setFocus();
}

void TfrmVudiZiva::UP_DeleteEntry() {
    const int seq = u_List->UF_CurrentSeq();
    if (!seq) return;
    if (UF_MsgYesNo(this, G_AppTitle, QStringLiteral("선택된 내용을 삭제하시겠습니까?"), false) !=
        C_IdYes)
        return;
    redMaster->document()->setModified(false);
    u_List->UP_Delete(seq);
    fillTree();
    // the neighbour the query moved to
    const int now = u_List->UF_CurrentSeq();
    if (now) UP_SelectSeq(now);
    afterScroll();
}

void TfrmVudiZiva::UP_MoveToTop() {
    const int seq = u_List->UF_CurrentSeq();
    if (!seq || u_List->UF_ParentOf(seq) == 0) return;
    if (UF_MsgYesNo(this, G_AppTitle,
                    QStringLiteral("선택된 내용을 최상위로 항목으로 변경하시겠습니까?"),
                    false) == C_IdNo)
        return;
    beginRowEdit();
    u_List->qrList->FieldByName(kUpSeq).SetValue(0);
    UP_PostRow();
    fillTree();
    UP_SelectSeq(seq);
    updateState();
}

void TfrmVudiZiva::UP_DropEntry(int ASeq, int ATarget, bool ACopy) {
    if (!u_List->UF_CanMove(ASeq, ATarget)) return;
    const int cur = u_List->UF_CurrentSeq();
    UP_PostRow();
    if (cur) placeItem(cur);
    int shown = ASeq;
    if (ACopy) {
        shown = u_List->UP_Copy(ASeq, ATarget);
    } else if (!u_List->UP_Move(ASeq, ATarget)) {
        return;
    }
    if (ATarget) u_Expanded.insert(ATarget);
    fillTree();
    UP_SelectSeq(shown);
    afterScroll();
}

bool TfrmVudiZiva::UF_CheckUnsaved() {
    if (!u_List->UF_Pending() && !redMaster->UF_Changed()) return true;
    UP_MsgError(this, windowTitle(), QStringLiteral("저장되지않은 정보가 있습니다!"));
    return false;
}

void TfrmVudiZiva::UP_ChangeParent(int AFolder) {
    const int seq = u_List->UF_CurrentSeq();
    if (!seq || !UF_CheckUnsaved()) return;
    if (AFolder == seq || AFolder == u_List->UF_ParentOf(seq)) return;
    if (u_List->UF_RowOf(AFolder) < 0) return; // the folder is gone: stay on the entry
    // a folder inside the entry's own subtree is refused as a drop would be
    UP_DropEntry(seq, AFolder, false);
}

void TfrmVudiZiva::UP_ToggleWordWrap() {
    TQuery* q = u_List->qrList;
    if (!q->Active() || q->IsEmpty()) return;
    const bool on = redMaster->lineWrapMode() == QTextEdit::NoWrap;
    setWordWrap(on);
    beginRowEdit();
    q->FieldByName(kWw).SetValue(on ? QStringLiteral("1") : QStringLiteral("0"));
    updateState();
}

void TfrmVudiZiva::UP_ExpandAll() {
    TBusy busy(u_Busy);
    u_List->UP_LoadAll(); // one read instead of one a folder
    tvInfo->setUpdatesEnabled(false);
    QList<QTreeWidgetItem*> open;
    for (int i = 0; i < tvInfo->topLevelItemCount(); ++i)
        open << tvInfo->topLevelItem(i);
    for (qsizetype i = 0; i < open.size(); ++i) {
        fillChildren(open[i]);
        if (open[i]->childCount() == 0) continue;
        open[i]->setExpanded(true);
        u_Expanded.insert(TNoteTreeView::UF_Seq(open[i]));
        for (int c = 0; c < open[i]->childCount(); ++c)
            open << open[i]->child(c);
    }
    tvInfo->setUpdatesEnabled(true);
}

} // namespace notes
