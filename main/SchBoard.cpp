/*
 * Shows one month on a calendar, with a bar of year and month controls above it and two
 * collapsible note panes beside it: one note for the month and one for each of six weeks.
 * UP_ShowMonth is the central path. It first runs a leave step that stores unsaved notes, then
 * points the calendar at the month, derives the month key and six week keys from the grid's first
 * date, and loads the schedules, holidays and markers for every visible day. The note panes are
 * built only when one first opens; until then redMonth is null, so notes are neither loaded nor
 * saved. The u_Busy counter keeps the code's own control changes from starting another month
 * switch. A single modeless schedule dialog is created on demand and sends its edits back through
 * UM_Refresh.
 */
#include "main/SchBoard.h"

#include "calendar/QelCalendar.h"
#include "calendar/WallSize.h"
#include "core/ExportFile.h"
#include "core/GridPage.h"
#include "core/LeaveStep.h"
#include "core/MainDM.h"
#include "core/WindowSave.h"
#include "core/lib/Clock.h"
#include "core/lib/Cp949.h"
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"
#include "main/BoardData.h"
#include "main/BoardRules.h"
#include "main/DayOff.h"
#include "modules/diary/DiaryDlg.h"
#include "schedule/SchFindDlg.h"
#include "schedule/ScheduleDlg.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>

namespace {

// Palettes, not style sheets: a style sheet costs the start-up a style of its own.
void setColor(QWidget* AWidget, QPalette::ColorRole ARole, const QColor& AColor) {
    // QPalette::setColor with a role and no group sets that role for every colour group, so the
    // widget looks the same whether active, inactive or disabled.
    QPalette p = AWidget->palette();
    p.setColor(ARole, AColor);
    AWidget->setPalette(p);
}

// A child keeps the colour of ARole it had before its parent's changed.
void keepColor(QWidget* AChild, QPalette::ColorRole ARole, const QPalette& AWas) {
    // Writing the role into the child's palette for all three groups makes it the child's own
    // setting, so the parent's new colour no longer propagates to it.
    QPalette p = AChild->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setBrush(g, ARole, AWas.brush(g, ARole));
    AChild->setPalette(p);
}

// The grey line around a pane, from its first opening on.
class TPaneBorder : public QObject {
public:
    static void UP_Add(QWidget* APane) {
        // setPane calls this on every opening, so the property guard keeps it to one filter per
        // pane.
        if (APane->property("bordered").toBool()) return;
        APane->setProperty("bordered", true);
        // The one-pixel margin leaves room for the line, so the pane's children do not cover it.
        APane->setContentsMargins(1, 1, 1, 1);
        // The filter is parented to the pane and is deleted with it.
        APane->installEventFilter(new TPaneBorder(APane));
    }

private:
    explicit TPaneBorder(QObject* APane) : QObject(APane) {}

protected:
    // The event is never consumed: returning false lets the pane handle its paint event as usual.
    bool eventFilter(QObject* AObj, QEvent* AEvent) override {
        if (AEvent->type() == QEvent::Paint) {
            auto* pane = static_cast<QWidget*>(AObj);
            QPainter p(pane);
            p.setPen(QColor(0xC0, 0xC0, 0xC0));
            // The rectangle is shrunk by one on the right and bottom so those edges fall inside
            // the widget. A 200×100 pane draws from (0,0) to (199,99).
            p.drawRect(pane->rect().adjusted(0, 0, -1, -1));
        }
        return false;
    }
};

// Builds an unframed, non-wrapping editor whose viewport takes the background colour in its
// Window, Base and Button roles.
QPlainTextEdit* noteEditor(QWidget* parent, const QColor& back) {
    auto* ed = new QPlainTextEdit(parent);
    ed->setLineWrapMode(QPlainTextEdit::NoWrap);
    ed->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ed->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ed->setFrameShape(QFrame::NoFrame);
    for (QPalette::ColorRole r : {QPalette::Window, QPalette::Base, QPalette::Button})
        setColor(ed->viewport(), r, back);
    // the corner between the scroll bars, not the bars
    const QPalette was = ed->palette();
    setColor(ed, QPalette::Window, back);
    for (QScrollBar* b : {ed->verticalScrollBar(), ed->horizontalScrollBar()})
        keepColor(b, QPalette::Window, was);
    return ed;
}

// Defaults to 21×23. Tab focus only, so clicking one of these buttons leaves the focus where it
// was.
QPushButton* smallButton(const QString& text, QWidget* parent, int width = 21) {
    auto* b = new QPushButton(text, parent);
    b->setFixedSize(width, 23);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}
} // namespace

// The marker kind picks a colour, with 1 to 3 mapped to indexes 0 to 2. qBound clamps values
// outside that range: kind 0 uses index 0 and kind 5 uses index 2.
QPixmap UF_MarkerPicture(int AKind) {
    static const QColor colors[3] = {QColor(0x33, 0x66, 0xCC), QColor(0x22, 0x99, 0x44),
                                     QColor(0xDD, 0x55, 0x22)};
    QPixmap pm(10, 11);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(colors[qBound(0, AKind - 1, 2)].darker(130));
    p.setBrush(colors[qBound(0, AKind - 1, 2)]);
    // The half-pixel offset keeps the one-pixel outline sharp inside the 10×11 pixmap.
    p.drawRoundedRect(QRectF(0.5, 0.5, 9, 10), 2, 2);
    return pm;
}

// The bar goes on top. Below it, left to right, are the month pane, its toggle strip, the calendar
// taking all spare width, the week toggle strip and the week pane. Both panes start closed.
TSchBoard::TSchBoard(QWidget* AParent) : QWidget(AParent) {
    buildBar();
    buildPanes();
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(pnCond);
    auto* h = new QHBoxLayout;
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    h->addWidget(gxMonth);
    h->addWidget(btnSchMonth);
    h->addWidget(qelCalMain, 1);
    h->addWidget(btnSchWeek);
    h->addWidget(gxWeek);
    v->addLayout(h, 1);
    setPane(gxMonth, false, G_MonthSchSize);
    setPane(gxWeek, false, G_WeekSchSize);
}

void TSchBoard::buildBar() {
    pnCond = new QFrame(this);
    pnCond->setFixedHeight(35);
    pnCond->setAutoFillBackground(true);
    auto* h = new QHBoxLayout(pnCond);
    h->setContentsMargins(6, 4, 5, 4);
    h->setSpacing(1);
    btnPreYear = smallButton(QStringLiteral("◀"), pnCond);
    edYear = new QSpinBox(pnCond);
    // The spin box has no arrows; the ◀ ▶ buttons beside it do the stepping.
    edYear->setRange(1, 9999);
    edYear->setButtonSymbols(QAbstractSpinBox::NoButtons);
    edYear->setAlignment(Qt::AlignCenter);
    edYear->setFixedWidth(43);
    btnNextYear = smallButton(QStringLiteral("▶"), pnCond);
    btnPreMonth = smallButton(QStringLiteral("◀"), pnCond);
    cbxMonth = new QComboBox(pnCond);
    // Combo index 0 to 11 stands for months 1 to 12; every reader adds one.
    for (int m = 1; m <= 12; ++m)
        cbxMonth->addItem(QStringLiteral("%1월").arg(m));
    cbxMonth->setMaxVisibleItems(12);
    cbxMonth->setProperty("keepKeys", true);
    btnNextMonth = smallButton(QStringLiteral("▶"), pnCond);
    for (QWidget* w : {static_cast<QWidget*>(btnPreYear), static_cast<QWidget*>(edYear),
                       static_cast<QWidget*>(btnNextYear)})
        h->addWidget(w);
    h->addSpacing(8);
    for (QWidget* w : {static_cast<QWidget*>(btnPreMonth), static_cast<QWidget*>(cbxMonth),
                       static_cast<QWidget*>(btnNextMonth)})
        h->addWidget(w);
    h->addStretch(1);
    btnToday = new QPushButton(QStringLiteral("오늘로 이동(&T)"), pnCond);
    btnFind = new QPushButton(QStringLiteral("일정찾기(&F)"), pnCond);
    btnShowDiary = new QPushButton(QStringLiteral("일기보기(&D)"), pnCond);
    btnWall = new QPushButton(QStringLiteral("바탕화면등록(&B)"), pnCond);
    btnMenu = UF_MenuButton(pnCond);
    for (QWidget* w : {static_cast<QWidget*>(btnToday), static_cast<QWidget*>(btnFind),
                       static_cast<QWidget*>(btnShowDiary), static_cast<QWidget*>(btnWall),
                       static_cast<QWidget*>(btnMenu)})
        h->addWidget(w);
    // The calendar gets the focus before the wallpaper is made from it.
    connect(btnWall, &QPushButton::clicked, this, [this] {
        qelCalMain->setFocus();
        UP_SetWallpaper(this, qelCalMain);
    });

    // Each arrow goes through navigate and then UP_ShowMonth, so unsaved notes are handled before
    // the month changes.
    connect(btnPreYear, &QPushButton::clicked, this, [this] { navigate(-1, true); });
    connect(btnNextYear, &QPushButton::clicked, this, [this] { navigate(1, true); });
    connect(btnPreMonth, &QPushButton::clicked, this, [this] { navigate(-1, false); });
    connect(btnNextMonth, &QPushButton::clicked, this, [this] { navigate(1, false); });
    connect(btnShowDiary, &QPushButton::clicked, this, &TSchBoard::btnShowDiaryClick);
    connect(btnFind, &QPushButton::clicked, this, &TSchBoard::btnFindClick);
    connect(btnToday, &QPushButton::clicked, this, [this] {
        qelCalMain->setFocus();
        UP_ShowMonth(UF_Today());
    });
    // This also fires when code sets the index; yearOrMonthChosen ignores it while u_Busy is
    // raised.
    connect(cbxMonth, &QComboBox::currentIndexChanged, this, [this] { yearOrMonthChosen(); });
    // Leaving the year field without changing it starts no reload, because the value still equals
    // the year last shown.
    connect(edYear, &QSpinBox::editingFinished, this, [this] {
        if (edYear->value() != u_ShownYear) yearOrMonthChosen();
    });
}

// The modal diary dialog opens on the calendar's selected day. Only an accepted dialog reloads the
// month.
void TSchBoard::btnShowDiaryClick() {
    TdlgDiary dlg(dmMain, this);
    dlg.dteDate->setDate(qelCalMain->CalendarDate());
    UF_ExecModal(&dlg);
    // the day's diary marker follows what was written
    if (dlg.r_OK) UP_ShowMonth(qelCalMain->CalendarDate());
}

// The search dialog is modal; a cancelled search leaves the board as it was.
void TSchBoard::btnFindClick() {
    qelCalMain->setFocus();
    TdlgSchFind dlg(this);
    UF_ExecModal(&dlg);
    // the chosen day's month, with the day selected
    if (dlg.r_OK) UP_ShowMonth(dlg.r_Date);
}

// Builds the calendar and the two pane frames. The three marker pictures feed the calendar's
// bitmaps 1 to 3.
void TSchBoard::buildPanes() {
    qelCalMain = new TQelCalendar(this);
    qelCalMain->SetFixedHeight(20);
    qelCalMain->SetVisibleLunar(true);
    qelCalMain->SetBitmap1(UF_MarkerPicture(1));
    qelCalMain->SetBitmap2(UF_MarkerPicture(2));
    qelCalMain->SetBitmap3(UF_MarkerPicture(3));
    qelCalMain->setProperty("keepKeys", true);
    connect(qelCalMain, &TQelCalendar::OnDblClick, this,
            [this] { UP_ShowSchedule(qelCalMain->CalendarDate()); });
    // The key arrives by reference: calKeyDown sets it to 0 when the board has handled it.
    connect(qelCalMain, &TQelCalendar::OnKeyDown, this,
            [this](int& key, Qt::KeyboardModifiers shift) { calKeyDown(key, shift); });

    // The strips are 15 px wide and stretch to the full height; each click toggles its pane.
    btnSchMonth = new QPushButton(this);
    btnSchMonth->setFixedWidth(15);
    btnSchMonth->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    btnSchMonth->setToolTip(QStringLiteral("월간 일정"));
    btnSchWeek = new QPushButton(this);
    btnSchWeek->setFixedWidth(15);
    btnSchWeek->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    btnSchWeek->setToolTip(QStringLiteral("주간 일정"));
    connect(btnSchMonth, &QPushButton::clicked, this, &TSchBoard::UP_ToggleMonth);
    connect(btnSchWeek, &QPushButton::clicked, this, &TSchBoard::UP_ToggleWeek);

    // the panes' frames only: what they hold is built when one first opens
    gxMonth = new QFrame(this);
    gxMonth->setObjectName(QStringLiteral("gxMonth"));
    gxWeek = new QFrame(this);
    gxWeek->setObjectName(QStringLiteral("gxWeek"));
}

// Runs at most once, since redMonth is set on the first run. It builds both panes together, so
// opening either one makes all notes available.
void TSchBoard::buildNotes() {
    if (redMonth) return;
    auto caption = [this](QFrame* pane, const QString& name, const QString& text,
                          QPushButton*& save) {
        auto* cap = new QFrame(pane);
        cap->setObjectName(name);
        cap->setFixedHeight(24);
        // The caption's palette is taken before the title colour, so the save button can keep the
        // earlier window colour.
        const QPalette was = cap->palette();
        setColor(cap, QPalette::Window, G_ClrTitle);
        cap->setAutoFillBackground(true);
        auto* h = new QHBoxLayout(cap);
        h->setContentsMargins(4, 1, 2, 1);
        h->addWidget(new QLabel(text, cap), 1);
        save = new QPushButton(QStringLiteral("저장"), cap);
        keepColor(save, QPalette::Window, was); // its outline follows the window colour
        save->setFixedSize(44, 21);
        // The save button stays disabled until its text changes. Filling the editors from code
        // also fires textChanged, so every loader disables the buttons again afterwards.
        save->setEnabled(false);
        h->addWidget(save);
        return cap;
    };
    auto* mv = new QVBoxLayout(gxMonth);
    mv->setContentsMargins(0, 0, 0, 0);
    mv->setSpacing(0);
    mv->addWidget(
        caption(gxMonth, QStringLiteral("pnMonth"), QStringLiteral(" 월간 일정"), btnSaveM));
    redMonth = noteEditor(gxMonth, QColor(0xFF, 0xFF, 0xF2));
    mv->addWidget(redMonth, 1);
    connect(redMonth, &QPlainTextEdit::textChanged, this, [this] { btnSaveM->setEnabled(true); });
    connect(btnSaveM, &QPushButton::clicked, this, [this] { UP_SaveNotes(QStringLiteral("M")); });

    auto* wv = new QVBoxLayout(gxWeek);
    wv->setContentsMargins(0, 0, 0, 0);
    wv->setSpacing(0);
    wv->addWidget(
        caption(gxWeek, QStringLiteral("pnWeek"), QStringLiteral(" 주간 일정"), btnSaveW));
    // Six rows match the six weeks of the calendar grid. Each row is a bold week-number label and
    // an editor, and the editor background alternates between two colours starting with row 0.
    for (int r = 0; r < 6; ++r) {
        auto* row = new QWidget(gxWeek);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(0);
        lbWeek[size_t(r)] = new QLabel(row);
        lbWeek[size_t(r)]->setFixedWidth(20);
        lbWeek[size_t(r)]->setAlignment(Qt::AlignCenter);
        QFont bold; // the board's font, in bold
        bold.setBold(true);
        lbWeek[size_t(r)]->setFont(bold);
        setColor(lbWeek[size_t(r)], QPalette::Window, G_ClrTitle);
        lbWeek[size_t(r)]->setAutoFillBackground(true);
        redWeek[size_t(r)] =
            noteEditor(row, r % 2 == 0 ? QColor(0xF2, 0xFF, 0xFF) : QColor(0xFF, 0xFF, 0xF2));
        h->addWidget(lbWeek[size_t(r)]);
        h->addWidget(redWeek[size_t(r)], 1);
        wv->addWidget(row, 1);
        connect(redWeek[size_t(r)], &QPlainTextEdit::textChanged, this,
                [this] { btnSaveW->setEnabled(true); });
    }
    connect(btnSaveW, &QPushButton::clicked, this, [this] { UP_SaveNotes(QStringLiteral("W")); });
    // A font chosen before the panes existed is applied now.
    if (u_NoteFont) UP_SetNoteFont(*u_NoteFont);
    showNotes(); // of the month shown
}

// Fills the panes for the month already shown, loading notes only. It does nothing before the
// panes exist or before any month has been shown, when the month key is still empty.
void TSchBoard::showNotes() {
    if (!redMonth || u_MonthKey.isEmpty()) return;
    ++u_Busy;
    for (int r = 0; r < 6; ++r)
        lbWeek[size_t(r)]->setText(QString::number(u_WeekNums[size_t(r)]));
    try {
        TMonthData m;
        UP_LoadMonthNotes(dmMain->dbMain, u_MonthKey, u_WeekKeys, m);
        putNotes(m);
    } catch (const std::exception& e) {
        UP_ShowDbError(this, e);
    }
    btnSaveM->setEnabled(false);
    btnSaveW->setEnabled(false);
    --u_Busy;
}

// Each week editor takes the note stored under the week key of its row.
void TSchBoard::putNotes(const TMonthData& AMonth) {
    redMonth->setPlainText(UF_EditorText(AMonth.MonthNote));
    for (int r = 0; r < 6; ++r)
        redWeek[size_t(r)]->setPlainText(
            UF_EditorText(AMonth.WeekNotes.value(u_WeekKeys[size_t(r)])));
}

// The font is kept even while no panes exist, so buildNotes can apply it later.
void TSchBoard::UP_SetNoteFont(const QFont& AFont) {
    u_NoteFont = AFont;
    if (!redMonth) return;
    redMonth->setFont(AFont);
    for (QPlainTextEdit* e : redWeek)
        e->setFont(AFont);
}

// The open width is a percentage of the main window's width, or of the board's when u_Main is
// unset, less 32, and never under 1. For example, a width of 1032 at 25 percent gives (1032 − 32)
// × 25 / 100 = 250. A closed pane shrinks to one pixel, its children are hidden and it takes no
// focus.
void TSchBoard::setPane(QFrame* APane, bool AOpen, int APercent) {
    const int mainWidth = u_Main ? u_Main->width() : width();
    if (AOpen) {
        APane->setFixedWidth(std::max(1, int((mainWidth - 32) * APercent / 100)));
        TPaneBorder::UP_Add(APane);
        APane->setFocusPolicy(Qt::TabFocus);
    } else {
        APane->setFixedWidth(1);
        APane->setFocusPolicy(Qt::NoFocus);
    }
    for (QWidget* w : APane->findChildren<QWidget*>())
        w->setVisible(AOpen);
}

// The notes are built before setPane, so their widgets exist when setPane makes the pane's
// children visible.
void TSchBoard::UP_ToggleMonth() {
    u_MonthOpen = !u_MonthOpen;
    if (u_MonthOpen) buildNotes();
    setPane(gxMonth, u_MonthOpen, G_MonthSchSize);
}

void TSchBoard::UP_ToggleWeek() {
    u_WeekOpen = !u_WeekOpen;
    if (u_WeekOpen) buildNotes();
    setPane(gxWeek, u_WeekOpen, G_WeekSchSize);
}

// Open panes are resized with the board to keep their percentage; closed panes stay one pixel
// wide.
void TSchBoard::resizeEvent(QResizeEvent* AEvent) {
    QWidget::resizeEvent(AEvent);
    if (u_MonthOpen) setPane(gxMonth, true, G_MonthSchSize);
    if (u_WeekOpen) setPane(gxWeek, true, G_WeekSchSize);
}

// Steps from the calendar's current year and month by ADelta months, or by ADelta years when
// AYears is set.
void TSchBoard::navigate(int ADelta, bool AYears) {
    qelCalMain->setFocus();
    UP_ShowMonth(UF_NavigateDate(qelCalMain->Year(), qelCalMain->Month(), ADelta, AYears));
}

void TSchBoard::yearOrMonthChosen() {
    if (u_Busy) return;
    // The chosen month opens on its first day.
    UP_ShowMonth(QDate(edYear->value(), cbxMonth->currentIndex() + 1, 1));
}

// Ctrl with T, F, D or B clicks the matching bar button, like its mnemonic. The key is consumed
// even when the button is disabled. Ctrl with any other key, or any other modifier, is left to the
// calendar.
void TSchBoard::calKeyDown(int& AKey, Qt::KeyboardModifiers AShift) {
    const QDate cur = qelCalMain->CalendarDate();
    if (AShift == Qt::ControlModifier) {
        QPushButton* b = AKey == Qt::Key_T   ? btnToday
                         : AKey == Qt::Key_F ? btnFind
                         : AKey == Qt::Key_D ? btnShowDiary
                         : AKey == Qt::Key_B ? btnWall
                                             : nullptr;
        if (b) {
            AKey = 0;
            if (b->isEnabled()) b->click();
        }
        return;
    }
    if (AShift != Qt::NoModifier) return;
    // Left on the grid's first date, or PageUp, moves to the previous month. Right on the last
    // date, or PageDown, moves to the next one.
    if (AKey == Qt::Key_PageUp || (AKey == Qt::Key_Left && cur == qelCalMain->StartDate())) {
        AKey = 0;
        navigate(-1, false);
    } else if (AKey == Qt::Key_PageDown ||
               (AKey == Qt::Key_Right && cur == qelCalMain->EndDate())) {
        AKey = 0;
        navigate(1, false);
    } else if (AKey == Qt::Key_Return || AKey == Qt::Key_Enter) {
        AKey = 0;
        UP_ShowSchedule(cur);
    }
}

TLunarOf TSchBoard::lunarConverter() const {
    // The lambda captures the calendar pointer, not the board.
    return [cal = qelCalMain](const QDate& ADate) { return cal->Lunar()->GetLunarI(ADate); };
}

// Puts the shown year and month back into the controls, for example after a month switch was
// refused. u_Busy stops the combo's index signal from starting another switch.
void TSchBoard::showShownMonthInControls() {
    ++u_Busy;
    edYear->setValue(qelCalMain->Year());
    cbxMonth->setCurrentIndex(qelCalMain->Month() - 1);
    --u_Busy;
}

bool TSchBoard::UP_ShowMonth(const QDate& ADate) {
    // Kind "A" saves both kinds of notes without the success message. When the notes cannot be
    // stored and the user stays, the controls go back to the month still shown and the result is
    // false.
    if (!UF_LeaveStep(
            this, [this] { return UP_SaveNotes(QStringLiteral("A")); }, TLeaveMode::Stay)) {
        showShownMonthInControls();
        return false;
    }
    ++u_Busy;
    // The editors are emptied first, so a failed load leaves no text from the previous month.
    if (redMonth) {
        redMonth->clear();
        for (QPlainTextEdit* e : redWeek)
            e->clear();
    }
    qelCalMain->SetYear(ADate.year());
    qelCalMain->SetMonth(ADate.month());
    qelCalMain->ClearText();
    edYear->setValue(ADate.year());
    u_ShownYear = ADate.year();
    cbxMonth->setCurrentIndex(ADate.month() - 1);
    qelCalMain->GoToDate(ADate);
    // from and to are the first and last dates of the calendar grid, which can include days of the
    // months before and after.
    const QDate from = qelCalMain->StartDate(), to = qelCalMain->EndDate();
    u_MonthKey = UF_MonthKey(ADate.year(), ADate.month());
    for (int r = 0; r < 6; ++r) {
        // Row r starts 7 × r days after the grid's first date; row 2 starts at from + 14.
        // UF_WeekKey also gives the row's week number.
        u_WeekKeys[size_t(r)] = UF_WeekKey(from.addDays(7 * r), &u_WeekNums[size_t(r)]);
        if (redMonth) lbWeek[size_t(r)]->setText(QString::number(u_WeekNums[size_t(r)]));
    }
    try {
        const TLunarOf lunarOf = lunarConverter();
        // the notes when their panes have been built, else when one opens
        const TMonthData m = UF_LoadMonth(dmMain->dbMain, from, to,
                                          redMonth ? u_MonthKey : QString(), u_WeekKeys, lunarOf);
        const QDate today = UF_Today();
        // Substitute holidays are worked out once for the whole grid, not once per day.
        const QSet<QDate> substitutes = UF_SubstituteHolidaysBetween(from, to, lunarOf);
        for (QDate x = from; x <= to; x = x.addDays(1)) {
            TQelData d = qelCalMain->GetData(x);
            const auto sch = m.Sch.constFind(x);
            // A day with no marker entry gets three false flags.
            const std::array<bool, 3> marks = m.Marks.value(x, {false, false, false});
            UP_FillDayRecord(d, x, today, lunarOf, m.HDay, sch == m.Sch.cend() ? nullptr : &*sch,
                             marks.data(), &substitutes);
            qelCalMain->SetData(x, d);
        }
        if (redMonth) putNotes(m);
    } catch (const std::exception& e) {
        UP_ShowDbError(this, e);
    }
    if (redMonth) {
        btnSaveM->setEnabled(false);
        btnSaveW->setEnabled(false);
    }
    --u_Busy;
    qelCalMain->update();
    qelCalMain->setFocus();
    return true;
}

// AKind "M" stores only the month note, "W" only the week notes, and any other kind both. Only
// editors whose save button is enabled, meaning text was typed since the last load or save, are
// written. For example, "M" with both panes edited writes the month note and leaves the week
// button enabled. The result is true when nothing needed storing.
bool TSchBoard::UP_SaveNotes(const QString& AKind) {
    if (!redMonth) return true; // nothing could be typed yet
    const bool month = btnSaveM->isEnabled() && AKind != QLatin1String("W");
    const bool weeks = btnSaveW->isEnabled() && AKind != QLatin1String("M");
    if ((!month && !weeks) || u_MonthKey.isEmpty()) return true; // no month shown yet
    TDatabase& db = dmMain->dbMain;
    const auto write = [&] {
        if (month) UP_WriteMonthNote(db, u_MonthKey, UF_StoredText(redMonth->toPlainText()));
        if (weeks) {
            std::array<QString, 6> texts;
            for (size_t r = 0; r < texts.size(); ++r)
                texts[r] = UF_StoredText(redWeek[r]->toPlainText());
            UP_WriteWeekNotes(db, u_WeekKeys, texts);
        }
    };
    // When the writes fail, the result is false and the buttons stay enabled, so a leave step can
    // keep the user on the unsaved text.
    if (!UF_SaveWrites(this, G_AppTitle, db, write, [this] { dmMain->UP_UpdateDateTime(this); }))
        return false;
    if (month) btnSaveM->setEnabled(false);
    if (weeks) btnSaveW->setEnabled(false);
    // Only explicit saves confirm with a message; the silent kind "A" is used when the month
    // changes.
    if (AKind != QLatin1String("A"))
        UP_MsgInfo(this, G_AppTitle, QStringLiteral("저장 되었습니다!"));
    return true;
}

// One modeless dialog is created on first use, owned by the top-level window, and reused
// afterwards. Days outside the grid only bring it to the front without loading that day's data.
void TSchBoard::UP_ShowSchedule(const QDate& ADate) {
    if (!u_Schedule) {
        u_Schedule = new TdlgSchedule(window());
        u_Schedule->SetMemoFont(qelCalMain->font());
        u_Schedule->OnRefresh = [this](const QDate& d, const QString& s, const QString& so,
                                       const QString& lu,
                                       const QColor& c) { UM_Refresh(d, s, so, lu, c); };
        u_Schedule->ShowModeless();
    }
    u_Schedule->raise();
    u_Schedule->activateWindow();
    if (ADate >= qelCalMain->StartDate() && ADate <= qelCalMain->EndDate()) {
        const TQelData d = qelCalMain->GetData(ADate);
        // the computed "대체공휴일" line is no anniversary of the date
        const QString solar =
            UF_StoredSolarText(d.Text1, UF_IsSubstituteHoliday(ADate, lunarConverter()));
        if (!u_Schedule->UM_View(ADate, qelCalMain->Lunar()->GetLunarI(ADate), d.Text3, solar,
                                 d.Text2, d.BGColor))
            qelCalMain->GoToDate(u_Schedule->u_Date); // show which day's text is still held
    }
}

void TSchBoard::UM_Refresh(const QDate& ADate, const QString& ASchedule, const QString& ASolar,
                           const QString& ALunar, const QColor& AColor) {
    // Dates outside the shown grid are ignored, because the calendar holds no record for them.
    if (ADate < qelCalMain->StartDate() || ADate > qelCalMain->EndDate()) return;
    ++u_Busy;
    TQelData d = qelCalMain->GetData(ADate);
    d.Text3 = ASchedule;
    // The solar line is rebuilt together with the computed substitute-holiday flag, the opposite
    // of the stripping done in UP_ShowSchedule.
    d.Text1 = UF_SolarDayText(ASolar, UF_IsSubstituteHoliday(ADate, lunarConverter()));
    d.Text2 = ALunar;
    d.BGColor = AColor;
    qelCalMain->SetData(ADate, d);
    --u_Busy;
}

// Writes the 42 grid days, with their lunar dates, to a text file encoded as CP949. An empty file
// name means the user cancelled. A failed write ends without the completion message.
void TSchBoard::UP_ExportMonth() {
    qelCalMain->setFocus();
    const QString file = UF_AskExportFile(
        this, QStringLiteral("자료 변환"),
        UF_MonthExportName(edYear->value(), cbxMonth->currentIndex() + 1),
        QStringLiteral("Text File (*.txt);;All Files (*.*)"), QStringLiteral("txt"),
        [](const QString& AChosen) {
            return u'"' + AChosen +
                   QStringLiteral("\" 파일이 존재합니다.\r\n기존 파일을 삭제하시겠습니까?");
        });
    if (file.isEmpty()) return;
    std::array<TQelData, 42> days;
    std::array<int, 42> lunar{};
    for (int j = 0; j < 42; ++j) {
        const QDate x = qelCalMain->StartDate().addDays(j);
        days[size_t(j)] = qelCalMain->GetData(x);
        lunar[size_t(j)] = qelCalMain->Lunar()->GetLunarI(x);
    }
    if (!UF_WriteFileSafely(
            this, QStringLiteral("자료 변환"), file,
            Cp949::encode(UF_MonthExportText(days, qelCalMain->StartDate(), lunar))))
        return;
    UP_MsgInfo(this, QStringLiteral("자료 변환"), QStringLiteral("자료변환이 완료되었습니다!"));
}
