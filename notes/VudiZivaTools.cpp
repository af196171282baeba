// Backup, restore and about; imports, exports and pictures of the notes window.
#include "core/AboutDlg.h"
#include "core/AppInit.h"
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"
#include "notes/GetPerentDlg.h"
#include "notes/NoteBody.h"
#include "notes/NoteDM.h"
#include "notes/NoteList.h"
#include "notes/NotePics.h"
#include "notes/QelDBRichEdit.h"
#include "notes/SymbolDlg.h"
#include "notes/VudiZivaFrm.h"
#include "rtf/Rtf.h"
#include "tools/BackupDlg.h"
#include "tools/RestoreCmd.h"

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPixmap>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>

namespace notes {

namespace {
const QString kImportFilter =
    QStringLiteral("All Files (*.*);;Text File (*.txt);;Rich Text File (*.rtf)");

// The file's bytes; empty with AError set when it cannot be read.
QByteArray readFile(const QString& AFile, QString& AError) {
    QFile f(AFile);
    if (!f.open(QIODevice::ReadOnly)) {
        AError = AFile + QStringLiteral(": ") + f.errorString();
        return {};
    }
    return f.readAll();
}
} // namespace

// Pending changes are saved first, and a failed save stops the backup. The list is closed before
// the dialog opens. UP_Refresh reopens it afterwards, whatever the dialog returned.
void TfrmVudiZiva::UP_Backup() {
    if (!UP_CheckSave()) return;
    u_List->UP_Close();
    {
        TdlgBackup d(this);
        UF_ExecModal(&d);
    }
    UP_Refresh();
}

// UF_RestoreCommand gets two callbacks. The first closes the list, the scratch query and the
// database. The second opens the database again and rebuilds the tree index. A failed save
// beforehand stops everything.
void TfrmVudiZiva::UP_Restore() {
    if (!UP_CheckSave()) return;
    const bool chosen = UF_RestoreCommand(
        this, true,
        [this] {
            u_List->UP_Close();
            DM->qrTmp->Close();
            DM->dbMain.Close();
        },
        [this] {
            // The database is reopened at its fixed place under G_AppPath with UF_DbKey's key and
            // the same two table and filter arguments.
            DM->dbMain.Open(G_AppPath + QStringLiteral("data/Larknote8.db"), UF_DbKey(),
                            {QStringLiteral("info_env"), QStringLiteral("gbn = 0")});
            // The tree index is ensured on the restored file before UP_Refresh reads the list
            // again.
            UP_EnsureTreeIndex(DM->dbMain);
        });
    // the list was closed for the restore (or the backup it made first)
    if (chosen || !u_List->qrList->Active()) UP_Refresh();
}

void TfrmVudiZiva::UP_About() {
    TdlgAbout d(this);
    UF_ExecModal(&d);
}

// Fills the current entry's body from a file. Without APaste the file replaces the body; with
// APaste the file's content comes after the old body. Returns false when no entry is current or
// the file cannot be read. The entry is posted at once, so the import goes into the cache like any
// edit.
bool TfrmVudiZiva::UF_ImportFile(const QString& AFile, bool APaste) {
    if (!u_List->qrList->Active() || u_List->qrList->IsEmpty()) return false;
    QString error;
    const QByteArray bytes = readFile(AFile, error);
    if (!error.isEmpty()) {
        UP_MsgError(this, windowTitle(), QStringLiteral("파일을 읽을 수 없습니다!"), error);
        return false;
    }
    // Editing must begin before the body is loaded and changed, since an entry is read-only until
    // then.
    beginRowEdit();
    redMaster->LoadMemo();
    QTextDocument* doc = redMaster->document();
    // With an empty body there is nothing to keep, so the paste case falls back to a plain load.
    if (APaste && !doc->isEmpty()) {
        // the old body goes before the file's content, as a paste
        const QByteArray old = UF_WriteRtf(doc);
        UP_LoadText(bytes, doc);
        QTextCursor c(doc);
        c.movePosition(QTextCursor::Start);
        UF_InsertRtf(old, c);
    } else {
        UP_LoadText(bytes, doc);
    }
    // Set by hand so the body counts as changed when the row is posted.
    doc->setModified(true);
    redMaster->moveCursor(QTextCursor::Start);
    // The seq is read before the post, so the same entry is placed afterwards.
    const int seq = u_List->UF_CurrentSeq();
    UP_PostRow();
    placeItem(seq);
    updateState();
    return true;
}

// Same guard as UF_ImportFile, checked before the dialog so no file is asked for when there is no
// entry to fill.
void TfrmVudiZiva::UP_ImportFile(bool APaste) {
    if (!u_List->qrList->Active() || u_List->qrList->IsEmpty()) return;
    const QString file = UF_OpenFileDialog(this, QString(), QString(), kImportFilter);
    if (!file.isEmpty()) UF_ImportFile(file, APaste);
}

// Adds one child under the current entry for each file in the chosen folder, in name order. Each
// child is titled by its file name without the suffix.
void TfrmVudiZiva::UP_ImportChildren() {
    const int parent = u_List->UF_CurrentSeq();
    if (!parent) return;
    const QString dir =
        UF_FolderDialog(this, QStringLiteral("가져올 위치를 지정하세요!"), QString());
    if (dir.isEmpty()) return;
    // system entries too: a broken link is named as unreadable; pipes and
    // devices are no files to import
    const QFileInfoList files =
        QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    // every file is read first: one that cannot be read is left out, never
    // half of the children added
    QList<QPair<QString, QByteArray>> read;
    QStringList failed;
    for (const QFileInfo& fi : files) {
        if (!fi.isFile() && !fi.isSymLink()) continue;
        QString error;
        QByteArray bytes = readFile(fi.filePath(), error);
        if (!error.isEmpty())
            failed << error;
        else
            read.append({fi.fileName(), bytes});
    }
    // The parent is made current again before every UP_AddEntry(true).
    for (const auto& [name, bytes] : read) {
        UP_SelectSeq(parent);
        UP_AddEntry(true);
        const QString suffix = QFileInfo(name).suffix();
        // Example: "memo.v2.txt" has suffix "txt", and indexOf(".txt") is 7, so the title is
        // "memo.v2". A name with no suffix is kept whole.
        const QString title =
            suffix.isEmpty() ? name : name.left(name.indexOf(QLatin1Char('.') + suffix));
        edTitle->setText(title);
        // Called by hand, because setText on a QLineEdit does not emit textEdited.
        titleEdited(title);
        beginRowEdit();
        UP_LoadText(bytes, redMaster->document());
        redMaster->document()->setModified(true);
        const int seq = u_List->UF_CurrentSeq();
        UP_PostRow();
        placeItem(seq);
    }
    // The parent ends current, not the last child added.
    UP_SelectSeq(parent);
    updateState();
    // All unreadable files are reported together, after the readable ones were added.
    if (!failed.isEmpty())
        UP_MsgError(this, windowTitle(), QStringLiteral("읽을 수 없는 파일은 가져오지 않았습니다!"),
                    failed.join(QLatin1Char('\n')));
}

// Writes the current body as RTF. An existing file is replaced only after a Yes answer; anything
// else returns false without writing.
bool TfrmVudiZiva::UF_SaveToFile(const QString& AFile) {
    if (QFileInfo::exists(AFile) &&
        UF_MsgYesNo(this, windowTitle(),
                    QLatin1Char('"') + AFile +
                        QStringLiteral("\" 파일이 존재합니다! 기존자료를 삭제하시겠습니까?"),
                    false) != C_IdYes)
        return false;
    // written beside and renamed: a failure leaves the old file as it was
    QSaveFile f(AFile);
    const QByteArray rtf = UF_WriteRtf(redMaster->document());
    // A short write also counts as failure. Commit is not reached then, so the target file is left
    // untouched.
    if (!f.open(QIODevice::WriteOnly) || f.write(rtf) != rtf.size() || !f.commit()) {
        UP_MsgError(this, windowTitle(), QStringLiteral("파일을 저장할 수 없습니다!"),
                    AFile + QStringLiteral(": ") + f.errorString());
        return false;
    }
    return true;
}

void TfrmVudiZiva::UP_ExportEntry() {
    const int seq = u_List->UF_CurrentSeq();
    if (!seq) return;
    // The body is loaded first so the RTF written is the current entry's. The suggested file name
    // is its title, made valid, plus ".rtf".
    redMaster->LoadMemo();
    const QString name =
        UF_ValidFileName(u_List->UF_TitleOf(seq) + QStringLiteral(".rtf")).trimmed();
    // the overwrite question is ours (UF_SaveToFile)
    const QString file = UF_SaveFileDialog(
        this, QString(), name, QStringLiteral("Rich Text File (*.rtf);;All Files (*.*)"),
        QStringLiteral("rtf"));
    if (file.isEmpty()) return;
    if (UF_SaveToFile(file))
        UP_MsgInfo(this, windowTitle(),
                   QLatin1Char('"') + file + QStringLiteral("\"로 저장되었습니다."));
}

// Writes each direct child with a non-empty body to the chosen folder as its title plus ".rtf".
// The list moves to each child in turn, and the last child visited stays current.
void TfrmVudiZiva::UP_ExportChildren() {
    const int seq = u_List->UF_CurrentSeq();
    if (!seq) return;
    const QList<int> kids = u_List->UF_Children(seq);
    if (kids.isEmpty()) {
        UP_MsgError(this, windowTitle(), QStringLiteral("하위 노드가 존재하지 않습니다!"));
        return;
    }
    QString dir = UF_FolderDialog(this, QStringLiteral("저장할 위치를 지정하세요!"), QString());
    if (dir.isEmpty()) return;
    // Example: "C:/out" becomes "C:/out/", so a child titled "A" goes to "C:/out/A.rtf".
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    const QString title = u_List->UF_TitleOf(seq);
    for (int kid : kids) {
        // The entry being left is posted before moving on. If it was being edited, it is placed
        // again in the tree by its seq.
        if (kid != u_List->UF_CurrentSeq()) {
            const int left = u_List->UF_CurrentSeq();
            const bool posted = UF_Editing();
            UP_PostRow();
            if (posted && left) placeItem(left);
            UP_SelectSeq(kid);
        }
        redMaster->LoadMemo();
        // Empty bodies produce no file.
        if (redMaster->document()->isEmpty()) continue;
        // A failed save shows its own message, but the loop goes on and the closing message still
        // appears.
        UF_SaveToFile(dir + UF_ValidFileName(u_List->UF_TitleOf(kid)).trimmed() +
                      QStringLiteral(".rtf"));
    }
    UP_MsgInfo(this, windowTitle(),
               QLatin1Char('"') + title + QStringLiteral("\"의 모든 내용이 저장되었습니다."));
}

// Pending data is saved before any picture is stored. Every chosen file must end in jpg or jpeg.
// The thumbnails returned in `added` are shown in lstPhoto.
void TfrmVudiZiva::UP_AddPictures() {
    const int seq = u_List->UF_CurrentSeq();
    if (!seq) return;
    const QStringList files = UF_OpenFilesDialog(this, QString(), QString(),
                                                 QStringLiteral("JPEG Image File (*.jpg *.jpeg)"));
    if (files.isEmpty()) return;
    if (!UP_SaveData(false)) return;
    for (const QString& f : files) {
        const QString ext = QFileInfo(f).suffix().toLower();
        // One wrong suffix stops the whole batch before anything is stored.
        if (ext != QLatin1String("jpg") && ext != QLatin1String("jpeg")) {
            UP_MsgError(this, windowTitle(),
                        QStringLiteral("JPEG 이 아닌 파일이 선택 되었습니다!"));
            return;
        }
    }
    QList<TNoteThumb> added;
    QString error;
    // The exception is caught so that thumbnails already returned in `added` are still shown,
    // before the error message.
    try {
        UP_AddNotePictures(seq, files, u_PicCount, added);
    } catch (const std::exception& e) {
        error = QString::fromStdString(e.what());
    }
    for (const TNoteThumb& t : added) {
        QPixmap pm;
        pm.loadFromData(t.Jpeg, "JPG");
        auto* item = new QListWidgetItem(QIcon(pm), QString(), lstPhoto);
        // This stored file name is what UP_DeletePicture passes on to remove the picture.
        item->setData(Qt::UserRole, t.FileName);
        item->setSizeHint(QSize(126, 126));
    }
    if (lstPhoto->count() > 0) lstPhoto->show();
    btnPicDel->setEnabled(lstPhoto->count() > 0);
    if (!error.isEmpty())
        UP_MsgError(this, windowTitle(), QStringLiteral("사진을 추가할 수 없습니다!"), error);
}

// Deleting the item removes it from lstPhoto. The list hides when empty, and the delete button
// follows the count.
void TfrmVudiZiva::UP_DeletePicture() {
    const int seq = u_List->UF_CurrentSeq();
    QListWidgetItem* item = lstPhoto->currentItem();
    if (!seq || !item) return;
    if (UF_MsgYesNo(this, windowTitle(), QStringLiteral("선택된 사진을 삭제하시겠습니까?"),
                    false) == C_IdNo)
        return;
    UP_DeleteNotePicture(seq, item->data(Qt::UserRole).toString());
    delete item;
    if (lstPhoto->count() == 0) lstPhoto->hide();
    btnPicDel->setEnabled(lstPhoto->count() > 0);
}

// Refused while anything is unsaved. The dialog hands back the new parent in r_Seq when r_OK is
// set.
void TfrmVudiZiva::UP_ChooseParent() {
    const int seq = u_List->UF_CurrentSeq();
    if (!seq || !UF_CheckUnsaved()) return;
    TdlgGetPerent d(&DM->dbMain, seq, this);
    UF_ExecModal(&d);
    if (d.r_OK) UP_ChangeParent(d.r_Seq);
}

// Keeps one modeless symbol window. A visible one is brought to the front; a closed one is freed
// later and replaced by a new one. The menu check is cleared through finished.
void TfrmVudiZiva::UP_ShowSymbols() {
    if (u_Symbol && u_Symbol->isVisible()) {
        itmSymbol->setChecked(true);
        u_Symbol->raise();
        u_Symbol->activateWindow();
        return;
    }
    if (u_Symbol) u_Symbol->deleteLater(); // closed, not yet freed
    u_Symbol = new TdlgSymbol(this);
    u_Symbol->OnSymbol = [this](const QString& ASymbol) { UP_InsertSymbol(ASymbol); };
    connect(u_Symbol, &QDialog::finished, this, [this] { itmSymbol->setChecked(false); });
    itmSymbol->setChecked(true);
    u_Symbol->ShowModeless();
}

// Inserts only when an entry is current, the editor is not read-only through its link, and editing
// could begin.
void TfrmVudiZiva::UP_InsertSymbol(const QString& ASymbol) {
    if (!u_List->UF_CurrentSeq() || redMaster->ReadOnlyLink() || !redMaster->UF_BeginEdit()) return;
    redMaster->textCursor().insertText(ASymbol);
    updateState();
}

// Accepts drags that carry URLs while an entry is current.
void TfrmVudiZiva::dragEnterEvent(QDragEnterEvent* AEvent) {
    if (AEvent->mimeData()->hasUrls() && u_List->UF_CurrentSeq()) AEvent->acceptProposedAction();
}

void TfrmVudiZiva::dropEvent(QDropEvent* AEvent) {
    const QList<QUrl> urls = AEvent->mimeData()->urls();
    // Only the first URL is used, and only a local file. It replaces the body rather than being
    // pasted after it.
    if (urls.isEmpty() || !urls[0].isLocalFile()) return;
    AEvent->acceptProposedAction();
    UF_ImportFile(urls[0].toLocalFile(), false);
}

} // namespace notes
