#include "sync/SyncCli.h"

#include "core/MainDM.h"
#include "core/db/DbError.h"
#include "core/lib/UiHook.h"
#include "core/platform/SingleInstance.h"
#include "sync/SyncSettings.h"

#include <memory>

namespace {

void print(FILE* AFile, const QString& AText) {
    const QByteArray b = AText.toUtf8() + '\n';
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), AFile);
    std::fflush(AFile);
}

int fail(FILE* AErr, const QString& AText) {
    print(AErr, AText);
    return 1;
}

QString readLine(FILE* AIn) {
    QByteArray line;
    for (int c = std::fgetc(AIn); c != EOF && c != '\n'; c = std::fgetc(AIn)) {
        line += static_cast<char>(c);
        if (line.size() > 4096) break;
    }
    if (line.endsWith('\r')) line.chop(1);
    return QString::fromUtf8(line);
}

} // namespace

bool UF_IsSyncCommand(const QStringList& AArgs) {
    return AArgs.contains(QStringLiteral("--sync"));
}

int UF_RunSyncCommand(const QStringList& AArgs, const QString& AGuardName, FILE* AIn, FILE* AOut,
                      FILE* AErr, const std::function<QString()>& APrepare) {
    if (AArgs != QStringList{QStringLiteral("--sync")})
        return fail(AErr, QStringLiteral("사용법: Larkspur8 --sync"));
    TSingleInstance guard;
    if (!guard.Acquire(AGuardName))
        return fail(AErr,
                    QStringLiteral("프로그램이 실행 중입니다. 프로그램을 닫은 뒤 다시 하십시오."));
    // no window may open here: every box goes to standard error, answered "no"
    const TUiHandler oldUi = UF_SetUiHandler([AErr](const TUiRequest& ARequest) {
        print(AErr,
              ARequest.text +
                  (ARequest.detail.isEmpty() ? QString() : QStringLiteral("\n") + ARequest.detail));
        TUiAnswer a;
        a.code = C_IdNo;
        return a;
    });
    struct TRestoreUi {
        TUiHandler h;
        ~TRestoreUi() { UF_SetUiHandler(h); }
    } restoreUi{oldUi};
    if (APrepare) {
        const QString told = APrepare();
        if (!told.isEmpty()) print(AErr, told);
    }
    std::unique_ptr<TdmMain> dm;
    try {
        dm = std::make_unique<TdmMain>();
    } catch (const EDbError& e) {
        return fail(AErr, QStringLiteral("데이터베이스를 열 수 없습니다!\n") + e.Message);
    }
    if (dm->dbMain.ReadOnly())
        return fail(AErr, QStringLiteral("읽기 전용 파일입니다: ") + dm->dbMain.FileName());
    const std::optional<QString> passwd = dm->UF_TryGetBaseValue(nullptr, true, 1);
    if (!passwd) return fail(AErr, QStringLiteral("암호를 읽을 수 없습니다."));
    if (!passwd->isEmpty() && readLine(AIn) != *passwd)
        return fail(AErr, QStringLiteral("암호가 틀렸습니다."));

    const TSyncSettings s = UF_LoadSyncSettings(dm->dbMain);
    if (s.Account.Server.isEmpty() ||
        (s.Account.CalendarHref.isEmpty() && s.Account.AddressbookHref.isEmpty()))
        return fail(AErr, QStringLiteral("동기화 설정이 없습니다. 프로그램의 도구 메뉴에서 "
                                         "\"동기화 설정\"을 먼저 하십시오."));
    TSyncRunner runner(*dm, s.Account);
    const TSyncSummary sum = runner.UF_Run();
    UP_SaveLastSync(sum);
    if (!sum.Ok()) return fail(AErr, QStringLiteral("동기화하지 못했습니다.\n") + sum.UF_Text());
    print(AOut, sum.UF_Text());
    return 0;
}
