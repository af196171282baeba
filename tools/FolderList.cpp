/*
 * Keeps a QListWidget of backup folders and handles the add and delete commands. The two buttons
 * and the two context-menu items call the same two slots. Entries hold the text produced by
 * UF_FolderEntry, and UF_Folders returns them in list order, duplicates included.
 */
#include "tools/FolderList.h"

#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"
#include "tools/Backup.h"

#include <QAbstractButton>
#include <QListWidget>
#include <QMenu>

// The menu is parented to the list and is destroyed with it. Delete is enabled in the menu only
// while the list has entries.
TFolderListCtl::TFolderListCtl(QWidget* AOwner, QListWidget* AList, QAbstractButton* AAdd,
                               QAbstractButton* ADel)
    : QObject(AOwner), owner_(AOwner), list_(AList) {
    pmFolder = new QMenu(AList);
    itmAddFolder = pmFolder->addAction(QStringLiteral("폴더 추가"));
    itmAddFolder->setObjectName(QStringLiteral("itmAddFolder"));
    pmFolder->addSeparator();
    itmDelFolder = pmFolder->addAction(QStringLiteral("폴더 삭제"));
    itmDelFolder->setObjectName(QStringLiteral("itmDelFolder"));
    connect(itmAddFolder, &QAction::triggered, this, &TFolderListCtl::UP_AddFolder);
    connect(itmDelFolder, &QAction::triggered, this, &TFolderListCtl::UP_DelFolder);
    connect(AAdd, &QAbstractButton::clicked, this, &TFolderListCtl::UP_AddFolder);
    connect(ADel, &QAbstractButton::clicked, this, &TFolderListCtl::UP_DelFolder);
    AList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(AList, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        itmDelFolder->setEnabled(list_->count() > 0);
        pmFolder->popup(list_->viewport()->mapToGlobal(APos));
    });
}

// UP_SetFolders replaces the whole content rather than appending.
void TFolderListCtl::UP_SetFolders(const QStringList& AFolders) {
    list_->clear();
    list_->addItems(AFolders);
    if (list_->count() > 0) list_->setCurrentRow(0);
}

QStringList TFolderListCtl::UF_Folders() const {
    QStringList r;
    for (int i = 0; i < list_->count(); ++i)
        r << list_->item(i)->text();
    return r;
}

void TFolderListCtl::UP_AddFolder() {
    // An empty result means the folder browser was cancelled.
    const QString folder = UF_FolderDialog(owner_, QStringLiteral("폴더를 선택하세요!"), QString());
    if (folder.isEmpty()) return;
    // the same folder may stand twice; each line is written
    list_->addItem(UF_FolderEntry(folder));
    // The new entry becomes current, so a following delete removes it.
    list_->setCurrentRow(list_->count() - 1);
}

void TFolderListCtl::UP_DelFolder() {
    // An empty list returns without asking.
    if (list_->count() == 0) return;
    if (UF_MsgYesNo(owner_, G_AppTitle, QStringLiteral("선택된 폴터를 목록에서 삭제하시겠습니까?"),
                    false) == C_IdNo)
        return;
    // takeItem only detaches the item, so it must be deleted here. If no row is current, nothing
    // is removed even though the question was asked.
    if (list_->currentRow() >= 0) delete list_->takeItem(list_->currentRow());
    // The selection falls back to the first row.
    if (list_->count() > 0) list_->setCurrentRow(0);
}
