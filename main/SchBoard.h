#pragma once
#include "main/DayOff.h"
#include "schedule/ScheduleDlg.h"

#include <QDate>
#include <QFont>
#include <QPointer>
#include <QWidget>
#include <array>
#include <optional>

class QComboBox;
struct TMonthData;
class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class TQelCalendar;

// The first page of the main window: the month calendar with its notes.
class TSchBoard : public QWidget {
    Q_OBJECT
public:
    explicit TSchBoard(QWidget* AParent = nullptr);

    QFrame* pnCond;
    QSpinBox* edYear;
    QPushButton *btnPreYear, *btnNextYear, *btnPreMonth, *btnNextMonth;
    QComboBox* cbxMonth;
    QPushButton *btnToday, *btnFind, *btnShowDiary, *btnWall;
    QToolButton* btnMenu;
    TQelCalendar* qelCalMain;
    QPushButton *btnSchMonth, *btnSchWeek;
    QFrame *gxMonth, *gxWeek;
    // What the two note panes hold: built, with the notes of the month
    // shown, when one of them first opens; null before.
    QPushButton *btnSaveM = nullptr, *btnSaveW = nullptr;
    QPlainTextEdit* redMonth = nullptr;
    std::array<QLabel*, 6> lbWeek{};
    std::array<QPlainTextEdit*, 6> redWeek{};

    // False when the notes of the month shown could not be saved: the board
    // stays on that month with the text intact.
    bool UP_ShowMonth(const QDate& ADate);
    // "A" both silently, "M" month note, "W" week notes (with a message);
    // false when saving failed (the texts stay for another try).
    bool UP_SaveNotes(const QString& AKind);
    void UP_ShowSchedule(const QDate& ADate);
    void UM_Refresh(const QDate& ADate, const QString& ASchedule, const QString& ASolar,
                    const QString& ALunar, const QColor& AColor);
    void UP_ExportMonth();
    void btnShowDiaryClick();
    void btnFindClick();
    // Opens or closes a note pane.
    void UP_ToggleMonth();
    void UP_ToggleWeek();
    // The font of the note editors, now and when they are built.
    void UP_SetNoteFont(const QFont& AFont);
    bool MonthOpen() const { return u_MonthOpen; }
    bool WeekOpen() const { return u_WeekOpen; }
    TdlgSchedule* ScheduleDialog() const { return u_Schedule; }
    QString WeekKey(int ARow) const { return u_WeekKeys[size_t(ARow)]; }

    // The main window that holds the board (for the pane sizes).
    QWidget* u_Main = nullptr;

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void buildBar();
    void buildPanes();
    void buildNotes();
    void showNotes();                        // the notes of the month shown into the built panes
    void putNotes(const TMonthData& AMonth); // into the built panes' editors
    void navigate(int ADelta, bool AYears);
    void yearOrMonthChosen();
    void setPane(QFrame* APane, bool AOpen, int APercent);
    void calKeyDown(int& AKey, Qt::KeyboardModifiers AShift);
    void showShownMonthInControls();
    TLunarOf lunarConverter() const;

    int u_Busy = 0; // the year edit's tag: controls do not react meanwhile
    int u_ShownYear = 0;
    QString u_MonthKey; // of the month shown, which its note is saved under
    bool u_MonthOpen = false, u_WeekOpen = false;
    std::array<QString, 6> u_WeekKeys;
    std::array<int, 6> u_WeekNums{};
    std::optional<QFont> u_NoteFont;
    QPointer<TdlgSchedule> u_Schedule;
};

// The three marker pictures of the calendar (10 x 11): diary, cash book, bills.
QPixmap UF_MarkerPicture(int AKind);
