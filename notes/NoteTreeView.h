#pragma once
#include <QIcon>
#include <QTreeWidget>
#include <functional>

namespace notes {

// An entry of the tree. Its key, title, icon and tooltip (the title, for
// titles the view cuts off) are answered when the view asks, not stored as
// item data: the tree builds hundreds of entries before its first paint.
class TNoteItem : public QTreeWidgetItem {
public:
    TNoteItem(int ASeq, const QString& ATitle, const QIcon& AIcon)
        : seq_(ASeq), title_(ATitle), icon_(AIcon) {}
    QVariant data(int AColumn, int ARole) const override;
    void SetLook(const QString& ATitle, const QIcon& AIcon);

private:
    int seq_;
    QString title_;
    QIcon icon_; // shared with the tree's other entries of its kind
};

// The tree of the notes window. Dragging an entry onto another moves it
// there with its subtree, onto empty space to the top level; with Ctrl held
// it is copied. The view only reports the drop (EntryDropped); CanDrop says
// which targets are allowed. Titles are not edited in place.
class TNoteTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TNoteTreeView(QWidget* AParent = nullptr);

    static constexpr int C_SeqRole = Qt::UserRole;
    static constexpr int C_FilledRole = Qt::UserRole + 1; // children were added
    static int UF_Seq(const QTreeWidgetItem* AItem) {
        return AItem ? AItem->data(0, C_SeqRole).toInt() : 0;
    }
    // ASeq may be dropped on ATarget (0 = the top level).
    std::function<bool(int ASeq, int ATarget)> CanDrop;

signals:
    void EntryDropped(int ASeq, int ATarget, bool ACopy);

protected:
    void dragMoveEvent(QDragMoveEvent* AEvent) override;
    void dropEvent(QDropEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    bool target(QDropEvent* AEvent, int& ASeq, int& ATarget) const;
};

} // namespace notes
