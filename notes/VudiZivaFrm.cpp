/*
 * Implements the notes window: a menu bar, a tree panel and the editor side by side in a splitter,
 * and a status bar, with the note list, tree, editor, find and command helpers wired together
 * around one TNoteList. Each helper's Changed signal leads to updateState, which sets the count
 * and enables the actions from whether the query has rows. FormShow reads the placement and base
 * font from the user ini file and does the first refresh, and FormClose writes the placement back
 * and closes the list. Saving, adding and searching post the editor's row into the list's cache
 * before they act.
 */
#include "notes/VudiZivaFrm.h"

#include "core/ErrorReport.h"
#include "core/db/DbError.h"
#include "core/db/Query.h"
#include "core/lib/IniFile.h"
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"
#include "notes/NoteDM.h"
#include "notes/NoteIcons.h"
#include "notes/NoteList.h"
#include "notes/NoteTreeView.h"
#include "notes/QelDBRichEdit.h"
#include "notes/VudiZivaCmd.h"
#include "notes/VudiZivaEditor.h"
#include "notes/VudiZivaFind.h"
#include "notes/VudiZivaTree.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace notes {

namespace {
const QString kSection = QStringLiteral("TfrmVudiZiva");
} // namespace

TfrmVudiZiva::TfrmVudiZiva(TdmMain* ADM, QWidget* AParent)
    : TfrmChild(QStringLiteral("정보관리"), AParent), DM(ADM) {
    setObjectName(QStringLiteral("frmVudiZiva"));
    setWindowFlag(Qt::Window);
    // The order of construction matters: the editor needs the list, the tree needs the list and
    // the editor, and find needs all three.
    u_List = new TNoteList(ADM, this);
    u_Editor = new TVudiZivaEditor(u_List, this);
    u_Tree = new TVudiZivaTree(u_List, u_Editor, this);
    u_Find = new TVudiZivaFind(u_List, u_Tree, u_Editor, this);
    u_Cmd = new TVudiZivaCmd(this);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    // The menus come first because the tree toolbar mirrors itmAdd and its siblings, and the
    // connections below use itmWordWrap and itmEdit.
    createMenus();
    lay->setMenuBar(mnuMain);
    spMain = new QSplitter(Qt::Horizontal, this);
    spMain->setOpaqueResize(true);
    spMain->setChildrenCollapsible(false);
    createTreePanel();
    spMain->addWidget(pnTree);
    spMain->addWidget(u_Editor->pnRight);
    spMain->setStretchFactor(1, 1);
    // The first split gives the tree 337 pixels of the 1008-wide window. readIni replaces it with
    // the stored width.
    spMain->setSizes({337, 1008 - 337});
    lay->addWidget(spMain, 1);
    // The status bar must exist before lbPos is connected below.
    createStatusBar();

    connect(u_Editor, &TVudiZivaEditor::Changed, this, [this] { updateState(); });
    connect(u_Editor, &TVudiZivaEditor::CaretMoved, lbPos, &QLabel::setText);
    connect(u_Editor, &TVudiZivaEditor::OverwriteChanged, this, [this](bool AOn) {
        lbIns->setText(AOn ? QStringLiteral("수정") : QStringLiteral("삽입"));
    });
    connect(u_Editor, &TVudiZivaEditor::WordWrapChanged, itmWordWrap, &QAction::setChecked);
    connect(u_Editor, &TVudiZivaEditor::LinkClicked, u_Cmd, &TVudiZivaCmd::UP_OpenLink);
    connect(u_Editor, &TVudiZivaEditor::FileDropped, this,
            [this](const QString& AFile) { u_Cmd->UF_ImportFile(AFile, false); });
    connect(u_Editor->btnPicAdd, &QAction::triggered, u_Cmd, &TVudiZivaCmd::UP_AddPictures);
    connect(u_Editor->btnPicDel, &QAction::triggered, u_Cmd, &TVudiZivaCmd::UP_DeletePicture);
    connect(u_Editor->btnEdit, &QAction::triggered, itmEdit, &QAction::trigger);
    // The editor's edit button follows the menu item's enabled state, just as it follows its
    // trigger.
    connect(itmEdit, &QAction::enabledChanged, u_Editor->btnEdit, &QAction::setEnabled);
    connect(u_Tree, &TVudiZivaTree::CurrentMoved, this, [this] { showEntry(); });
    connect(u_Tree, &TVudiZivaTree::Changed, this, [this] { updateState(); });
    connect(u_Find, &TVudiZivaFind::Changed, this, [this] { updateState(); });
    connect(u_Cmd, &TVudiZivaCmd::Changed, this, [this] { updateState(); });
    setAcceptDrops(true);
    // The height adds the menu bar and the status bar to 541, so the area between them starts at
    // about 541 pixels.
    resize(1008, 541 + mnuMain->sizeHint().height() + lbCount->sizeHint().height());
}

TfrmVudiZiva::~TfrmVudiZiva() = default;

void TfrmVudiZiva::createMenus() {
    mnuMain = new QMenuBar(this);
    // Every menu command is built here. The action is added to the window as well, and its
    // shortcut has window context, so the shortcut works while the menu is closed.
    auto add = [this](QMenu* AMenu, const char* AName, const QString& AText,
                      const QKeySequence& AKey, auto AFunc) {
        QAction* a = AMenu->addAction(AText);
        a->setObjectName(QLatin1String(AName));
        if (!AKey.isEmpty()) {
            a->setShortcut(AKey);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        connect(a, &QAction::triggered, this, AFunc);
        addAction(a);
        return a;
    };
    QMenu* m = mnuMain->addMenu(QStringLiteral("자료(&I)"));
    itmAdd = add(m, "itmAdd", QStringLiteral("현재 노드 추가"), QKeySequence(Qt::CTRL | Qt::Key_N),
                 [this] { UP_AddEntry(false); });
    itmAddChild = add(m, "itmAddChild", QStringLiteral("하위 노드 등록"),
                      QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N), [this] { UP_AddEntry(true); });
    m->addSeparator();
    itmEdit = add(m, "itmEdit", QStringLiteral("내용 수정"), QKeySequence(Qt::CTRL | Qt::Key_M),
                  [this] { u_Editor->UP_BeginEdit(); });
    itmToTop = add(m, "itmToTop", QStringLiteral("최상위노드로 변경"), QKeySequence(),
                   [this] { u_Tree->UP_MoveToTop(); });
    itmParent = add(m, "itmParent", QStringLiteral("부모 노드 변경"), QKeySequence(),
                    [this] { u_Tree->UP_ChooseParent(); });
    m->addSeparator();
    itmDelete = add(m, "itmDelete", QStringLiteral("삭제"), QKeySequence(Qt::CTRL | Qt::Key_D),
                    [this] { UP_DeleteEntry(); });
    itmSave = add(m, "itmSave", QStringLiteral("저장"), QKeySequence(Qt::CTRL | Qt::Key_S),
                  [this] { UP_SaveData(true); });
    m->addSeparator();
    itmExit = add(m, "itmExit", QStringLiteral("종료(&X)"), QKeySequence(), [this] { close(); });

    m = mnuMain->addMenu(QStringLiteral("편집(&E)"));
    itmDate = add(m, "itmDate", QStringLiteral("날짜 넣기"), QKeySequence(Qt::CTRL | Qt::Key_F9),
                  [this] { u_Find->UP_InsertDate(); });
    itmSymbol = add(m, "itmSymbol", QStringLiteral("특수문자 넣기"),
                    QKeySequence(Qt::CTRL | Qt::Key_F10), [this] { u_Cmd->UP_ShowSymbols(); });
    itmSymbol->setCheckable(true);

    m = mnuMain->addMenu(QStringLiteral("찾기(&F)"));
    itmFindTitle = add(m, "itmFindTitle", QStringLiteral("제목 찾기"),
                       QKeySequence(Qt::CTRL | Qt::Key_T), [this] { u_Find->UP_AskFindTitle(); });
    itmFindTitleNext =
        add(m, "itmFindTitleNext", QStringLiteral("제목 계속 찾기"),
            QKeySequence(Qt::CTRL | Qt::Key_F3), [this] { u_Find->UP_FindTitleNext(); });
    m->addSeparator();
    itmFindText =
        add(m, "itmFindText", QStringLiteral("내용 찾기"), QKeySequence(Qt::CTRL | Qt::Key_F),
            [this] { u_Find->UP_ShowFindDlg(false); });
    itmFindTextNext = add(m, "itmFindTextNext", QStringLiteral("내용 계속 찾기"),
                          QKeySequence(Qt::Key_F3), [this] { u_Find->UP_FindTextNext(); });
    m->addSeparator();
    itmReplace = add(m, "itmReplace", QStringLiteral("내용 바꾸기"),
                     QKeySequence(Qt::CTRL | Qt::Key_H), [this] { u_Find->UP_ShowFindDlg(true); });

    m = mnuMain->addMenu(QStringLiteral("도구(&T)"));
    itmImport = add(m, "itmImport", QStringLiteral("File에서 가져오기"), QKeySequence(),
                    [this] { u_Cmd->UP_ImportFile(false); });
    itmImportPaste = add(m, "itmImportPaste", QStringLiteral("File에서 붙여넣기"), QKeySequence(),
                         [this] { u_Cmd->UP_ImportFile(true); });
    itmImportChildren = add(m, "itmImportChildren", QStringLiteral("하위 자료 가져오기"),
                            QKeySequence(), [this] { u_Cmd->UP_ImportChildren(); });
    m->addSeparator();
    itmExport = add(m, "itmExport", QStringLiteral("현재 노드 자료 변환"), QKeySequence(),
                    [this] { u_Cmd->UP_ExportEntry(); });
    itmExportChildren = add(m, "itmExportChildren", QStringLiteral("하위 노드 자료 변환"),
                            QKeySequence(), [this] { u_Cmd->UP_ExportChildren(); });
    m->addSeparator();
    itmBackup = add(m, "itmBackup", QStringLiteral("자료 백업"), QKeySequence(),
                    [this] { u_Cmd->UP_Backup(); });
    itmRestore = add(m, "itmRestore", QStringLiteral("자료 복구"), QKeySequence(),
                     [this] { u_Cmd->UP_Restore(); });

    m = mnuMain->addMenu(QStringLiteral("환경설정(&S)"));
    itmFont = add(m, "itmFont", QStringLiteral("기본글꼴(&F)"), QKeySequence(),
                  [this] { u_Editor->UP_ChooseFont(); });
    itmWordWrap = add(m, "itmWordWrap", QStringLiteral("자동줄바꿈(&W)"), QKeySequence(),
                      [this] { u_Editor->UP_ToggleWordWrap(); });
    itmWordWrap->setCheckable(true);
    m->addSeparator();
    itmChgPw = add(m, "itmChgPw", QStringLiteral("암호 변경"), QKeySequence(),
                   [this] { u_Cmd->UP_ChangePassword(); });

    m = mnuMain->addMenu(QStringLiteral("도움말(&H)"));
    itmHelp = add(m, "itmHelp", QStringLiteral("도움말"), QKeySequence(Qt::Key_F1),
                  [this] { u_Cmd->UP_OpenHelp(false); });
    itmHome = add(m, "itmHome", QStringLiteral("홈페이지"), QKeySequence(),
                  [this] { u_Cmd->UP_OpenHelp(true); });
    m->addSeparator();
    itmAbout = add(m, "itmAbout", QStringLiteral("프로그램정보"), QKeySequence(),
                   [this] { u_Cmd->UP_About(); });
}

void TfrmVudiZiva::createTreePanel() {
    pnTree = new QWidget(spMain);
    auto* lay = new QVBoxLayout(pnTree);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    tbTree = new QToolBar(pnTree);
    tbTree->setIconSize(QSize(16, 16));
    // Each toolbar button triggers its menu item and copies that item's enabled state. The state
    // is copied once at creation, because enabledChanged only reports later changes.
    auto button = [this](QAction* AItem, const char* AIcon, const QString& AHint) {
        // the same command as the menu item, with its own picture and hint
        QAction* b = tbTree->addAction(UF_NoteIcon(QLatin1String(AIcon)), AHint);
        b->setToolTip(AHint);
        connect(b, &QAction::triggered, AItem, &QAction::trigger);
        connect(AItem, &QAction::enabledChanged, b, &QAction::setEnabled);
        b->setEnabled(AItem->isEnabled());
        return b;
    };
    button(itmAdd, "document-new", QStringLiteral("현재 노드에 추가하기"));
    button(itmAddChild, "folder-new", QStringLiteral("하위 노드에 추가하기"));
    tbTree->addSeparator();
    button(itmDelete, "edit-delete", QStringLiteral("선택된 자료 삭제"));
    button(itmSave, "document-save", QStringLiteral("변경된 내용 저장"))
        ->setObjectName(QStringLiteral("btnSave"));
    tbTree->addSeparator();
    button(itmToTop, "go-top", QStringLiteral("최상위노드로 변경"));
    button(itmParent, "go-up", QStringLiteral("부모 노드 변경"));
    tbTree->addSeparator();
    tbTree->addAction(u_Tree->btnExpand);
    tbTree->addAction(u_Tree->btnCollapse);
    lay->addWidget(tbTree);
    lay->addWidget(u_Tree->tvInfo, 1);
}

void TfrmVudiZiva::createStatusBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("stbMain"));
    auto* l = new QHBoxLayout(bar);
    l->setContentsMargins(2, 1, 2, 1);
    l->setSpacing(2);
    // A panel with a width gets that fixed width. A panel with width 0 gets stretch 1, so lbStatus
    // takes the space that is left.
    auto panel = [bar, l](int AWidth, const QString& AText) {
        auto* lb = new QLabel(AText, bar);
        lb->setFrameShape(QFrame::Panel);
        lb->setFrameShadow(QFrame::Sunken);
        lb->setAlignment(Qt::AlignCenter);
        if (AWidth > 0) lb->setFixedWidth(AWidth);
        l->addWidget(lb, AWidth > 0 ? 0 : 1);
        return lb;
    };
    lbCount = panel(82, QStringLiteral("0건"));
    lbIns = panel(38, QStringLiteral("삽입"));
    lbStatus = panel(0, QString());
    lbPos = panel(52, QStringLiteral("0:0"));
    // layout() is the vertical layout from the constructor, so the bar goes below the splitter.
    static_cast<QVBoxLayout*>(layout())->addWidget(bar);
}

void TfrmVudiZiva::FormShow() {
    u_Tree->tvInfo->setIconSize(QSize(16, 16));
    // readIni must run before UP_ApplyFont, because it sets u_Font and u_FontColor.
    readIni();
    u_Editor->UP_SetReadOnly(true);
    u_Editor->UP_ApplyFont(true);
    const QString ico = G_AppPath + QStringLiteral("info.ico");
    // The icon is used only when the file exists and loads.
    if (QFile::exists(ico)) {
        const QIcon icon(ico);
        if (!icon.isNull()) {
            QApplication::setWindowIcon(icon);
            setWindowIcon(icon);
        }
    }
    setWindowTitle(G_AppTitle + QStringLiteral(" - 정보관리 ( Version ") + UF_GetVersion() +
                   QStringLiteral(" )"));
    G_ApplicationTitle = windowTitle() + QStringLiteral(" [ ") + G_AppPath + QStringLiteral(" ]");
    // While u_Starting is set, UP_Refresh shows no wait notice.
    u_Starting = true;
    UP_Refresh();
    u_Starting = false;
}

void TfrmVudiZiva::readIni() {
    TIniFile ini(UF_UserIniPath());
    // The defaults are the current size and the top-left corner (0, 0).
    const int w = ini.ReadInteger(kSection, QStringLiteral("Width"), width());
    const int h = ini.ReadInteger(kSection, QStringLiteral("Height"), height());
    QRect r(ini.ReadInteger(kSection, QStringLiteral("Left"), 0),
            ini.ReadInteger(kSection, QStringLiteral("Top"), 0), w, h);
    if (QScreen* s = screen()) {
        // a placement from another screen layout is brought back into view
        const QRect avail = s->availableGeometry();
        // The size is bounded by the available screen and kept at least 400 by 300. For example, a
        // stored 3000x2000 on a 1920x1040 screen becomes 1920x1040.
        r.setSize(r.size().boundedTo(avail.size()).expandedTo(QSize(400, 300)));
        if (!avail.intersects(r)) r.moveTopLeft(avail.topLeft());
        // the title bar and the menu stay reachable
        r.moveTop(std::clamp(r.top(), avail.top(), std::max(avail.top(), avail.bottom() - 100)));
    }
    move(r.topLeft());
    resize(r.size());
    // the stored place is the frame's: the window manager is to put the
    // frame there, not the client area (which would come back a title bar
    // higher after every restart)
    if (QWindow* handle = windowHandle()) handle->setFramePosition(r.topLeft());
    const int tree = ini.ReadInteger(kSection, QStringLiteral("TreeViewWidth"), 337);
    // The tree gets its stored width (337 by default), and the body keeps at least 100 pixels.
    spMain->setSizes({tree, std::max(100, width() - tree)});
    if (ini.ReadBool(kSection, QStringLiteral("State"), false))
        setWindowState(windowState() | Qt::WindowMaximized);
    u_Editor->u_Font =
        QFont(ini.ReadString(kSection, QStringLiteral("FontName"), QStringLiteral("굴림체")),
              ini.ReadInteger(kSection, QStringLiteral("FontSize"), 10));
    u_Editor->u_FontColor =
        UF_IntToColor(ini.ReadInteger(kSection, QStringLiteral("FontColor"), 0));
}

void TfrmVudiZiva::FormClose() {
    TIniFile ini(UF_UserIniPath());
    ini.BeginUpdate();
    // The value 337 is used when the splitter reports no sizes.
    ini.WriteInteger(kSection, QStringLiteral("TreeViewWidth"), spMain->sizes().value(0, 337));
    const bool max = isMaximized();
    ini.WriteBool(kSection, QStringLiteral("State"), max);
    // The place and size are written only when the window is not maximized, so a restart restores
    // the normal geometry and then maximizes through State.
    if (!max) {
        // x() and y() are the frame's place, as readIni wants it
        ini.WriteInteger(kSection, QStringLiteral("Left"), x());
        ini.WriteInteger(kSection, QStringLiteral("Top"), y());
        ini.WriteInteger(kSection, QStringLiteral("Width"), width());
        ini.WriteInteger(kSection, QStringLiteral("Height"), height());
    }
    ini.EndUpdate();
    // The list is closed after the settings are written.
    u_List->UP_Close();
}

void TfrmVudiZiva::paintEvent(QPaintEvent* AEvent) {
    TfrmChild::paintEvent(AEvent);
    if (!OnFirstPaint) return;
    // The callback is moved out and cleared before it runs, so a repaint that happens during it
    // does not call it again.
    auto once = std::move(OnFirstPaint);
    OnFirstPaint = nullptr;
    once();
}

bool TfrmVudiZiva::FormKeyDown(QKeyEvent* AEvent) {
    // Only a bare Alt matches: Alt+1 focuses the tree and Alt+2 the body. Every other key goes to
    // TfrmChild.
    if (AEvent->modifiers() == Qt::AltModifier) {
        if (AEvent->key() == Qt::Key_1) {
            u_Tree->tvInfo->setFocus();
            return true;
        }
        if (AEvent->key() == Qt::Key_2) {
            u_Editor->redMaster->setFocus();
            return true;
        }
    }
    return TfrmChild::FormKeyDown(AEvent);
}

void TfrmVudiZiva::showEntry() {
    // The editor shows the row first, then the thumbnails are loaded, then the actions and the
    // selection state are updated.
    u_Editor->UP_ShowRow();
    u_Cmd->UP_LoadThumbs();
    updateState();
    u_Editor->UP_UpdateSelection();
}

void TfrmVudiZiva::updateState() {
    const TQuery* q = u_List->qrList;
    // "rows" means the query is open and has at least one row, and most actions depend on it.
    const bool rows = q->Active() && !q->IsEmpty();
    lbCount->setText(QString::number(q->Active() ? u_List->UF_Count() : 0) + QStringLiteral("건"));
    // Saving is offered when the list has pending changes or the body was changed and not yet
    // posted.
    itmSave->setEnabled(u_List->UF_Pending() || u_Editor->redMaster->UF_Changed());
    for (QAction* a : {itmAddChild, itmEdit, itmDelete, itmToTop, itmParent})
        a->setEnabled(rows);
    itmWordWrap->setEnabled(rows);
    for (QAction* a : {itmDate, itmFindTitle, itmFindTitleNext, itmFindText, itmFindTextNext,
                       itmImport, itmImportPaste, itmImportChildren, itmExport, itmExportChildren})
        a->setEnabled(rows);
    u_Editor->UP_UpdateButtons(rows);
    // Replace also needs the row in edit and a body that is not ReadOnlyLink.
    itmReplace->setEnabled(rows && u_Editor->UF_Editing() && !u_Editor->redMaster->ReadOnlyLink());
    u_Editor->UP_UpdateSelection();
}

void TfrmVudiZiva::UP_Refresh() {
    // the notice is for a refresh the user waits for, not for the start,
    // where a second window would only delay the first paint
    const bool notice = !u_Starting;
    if (notice) UP_ShowWait(C_WaitText);
    TNoteTreeView* tv = u_Tree->tvInfo;
    tv->setUpdatesEnabled(false);
    // An edit in progress is cancelled and the body's modified flag is cleared before reopening,
    // so the old body is not taken as a change.
    if (u_List->qrList->Active() && u_Editor->UF_Editing()) u_List->qrList->Cancel();
    u_Editor->redMaster->document()->setModified(false);
    try {
        u_List->UP_Open();
    } catch (const EDbError& e) {
        if (notice) UP_HideWait();
        tv->setUpdatesEnabled(true);
        UP_ShowSaveError(this, G_AppTitle, e);
        return;
    }
    u_Tree->UP_Clear();
    tv->setUpdatesEnabled(true);
    if (notice) UP_HideWait();
    // the first entry of the tree becomes current before the tree is built,
    // so that its body is read once
    const QList<int> top = u_List->UF_Children(0);
    if (!top.isEmpty()) u_List->qrList->MoveTo(u_List->UF_RowOf(top.first()));
    u_Tree->UP_Fill();
    showEntry();
}

bool TfrmVudiZiva::UP_SaveData(bool AMsg) {
    // Returns true when there is nothing to save or the save worked, and false only when UP_Apply
    // throws.
    if (!u_List->qrList->Active()) return true;
    // The editor's row is posted first, so a body still in the editor counts as pending.
    u_Editor->UF_PostRow();
    if (!u_List->UF_Pending()) {
        updateState();
        return true;
    }
    TNoteTreeView* tv = u_Tree->tvInfo;
    // Tree painting is paused while the cache is applied, and it is turned back on in both the
    // success path and the error path.
    tv->setUpdatesEnabled(false);
    try {
        u_List->UP_Apply();
    } catch (const std::exception& e) {
        tv->setUpdatesEnabled(true);
        UP_ShowSaveError(this, G_AppTitle, e);
        updateState();
        return false;
    }
    tv->setUpdatesEnabled(true);
    updateState();
    if (AMsg) UP_MsgInfo(this, G_AppTitle, QStringLiteral("저장 되었습니다!"));
    return true;
}

bool TfrmVudiZiva::UP_CheckSave() {
    return UP_SaveData(false);
}

// Leaving the window saves without the confirmation message. A false result comes from a failed
// save.
bool TfrmVudiZiva::UF_SaveOnLeave() {
    return UP_CheckSave();
}

void TfrmVudiZiva::UP_DropOnLeave() {
    u_List->UP_Close();
}

void TfrmVudiZiva::UP_AddEntry(bool AChild) {
    if (!u_List->qrList->Active()) return;
    const int cur = u_List->UF_CurrentSeq();
    // A child needs a current entry to hang under.
    if (AChild && !cur) return;
    u_Editor->UF_PostRow();
    // A child goes under the current entry, and a sibling goes under the current entry's parent,
    // or at the top when nothing is current. For example, with current 7 whose parent is 3, a
    // sibling is appended under 3 and a child under 7.
    const int parent = AChild ? cur : (cur ? u_List->UF_ParentOf(cur) : 0);
    const int seq = u_List->UP_Append(parent);
    u_Tree->UP_AddItem(seq, parent);
    u_Tree->UP_SelectSeq(seq);
    showEntry();
    // A new entry starts with word wrap off and the base font on the whole body. It is opened for
    // editing with its title selected for typing.
    u_Editor->UP_SetWordWrap(false);
    u_Editor->UP_ApplyFont(true);
    u_Editor->UP_BeginRowEdit();
    updateState();
    u_Editor->edTitle->setFocus();
    u_Editor->edTitle->selectAll();
}

void TfrmVudiZiva::UP_DeleteEntry() {
    const int seq = u_List->UF_CurrentSeq();
    if (!seq) return;
    if (UF_MsgYesNo(this, G_AppTitle, QStringLiteral("선택된 내용을 삭제하시겠습니까?"), false) !=
        C_IdYes)
        return;
    // The modified flag is cleared so the body of the deleted row is not taken as a pending
    // change.
    u_Editor->redMaster->document()->setModified(false);
    u_List->UP_Delete(seq);
    // The tree is rebuilt from the list after the delete.
    u_Tree->UP_Fill();
    // the neighbour the query moved to
    const int now = u_List->UF_CurrentSeq();
    if (now) u_Tree->UP_SelectSeq(now);
    showEntry();
}

void TfrmVudiZiva::dragEnterEvent(QDragEnterEvent* AEvent) {
    // A drag is accepted only when it carries URLs and an entry is current to receive the file.
    if (AEvent->mimeData()->hasUrls() && u_List->UF_CurrentSeq()) AEvent->acceptProposedAction();
}

void TfrmVudiZiva::dropEvent(QDropEvent* AEvent) {
    const QList<QUrl> urls = AEvent->mimeData()->urls();
    // Only the first URL is used, and only when it is a local file. It is imported the same way as
    // a file dropped on the body.
    if (urls.isEmpty() || !urls[0].isLocalFile()) return;
    AEvent->acceptProposedAction();
    u_Cmd->UF_ImportFile(urls[0].toLocalFile(), false);
}

} // namespace notes
