#pragma once
#include "core/ChildFrm.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QSet>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QSplitter;
class QToolBar;
class QTreeWidgetItem;
class QWidget;

namespace notes {

class TdmMain;
class TFontNameBox;
class TNoteList;
class TNoteTreeView;
class TQelDBRichEdit;

// The main window of Larknote8: the tree of folders and notes at the left,
// the selected entry's title, folder switch, rich-text body and pictures at
// the right. An entry is read-only until editing begins; leaving it posts
// it into the cache, and "저장" writes the cache with the change stamp in
// one transaction.
class TfrmVudiZiva : public TfrmChild {
    Q_OBJECT
public:
    explicit TfrmVudiZiva(TdmMain* ADM, QWidget* AParent = nullptr);
    ~TfrmVudiZiva() override;

    TdmMain* DM;
    TNoteList* u_List;
    QFont u_Font; // base font of new bodies
    QColor u_FontColor;

    QMenuBar* mnuMain;
    QAction *itmAdd, *itmAddChild, *itmEdit, *itmToTop, *itmParent, *itmDelete, *itmSave, *itmExit;
    QAction *itmDate, *itmSymbol;
    QAction *itmFindTitle, *itmFindTitleNext, *itmFindText, *itmFindTextNext, *itmReplace;
    QAction *itmImport, *itmImportPaste, *itmImportChildren, *itmExport, *itmExportChildren;
    QAction *itmBackup, *itmRestore;
    QAction *itmFont, *itmWordWrap, *itmChgPw;
    QAction *itmHelp, *itmHome, *itmAbout;
    QAction *btnExpand, *btnCollapse;
    QToolBar *tbTree, *tbFormat;
    QSplitter* spMain;
    QWidget *pnTree, *pnRight, *pnTitle;
    TNoteTreeView* tvInfo;
    TFontNameBox* cbxFontName;
    QComboBox* cbxFontSize;
    QAction *btnBold, *btnItalic, *btnUnderline, *btnStrike, *btnColor, *btnBack;
    QAction *btnCut, *btnCopy, *btnPaste, *btnSelectAll, *btnUndo, *btnRedo;
    QAction *btnPicAdd, *btnPicDel;
    QMenu* pmBody;
    QAction *itmUndoB, *itmCutB, *itmCopyB, *itmPasteB, *itmDeleteB, *itmSelectAllB, *itmFontB,
        *itmBackB;
    QLineEdit* edTitle;
    QCheckBox* ckxGbn;
    TQelDBRichEdit* redMaster;
    QListWidget* lstPhoto;
    QLabel *lbCount, *lbIns, *lbStatus, *lbPos;
    int u_PicCount = 0; // highest picture number of the entry
    // Runs once, after the window's first paint.
    std::function<void()> OnFirstPaint;

    // Re-reads everything; unsaved changes are dropped.
    void UP_Refresh();
    // Writes the cache; AMsg shows the confirmation. False when it failed (shown).
    bool UP_SaveData(bool AMsg);
    // Posts and saves silently when anything is pending.
    bool UP_CheckSave();
    void UP_SetReadOnly(bool AOn);
    void UP_LoadThumbs();

    // Commands.
    void UP_AddEntry(bool AChild);
    void UP_BeginEdit();
    void UP_DeleteEntry();
    void UP_MoveToTop();
    // Unsaved changes: the message, and false.
    bool UF_CheckUnsaved();
    // Moves the entry under the chosen folder (the parent chooser's answer).
    void UP_ChangeParent(int AFolder);
    void UP_ToggleWordWrap();
    void UP_ChooseFont();
    void UP_DropEntry(int ASeq, int ATarget, bool ACopy);
    void UP_ViewPicture();
    void UP_ExpandAll();
    void UP_ChangePassword();
    void UP_OpenHelp(bool AHome);
    void UP_OpenLink(const QString& AUrl);

    // Searching (VudiZivaFind.cpp).
    QString u_FindText, u_ReplaceText;
    int u_SearchTypes = 0; // whole word 1, match case 2
    QString u_FindTitle;   // lower-cased
    void UP_AskFindTitle();
    // Selects the first entry in tree order from AStart whose title holds u_FindTitle.
    void UP_FindTitle(int AStart);
    void UP_FindTitleNext();
    void UP_ShowFindDlg(bool AReplace);
    // Finds u_FindText after the selection; false when not found (said).
    bool UP_FindTextNext();
    // One (or all) u_FindText by u_ReplaceText; AHND owns the messages.
    void UP_ReplaceText(QWidget* AHND, bool AAll);
    // The date and time for "날짜 넣기".
    static QString UF_DateText(const QDateTime& ANow);
    void UP_InsertDate();

    // Files, backup and pictures (VudiZivaTools.cpp).
    void UP_Backup();
    void UP_Restore();
    void UP_About();
    // Loads a file into the body of the current entry (APaste: after the old
    // body is pasted back before it) and posts; false when it failed (shown).
    bool UF_ImportFile(const QString& AFile, bool APaste);
    void UP_ImportFile(bool APaste);
    void UP_ImportChildren();
    // Writes the body as RTF to AFile, asking before overwriting; true when written.
    bool UF_SaveToFile(const QString& AFile);
    void UP_ExportEntry();
    void UP_ExportChildren();
    void UP_AddPictures();
    // "부모 노드 변경" through the folder chooser.
    void UP_ChooseParent();
    // "특수문자 넣기": opens the symbol picker or brings it to the front.
    void UP_ShowSymbols();
    // A symbol from the picker replaces the body's selection (editable body only).
    void UP_InsertSymbol(const QString& ASymbol);
    QPointer<class TdlgSymbol> u_Symbol;
    void UP_DeletePicture();

    // Tree.
    void UP_SelectSeq(int ASeq);
    QTreeWidgetItem* UF_ItemOf(int ASeq) const;
    bool UF_Editing() const;
    // Posts the current row into the cache (body, word wrap, title).
    void UP_PostRow();

protected:
    void dragEnterEvent(QDragEnterEvent* AEvent) override;
    void dropEvent(QDropEvent* AEvent) override;
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* AEvent) override;
    bool UF_SaveOnLeave() override;
    void UP_DropOnLeave() override;
    void FormClose() override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;

private:
    void createMenus();
    void createTreePanel();
    void createRightPanel();
    void createStatusBar();
    void createBodyMenu();
    void createFormatButtons();
    void readIni();
    void applyFont(bool AWholeBody);
    void fillTree();
    void fillChildren(QTreeWidgetItem* AItem);
    QTreeWidgetItem* makeItem(int ASeq);
    void placeItem(int ASeq);
    void treeCurrentChanged(QTreeWidgetItem* ACurrent);
    void afterScroll();
    void updateState();
    void updateSelection();
    void setWordWrap(bool AOn);
    void titleEdited(const QString& AText);
    void gbnClicked(bool AOn);
    void beginRowEdit();
    void showFontCombo();
    void applyCharFormat(const std::function<void(class QTextCharFormat&)>& AChange);

    QHash<int, QTreeWidgetItem*> u_Items;
    QSet<int> u_Expanded;
    bool u_Busy = false;     // the tree is being rebuilt or synchronised
    bool u_SetFont = false;  // the font lists are being set by the program
    bool u_Starting = false; // the first refresh, before the first paint
    QIcon u_IconFolder, u_IconNote, u_IconSelected;
};

} // namespace notes
