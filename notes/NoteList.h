#pragma once
#include "core/db/Query.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QVariant>
#include <utility>
#include <vector>

namespace notes {

class TdmMain;

// The entries of info_cont as the notes window edits them: the list query
// (every column but the bodies, with cached updates), the bodies changed
// since the last save, the tree built from seq/up_seq with siblings in
// title order, and the tree operations. At open only the top level's rows,
// the number of entries and the keys with entries under them are read; the rows of a
// folder's children join the list query when they are first needed, and the
// shape of the whole tree (keys and parents) is read when something needs
// an entry that has no row yet. Bodies are read one entry at a time, when
// an entry is shown or a command needs it.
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
    int UF_Count() const;    // entries, unsaved ones included and deleted ones not
    // Reads the rows of every entry not read yet (a walk over the whole tree).
    void UP_LoadAll() const;

    // Tree order: children of AParent (0 = the top level), by title.
    QList<int> UF_Children(int AParent) const;
    bool UF_HasChildren(int ASeq) const;
    // Entry ASeq and all below it, parents before their children.
    QList<int> UF_Subtree(int ASeq) const;
    // Whether AInner lies in the subtree of AOuter (AOuter itself included).
    bool UF_InSubtree(int AInner, int AOuter) const;
    // ASeq may go under ATarget (0 = the top level): not onto itself nor a descendant.
    bool UF_CanMove(int ASeq, int ATarget) const;
    int UF_RowOf(int ASeq) const; // reads the entry's row when needed; -1 when absent
    int UF_SeqAt(int ARow) const;
    int UF_ParentOf(int ASeq) const;
    QString UF_TitleOf(int ASeq) const;
    bool UF_IsFolder(int ASeq) const;
    int UF_CurrentSeq() const; // 0 when there is no current row
    // The entries whose title, lower-cased (A-Z only), holds ALowerText, in
    // tree order: one query over the stored titles, the list's rows for what
    // was read or changed since; no folder's rows are read.
    QList<int> UF_FindTitles(const QString& ALowerText) const;
    // Whether entry A comes before entry B in tree order.
    bool UF_Before(int A, int B) const;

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
    // Reads the rows of the children of AParent unless they are read.
    void loadChildren(int AParent) const;
    // Adds the rows of ASQL that are not in the list yet; true when any were.
    bool fetch(const QStringList& ASQL) const;
    QHash<int, QVariant> bodies_; // seq -> stored value, unsaved
    // Read at open: the number of entries, the keys that have entries under
    // them, and the parents that do not exist, whose entries go to the top.
    void readParents();
    int dbCount_ = 0;
    QSet<int> dbParents_;
    QList<int> strays_;
    mutable int knownFromDb_ = 0; // keys read from the file into the list
    // The shape as stored, read on first need: parent of each key, and each
    // parent's children as a range of baseKids_.
    void shape() const;
    mutable bool shape_ = false;
    mutable QHash<int, int> base_;
    mutable std::vector<int> baseKids_;
    mutable QHash<int, std::pair<int, int>> baseRange_;
    mutable QSet<int> known_;  // keys that have had a row in the list query
    mutable QSet<int> loaded_; // parents whose children's rows are read
    mutable bool all_ = false; // every row is read
    // From the rows of the list query, which say how things stand now:
    mutable QHash<int, int> rows_;           // seq -> row
    mutable QHash<int, QList<int>> rowKids_; // parent as shown -> children with a row
    mutable QHash<int, QList<int>> sorted_;  // parent -> children by title
    // Titles of entries without a row, read for the title search.
    mutable QHash<int, QString> titles_;
    QString titleFor(int ASeq) const;       // row, else titles_, after index()
    QList<int> pathOf(int ASeq) const;      // from the top down to ASeq
    bool beforeSibling(int A, int B) const; // the children's order of UF_Children
    bool exists(int ASeq) const;            // after index()
    int upOf(int ASeq) const;               // up_seq as it stands, after index()
    // Children as shown, in no order, rows read or not; after index().
    QList<int> kidsOf(int AParent) const;
    mutable bool dirty_ = true;
    struct TColumns {
        int seq = -1, up = -1, ttl = -1, ww = -1, gbn = -1;
    } col_; // of qrList, found at open
};

} // namespace notes
