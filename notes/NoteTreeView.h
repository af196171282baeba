#pragma once
#include <QTreeWidget>
#include <functional>

namespace notes {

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
