#pragma once
#include "core/ChildFrm.h"

#include <functional>

class QAction;
class QLabel;
class QMenuBar;
class QSplitter;
class QToolBar;
class QWidget;

namespace notes {

class TdmMain;
class TNoteList;
class TVudiZivaCmd;
class TVudiZivaEditor;
class TVudiZivaFind;
class TVudiZivaTree;

// The main window of Larknote8: the tree of folders and notes at the left
// (u_Tree), the selected entry's title, folder switch, rich-text body
// (u_Editor) and pictures at the right. An entry is read-only until editing
// begins; leaving it posts it into the cache, and "저장" writes the cache with
// the change stamp in one transaction. The window wires the menus to its
// parts and owns the leave step.
class TfrmVudiZiva : public TfrmChild {
    Q_OBJECT
public:
    explicit TfrmVudiZiva(TdmMain* ADM, QWidget* AParent = nullptr);
    ~TfrmVudiZiva() override;

    TdmMain* DM;
    TNoteList* u_List;
    TVudiZivaEditor* u_Editor;
    TVudiZivaTree* u_Tree;
    TVudiZivaFind* u_Find;
    TVudiZivaCmd* u_Cmd;

    QMenuBar* mnuMain;
    QAction *itmAdd, *itmAddChild, *itmEdit, *itmToTop, *itmParent, *itmDelete, *itmSave, *itmExit;
    QAction *itmDate, *itmSymbol;
    QAction *itmFindTitle, *itmFindTitleNext, *itmFindText, *itmFindTextNext, *itmReplace;
    QAction *itmImport, *itmImportPaste, *itmImportChildren, *itmExport, *itmExportChildren;
    QAction *itmBackup, *itmRestore;
    QAction *itmFont, *itmWordWrap, *itmChgPw;
    QAction *itmHelp, *itmHome, *itmAbout;
    QToolBar* tbTree;
    QSplitter* spMain;
    QWidget* pnTree;
    QLabel *lbCount, *lbIns, *lbStatus, *lbPos;
    // Runs once, after the window's first paint.
    std::function<void()> OnFirstPaint;

    // Re-reads everything; unsaved changes are dropped.
    void UP_Refresh();
    // Writes the cache; AMsg shows the confirmation. False when it failed (shown).
    bool UP_SaveData(bool AMsg);
    // Posts and saves silently when anything is pending.
    bool UP_CheckSave();
    void UP_AddEntry(bool AChild);
    void UP_DeleteEntry();

protected:
    void dragEnterEvent(QDragEnterEvent* AEvent) override;
    void dropEvent(QDropEvent* AEvent) override;
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* AEvent) override;
    bool UF_SaveOnLeave() override;
    void UP_DropOnLeave() override;
    void FormClose() override;
    void paintEvent(QPaintEvent* AEvent) override;

private:
    void createMenus();
    void createTreePanel();
    void createStatusBar();
    void readIni();
    // The current entry shown after the list moved to it.
    void showEntry();
    void updateState();

    bool u_Starting = false; // the first refresh, before the first paint
};

} // namespace notes
