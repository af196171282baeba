// Larknote8: the tree of notes.
#include "core/AppInit.h"
#include "core/AppStart.h"
#include "core/LarkApplication.h"
#include "core/LoginDlg.h"
#include "core/Translations.h"
#include "core/lib/LarkLib.h"
#include "core/lib/PaintedStamp.h"
#include "core/platform/GuiFills.h"
#include "core/platform/SingleInstance.h"
#include "notes/NoteDM.h"
#include "notes/VudiZivaFrm.h"

#include "tools/Backup.h"

#include <QApplication>
#include <clocale>
#include <memory>

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    TLarkApplication app(argc, argv);
    UF_InstallKoreanTranslations();
    UP_KeepGuiFillsInline();
    const QString title = QStringLiteral("정보관리 < Larkspur Diary 8 >");
    TSingleInstance guard;
    if (!UF_StartGuard(guard, QStringLiteral("_VudiZiva"), title)) return 1;

    // a restore cut off in its swap is undone before any database is opened
    UP_InitAppGlobals();
    const QString interrupted = UF_PrepareDataFolder(G_AppPath, UF_DbKey());
    if (!interrupted.isEmpty()) UP_MsgFailure(nullptr, title, TFailure::Data, interrupted);

    std::unique_ptr<notes::TdmMain> dm;
    try {
        dm = std::make_unique<notes::TdmMain>();
    } catch (const EDbError& e) {
        UP_ShowOpenError(title, e);
        return 2;
    }
    UP_WarnReadOnly(title, dm->dbMain);
    QCoreApplication::setApplicationName(title);
    if (!notes::UF_CheckLogin()) return 0;

    auto* main = new notes::TfrmVudiZiva(dm.get());
    // closing runs the window's leave step, which saves; the window is then
    // only hidden, so that a fast end skips tearing it down
    main->setAttribute(Qt::WA_DeleteOnClose, false);
    // the start-up benchmark reads the stamp of the first paint
    if (qEnvironmentVariableIsSet("LARKSPUR_QUIT_AFTER_PAINT"))
        main->OnFirstPaint = [] { UP_QuitAfterFirstPaint(); };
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
