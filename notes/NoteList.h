#pragma once
#include "core/db/Query.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QVariant>

namespace notes {

class TdmMain;

// The entries of info_cont as the notes window edits them: the list query
// (every column but the bodies, with cached updates), the bodies changed
// since the last save, the tree built from seq/up_seq with siblings in
// title order, and the tree operations. Bodies are read from the database
// one entry at a time, when an entry is shown or a command needs it.
class TNoteList : public QObject {
    Q_OBJECT
public:
    explicit TNoteList(TdmMain* ADM, QObject* AParent = nullptr);

    TdmMain* DM;
    TQuery* qrList;
    int u_Seq = 0; // highest key handed out

    // Re-reads every entry; unsaved changes are dropped. Throws EDbError.
    void UP_Open();
    void UP_Close();
    bool UF_Pending() const; // anything to save

    // Tree order: children of AParent (0 = the top level), by title.
    QList<int> UF_Children(int AParent) const;
    bool UF_HasChildren(int ASeq) const { return !UF_Children(ASeq).isEmpty(); }
    // Entry ASeq and all below it, parents before their children.
    QList<int> UF_Subtree(int ASeq) const;
    // Whether AInner lies in the subtree of AOuter (AOuter itself included).
    bool UF_InSubtree(int AInner, int AOuter) const;
    // ASeq may go under ATarget (0 = the top level): not onto itself nor a descendant.
    bool UF_CanMove(int ASeq, int ATarget) const;
    int UF_RowOf(int ASeq) const; // -1 when absent
    int UF_SeqAt(int ARow) const;
    int UF_ParentOf(int ASeq) const;
    QString UF_TitleOf(int ASeq) const;
    bool UF_IsFolder(int ASeq) const;
    int UF_CurrentSeq() const; // 0 when there is no current row

    // Appends a new entry under AParent, posted into the cache and current; its key.
    int UP_Append(int AParent);
    // Moves ASeq with its subtree under ATarget; false when refused.
    bool UP_Move(int ASeq, int ATarget);
    // Copies ASeq with its subtree under ATarget with new keys (bodies too,
    // pictures not); the key of the copy, 0 when refused.
    int UP_Copy(int ASeq, int ATarget);
    // Deletes ASeq and everything below it (into the cache).
    void UP_Delete(int ASeq);

    // The stored value of a body: the unsaved one, else the database's.
    QVariant UF_Body(int ASeq);
    void UP_SetBody(int ASeq, const QVariant& AValue);
    bool UF_BodyChanged(int ASeq) const { return bodies_.contains(ASeq); }

    // Writes every cached change and body with the change stamp in one
    // transaction; throws, keeping everything pending, when that fails.
    void UP_Apply();

signals:
    // The shape or order of the tree may have changed.
    void TreeChanged();

private:
    void index() const;
    QHash<int, QVariant> bodies_; // seq -> stored value, unsaved
    mutable QHash<int, QList<int>> children_;
    mutable QHash<int, int> rows_; // seq -> row
    mutable bool dirty_ = true;
};

} // namespace notes
