/*
 * Runs one sync from the command line with no window. The arguments must be exactly the single
 * flag, a CLI session is opened, and the saved account is loaded and checked. TSyncRunner then
 * runs, and its summary is saved as the last sync before being printed or reported as a failure.
 */
#include "sync/SyncCli.h"

#include "core/MainDM.h"
#include "interop/CliSession.h"
#include "sync/SyncSettings.h"

namespace {

int fail(FILE* AErr, const QString& AText) {
    TCliSession::UP_PrintLine(AErr, AText);
    return 1;
}

} // namespace

bool UF_IsSyncCommand(const QStringList& AArgs) {
    return AArgs.contains(QStringLiteral("--sync"));
}

int UF_RunSyncCommand(const QStringList& AArgs, const QString& AGuardName, FILE* AIn, FILE* AOut,
                      FILE* AErr, const std::function<QString()>& APrepare) {
    // Any other argument, even one alongside --sync, gets the usage line and exit code 1, so no
    // sync starts.
    if (AArgs != QStringList{QStringLiteral("--sync")})
        return fail(AErr, QStringLiteral("사용법: Larkspur8 --sync"));
    TCliSession session(AIn, AOut, AErr);
    if (!session.UF_Open(AGuardName, APrepare, true)) return 1;

    const TSyncSettings s = UF_LoadSyncSettings(session.DM().dbMain);
    // A server alone is not enough. At least one calendar or address book href must also be set,
    // the same test UF_CmdSync makes.
    if (s.Account.Server.isEmpty() ||
        (s.Account.CalendarHref.isEmpty() && s.Account.AddressbookHref.isEmpty()))
        return fail(AErr, QStringLiteral("동기화 설정이 없습니다. 프로그램의 도구 메뉴에서 "
                                         "\"동기화 설정\"을 먼저 하십시오."));
    TSyncRunner runner(session.DM(), s.Account);
    const TSyncSummary sum = runner.UF_Run();
    // This is saved before the result is checked, so a failed run also becomes the last-sync text.
    UP_SaveLastSync(sum);
    if (!sum.Ok())
        return session.UF_Fail(QStringLiteral("동기화하지 못했습니다.\n") + sum.UF_Text());
    session.UP_Print(sum.UF_Text());
    return 0;
}
