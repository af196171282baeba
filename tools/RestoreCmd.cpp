/*
 * Asks for an archive, then builds a TRestoreTarget for the running installation from the global
 * path, the database key and the other program's guard and title. It then runs UP_RestoreBackup
 * between showing and hiding the wait notice.
 */
#include "tools/RestoreCmd.h"

#include "core/AppInit.h"
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"
#include "tools/Backup.h"

bool UF_RestoreCommand(QWidget* AOwner, bool ANotesProgram, const std::function<void()>& ACloseDb,
                       const std::function<void()>& AReopenDb) {
    const QString file = UF_OpenFileDialog(AOwner, QStringLiteral("자료 복구"), QString(),
                                           QStringLiteral("백업 파일 (*.7z);;모든 파일 (*)"));
    if (file.isEmpty()) return false;
    TRestoreTarget target;
    target.AppFolder = G_AppPath;
    target.Key = UF_DbKey();
    target.OtherGuard = UF_OtherProgramGuard(ANotesProgram);
    target.OtherTitle = UF_OtherProgramTitle(ANotesProgram);
    target.CloseDb = ACloseDb;
    target.ReopenDb = AReopenDb;
    // Only ERestoreError is caught here. The function returns true after a success and after a
    // reported failure alike.
    try {
        UP_ShowWait(QStringLiteral("지금 처리 중 입니다. 잠시만 기다려 주세요!"));
        UP_RestoreBackup(file, target);
        UP_HideWait();
        UP_MsgInfo(AOwner, G_AppTitle, QStringLiteral("복구가 완료되었습니다!"));
    } catch (const ERestoreError& e) {
        UP_HideWait();
        UP_MsgError(AOwner, G_AppTitle, e.Text, e.Detail);
    }
    return true;
}
