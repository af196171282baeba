/*
 * Builds and runs the frameless main window. It consists of a hand-drawn title bar with module and
 * window buttons, a stack whose page 0 is the schedule board and whose later pages are docked
 * forms, and the Etc and Tools menus. Window bounds and program-wide options are read from the
 * user ini in the constructor and written back on close. Sizing by the coloured frame and moving
 * by dragging the title are done by hand in the mouse handlers and the event filter. Locking,
 * syncing, backup and closing first run leave steps for the notes, the day dialog and docked
 * pages, and any of these steps can stop them.
 */
#include "main/MainFrm.h"

#include "calendar/QelCalendar.h"
#include "calendar/WallSize.h"
#include "core/AboutDlg.h"
#include "core/ChgPwDlg.h"
#include "core/ChildFrm.h"
#include "core/ColorDlg.h"
#include "core/KeyNav.h"
#include "core/LoginDlg.h"
#include "core/MainDM.h"
#include "core/WebPage.h"
#include "core/lib/Clock.h"
#include "core/lib/IniFile.h"
#include "core/lib/LarkLib.h"
#include "core/lib/PaintedStamp.h"
#include "core/lib/UiHook.h"
#include "interop/InteropCmd.h"
#include "main/PrgLst.h"
#include "main/SchBoard.h"
#include "main/TitleArt.h"
#include "main/WindowEdges.h"
#include "reports/QrptWall.h"
#include "reports/SchPrint.h"
#include "schedule/GoogleCalDlg.h"
#include "schedule/SchBatchDlg.h"
#include "schedule/SchMDayDlg.h"
#include "schedule/ScheduleDlg.h"
#include "sync/SyncControl.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

// Points to the main window; set in the constructor and cleared by the destructor only while it
// still points there.
TfrmMain* frmMain = nullptr;

namespace {
// Scrambled help address; openUrl decodes it before opening it.
const char* const kHelpUrl =
    "A1D1D1C1CDE8BCBCDDDDDDB8B185C9ADCDC1D5C991A585C9E5B8ADC9BCB585B9D585B1BC";

// A title-bar button width×27 in size, with an icon 4 pixels narrower and 23 high. It takes no
// focus, so clicking it leaves the keyboard focus where it was.
QToolButton* flatButton(QWidget* parent, const QString& name, const QString& hint,
                        const QIcon& icon, int width) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setIcon(icon);
    b->setIconSize(QSize(width - 4, 23));
    b->setAutoRaise(true);
    b->setFixedSize(width, 27);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}
// The maximise button's glyph: the user's picture when there is one, else ours.
QIcon maximizeGlyph(bool AMaximized) {
    const QString file = G_AppPath + (AMaximized ? QStringLiteral("buttons/nomalize.bmp")
                                                 : QStringLiteral("buttons/maximize.bmp"));
    if (QFile::exists(file)) return QIcon(file);
    return QIcon(UF_TitleArt(AMaximized ? TTitleArt::Restore : TTitleArt::Maximize));
}

// Changes one palette role and keeps the rest of the widget's palette.
void UP_SetColor(QWidget* AWidget, QPalette::ColorRole ARole, const QColor& AColor) {
    QPalette p = AWidget->palette();
    p.setColor(ARole, AColor);
    AWidget->setPalette(p);
}

const int kFrame = 3;       // the coloured frame that sizes the window
const int kSnapPixels = 15; // distance at which a moved window snaps to the screen's edges
} // namespace

// Order matters here. buildTitle creates btnSch and btnEtc, which buildMenus connects, and tsMain
// must exist before buildMenus and readSettings use it.
TfrmMain::TfrmMain(QWidget* AParent) : QWidget(AParent) {
    frmMain = this;
    setProperty("isMainWindow", true);
    // With no system frame, the title bar, moving, sizing and maximising are all handled by this
    // class.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
    setMinimumSize(1024, 720);
    setFont(UF_Font(QStringLiteral("굴림체"), 9));
    buildTitle();
    pgcMain = new QStackedWidget(this);
    tsMain = new TSchBoard(pgcMain);
    tsMain->u_Main = this;
    pgcMain->addWidget(tsMain);
    auto* v = new QVBoxLayout(this);
    // The kFrame margin leaves a 3-pixel band of painted background, which mousePressEvent treats
    // as the sizing frame. Mouse tracking lets mouseMoveEvent change the cursor over that band
    // without a button held.
    v->setContentsMargins(kFrame, kFrame, kFrame, kFrame);
    setMouseTracking(true);
    v->setSpacing(0);
    v->addWidget(pnMain);
    v->addWidget(pgcMain, 1);
    buildMenus();
    // The Tools menu opens from the board's own menu button.
    tsMain->btnMenu->setMenu(pmTools);

    triMain = new QSystemTrayIcon(this);
    // Uses the built-in icon when the application has none; user.ico in the program folder,
    // checked below, overrides both.
    triMain->setIcon(QApplication::windowIcon().isNull() ? QIcon(UF_TitleArt(TTitleArt::AppIcon))
                                                         : QApplication::windowIcon());
    connect(triMain, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason r) {
                if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick) UP_Unlock();
            });

    const QString caption = G_AppTitle + QStringLiteral(" - ") + G_Edition +
                            QStringLiteral(" ( Version ") + UF_GetVersion() + QStringLiteral(" )");
    setWindowTitle(caption);
    // The long title adds the installation path to the caption; it serves as the tray tooltip.
    G_ApplicationTitle = caption + QStringLiteral(" [ ") + G_AppPath + QStringLiteral(" ]");
    triMain->setToolTip(G_ApplicationTitle);
    imgTitle->setToolTip(caption);
    if (QFile::exists(G_AppPath + QStringLiteral("user.ico"))) {
        QApplication::setWindowIcon(QIcon(G_AppPath + QStringLiteral("user.ico")));
        triMain->setIcon(QApplication::windowIcon());
    }
    // The window takes whichever icon the tray ended up with.
    setWindowIcon(triMain->icon());
    // Called last, because it can maximise the window, and that needs btnMaximize and the title
    // bar to exist.
    readSettings();

    u_Nav = new TKeyNav(this, true, &Tag, &u_IsDnKey);
    // Alt+X is taken before the focused widget sees it. On a docked page it closes that page; on
    // the schedule page it is swallowed.
    u_Nav->Preview = [this](QKeyEvent* AKey) {
        if (AKey->key() != Qt::Key_X || AKey->modifiers() != Qt::AltModifier) return false;
        if (pgcMain->currentIndex() > 0) btnCloseClick();
        return true;
    };
}

TfrmMain::~TfrmMain() {
    // pages left open go with the window; they must not call back into it
    for (int i = 1; i < pgcMain->count(); ++i)
        disconnect(pgcMain->widget(i), nullptr, this, nullptr);
    // The fallback lock window has no parent, so it is deleted here.
    if (u_LockedWin) delete u_LockedWin;
    if (frmMain == this) frmMain = nullptr;
}

// Page 0 is the schedule board, so the number of docked forms is one less than the stack's count.
int TfrmMain::dockedCount() const {
    return pgcMain->count() - 1;
}

// The title is a white 48-pixel strip. The strip and both images are filtered, so pressing and
// dragging on them moves the window.
void TfrmMain::buildTitle() {
    pnMain = new QFrame(this);
    pnMain->setFixedHeight(48);
    pnMain->setAutoFillBackground(true);
    QPalette p = pnMain->palette();
    p.setColor(QPalette::Window, Qt::white);
    pnMain->setPalette(p);
    pnMain->installEventFilter(this);
    imgTitle = new QLabel(pnMain);
    imgTitle->setPixmap(UF_TitleArt(TTitleArt::Title));
    imgTitle->setGeometry(0, 0, 473, 48);
    imgTitle->installEventFilter(this);
    imgLogo = new QLabel(pnMain);
    imgLogo->setPixmap(UF_TitleArt(TTitleArt::Logo));
    imgLogo->resize(240, 48);
    imgLogo->installEventFilter(this);
    // The coloured marker under the current module button; UP_SetMenuMark places it.
    shMenu = new QFrame(pnMain);
    // palettes, not style sheets: a style sheet costs the start-up a style of its own
    // (the bar is too low for rounded corners to show)
    UP_SetColor(shMenu, QPalette::Window, G_ClrMain);
    shMenu->setAutoFillBackground(true);
    struct {
        QToolButton** btn;
        const char* name;
        QString hint;
        TTitleArt art;
    } mods[] = {
        {&btnSch, "btnSch", QStringLiteral("일정 관리"), TTitleArt::Sch},
        {&btnDiary, "btnDiary", QStringLiteral("일기장"), TTitleArt::Diary},
        {&btnAddr, "btnAddr", QStringLiteral("주소록/전화번호부"), TTitleArt::Addr},
        {&btnAcnt, "btnAcnt", QStringLiteral("금전 출납부"), TTitleArt::Acnt},
        {&btnTaxes, "btnTaxes", QStringLiteral("공과금 관리"), TTitleArt::Taxes},
        {&btnWorkMan, "btnWorkMan", QStringLiteral("작업 관리"), TTitleArt::WorkMan},
        {&btnEtc, "btnEtc", QStringLiteral("기타관리"), TTitleArt::Etc},
    };
    // Each module button except Sch and Etc opens the form named after it, with "btn" replaced by
    // "frm" (btnDiary opens frmDiary), and is disabled when no such form is registered. Sch and
    // Etc get their handlers below and in buildMenus.
    for (auto& m : mods) {
        *m.btn = flatButton(pnMain, QLatin1String(m.name), m.hint, QIcon(UF_TitleArt(m.art)), 60);
        if (*m.btn != btnSch && *m.btn != btnEtc) {
            connect(*m.btn, &QToolButton::clicked, this, [this, b = *m.btn] {
                UP_OpenForm(b->objectName().replace(0, 3, QStringLiteral("frm")), false);
            });
            (*m.btn)->setEnabled(
                UF_FormRegistered(QStringLiteral("frm") + (*m.btn)->objectName().mid(3)));
        }
    }
    btnLock = flatButton(pnMain, QStringLiteral("btnLock"), QStringLiteral("Lock"),
                         QIcon(UF_TitleArt(TTitleArt::Lock)), 27);
    btnMinimize = flatButton(pnMain, QStringLiteral("btnMinimize"), QStringLiteral("최소화"),
                             QIcon(UF_TitleArt(TTitleArt::Minimize)), 27);
    btnMaximize =
        flatButton(pnMain, QStringLiteral("btnMaximize"), QStringLiteral("최대화"), QIcon(), 27);
    btnClose = flatButton(pnMain, QStringLiteral("btnClose"), QStringLiteral("종료"),
                          QIcon(UF_TitleArt(TTitleArt::Close)), 27);
    btnMaximize->setIcon(maximizeGlyph(false));
    lbVersion = new QLabel(QStringLiteral("Version ") + UF_GetVersion(), pnMain);
    UP_SetColor(lbVersion, QPalette::WindowText, G_ClrMain);
    lbVersion->setAlignment(Qt::AlignRight);
    lbSync = new QLabel(pnMain);
    lbSync->setObjectName(QStringLiteral("lbSync"));
    UP_SetColor(lbSync, QPalette::WindowText, G_ClrMain);
    lbSync->setAlignment(Qt::AlignRight);
    // Sch brings back the schedule page and redraws the month the calendar is on.
    connect(btnSch, &QToolButton::clicked, this, [this] {
        pgcMain->setCurrentIndex(0);
        UP_SetMenuMark();
        tsMain->UP_ShowMonth(tsMain->qelCalMain->CalendarDate());
    });
    connect(btnLock, &QToolButton::clicked, this, &TfrmMain::UP_Lock);
    connect(btnMinimize, &QToolButton::clicked, this, &QWidget::showMinimized);
    connect(btnMaximize, &QToolButton::clicked, this, &TfrmMain::UP_ToggleMaximize);
    connect(btnClose, &QToolButton::clicked, this, &TfrmMain::btnCloseClick);
    // Lowered so the buttons are drawn over the marker.
    shMenu->lower();
}

void TfrmMain::buildMenus() {
    pmEtc = new QMenu(this);
    // Adds a named action and connects it to either a member function or a lambda; the enabled
    // flag is fixed at build time.
    auto add = [this](QMenu* m, const char* name, const QString& text, auto slot, bool enabled) {
        QAction* a = m->addAction(text);
        a->setObjectName(QLatin1String(name));
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    // Maps an item name to the dialog it opens modally, for example itmEnv to dlgEnv.
    auto dlg = [this](const QString& item) {
        return [this, item] { UP_OpenForm(QStringLiteral("dlg") + item.mid(3), true); };
    };
    add(pmEtc, "itmBackup", QStringLiteral("자료 백업"), &TfrmMain::UP_Backup, true);
    add(pmEtc, "itmRestore", QStringLiteral("자료 복구"), &TfrmMain::UP_Restore, true);
    pmEtc->addSeparator();
    for (auto [name, text] : {std::pair{"itmCalcDate", QStringLiteral("날짜 계산")},
                              std::pair{"itmCalcTable", QStringLiteral("도량형 환산")},
                              std::pair{"itmEnv", QStringLiteral("환경 설정")}}) {
        const QString item = QLatin1String(name);
        // Each item is enabled only when its dialog is registered.
        add(pmEtc, name, text, dlg(item), UF_FormRegistered(QStringLiteral("dlg") + item.mid(3)));
    }
    pmEtc->addSeparator();
    add(
        pmEtc, "itmChgPw", QStringLiteral("암호 변경"),
        [this] {
            TdlgChgPw d(this);
            UF_ExecModal(&d);
        },
        true);
    pmEtc->addSeparator();
    add(
        pmEtc, "itmHelp", QStringLiteral("사용 설명서"), [this] { openUrl(kHelpUrl); }, true);
    add(
        pmEtc, "itmHomepage", QStringLiteral("홈페이지"), [this] { openUrl(C_HomePageHex); }, true);
    add(pmEtc, "itmAbout", QStringLiteral("프로그램 정보"), dlg(QStringLiteral("itmAbout")),
        UF_FormRegistered(QStringLiteral("dlgAbout")));
    // The Etc menu drops down just below the button's left edge.
    connect(btnEtc, &QToolButton::clicked, this,
            [this] { pmEtc->popup(btnEtc->mapToGlobal(QPoint(0, btnEtc->height()))); });

    pmTools = new QMenu(this);
    // Wraps a Tools command so the calendar takes focus before the command runs.
    auto calFirst = [this](auto f) {
        return [this, f] {
            tsMain->qelCalMain->setFocus();
            f();
        };
    };
    // The solar item passes "+" and the lunar item "-"; the month is redrawn only when the dialog
    // reports r_OK.
    auto mday = [this](const QString& gbn) {
        TdlgSchMDay d(this);
        d.d_Gbn = gbn;
        UF_ExecModal(&d);
        if (d.r_OK) tsMain->UP_ShowMonth(tsMain->qelCalMain->CalendarDate());
    };
    add(pmTools, "itmConv", QStringLiteral("자료 변환"),
        calFirst([this] { tsMain->UP_ExportMonth(); }), true);
    add(pmTools, "itmGoogleCal", QStringLiteral("구글캘린더 동기화"), calFirst([this] {
            TdlgGoogleCal d(dmMain, this);
            UF_ExecModal(&d);
            if (d.r_OK) tsMain->UP_ShowMonth(tsMain->qelCalMain->CalendarDate());
        }),
        true);
    add(pmTools, "itmIcsExport", QStringLiteral("iCalendar 내보내기"),
        calFirst([this] { UP_CmdExportIcs(this, *dmMain); }), true);
    add(pmTools, "itmIcsImport", QStringLiteral("iCalendar 가져오기"), calFirst([this] {
            if (UP_CmdImportIcs(this, *dmMain))
                tsMain->UP_ShowMonth(tsMain->qelCalMain->CalendarDate());
        }),
        true);
    // The sync control is parented to the window, adds its own items to Tools, and reports in
    // lbSync. Before syncing it requires an unlocked window and saved typed data; afterwards it
    // redraws the month.
    new TSyncControl(
        this, dmMain->dbMain, pmTools, lbSync,
        [this] { return !Locked() && UF_SaveTyped(TLeaveMode::Stay); },
        [this] { tsMain->UP_ShowMonth(tsMain->qelCalMain->CalendarDate()); });
    pmTools->addSeparator();
    // Batch registering and batch deleting share one dialog and are told apart by d_IsReg.
    auto batch = [this](bool AIsReg) {
        TdlgSchBatch d(this);
        d.d_IsReg = AIsReg;
        UF_ExecModal(&d);
        if (d.r_OK) tsMain->UP_ShowMonth(tsMain->qelCalMain->CalendarDate());
    };
    add(pmTools, "itmReg", QStringLiteral("일괄 등록"), calFirst([=] { batch(true); }), true);
    add(pmTools, "itmDel", QStringLiteral("일괄 삭제"), calFirst([=] { batch(false); }), true);
    pmTools->addSeparator();
    add(pmTools, "itmSolar", QStringLiteral("양력기념일"),
        calFirst([=] { mday(QStringLiteral("+")); }), true);
    add(pmTools, "itmLunar", QStringLiteral("음력기념일"),
        calFirst([=] { mday(QStringLiteral("-")); }), true);
    pmTools->addSeparator();
    add(pmTools, "itmPrt0", QStringLiteral("일별일정 인쇄"),
        calFirst([this] { UP_PrintSchedule(this, tsMain->qelCalMain); }), true);
    add(pmTools, "itmPrt4", QStringLiteral("일별일정(달력) 인쇄"),
        calFirst([this] { UP_PrintWall(this, tsMain->qelCalMain); }), true);
    add(pmTools, "itmPrt1", QStringLiteral("양력기념일 인쇄"),
        calFirst([this] { UP_PrintSchMDay(this, dmMain, QStringLiteral("+")); }), true);
    add(pmTools, "itmPrt2", QStringLiteral("음력기념일 인쇄"),
        calFirst([this] { UP_PrintSchMDay(this, dmMain, QStringLiteral("-")); }), true);
    add(pmTools, "itmPrt3", QStringLiteral("월간/주간일정 인쇄"), calFirst([this] {
            // the notes print as the user sees them
            if (!tsMain->UP_SaveNotes(QStringLiteral("A"))) return;
            UP_PrintSchYM(this, dmMain, tsMain->qelCalMain->Year(), tsMain->qelCalMain->Month(),
                          tsMain->WeekKey(0), tsMain->WeekKey(5));
        }),
        true);
    pmTools->addSeparator();
    add(pmTools, "itmSetWallSize", QStringLiteral("바탕화면등록 설정"),
        calFirst([this] { UP_WallSettings(this, tsMain->qelCalMain); }), true);
    add(pmTools, "itmSetColor", QStringLiteral("색상표 등록"), calFirst([this] {
            TdlgColorTable d(this);
            UF_ExecModal(&d);
        }),
        true);
}

// Searches Tools, then Etc, by object name; returns null when no action matches.
QAction* TfrmMain::MenuItem(const QString& AName) const {
    for (QMenu* m : {pmTools, pmEtc})
        for (QAction* a : m->actions())
            if (a->objectName() == AName) return a;
    return nullptr;
}

void TfrmMain::openUrl(const char* AScrambled) {
    UF_OpenWebPage(this, G_AppTitle, UF_DecodeSecret(QLatin1String(AScrambled)));
}

// Defaults to 1280×720 at the origin. The rectangle is fitted to the primary screen before use,
// and u_X…u_Height keep these bounds as the ones a later restore returns to.
void TfrmMain::readSettings() {
    TIniFile ini(UF_UserIniPath());
    const QString s = QStringLiteral("Setup");
    QRect r(ini.ReadInteger(s, QStringLiteral("Left"), 0),
            ini.ReadInteger(s, QStringLiteral("Top"), 0),
            ini.ReadInteger(s, QStringLiteral("Width"), 1280),
            ini.ReadInteger(s, QStringLiteral("Height"), 720));
    if (QScreen* sc = QGuiApplication::primaryScreen())
        r = UF_FitToDesktop(r, sc->availableGeometry());
    setGeometry(r);
    u_X = r.x();
    u_Y = r.y();
    u_Width = r.width();
    u_Height = r.height();
    G_AlertFin = ini.ReadBool(s, QStringLiteral("AlertFin"), true);
    G_FontName = ini.ReadString(s, QStringLiteral("FontName"), G_FontName);
    G_FontSize = ini.ReadInteger(s, QStringLiteral("FontSize"), G_FontSize);
    // Sizes outside 5..40 in the ini are pulled back into range.
    G_MonthSchSize =
        qBound(5, ini.ReadInteger(s, QStringLiteral("MonthSchSize"), G_MonthSchSize), 40);
    G_WeekSchSize = qBound(5, ini.ReadInteger(s, QStringLiteral("WeekSchSize"), G_WeekSchSize), 40);
    G_AlertBackup = ini.ReadBool(QStringLiteral("Backup"), QStringLiteral("AlertBackup"), false);
    tsMain->qelCalMain->SetUseFontStyle(ini.ReadBool(s, QStringLiteral("UseFontStyle"), true));
    // The pane flags are only stored here; the first showEvent acts on them.
    setProperty("startMonthOpen", ini.ReadBool(s, QStringLiteral("MonthVisible"), false));
    setProperty("startWeekOpen", ini.ReadBool(s, QStringLiteral("WeekVisible"), false));
    // Maximising here saves the fitted bounds as the ones to restore to.
    if (ini.ReadBool(s, QStringLiteral("Maximized"), false)) UP_ToggleMaximize();
}

// Shrinks a rectangle that is taller or wider than the desktop to the desktop's size and sets that
// axis's position to 0. For example, 1280×900 on a 1920×1040 area is kept, while 2000×720 becomes
// x 0, width 1920. A rectangle that fits in size is returned unchanged.
QRect UF_FitToDesktop(QRect ABounds, const QRect& ADesktop) {
    if (ADesktop.height() < ABounds.height())
        ABounds.setRect(ABounds.x(), 0, ABounds.width(), ADesktop.height());
    if (ADesktop.width() < ABounds.width())
        ABounds.setRect(0, ABounds.y(), ADesktop.width(), ABounds.height());
    return ABounds;
}

void TfrmMain::writeSettings() {
    TIniFile ini(UF_UserIniPath());
    const QString s = QStringLiteral("Setup");
    // While maximised, the saved bounds are the ones from before maximising, so the next start
    // restores to them and then maximises again.
    const QRect r = u_IsMaximized ? QRect(u_X, u_Y, u_Width, u_Height) : geometry();
    ini.BeginUpdate(); // one synced write, not seven
    ini.WriteInteger(s, QStringLiteral("Top"), r.y());
    ini.WriteInteger(s, QStringLiteral("Left"), r.x());
    ini.WriteInteger(s, QStringLiteral("Height"), r.height());
    ini.WriteInteger(s, QStringLiteral("Width"), r.width());
    ini.WriteBool(s, QStringLiteral("MonthVisible"), tsMain->MonthOpen());
    ini.WriteBool(s, QStringLiteral("WeekVisible"), tsMain->WeekOpen());
    ini.WriteBool(s, QStringLiteral("Maximized"), u_IsMaximized);
    ini.EndUpdate();
}

void TfrmMain::showEvent(QShowEvent* AEvent) {
    QWidget::showEvent(AEvent);
    // Runs once, and not while locked, so the show from unlocking does not reset the calendar or
    // toggle the panes again.
    if (u_Locked || u_Shown) return;
    u_Shown = true;
    layoutTitle();
    // dmMain may be null here, and then the palette step is skipped.
    if (dmMain) dmMain->UP_ApplyPalette();
    tsMain->qelCalMain->setFont(UF_Font(G_FontName, G_FontSize));
    tsMain->qelCalMain->SetFontColor(G_ClrText);
    tsMain->qelCalMain->SetFixedColor(G_ClrTitle);
    tsMain->UP_SetNoteFont(UF_Font(G_FontName, G_FontSize));
    // the first toggle opens exactly the panes that were open when the program ended
    if (property("startMonthOpen").toBool()) tsMain->UP_ToggleMonth();
    if (property("startWeekOpen").toBool()) tsMain->UP_ToggleWeek();
    // Key navigation is attached once, on the first show that counts.
    u_Nav->Attach();
    tsMain->UP_ShowMonth(UF_Today());
}

// The main colour fills the whole window and shows as the kFrame border around the layout.
void TfrmMain::paintEvent(QPaintEvent* AEvent) {
    QPainter p(this);
    p.fillRect(rect(), G_ClrMain);
    QWidget::paintEvent(AEvent);
    // Only the first paint goes on to the start-up check below.
    if (u_Painted) return;
    u_Painted = true;
    // The start-up benchmark measures the time to the first painted window:
    // it reads the stamp (steady clock, shared by all processes) from stdout.
    if (qEnvironmentVariableIsSet("LARKSPUR_QUIT_AFTER_PAINT")) UP_QuitAfterFirstPaint();
}

void TfrmMain::resizeEvent(QResizeEvent* AEvent) {
    QWidget::resizeEvent(AEvent);
    layoutTitle();
}

void TfrmMain::layoutTitle() {
    // Laid out right to left: Close 4 pixels from the edge, then Maximize, Minimize and Lock 1
    // pixel apart, a gap of a fifth of Lock's width, Etc, then the modules. With a title 1274
    // wide, Close lands at 1243, Maximize at 1215, Minimize at 1187, Lock at 1159, and Etc at 1159
    // − 5 − 60 = 1094.
    const int w = pnMain->width();
    int x = w - 4 - btnClose->width();
    btnClose->move(x, 2);
    for (QToolButton* b : {btnMaximize, btnMinimize, btnLock}) {
        x -= 1 + b->width();
        b->move(x, 2);
    }
    x -= btnLock->width() / 5 + btnEtc->width();
    btnEtc->move(x, 2);
    for (QToolButton* b : {btnWorkMan, btnTaxes, btnAcnt, btnAddr, btnDiary, btnSch}) {
        x -= 1 + b->width();
        b->move(x, 2);
    }
    lbVersion->setGeometry(w - 4 - 200, 32, 200, 14);
    // The sync label ends 4 pixels before the version label begins.
    lbSync->setGeometry(w - 4 - 200 - 420, 32, 416, 14);
    // The title image fills the width left of the logo; the logo is pinned right and kept beneath
    // the buttons.
    imgTitle->resize(std::max(0, w - imgLogo->width()), 48);
    imgLogo->move(w - imgLogo->width(), 0);
    imgLogo->lower();
    // The marker is moved after its button, because it is placed from the button's new position.
    UP_SetMenuMark();
}

// Marks Sch while the schedule page is current; otherwise it marks the module button whose name
// maps to the current form's name. A form that no button maps to leaves the mark on Sch.
void TfrmMain::UP_SetMenuMark() {
    QToolButton* b = btnSch;
    if (pgcMain->currentIndex() > 0) {
        const QString form = pgcMain->currentWidget()->objectName();
        for (QToolButton* m : {btnDiary, btnAddr, btnAcnt, btnTaxes, btnWorkMan})
            if (form == QStringLiteral("frm") + m->objectName().mid(3)) b = m;
    }
    // A 6-pixel bar that overlaps the bottom 4 pixels of the button.
    shMenu->setGeometry(b->x(), b->y() + b->height() - 4, b->width(), 6);
}

void TfrmMain::UP_OpenForm(const QString& AName, bool AModal) {
    // A non-modal request brings an already docked form of that name forward instead of creating
    // it twice. frmDiary is also sent an F5 key press.
    if (!AModal) {
        for (int i = 1; i < pgcMain->count(); ++i)
            if (pgcMain->widget(i)->objectName() == AName) {
                pgcMain->setCurrentIndex(i);
                UP_SetMenuMark();
                if (AName == QLatin1String("frmDiary")) {
                    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
                    QApplication::sendEvent(pgcMain->widget(i), &f5);
                }
                return;
            }
    }
    // Created by name through the form registry; null means no form is registered under that name.
    QWidget* form = UF_CreateForm(AName, this);
    if (!form) {
        UP_MsgError(this, G_AppTitle,
                    QStringLiteral("등록된 프로그램이 없습니다! [") + AName + QStringLiteral("]"));
        return;
    }
    // A modal request for a dialog runs it and deletes it. Anything else, including a modal
    // request for something that is not a dialog, is docked as a new page.
    if (auto* d = qobject_cast<QDialog*>(form); AModal && d) {
        UF_ExecModal(d);
        delete d;
        return;
    }
    pgcMain->addWidget(form);
    pgcMain->setCurrentWidget(form);
    form->show();
    form->setFocus();
    // The mark is updated whenever a docked page is destroyed.
    connect(form, &QObject::destroyed, this, [this] { UP_SetMenuMark(); });
    UP_SetMenuMark();
}

void TfrmMain::UM_Refresh(const QDate& ADate, const QString& ASchedule, const QString& ASolar,
                          const QString& ALunar, const QColor& AColor) {
    tsMain->UM_Refresh(ADate, ASchedule, ASolar, ALunar, AColor);
}

// Maximising is done by hand. The current bounds are saved, and both the minimum and maximum size
// are set to the screen's available area so the window cannot be sized away from it. Restoring
// lifts the limits and returns to the saved bounds.
void TfrmMain::UP_ToggleMaximize() {
    if (!u_IsMaximized) {
        u_X = x();
        u_Y = y();
        u_Width = width();
        u_Height = height();
        u_IsMaximized = true;
        QScreen* sc = screen() ? screen() : QGuiApplication::primaryScreen();
        // With no screen at all, a 1280×720 area is used.
        const QRect area = sc ? sc->availableGeometry() : QRect(0, 0, 1280, 720);
        setMinimumSize(area.size());
        setMaximumSize(area.size());
        setGeometry(area);
        btnMaximize->setIcon(maximizeGlyph(true));
    } else {
        u_IsMaximized = false;
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setMinimumSize(1024, 720);
        setGeometry(u_X, u_Y, u_Width, u_Height);
        btnMaximize->setIcon(maximizeGlyph(false));
    }
}

// Asks each holder of typed data to store it, in order: the notes, the open day dialog, then each
// docked page that is a TfrmChild. The first refusal stops the sequence, and a refusing page is
// brought to the front so the user sees why.
bool TfrmMain::UF_SaveTyped(TLeaveMode AMode) {
    if (!UF_LeaveStep(
            this, [this] { return tsMain->UP_SaveNotes(QStringLiteral("A")); }, AMode))
        return false;
    if (TdlgSchedule* d = tsMain->ScheduleDialog())
        if (!UF_LeaveStep(
                d, [d] { return d->UP_SaveData(false); }, AMode))
            return false;
    for (int i = 1; i < pgcMain->count(); ++i)
        if (auto* page = qobject_cast<TfrmChild*>(pgcMain->widget(i));
            page && !page->UF_Leave(AMode)) {
            pgcMain->setCurrentIndex(i);
            UP_SetMenuMark();
            return false;
        }
    return true;
}

void TfrmMain::UP_Lock() {
    // what was typed is stored before the program hides; when that fails
    // the user stays, with the text, and sees why
    if (!UF_SaveTyped(TLeaveMode::Stay)) return;
    // The Lock button's tag is 1 while locked and goes back to 0 on unlock.
    btnLock->setProperty("tag", 1);
    u_Locked = true;
    // The current page is remembered so unlocking can return to it.
    u_LockedPage = pgcMain->currentIndex();
    pgcMain->setCurrentIndex(0);
    // Docked pages and the day dialog are hidden along with the window and shown again on unlock.
    for (int i = 1; i < pgcMain->count(); ++i)
        pgcMain->widget(i)->hide();
    if (TdlgSchedule* d = tsMain->ScheduleDialog()) d->hide();
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        triMain->show();
    } else {
        // No notification area: a small window keeps the way back.
        auto* w = new QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
        w->setWindowTitle(G_AppTitle);
        auto* l = new QHBoxLayout(w);
        l->addWidget(new QLabel(QStringLiteral("잠겨 있습니다."), w));
        auto* b = new QPushButton(QStringLiteral("잠금 해제(&U)"), w);
        b->setObjectName(QStringLiteral("btnUnlock"));
        l->addWidget(b);
        connect(b, &QPushButton::clicked, this, &TfrmMain::UP_Unlock);
        // closing it is a request to come back, through the login
        w->installEventFilter(this);
        // Kept so that unlocking and the destructor can remove it.
        u_LockedWin = w;
        w->show();
    }
    hide();
}

// Does nothing unless the window is locked and the data module exists. The window comes back only
// when a password is entered and UF_CheckLoginFor accepts it; otherwise it stays locked and the
// function returns false.
bool TfrmMain::UP_Unlock() {
    if (!u_Locked || !dmMain) return false;
    const std::optional<QString> pw = dmMain->UF_TryGetBaseValue(this, true, 1);
    if (!pw || !UF_CheckLoginFor(*pw)) return false;
    show();
    triMain->hide();
    if (u_LockedWin) {
        u_LockedWin->removeEventFilter(this);
        u_LockedWin->deleteLater();
    }
    btnLock->setProperty("tag", 0);
    u_Locked = false;
    for (int i = 1; i < pgcMain->count(); ++i)
        pgcMain->widget(i)->show();
    // The remembered index is capped at the last page of the stack.
    pgcMain->setCurrentIndex(qMin(u_LockedPage, pgcMain->count() - 1));
    UP_SetMenuMark();
    if (TdlgSchedule* d = tsMain->ScheduleDialog()) d->show();
    return true;
}

bool TfrmMain::UF_ClosePage(QWidget* APage) {
    // the page's own leave step runs in its close; a refusal keeps it open
    if (!APage->close()) {
        pgcMain->setCurrentWidget(APage);
        UP_SetMenuMark();
        return false;
    }
    // The stack goes back to the schedule page before the page is deleted; the delete takes it out
    // of the stack and fires destroyed, which moves the mark.
    pgcMain->setCurrentIndex(0);
    delete APage;
    return true;
}

void TfrmMain::btnCloseClick() {
    // On a docked page, Close closes just that page. Only on the schedule page does it ask to
    // quit, when G_AlertFin is on, then close every page and finally the window.
    if (pgcMain->currentIndex() > 0) {
        if (UF_ClosePage(pgcMain->currentWidget())) btnSch->click();
        return;
    }
    if (G_AlertFin && UF_MsgYesNo(this, G_AppTitle, QStringLiteral("프로그램을 종료하시겠습니까?"),
                                  false) != C_IdYes)
        return;
    // Same loop as UF_PrepareData: page 1 is closed until none are left, or until one refuses.
    while (pgcMain->count() > 1)
        if (!UF_ClosePage(pgcMain->widget(1))) return;
    close();
}

void TfrmMain::closeEvent(QCloseEvent* AEvent) {
    // A close that arrives here with pages still docked is refused with a message, whatever
    // started it.
    if (dockedCount() > 0) {
        UP_MsgError(this, G_AppTitle,
                    QStringLiteral("\"일별일정/기념일\"을 제외한 나머지 탭을 닫고 종료하세요!\r\n"
                                   "( ※ 강제종료시 저장되지않은 자료는 손실됩니다! )"));
        AEvent->ignore();
        return;
    }
    if (!UF_LeaveStep(
            this, [this] { return tsMain->UP_SaveNotes(QStringLiteral("A")); }, TLeaveMode::Ask)) {
        AEvent->ignore();
        return;
    }
    // the day dialog's close runs its own leave step
    if (TdlgSchedule* d = tsMain->ScheduleDialog(); d && !d->close()) {
        AEvent->ignore();
        return;
    }
    // The backup prompt comes before the settings are written. UP_Backup returns nothing, so even
    // when it stops early the close goes on.
    if (G_AlertBackup) UP_Backup();
    writeSettings();
    AEvent->accept();
}

void TfrmMain::keyPressEvent(QKeyEvent* AEvent) {
    // F1 opens the help page. Alt+X is also handled here, for key presses that reach the window
    // itself.
    if (AEvent->key() == Qt::Key_F1 && AEvent->modifiers() == Qt::NoModifier) {
        openUrl(kHelpUrl);
        return;
    }
    if (AEvent->key() == Qt::Key_X && AEvent->modifiers() == Qt::AltModifier) {
        if (pgcMain->currentIndex() > 0) btnCloseClick();
        return;
    }
    QWidget::keyPressEvent(AEvent);
}

void TfrmMain::mousePressEvent(QMouseEvent* AEvent) {
    // Sizing starts only on a left press within kFrame pixels of an edge, and not while maximised.
    // u_SizeEdges records which edges follow the mouse.
    u_SizeEdges =
        u_IsMaximized ? Qt::Edges() : UF_EdgesAt(AEvent->position().toPoint(), size(), kFrame);
    if (u_SizeEdges && AEvent->button() == Qt::LeftButton) {
        u_SizeFrom = AEvent->globalPosition().toPoint();
        u_SizeBounds = geometry();
        return;
    }
    // Cleared for every other press, so a later move is not taken for sizing.
    u_SizeEdges = {};
    QWidget::mousePressEvent(AEvent);
}

void TfrmMain::mouseMoveEvent(QMouseEvent* AEvent) {
    if (u_SizeEdges) {
        // New bounds come from the bounds at the press plus the total mouse offset since then, and
        // are kept at least minimumSize.
        setGeometry(UF_ResizeBounds(u_SizeBounds, u_SizeEdges,
                                    AEvent->globalPosition().toPoint() - u_SizeFrom,
                                    minimumSize()));
        return;
    }
    const Qt::Edges e =
        u_IsMaximized ? Qt::Edges() : UF_EdgesAt(AEvent->position().toPoint(), size(), kFrame);
    // Top-left and bottom-right corners get the forward-diagonal cursor, the other two corners the
    // back-diagonal one; plain edges get horizontal or vertical, and the inside gets an arrow.
    const bool diagonalA =
        e == (Qt::LeftEdge | Qt::TopEdge) || e == (Qt::RightEdge | Qt::BottomEdge);
    const bool diagonalB =
        e == (Qt::RightEdge | Qt::TopEdge) || e == (Qt::LeftEdge | Qt::BottomEdge);
    setCursor(diagonalA                            ? Qt::SizeFDiagCursor
              : diagonalB                          ? Qt::SizeBDiagCursor
              : e & (Qt::LeftEdge | Qt::RightEdge) ? Qt::SizeHorCursor
              : e & (Qt::TopEdge | Qt::BottomEdge) ? Qt::SizeVerCursor
                                                   : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(AEvent);
}

void TfrmMain::mouseReleaseEvent(QMouseEvent* AEvent) {
    // Releasing any button ends sizing.
    u_SizeEdges = {};
    QWidget::mouseReleaseEvent(AEvent);
}

QRect TfrmMain::desktopArea() const {
    // The area of the window's own screen, else of the primary screen, else an empty rectangle.
    QScreen* sc = screen() ? screen() : QGuiApplication::primaryScreen();
    return sc ? sc->availableGeometry() : QRect();
}

bool TfrmMain::eventFilter(QObject* AObj, QEvent* AEvent) {
    // Closing the lock window becomes an unlock attempt; when the password is refused, the window
    // stays.
    if (AObj == u_LockedWin && AEvent->type() == QEvent::Close) {
        AEvent->ignore();
        UP_Unlock();
        return true;
    }
    const bool titleMouse =
        (AObj == pnMain || AObj == imgTitle || AObj == imgLogo) &&
        (AEvent->type() == QEvent::MouseButtonPress || AEvent->type() == QEvent::MouseMove ||
         AEvent->type() == QEvent::MouseButtonRelease);
    if (!titleMouse) return QWidget::eventFilter(AObj, AEvent);
    auto* m = static_cast<QMouseEvent*>(AEvent);
    const QPoint at = m->globalPosition().toPoint();
    // A drag starts on a left press over the title, unless maximised. u_DragFrom is the cursor's
    // offset from the window's top-left corner.
    if (AEvent->type() == QEvent::MouseButtonPress && !u_IsMaximized &&
        m->button() == Qt::LeftButton) {
        u_Dragging = true;
        u_DragFrom = at - pos();
        return true;
    }
    if (AEvent->type() == QEvent::MouseMove && u_Dragging) {
        // moved by hand, not by the window manager, so that it snaps to the screen's edges
        move(UF_SnapToEdges(QRect(at - u_DragFrom, frameGeometry().size()), desktopArea(),
                            kSnapPixels)
                 .topLeft());
        return true;
    }
    // A release ends any drag and is still passed on.
    if (AEvent->type() == QEvent::MouseButtonRelease) u_Dragging = false;
    return QWidget::eventFilter(AObj, AEvent);
}
