/*
 * Offers the notes tree's folders as possible new parents. On first show, fill reads every folder
 * row once, grouped by parent. It then builds the tree level by level from parent 0, skipping the
 * moved entry so none of its descendants are reached. OK or a double-click stores the current
 * item's seq in r_Seq, sets r_OK and accepts. Cancel rejects without touching them.
 */
#include "notes/GetPerentDlg.h"

#include "core/db/Query.h"
#include "core/lib/LarkLib.h"
#include "notes/NoteTreeView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace notes {

TdlgGetPerent::TdlgGetPerent(TDatabase* ADb, int AMoved, QWidget* AParent)
    : TdlgPopup(AParent), db_(ADb), moved_(AMoved) {
    setObjectName(QStringLiteral("dlgGetPerent"));
    setWindowTitle(QStringLiteral("부모 노드 찾기"));
    auto* lay = new QVBoxLayout(this);
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* pl = new QVBoxLayout(panel);
    pl->setContentsMargins(2, 2, 2, 2);
    tvFolder = new QTreeWidget(panel);
    tvFolder->setHeaderHidden(true);
    tvFolder->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvFolder->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvFolder->setAllColumnsShowFocus(true);
    pl->addWidget(tvFolder);
    lay->addWidget(panel, 1);
    auto* buttons = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("확인(&O)"), this);
    btnCancel = new QPushButton(QStringLiteral("취소(&X)"), this);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    lay->addLayout(buttons);
    resize(353, 372);
    connect(btnOK, &QPushButton::clicked, this, &TdlgGetPerent::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(tvFolder, &QTreeWidget::itemDoubleClicked, this, &TdlgGetPerent::btnOKClick);
}

void TdlgGetPerent::showEvent(QShowEvent* AEvent) {
    TdlgPopup::showEvent(AEvent);
    // filled_ makes a dialog that is shown again keep its tree instead of reading the table a
    // second time.
    if (!filled_) fill();
}

void TdlgGetPerent::fill() {
    filled_ = true;
    // Repainting is off during the rebuild and is turned back on on both the error path and the
    // normal path.
    tvFolder->setUpdatesEnabled(false);
    tvFolder->clear();
    TQuery q(db_);
    q.SQL = {QStringLiteral("SELECT seq, up_seq, ttl, gbn_yn"), QStringLiteral("FROM info_cont"),
             QStringLiteral("WHERE gbn_yn = '1'"), QStringLiteral("ORDER BY up_seq, seq")};
    try {
        q.Open();
    } catch (const EDbError& e) {
        tvFolder->setUpdatesEnabled(true);
        UP_MsgError(this, windowTitle(), QStringLiteral("자료를 읽을 수 없습니다!"), e.Message);
        return;
    }
    // The map is keyed by up_seq, and each value holds (title, seq) pairs.
    QHash<int, QList<QPair<QString, int>>> kids;
    for (q.First(); !q.Eof(); q.Next())
        kids[q.Fields(1).AsInteger()].append({q.Fields(2).AsString(), q.Fields(0).AsInteger()});
    const QIcon icon = style()->standardIcon(QStyle::SP_DirIcon);
    // from the top level down; the moved entry's subtree is never added
    QList<QPair<int, QTreeWidgetItem*>> open{{0, nullptr}};
    QSet<int> seen;
    while (!open.isEmpty()) {
        const auto [parent, parentItem] = open.takeFirst();
        auto list = kids.value(parent);
        // Sorting the pairs orders children by title, then by seq, which replaces the SQL order
        // within each parent.
        std::sort(list.begin(), list.end());
        for (const auto& [ttl, seq] : list) {
            // Skipping moved_ means its children are never queued. seen stops a seq from being
            // added twice if the parent links loop. Folders whose parents cannot be reached from 0
            // do not appear.
            if (seq == moved_ || seen.contains(seq)) continue;
            seen.insert(seq);
            auto* item =
                parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(tvFolder);
            item->setText(0, ttl);
            item->setIcon(0, icon);
            item->setData(0, TNoteTreeView::C_SeqRole, seq);
            open.append({seq, item});
        }
    }
    tvFolder->expandAll();
    // The first top-level folder is selected so that OK works without a click.
    if (tvFolder->topLevelItemCount() > 0) tvFolder->setCurrentItem(tvFolder->topLevelItem(0));
    tvFolder->setUpdatesEnabled(true);
}

void TdlgGetPerent::btnOKClick() {
    QTreeWidgetItem* item = tvFolder->currentItem();
    // With no current item the click does nothing and the dialog stays open.
    if (!item) return;
    r_Seq = item->data(0, TNoteTreeView::C_SeqRole).toInt();
    r_OK = true;
    accept();
}

} // namespace notes
