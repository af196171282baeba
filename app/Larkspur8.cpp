// Larkspur8: the calendar, diary, cash book, bills, work manager and address book.
#include "core/AppInit.h"
#include "core/AppStart.h"
#include "core/LarkApplication.h"
#include "core/LoginDlg.h"
#include "core/MainDM.h"
#include "core/Translations.h"
#include "core/lib/LarkLib.h"
#include "core/platform/GuiFills.h"
#include "core/platform/SingleInstance.h"
#include "interop/InteropCli.h"
#include "main/MainFrm.h"
#include "sync/SyncCli.h"

#include "tools/Backup.h"

#include <QApplication>
#include <clocale>
#include <memory>

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // import and export from the command line: no window, no display needed
    const bool command = UF_IsInteropCommand(args) || UF_IsSyncCommand(args);
    if (command && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TLarkApplication app(argc, argv);
    if (command && UF_IsSyncCommand(args))
        return UF_RunSyncCommand(
            args, TSingleInstance::UF_GuardName(QCoreApplication::applicationFilePath()), stdin,
            stdout, stderr, [] {
                UP_InitAppGlobals();
                return UF_PrepareDataFolder(G_AppPath, UF_DbKey());
            });
    if (command)
        return UF_RunInteropCommand(
            args, TSingleInstance::UF_GuardName(QCoreApplication::applicationFilePath()), stdin,
            stdout, stderr, [] {
                UP_InitAppGlobals();
                return UF_PrepareDataFolder(G_AppPath, UF_DbKey());
            });
    UF_InstallKoreanTranslations();
    UP_KeepGuiFillsInline();
    const QString title = QStringLiteral("Larkspur Diary 8");
    TSingleInstance guard;
    if (!UF_StartGuard(guard, QString(), title)) return 1;

    // a restore cut off in its swap is undone before any database is opened
    UP_InitAppGlobals();
    const QString interrupted = UF_PrepareDataFolder(G_AppPath, UF_DbKey());
    if (!interrupted.isEmpty()) UP_MsgFailure(nullptr, title, TFailure::Data, interrupted);

    std::unique_ptr<TdmMain> dm;
    try {
        dm = std::make_unique<TdmMain>();
    } catch (const EDbError& e) {
        UP_ShowOpenError(title, e);
        return 2;
    }
    UP_WarnReadOnly(title, dm->dbMain);
    if (!UF_CheckLogin()) return 0;

    auto* main = new TfrmMain;
    // closing runs the window's leave step, which saves; the window is then
    // only hidden, so that a fast end skips tearing it down
    main->setAttribute(Qt::WA_DeleteOnClose, false);
    main->show();
    const int rc = app.exec();
    // every window has been through its leave step: close the database after
    // the last save and end without tearing the rest down
    if (UF_CanFastExit()) {
        dm.reset();
        UP_FastExit(rc);
    }
    // the normal end: the window goes before the data it shows
    delete main;
    dm.reset();
    return rc;
}
