// The main window's backup and restore commands.
#include "calendar/QelCalendar.h"
#include "core/AppInit.h"
#include "core/LeaveStep.h"
#include "core/MainDM.h"
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"
#include "main/MainFrm.h"
#include "main/SchBoard.h"
#include "schedule/ScheduleDlg.h"
#include "tools/BackupDlg.h"
#include "tools/RestoreCmd.h"

#include <QStackedWidget>

// Puts the data in a state where it can be copied or replaced. It shows the schedule page, stores
// the notes, closes the day dialog, then closes the docked pages. Any refusal along the way
// returns false, and the caller stops.
bool TfrmMain::UF_PrepareData() {
    UP_MsgInfo(this, windowTitle(),
               QStringLiteral("일정관리 이외에 열려진 창은 모두 종료 됩니다!"));
    pgcMain->setCurrentIndex(0);
    UP_SetMenuMark();
    // typed notes and the day's text are stored before the data are copied or replaced
    if (!UF_LeaveStep(
            this, [this] { return tsMain->UP_SaveNotes(QStringLiteral("A")); }, TLeaveMode::Stay))
        return false;
    if (TdlgSchedule* d = tsMain->ScheduleDialog(); d && !d->close()) return false;
    // Closes page 1 repeatedly: UF_ClosePage deletes a page on success, so the next one moves to
    // index 1. A page that refuses ends the loop with that page shown.
    while (pgcMain->count() > 1)
        if (!UF_ClosePage(pgcMain->widget(1))) return false;
    return true;
}

void TfrmMain::UP_Backup() {
    if (!UF_PrepareData()) return;
    TdlgBackup d(this);
    UF_ExecModal(&d);
}

void TfrmMain::UP_Restore() {
    if (!UF_PrepareData()) return;
    // The first callback closes the temporary query and the database before files are replaced;
    // the second reopens the database with its key.
    const bool chosen = UF_RestoreCommand(
        this, false,
        [] {
            dmMain->qrTmp->Close();
            dmMain->dbMain.Close();
        },
        [] {
            dmMain->dbMain.Open(
                G_AppPath + QStringLiteral("data/Larkspur8.db"), UF_DbKey(),
                {QStringLiteral("pims_env"), QStringLiteral("gbn = 0 AND base_code = 0")});
        });
    if (!chosen) return;
    // Once a restore has run, the calendar is redrawn from the first day of the month it was
    // showing.
    const QDate shown = tsMain->qelCalMain->CalendarDate();
    tsMain->UP_ShowMonth(QDate(shown.year(), shown.month(), 1));
}
