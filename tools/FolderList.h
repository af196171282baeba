#pragma once
#include <QObject>
#include <QStringList>

class QAbstractButton;
class QAction;
class QListWidget;
class QMenu;
class QWidget;

// The list of backup folders of the backup and settings dialogs: add through
// the folder browser, remove after a question, from the two small buttons or
// the list's context menu ("폴더 추가", "폴더 삭제").
class TFolderListCtl : public QObject {
    Q_OBJECT
public:
    TFolderListCtl(QWidget* AOwner, QListWidget* AList, QAbstractButton* AAdd,
                   QAbstractButton* ADel);

    void UP_SetFolders(const QStringList& AFolders); // selects the first one
    QStringList UF_Folders() const;
    void UP_AddFolder();
    void UP_DelFolder();

    QMenu* pmFolder;
    QAction* itmAddFolder;
    QAction* itmDelFolder;

private:
    QWidget* owner_;
    QListWidget* list_;
};
