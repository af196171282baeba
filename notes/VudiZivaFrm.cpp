#include "notes/VudiZivaFrm.h"

#include "core/lib/IniFile.h"
#include "core/lib/LarkLib.h"
#include "notes/FontNameBox.h"
#include "notes/NoteDM.h"
#include "notes/NoteList.h"
#include "notes/NoteTreeView.h"
#include "notes/QelDBRichEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace notes {

namespace {
const QString kSection = QStringLiteral("TfrmVudiZiva");

QIcon smallIcon(QStyle* AStyle, QStyle::StandardPixmap APixmap) {
    // the small picture alone: the whole icon decodes every size the style has
    const QPixmap p = AStyle->standardPixmap(APixmap);
    return p.width() >= 16 ? QIcon(p) : AStyle->standardIcon(APixmap);
}
} // namespace

TfrmVudiZiva::TfrmVudiZiva(TdmMain* ADM, QWidget* AParent)
    : TfrmChild(QStringLiteral("정보관리"), AParent), DM(ADM) {
    setObjectName(QStringLiteral("frmVudiZiva"));
    setWindowFlag(Qt::Window);
    u_List = new TNoteList(ADM, this);
    u_Font = QFont(QStringLiteral("굴림체"), 10);
    QStyle* st = style();
    auto twoState = [st](QStyle::StandardPixmap ANormal, QStyle::StandardPixmap ASelected) {
        QIcon icon = smallIcon(st, ANormal);
        const QIcon sel = smallIcon(st, ASelected);
        for (const QSize& s : sel.availableSizes())
            icon.addPixmap(sel.pixmap(s), QIcon::Selected);
        return icon;
    };
    u_IconFolder = twoState(QStyle::SP_DirClosedIcon, QStyle::SP_DirOpenIcon);
    u_IconNote = twoState(QStyle::SP_FileIcon, QStyle::SP_FileDialogContentsView);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    createMenus();
    lay->setMenuBar(mnuMain);
    spMain = new QSplitter(Qt::Horizontal, this);
    spMain->setOpaqueResize(true);
    spMain->setChildrenCollapsible(false);
    createTreePanel();
    createRightPanel();
    createBodyMenu();
    spMain->addWidget(pnTree);
    spMain->addWidget(pnRight);
    spMain->setStretchFactor(1, 1);
    spMain->setSizes({337, 1008 - 337});
    lay->addWidget(spMain, 1);
    createStatusBar();
    setAcceptDrops(true);
    resize(1008, 541 + mnuMain->sizeHint().height() + lbCount->sizeHint().height());
}

TfrmVudiZiva::~TfrmVudiZiva() = default;

void TfrmVudiZiva::createMenus() {
    mnuMain = new QMenuBar(this);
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
                  [this] { UP_BeginEdit(); });
    itmToTop = add(m, "itmToTop", QStringLiteral("최상위노드로 변경"), QKeySequence(),
                   [this] { UP_MoveToTop(); });
    itmParent = add(m, "itmParent", QStringLiteral("부모 노드 변경"), QKeySequence(),
                    [this] { UP_ChooseParent(); });
    m->addSeparator();
    itmDelete = add(m, "itmDelete", QStringLiteral("삭제"), QKeySequence(Qt::CTRL | Qt::Key_D),
                    [this] { UP_DeleteEntry(); });
    itmSave = add(m, "itmSave", QStringLiteral("저장"), QKeySequence(Qt::CTRL | Qt::Key_S),
                  [this] { UP_SaveData(true); });
    m->addSeparator();
    itmExit = add(m, "itmExit", QStringLiteral("종료(&X)"), QKeySequence(), [this] { close(); });

    m = mnuMain->addMenu(QStringLiteral("편집(&E)"));
    itmDate = add(m, "itmDate", QStringLiteral("날짜 넣기"), QKeySequence(Qt::CTRL | Qt::Key_F9),
                  [this] { UP_InsertDate(); });
    itmSymbol = add(m, "itmSymbol", QStringLiteral("특수문자 넣기"),
                    QKeySequence(Qt::CTRL | Qt::Key_F10), [this] { UP_ShowSymbols(); });
    itmSymbol->setCheckable(true);

    m = mnuMain->addMenu(QStringLiteral("찾기(&F)"));
    itmFindTitle = add(m, "itmFindTitle", QStringLiteral("제목 찾기"),
                       QKeySequence(Qt::CTRL | Qt::Key_T), [this] { UP_AskFindTitle(); });
    itmFindTitleNext = add(m, "itmFindTitleNext", QStringLiteral("제목 계속 찾기"),
                           QKeySequence(Qt::CTRL | Qt::Key_F3), [this] { UP_FindTitleNext(); });
    m->addSeparator();
    itmFindText = add(m, "itmFindText", QStringLiteral("내용 찾기"),
                      QKeySequence(Qt::CTRL | Qt::Key_F), [this] { UP_ShowFindDlg(false); });
    itmFindTextNext = add(m, "itmFindTextNext", QStringLiteral("내용 계속 찾기"),
                          QKeySequence(Qt::Key_F3), [this] { UP_FindTextNext(); });
    m->addSeparator();
    itmReplace = add(m, "itmReplace", QStringLiteral("내용 바꾸기"),
                     QKeySequence(Qt::CTRL | Qt::Key_H), [this] { UP_ShowFindDlg(true); });

    m = mnuMain->addMenu(QStringLiteral("도구(&T)"));
    itmImport = add(m, "itmImport", QStringLiteral("File에서 가져오기"), QKeySequence(),
                    [this] { UP_ImportFile(false); });
    itmImportPaste = add(m, "itmImportPaste", QStringLiteral("File에서 붙여넣기"), QKeySequence(),
                         [this] { UP_ImportFile(true); });
    itmImportChildren = add(m, "itmImportChildren", QStringLiteral("하위 자료 가져오기"),
                            QKeySequence(), [this] { UP_ImportChildren(); });
    m->addSeparator();
    itmExport = add(m, "itmExport", QStringLiteral("현재 노드 자료 변환"), QKeySequence(),
                    [this] { UP_ExportEntry(); });
    itmExportChildren = add(m, "itmExportChildren", QStringLiteral("하위 노드 자료 변환"),
                            QKeySequence(), [this] { UP_ExportChildren(); });
    m->addSeparator();
    itmBackup =
        add(m, "itmBackup", QStringLiteral("자료 백업"), QKeySequence(), [this] { UP_Backup(); });
    itmRestore =
        add(m, "itmRestore", QStringLiteral("자료 복구"), QKeySequence(), [this] { UP_Restore(); });

    m = mnuMain->addMenu(QStringLiteral("환경설정(&S)"));
    itmFont = add(m, "itmFont", QStringLiteral("기본글꼴(&F)"), QKeySequence(),
                  [this] { UP_ChooseFont(); });
    itmWordWrap = add(m, "itmWordWrap", QStringLiteral("자동줄바꿈(&W)"), QKeySequence(),
                      [this] { UP_ToggleWordWrap(); });
    itmWordWrap->setCheckable(true);
    m->addSeparator();
    itmChgPw = add(m, "itmChgPw", QStringLiteral("암호 변경"), QKeySequence(),
                   [this] { UP_ChangePassword(); });

    m = mnuMain->addMenu(QStringLiteral("도움말(&H)"));
    itmHelp = add(m, "itmHelp", QStringLiteral("도움말"), QKeySequence(Qt::Key_F1),
                  [this] { UP_OpenHelp(false); });
    itmHome = add(m, "itmHome", QStringLiteral("홈페이지"), QKeySequence(),
                  [this] { UP_OpenHelp(true); });
    m->addSeparator();
    itmAbout =
        add(m, "itmAbout", QStringLiteral("프로그램정보"), QKeySequence(), [this] { UP_About(); });
}

void TfrmVudiZiva::createTreePanel() {
    pnTree = new QWidget(spMain);
    auto* lay = new QVBoxLayout(pnTree);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    tbTree = new QToolBar(pnTree);
    tbTree->setIconSize(QSize(16, 16));
    QStyle* st = style();
    auto button = [this, st](QAction* AItem, QStyle::StandardPixmap AIcon, const QString& AHint) {
        // the same command as the menu item, with its own picture and hint
        QAction* b = tbTree->addAction(smallIcon(st, AIcon), AHint);
        b->setToolTip(AHint);
        connect(b, &QAction::triggered, AItem, &QAction::trigger);
        connect(AItem, &QAction::enabledChanged, b, &QAction::setEnabled);
        b->setEnabled(AItem->isEnabled());
        return b;
    };
    button(itmAdd, QStyle::SP_FileIcon, QStringLiteral("현재 노드에 추가하기"));
    button(itmAddChild, QStyle::SP_FileDialogNewFolder, QStringLiteral("하위 노드에 추가하기"));
    tbTree->addSeparator();
    button(itmDelete, QStyle::SP_TrashIcon, QStringLiteral("선택된 자료 삭제"));
    button(itmSave, QStyle::SP_DialogSaveButton, QStringLiteral("변경된 내용 저장"))
        ->setObjectName(QStringLiteral("btnSave"));
    tbTree->addSeparator();
    button(itmToTop, QStyle::SP_ArrowUp, QStringLiteral("최상위노드로 변경"));
    button(itmParent, QStyle::SP_FileDialogToParent, QStringLiteral("부모 노드 변경"));
    tbTree->addSeparator();
    btnExpand = tbTree->addAction(st->standardIcon(QStyle::SP_ToolBarVerticalExtensionButton),
                                  QStringLiteral("전체 펼치기"));
    btnCollapse = tbTree->addAction(st->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton),
                                    QStringLiteral("전체 접기"));
    connect(btnExpand, &QAction::triggered, this, [this] { UP_ExpandAll(); });
    connect(btnCollapse, &QAction::triggered, this, [this] {
        u_Expanded.clear();
        tvInfo->collapseAll();
    });
    lay->addWidget(tbTree);
    tvInfo = new TNoteTreeView(pnTree);
    tvInfo->setObjectName(QStringLiteral("tvInfo"));
    tvInfo->CanDrop = [this](int ASeq, int ATarget) { return u_List->UF_CanMove(ASeq, ATarget); };
    connect(tvInfo, &TNoteTreeView::EntryDropped, this,
            [this](int ASeq, int ATarget, bool ACopy) { UP_DropEntry(ASeq, ATarget, ACopy); });
    connect(tvInfo, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* ACurrent) { treeCurrentChanged(ACurrent); });
    connect(tvInfo, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* AItem) {
        fillChildren(AItem);
        u_Expanded.insert(TNoteTreeView::UF_Seq(AItem));
    });
    connect(tvInfo, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* AItem) { u_Expanded.remove(TNoteTreeView::UF_Seq(AItem)); });
    lay->addWidget(tvInfo, 1);
}

void TfrmVudiZiva::createRightPanel() {
    pnRight = new QWidget(spMain);
    pnRight->setAutoFillBackground(true);
    auto* lay = new QVBoxLayout(pnRight);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    tbFormat = new QToolBar(pnRight);
    tbFormat->setIconSize(QSize(16, 16));
    cbxFontName = new TFontNameBox(tbFormat);
    cbxFontName->setObjectName(QStringLiteral("cbxFontName"));
    cbxFontSize = new QComboBox(tbFormat);
    for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        cbxFontSize->addItem(QString::number(s));
    cbxFontSize->setEditable(true);
    tbFormat->addWidget(cbxFontName);
    tbFormat->addWidget(cbxFontSize);
    tbFormat->addSeparator();
    createFormatButtons();
    lay->addWidget(tbFormat);

    pnTitle = new QWidget(pnRight);
    auto* tl = new QHBoxLayout(pnTitle);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(2);
    edTitle = new QLineEdit(pnTitle);
    edTitle->setObjectName(QStringLiteral("edTitle"));
    edTitle->setMaxLength(250);
    ckxGbn = new QCheckBox(QStringLiteral("분류"), pnTitle);
    ckxGbn->setObjectName(QStringLiteral("ckxGbn"));
    tl->addWidget(edTitle, 1);
    tl->addWidget(ckxGbn);
    connect(edTitle, &QLineEdit::textEdited, this, [this](const QString& A) { titleEdited(A); });
    connect(ckxGbn, &QCheckBox::clicked, this, [this](bool A) { gbnClicked(A); });
    lay->addWidget(pnTitle);

    auto* body = new QWidget(pnRight);
    auto* bl = new QHBoxLayout(body);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(0);
    redMaster = new TQelDBRichEdit(body);
    redMaster->setObjectName(QStringLiteral("redMaster"));
    redMaster->setFrameShape(QFrame::NoFrame);
    redMaster->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    redMaster->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    redMaster->OnFetch = [this] {
        const int seq = u_List->UF_CurrentSeq();
        return seq ? u_List->UF_Body(seq) : QVariant();
    };
    redMaster->OnBeginEdit = [this] {
        if (!u_List->qrList->Active() || u_List->qrList->IsEmpty()) return false;
        beginRowEdit();
        return true;
    };
    redMaster->OnReset = [] {}; // Esc never throws the typed text away
    redMaster->installEventFilter(this);
    connect(redMaster, &QTextEdit::cursorPositionChanged, this, [this] { updateSelection(); });
    connect(redMaster, &QTextEdit::selectionChanged, this, [this] { updateSelection(); });
    connect(redMaster, &QTextEdit::currentCharFormatChanged, this, [this] { showFontCombo(); });
    connect(redMaster->document(), &QTextDocument::modificationChanged, this,
            [this] { updateState(); });
    connect(redMaster, &TQelDBRichEdit::URLClick, this, [this](const QString& AUrl) {
        if (!AUrl.isEmpty()) UP_OpenLink(AUrl);
    });
    redMaster->setContextMenuPolicy(Qt::CustomContextMenu);
    bl->addWidget(redMaster, 1);
    lstPhoto = new QListWidget(body);
    lstPhoto->setObjectName(QStringLiteral("lstPhoto"));
    lstPhoto->setFixedWidth(160);
    lstPhoto->setViewMode(QListView::IconMode);
    lstPhoto->setFlow(QListView::TopToBottom);
    lstPhoto->setWrapping(false);
    lstPhoto->setIconSize(QSize(120, 120));
    lstPhoto->setGridSize(QSize(126, 126));
    lstPhoto->setMovement(QListView::Static);
    lstPhoto->hide();
    connect(lstPhoto, &QListWidget::itemActivated, this, [this] { UP_ViewPicture(); });
    bl->addWidget(lstPhoto);
    lay->addWidget(body, 1);
}

void TfrmVudiZiva::createStatusBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("stbMain"));
    auto* l = new QHBoxLayout(bar);
    l->setContentsMargins(2, 1, 2, 1);
    l->setSpacing(2);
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
    static_cast<QVBoxLayout*>(layout())->addWidget(bar);
}

void TfrmVudiZiva::FormShow() {
    tvInfo->setIconSize(QSize(16, 16));
    tvInfo->setStyleSheet(QStringLiteral("QTreeView::item { height: 18px; }"));
    readIni();
    UP_SetReadOnly(true);
    applyFont(true);
    const QString ico = G_AppPath + QStringLiteral("info.ico");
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
    u_Starting = true;
    UP_Refresh();
    u_Starting = false;
}

void TfrmVudiZiva::readIni() {
    TIniFile ini(UF_UserIniPath());
    const int w = ini.ReadInteger(kSection, QStringLiteral("Width"), width());
    const int h = ini.ReadInteger(kSection, QStringLiteral("Height"), height());
    QRect r(ini.ReadInteger(kSection, QStringLiteral("Left"), 0),
            ini.ReadInteger(kSection, QStringLiteral("Top"), 0), w, h);
    if (QScreen* s = screen()) {
        // a placement from another screen layout is brought back into view
        const QRect avail = s->availableGeometry();
        r.setSize(r.size().boundedTo(avail.size()).expandedTo(QSize(400, 300)));
        if (!avail.intersects(r)) r.moveTopLeft(avail.topLeft());
    }
    move(r.topLeft());
    resize(r.size());
    const int tree = ini.ReadInteger(kSection, QStringLiteral("TreeViewWidth"), 337);
    spMain->setSizes({tree, std::max(100, width() - tree)});
    if (ini.ReadBool(kSection, QStringLiteral("State"), false))
        setWindowState(windowState() | Qt::WindowMaximized);
    u_Font = QFont(ini.ReadString(kSection, QStringLiteral("FontName"), QStringLiteral("굴림체")),
                   ini.ReadInteger(kSection, QStringLiteral("FontSize"), 10));
    u_FontColor = UF_IntToColor(ini.ReadInteger(kSection, QStringLiteral("FontColor"), 0));
}

void TfrmVudiZiva::FormClose() {
    TIniFile ini(UF_UserIniPath());
    ini.BeginUpdate();
    ini.WriteInteger(kSection, QStringLiteral("TreeViewWidth"), spMain->sizes().value(0, 337));
    const bool max = isMaximized();
    ini.WriteBool(kSection, QStringLiteral("State"), max);
    if (!max) {
        ini.WriteInteger(kSection, QStringLiteral("Left"), x());
        ini.WriteInteger(kSection, QStringLiteral("Top"), y());
        ini.WriteInteger(kSection, QStringLiteral("Width"), width());
        ini.WriteInteger(kSection, QStringLiteral("Height"), height());
    }
    ini.EndUpdate();
    u_List->UP_Close();
}

void TfrmVudiZiva::paintEvent(QPaintEvent* AEvent) {
    TfrmChild::paintEvent(AEvent);
    if (!OnFirstPaint) return;
    auto once = std::move(OnFirstPaint);
    OnFirstPaint = nullptr;
    once();
}

bool TfrmVudiZiva::FormKeyDown(QKeyEvent* AEvent) {
    if (AEvent->modifiers() == Qt::AltModifier) {
        if (AEvent->key() == Qt::Key_1) {
            tvInfo->setFocus();
            return true;
        }
        if (AEvent->key() == Qt::Key_2) {
            redMaster->setFocus();
            return true;
        }
    }
    return TfrmChild::FormKeyDown(AEvent);
}

} // namespace notes
