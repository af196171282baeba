/*
 * Carries out the notes window's commands on the current entry, working through the list, tree and
 * editor that the constructor takes from the window. A file import reads the bytes, builds a new
 * rich-text body apart from the editor, then puts the row into edit, sets the body and posts it. A
 * folder import repeats this per file, adding a child entry each time, and deletes all of them
 * again on cancel. Exports load the body and write it as RTF, and the picture commands keep
 * lstPhoto, a thumbnail column beside the body, in step with the entry's stored pictures and
 * u_PicCount. Changed is emitted after commands that alter the entry or its body.
 */
#include "notes/VudiZivaCmd.h"

#include "core/AboutDlg.h"
#include "core/AppInit.h"
#include "core/ChgPwDlg.h"
#include "core/PicDlg.h"
#include "core/WebPage.h"
#include "core/archive/Archive.h"
#include "core/archive/SysFile.h"
#include "core/db/Query.h"
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"
#include "notes/NoteBody.h"
#include "notes/NoteDM.h"
#include "notes/NoteImport.h"
#include "notes/NoteList.h"
#include "notes/NotePics.h"
#include "notes/QelDBRichEdit.h"
#include "notes/SymbolDlg.h"
#include "notes/VudiZivaEditor.h"
#include "notes/VudiZivaFrm.h"
#include "notes/VudiZivaTree.h"
#include "rtf/Rtf.h"
#include "tools/BackupDlg.h"
#include "tools/RestoreCmd.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QProgressDialog>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <memory>

namespace notes {

namespace {
const QString kImportFilter =
    QStringLiteral("All Files (*.*);;Text File (*.txt);;Rich Text File (*.rtf)");
const char* const kHelpUrl =
    "A1D1D1C1CDE8BCBCDDDDDDB8B185C9ADCDC1D5C991A585C9E5B8ADC9BCB585B9D585B1BC";
const char* const kHomeUrl = "A1D1D1C1CDE8BCBCDDDDDDB8B185C9ADCDC1D5C991A585C9E5B8ADC9BC";

// Progress with a cancel button while a large file (or a folder of files)
// is imported; nothing for small ones.
class TImportProgressUi {
public:
    // Below kImportProgressBytes no dialog is made. callback then returns an empty function and
    // buildBody takes the plain path, so small files import with no window at all.
    TImportProgressUi(QWidget* AOwner, qint64 ASize) {
        if (ASize < kImportProgressBytes) return;
        dlg_ = std::make_unique<QProgressDialog>(QStringLiteral("파일을 가져오는 중입니다..."),
                                                 QStringLiteral("취소"), 0, 100, AOwner);
        dlg_->setWindowTitle(AOwner->windowTitle());
        // Window modality blocks input to the notes window while events still run, which keeps the
        // cancel button responsive.
        dlg_->setWindowModality(Qt::WindowModal);
        dlg_->setMinimumDuration(0);
        // Auto close and auto reset are off, so reaching 100 at the end of one file in a folder
        // import neither closes nor resets the dialog for the next file.
        dlg_->setAutoClose(false);
        dlg_->setAutoReset(false);
        dlg_->setValue(0);
    }
    bool active() const { return dlg_ != nullptr; }
    // Shares of one file's 0-100 are put into [AFrom, ATo] of the whole.
    TImportProgress callback(int AFrom = 0, int ATo = 100) {
        if (!dlg_) return {};
        // Maps one file's percent into its share of the whole: with AFrom 20 and ATo 60, 50% of
        // the file shows 20 + 40 * 50 / 100 = 40. The lambda returns false once cancel has been
        // pressed, so the reader or builder can stop.
        return [this, AFrom, ATo](int APercent) {
            // also lets the cancel button be pressed
            dlg_->setValue(AFrom + (ATo - AFrom) * APercent / 100);
            return !dlg_->wasCanceled();
        };
    }
    void setLabel(const QString& AText) {
        if (dlg_) dlg_->setLabelText(AText);
    }

private:
    // Owned here; it stays null when the size was below the threshold, which is what active()
    // reports.
    std::unique_ptr<QProgressDialog> dlg_;
};

// A new body for the file's bytes: aside while progress is shown, so that
// the window stays responsive and the cancel button works throughout.
TImportBody buildBody(TImportProgressUi& AUi, const QByteArray& ABytes, const QFont& AFont,
                      const QByteArray& ABefore = {}, int AFrom = 0, int ATo = 100) {
    // Without a dialog the body is built directly. With one, UF_BuildImportBodyAside builds it and
    // reports progress into [AFrom, ATo].
    if (!AUi.active()) return UF_BuildImportBody(ABytes, AFont, ABefore);
    return UF_BuildImportBodyAside(ABytes, AFont, ABefore, AUi.callback(AFrom, ATo));
}
} // namespace

TVudiZivaCmd::TVudiZivaCmd(TfrmVudiZiva* AWindow)
    : QObject(AWindow), w_(AWindow), u_List(AWindow->u_List), u_Tree(AWindow->u_Tree),
      u_Editor(AWindow->u_Editor) {
    // The photo column starts hidden and is shown only once a loaded or added thumbnail puts an
    // item in it.
    lstPhoto = new QListWidget(AWindow);
    lstPhoto->setObjectName(QStringLiteral("lstPhoto"));
    lstPhoto->setFixedWidth(160);
    lstPhoto->setViewMode(QListView::IconMode);
    lstPhoto->setFlow(QListView::TopToBottom);
    lstPhoto->setWrapping(false);
    lstPhoto->setIconSize(QSize(120, 120));
    // The 126-pixel grid leaves a 3-pixel margin around each 120-pixel icon, matching the size
    // hint set on every item.
    lstPhoto->setGridSize(QSize(126, 126));
    lstPhoto->setMovement(QListView::Static);
    lstPhoto->hide();
    // Activating a thumbnail, by double-click or Enter, opens the full picture.
    connect(lstPhoto, &QListWidget::itemActivated, this, [this] { UP_ViewPicture(); });
    // Placed in the editor's body row, after the rich edit.
    u_Editor->UP_AddBeside(lstPhoto);
}

void TVudiZivaCmd::UP_Backup() {
    // Pending edits must be saved first. The list is closed while the backup dialog runs and
    // refreshed afterwards.
    if (!w_->UP_CheckSave()) return;
    u_List->UP_Close();
    {
        TdlgBackup d(w_);
        UF_ExecModal(&d);
    }
    w_->UP_Refresh();
}

void TVudiZivaCmd::UP_Restore() {
    if (!w_->UP_CheckSave()) return;
    // The first callback closes the queries and the database before the data is replaced. The
    // second reopens the database with the same key and arguments, then ensures the tree index
    // exists in the restored data.
    const bool chosen = UF_RestoreCommand(
        w_, true,
        [this] {
            u_List->UP_Close();
            u_List->DM->qrTmp->Close();
            u_List->DM->dbMain.Close();
        },
        [this] {
            u_List->DM->dbMain.Open(G_AppPath + QStringLiteral("data/Larknote8.db"), UF_DbKey(),
                                    {QStringLiteral("info_env"), QStringLiteral("gbn = 0")});
            UP_EnsureTreeIndex(u_List->DM->dbMain);
        });
    // the list was closed for the restore (or the backup it made first)
    if (chosen || !u_List->qrList->Active()) w_->UP_Refresh();
}

void TVudiZivaCmd::UP_About() {
    TdlgAbout d(w_);
    UF_ExecModal(&d);
}

bool TVudiZivaCmd::UF_ImportFile(const QString& AFile, bool APaste) {
    // A body needs a current row: with a closed or empty list nothing is imported and false is
    // returned with no message.
    if (!u_List->qrList->Active() || u_List->qrList->IsEmpty()) return false;
    // The dialog is decided by the file's size on disk; a missing file has size 0 and gets no
    // dialog.
    TImportProgressUi progress(w_, QFileInfo(AFile).size());
    QByteArray bytes;
    QString error;
    const TImportRead read = UF_ReadImportFile(AFile, bytes, error, progress.callback());
    // A cancel while reading returns quietly, while a refused file is reported with its name and
    // the reader's reason.
    if (read == TImportRead::Cancelled) return false;
    if (read == TImportRead::Refused) {
        UP_MsgError(w_, w_->windowTitle(), QStringLiteral("파일을 가져올 수 없습니다!"),
                    AFile + QStringLiteral(": ") + error);
        return false;
    }
    TQelDBRichEdit* red = u_Editor->redMaster;
    // The body is loaded first, because its document supplies the font and, when pasting, the old
    // content written out as RTF.
    red->LoadMemo();
    // built beside the body: a cancel leaves the body, its undo history
    // and the entry as they were; pasting keeps the old body before the
    // file's content
    const QByteArray before =
        APaste && !red->document()->isEmpty() ? UF_WriteRtf(red->document()) : QByteArray();
    TImportBody body = buildBody(progress, bytes, red->document()->defaultFont(), before);
    // A null Doc means the build was cancelled; nothing in the entry has been touched yet.
    if (!body.Doc) return false;
    // Kept before the document is released; after posting, UF_DroppedNote turns the count into the
    // status text.
    const qsizetype dropped = body.Dropped;
    // The order matters: the row enters edit state before the body is set and is posted after, so
    // the new body is written with the row.
    u_Editor->UP_BeginRowEdit();
    red->UP_SetBody(body.Doc.release(), body.Value);
    // The caret goes to the start so the imported text is shown from its top.
    u_Editor->redMaster->moveCursor(QTextCursor::Start);
    u_Editor->UF_PostRow();
    w_->lbStatus->setText(UF_DroppedNote(dropped));
    emit Changed();
    return true;
}

void TVudiZivaCmd::UP_ImportFile(bool APaste) {
    if (!u_List->qrList->Active() || u_List->qrList->IsEmpty()) return;
    const QString file = UF_OpenFileDialog(w_, QString(), QString(), kImportFilter);
    if (!file.isEmpty()) UF_ImportFile(file, APaste);
}

void TVudiZivaCmd::UP_ImportChildren() {
    // Children are added under the current entry; with no current entry (seq 0) nothing happens.
    const int parent = u_List->UF_CurrentSeq();
    if (!parent) return;
    const QString dir = UF_FolderDialog(w_, QStringLiteral("가져올 위치를 지정하세요!"), QString());
    if (dir.isEmpty()) return;
    // system entries too, so that a broken link, a pipe or a device is
    // named as skipped rather than passed over
    const QFileInfoList files =
        QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    // sizes after links; pipes and devices count nothing and are refused
    // when read
    qint64 total = 0;
    for (const QFileInfo& fi : files)
        if (fi.isFile()) total += fi.size();
    // The limit is checked before anything is read and reported in whole megabytes by shifting
    // right 20 bits, so 157286400 bytes shows as 150.
    if (total > kImportFolderMaxBytes) {
        UP_MsgError(w_, w_->windowTitle(), QStringLiteral("가져올 파일이 너무 큽니다!"),
                    QStringLiteral("폴더의 파일이 모두 %1MB입니다. 한 번에 %2MB까지 가져올 수 "
                                   "있습니다. 파일을 여러 폴더로 나누어 가져오세요.")
                        .arg(total >> 20)
                        .arg(kImportFolderMaxBytes >> 20));
        return;
    }
    // many small files take their time too
    TImportProgressUi progress(w_, files.size() >= 100 ? kImportProgressBytes : total);
    QList<int> added;
    QStringList failed;
    qsizetype dropped = 0;
    qint64 done = 0;
    bool cancelled = false;
    // Gives the percent of total bytes done, clamped at 100. With a total of 0 (only empty or
    // non-regular entries) every point is 100; with a total of 400, 100 bytes done gives 25.
    const auto percent = [total](qint64 ABytes) {
        return total > 0 ? static_cast<int>(100 * std::min(ABytes, total) / total) : 100;
    };
    // one file at a time: read, built aside and posted, so that only one
    // file is held in memory
    for (const QFileInfo& fi : files) {
        // Non-regular entries count zero bytes, so their progress slice is empty.
        const qint64 size = fi.isFile() ? fi.size() : 0;
        // Each file reports into the slice between the share done before it and after it. With a
        // total of 400, a 100-byte file after 100 bytes done reports into [25, 50].
        const int from = percent(done), to = percent(done + size);
        done += size;
        progress.setLabel(fi.fileName());
        QString error;
        QByteArray bytes;
        const TImportRead read =
            UF_ReadImportFile(fi.filePath(), bytes, error, progress.callback(from, to));
        if (read == TImportRead::Cancelled) {
            cancelled = true;
            break;
        }
        // A refused file is listed with its reason and skipped; the rest of the folder still
        // imports.
        if (read == TImportRead::Refused) {
            failed << fi.fileName() + QStringLiteral(": ") + error;
            continue;
        }
        TImportBody body = buildBody(progress, bytes,
                                     u_Editor->redMaster->document()->defaultFont(), {}, from, to);
        // A cancelled build stops the whole folder, the same as a cancelled read.
        if (!body.Doc) {
            cancelled = true;
            break;
        }
        dropped += body.Dropped;
        // The parent is reselected before each add, because adding makes the new entry current.
        // Its seq is then recorded so a cancel can delete it.
        u_Tree->UP_SelectSeq(parent);
        w_->UP_AddEntry(true);
        added << u_List->UF_CurrentSeq();
        const QString name = fi.fileName();
        const QString suffix = fi.suffix();
        // The title is the name without its suffix: report.txt gives report, and a name with no
        // suffix is used whole.
        const QString title =
            suffix.isEmpty() ? name : name.left(name.indexOf(QLatin1Char('.') + suffix));
        u_Editor->UP_SetTitle(title);
        u_Editor->UP_BeginRowEdit();
        u_Editor->redMaster->UP_SetBody(body.Doc.release(), body.Value);
        u_Editor->UF_PostRow();
    }
    if (cancelled) {
        // the entries this import added go again, unsaved as they are: the
        // tree and the cache are as they were before
        u_Editor->redMaster->document()->setModified(false);
        // The added entries are deleted newest first, in the reverse of the order they were added.
        for (auto it = added.crbegin(); it != added.crend(); ++it)
            u_List->UP_Delete(*it);
        // The tree is refilled and the parent reselected so the view matches the list after the
        // deletions.
        u_Tree->UP_Fill();
        u_Tree->UP_SelectSeq(parent);
        emit Changed();
        return;
    }
    w_->lbStatus->setText(UF_DroppedNote(dropped));
    u_Tree->UP_SelectSeq(parent);
    emit Changed();
    // Skipped files are reported only after a finished import, one per line with their reasons.
    if (!failed.isEmpty())
        UP_MsgError(w_, w_->windowTitle(), QStringLiteral("가져올 수 없는 파일은 건너뛰었습니다!"),
                    failed.join(QLatin1Char('\n')));
}

bool TVudiZivaCmd::UF_SaveToFile(const QString& AFile) {
    // An existing file is replaced only after the user answers Yes.
    if (QFileInfo::exists(AFile) &&
        UF_MsgYesNo(w_, w_->windowTitle(),
                    QLatin1Char('"') + AFile +
                        QStringLiteral("\" 파일이 존재합니다! 기존자료를 삭제하시겠습니까?"),
                    false) != C_IdYes)
        return false;
    // written beside and renamed: a failure leaves the old file as it was
    const QByteArray rtf = UF_WriteRtf(u_Editor->redMaster->document());
    QString why;
    // UF_WriteFileWhole puts its reason in why, which becomes the detail of the error message.
    if (!UF_WriteFileWhole(AFile, rtf, why)) {
        UP_MsgError(w_, w_->windowTitle(), QStringLiteral("파일을 저장할 수 없습니다!"), why);
        return false;
    }
    return true;
}

void TVudiZivaCmd::UP_ExportEntry() {
    const int seq = u_List->UF_CurrentSeq();
    if (!seq) return;
    // The body is loaded before UF_SaveToFile writes the editor's document.
    u_Editor->redMaster->LoadMemo();
    // The suggested name is the entry's title plus .rtf, made valid as a file name and trimmed.
    const QString name =
        UF_ValidFileName(u_List->UF_TitleOf(seq) + QStringLiteral(".rtf")).trimmed();
    // the overwrite question is ours (UF_SaveToFile)
    const QString file = UF_SaveFileDialog(
        w_, QString(), name, QStringLiteral("Rich Text File (*.rtf);;All Files (*.*)"),
        QStringLiteral("rtf"));
    if (file.isEmpty()) return;
    if (UF_SaveToFile(file))
        UP_MsgInfo(w_, w_->windowTitle(),
                   QLatin1Char('"') + file + QStringLiteral("\"로 저장되었습니다."));
}

void TVudiZivaCmd::UP_ExportChildren() {
    const int seq = u_List->UF_CurrentSeq();
    if (!seq) return;
    // With no children, an error is shown before any folder is asked for.
    const QList<int> kids = u_List->UF_Children(seq);
    if (kids.isEmpty()) {
        UP_MsgError(w_, w_->windowTitle(), QStringLiteral("하위 노드가 존재하지 않습니다!"));
        return;
    }
    QString dir = UF_FolderDialog(w_, QStringLiteral("저장할 위치를 지정하세요!"), QString());
    if (dir.isEmpty()) return;
    // A trailing slash is ensured so each child's file name can be appended directly.
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    const QString title = u_List->UF_TitleOf(seq);
    for (int kid : kids) {
        // Each child is made current in turn, because UF_SaveToFile writes whatever the editor
        // holds. The previous entry's pending edits are posted before the selection moves.
        if (kid != u_List->UF_CurrentSeq()) {
            u_Editor->UF_PostRow();
            u_Tree->UP_SelectSeq(kid);
        }
        u_Editor->redMaster->LoadMemo();
        // Children with empty bodies are skipped and get no file.
        if (u_Editor->redMaster->document()->isEmpty()) continue;
        UF_SaveToFile(dir + UF_ValidFileName(u_List->UF_TitleOf(kid)).trimmed() +
                      QStringLiteral(".rtf"));
    }
    UP_MsgInfo(w_, w_->windowTitle(),
               QLatin1Char('"') + title + QStringLiteral("\"의 모든 내용이 저장되었습니다."));
}

void TVudiZivaCmd::UP_AddPictures() {
    const int seq = u_List->UF_CurrentSeq();
    if (!seq) return;
    const QStringList files = UF_OpenFilesDialog(w_, QString(), QString(),
                                                 QStringLiteral("JPEG Image File (*.jpg *.jpeg)"));
    if (files.isEmpty()) return;
    // Unsaved data is saved before any picture is stored; if that save fails, the command stops.
    if (!w_->UP_SaveData(false)) return;
    for (const QString& f : files) {
        const QString ext = QFileInfo(f).suffix().toLower();
        // Every chosen file's extension is checked before any is added, so one wrong file stops
        // the whole choice.
        if (ext != QLatin1String("jpg") && ext != QLatin1String("jpeg")) {
            UP_MsgError(w_, w_->windowTitle(),
                        QStringLiteral("JPEG 이 아닌 파일이 선택 되었습니다!"));
            return;
        }
    }
    QList<TNoteThumb> added;
    QString error;
    // The exception is caught so that thumbnails already in added are still shown; the error is
    // reported after them.
    try {
        UP_AddNotePictures(seq, files, u_PicCount, added);
    } catch (const std::exception& e) {
        error = QString::fromStdString(e.what());
    }
    for (const TNoteThumb& t : added) {
        QPixmap pm;
        pm.loadFromData(t.Jpeg, "JPG");
        auto* item = new QListWidgetItem(QIcon(pm), QString(), lstPhoto);
        // The stored file name is kept in UserRole, which identifies the picture for viewing and
        // deleting.
        item->setData(Qt::UserRole, t.FileName);
        item->setSizeHint(QSize(126, 126));
    }
    if (lstPhoto->count() > 0) lstPhoto->show();
    u_Editor->btnPicDel->setEnabled(lstPhoto->count() > 0);
    if (!error.isEmpty())
        UP_MsgError(w_, w_->windowTitle(), QStringLiteral("사진을 추가할 수 없습니다!"), error);
}

void TVudiZivaCmd::UP_DeletePicture() {
    const int seq = u_List->UF_CurrentSeq();
    QListWidgetItem* item = lstPhoto->currentItem();
    if (!seq || !item) return;
    if (UF_MsgYesNo(w_, w_->windowTitle(), QStringLiteral("선택된 사진을 삭제하시겠습니까?"),
                    false) == C_IdNo)
        return;
    // a picture whose file stayed stays in the list too (the message named it)
    if (!UP_DeleteNotePicture(seq, item->data(Qt::UserRole).toString(), w_)) return;
    // Deleting the item takes it out of the list widget, and the column hides when the last item
    // goes.
    delete item;
    if (lstPhoto->count() == 0) lstPhoto->hide();
    u_Editor->btnPicDel->setEnabled(lstPhoto->count() > 0);
}

void TVudiZivaCmd::UP_ShowSymbols() {
    // u_Symbol is a QPointer and becomes null once the dialog is destroyed. A picker that is still
    // visible is only brought to the front, with the menu item kept checked.
    if (u_Symbol && u_Symbol->isVisible()) {
        w_->itmSymbol->setChecked(true);
        u_Symbol->raise();
        u_Symbol->activateWindow();
        return;
    }
    if (u_Symbol) u_Symbol->deleteLater(); // closed, not yet freed
    u_Symbol = new TdlgSymbol(w_);
    u_Symbol->OnSymbol = [this](const QString& ASymbol) { UP_InsertSymbol(ASymbol); };
    // Closing the picker in any way unchecks the menu item.
    connect(u_Symbol, &QDialog::finished, this, [this] { w_->itmSymbol->setChecked(false); });
    w_->itmSymbol->setChecked(true);
    u_Symbol->ShowModeless();
}

void TVudiZivaCmd::UP_InsertSymbol(const QString& ASymbol) {
    // Nothing is inserted without a current entry, into a read-only body, or when UF_BeginEdit
    // refuses to start editing the row.
    if (!u_List->UF_CurrentSeq() || u_Editor->redMaster->ReadOnlyLink() ||
        !u_Editor->redMaster->UF_BeginEdit())
        return;
    u_Editor->redMaster->textCursor().insertText(ASymbol);
    emit Changed();
}

void TVudiZivaCmd::UP_LoadThumbs() {
    // The list and the counter are reset before the seq check, so with no current entry the column
    // is empty and hidden.
    lstPhoto->clear();
    u_PicCount = 0;
    lstPhoto->hide();
    const int seq = u_List->UF_CurrentSeq();
    if (!seq) return;
    const TNoteThumbs thumbs = UF_LoadNoteThumbs(seq);
    // The counter comes from the stored pictures, not from the number of thumbnails read.
    u_PicCount = thumbs.Counter;
    for (const TNoteThumb& t : thumbs.Thumbs) {
        QPixmap pm;
        pm.loadFromData(t.Jpeg, "JPG");
        auto* item = new QListWidgetItem(QIcon(pm), QString(), lstPhoto);
        item->setData(Qt::UserRole, t.FileName);
        item->setSizeHint(QSize(126, 126));
    }
    if (lstPhoto->count() > 0) {
        // The first thumbnail is made current so that viewing and deleting have a target at once.
        lstPhoto->setCurrentRow(0);
        lstPhoto->show();
    }
    u_Editor->btnPicDel->setEnabled(lstPhoto->count() > 0);
    // Pictures that could not be read are named together, after the readable ones are shown.
    if (!thumbs.Failed.isEmpty())
        UP_MsgError(w_, w_->windowTitle(), QStringLiteral("사진을 읽을 수 없습니다!"),
                    thumbs.Failed.join(QStringLiteral(", ")));
}

void TVudiZivaCmd::UP_ViewPicture() {
    QListWidgetItem* item = lstPhoto->currentItem();
    const int seq = u_List->UF_CurrentSeq();
    if (!item || !seq) return;
    QByteArray jpg;
    try {
        jpg = UF_ReadNotePhoto(seq, item->data(Qt::UserRole).toString());
    } catch (const EArchiveError& e) {
        UP_MsgError(w_, w_->windowTitle(), QStringLiteral("사진을 읽을 수 없습니다!"), e.Message);
        return;
    }
    // The viewer is parented to the window, shown modeless at the top-left corner and given the
    // bytes just read.
    auto* dlg = new TdlgPic(w_);
    dlg->d_Jpg = jpg;
    dlg->move(0, 0);
    dlg->ShowModeless();
}

void TVudiZivaCmd::UP_ChangePassword() {
    TdlgChgPw d(w_);
    // The dialog reads and writes the password through the data module's base value, each call
    // receiving the widget passed in by the dialog.
    d.ReadPasswd = [this](QWidget* AHND) { return u_List->DM->UF_TryGetBaseValue(AHND); };
    d.WritePasswd = [this](QWidget* AHND, const QString& AValue) {
        return u_List->DM->UF_ChgBaseValue(AHND, AValue);
    };
    UF_ExecModal(&d);
}

void TVudiZivaCmd::UP_OpenHelp(bool AHome) {
    // The stored string for the home or help page is passed through UF_DecodeSecret, and the
    // result is opened by UF_OpenWebPage under the application title.
    UF_OpenWebPage(w_, G_AppTitle, UF_DecodeSecret(QLatin1String(AHome ? kHomeUrl : kHelpUrl)));
}

void TVudiZivaCmd::UP_OpenLink(const QString& AUrl) {
    const QString t = AUrl.trimmed();
    if (t.isEmpty()) return;
    QUrl url = QUrl::fromUserInput(t);
    QDesktopServices::openUrl(url);
}

} // namespace notes
