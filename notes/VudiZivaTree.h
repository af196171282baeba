#pragma once
#include <QHash>
#include <QIcon>
#include <QObject>
#include <QSet>
#include <QStyle>

class QAction;
class QTreeWidgetItem;
class QWidget;

namespace notes {

class TNoteList;
class TNoteTreeView;
class TVudiZivaEditor;

// The small picture alone of a standard icon (the whole icon decodes every
// size the style has).
QIcon UF_SmallIcon(QStyle* AStyle, QStyle::StandardPixmap APixmap);

// The tree of folders and notes of the notes window over the list's rows:
// children are added when their parent is first opened, what was open stays
// open over a rebuild, and selecting an entry moves the list to its row
// (posting the entry left). Moves of entries (drag and drop, to the top,
// under a chosen folder) go through here.
class TVudiZivaTree : public QObject {
    Q_OBJECT
public:
    // AOwner owns the view and the dialogs.
    TVudiZivaTree(TNoteList* AList, TVudiZivaEditor* AEditor, QWidget* AOwner);

    TNoteTreeView* tvInfo;
    QAction *btnExpand, *btnCollapse;

    QTreeWidgetItem* UF_ItemOf(int ASeq) const;
    // Builds the tree again over the list, the current entry selected.
    void UP_Fill();
    // Drops every item and what was open (the list is read again).
    void UP_Clear();
    void UP_SelectSeq(int ASeq);
    // The title or folder switch of one entry changed: its text, picture
    // and place among its siblings.
    void UP_PlaceItem(int ASeq);
    // A new entry's item under its parent (0: the top level).
    void UP_AddItem(int ASeq, int AParent);
    void UP_ExpandAll();
    void UP_CollapseAll();

    void UP_DropEntry(int ASeq, int ATarget, bool ACopy);
    void UP_MoveToTop(); // "최상위노드로 변경"
    // Unsaved changes: the message, and false.
    bool UF_CheckUnsaved();
    // Moves the entry under the chosen folder (the parent chooser's answer).
    void UP_ChangeParent(int AFolder);
    void UP_ChooseParent(); // "부모 노드 변경" through the folder chooser

signals:
    void CurrentMoved(); // the list moved to another entry: show it
    void Changed();      // the entries or the edit state changed

private:
    void fillChildren(QTreeWidgetItem* AItem);
    QTreeWidgetItem* makeItem(int ASeq);
    void currentChanged(QTreeWidgetItem* ACurrent);

    TNoteList* u_List;
    TVudiZivaEditor* u_Editor;
    QWidget* owner_;
    QHash<int, QTreeWidgetItem*> u_Items;
    QSet<int> u_Expanded;
    bool u_Busy = false; // the tree is being rebuilt or synchronised
    QIcon u_IconFolder, u_IconNote;
};

} // namespace notes
