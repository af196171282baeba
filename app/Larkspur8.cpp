// Larkspur8: the calendar, diary, cash book, bills, work manager and address book.
#include "core/AppStart.h"
#include "core/LarkApplication.h"
#include "core/LoginDlg.h"
#include "core/MainDM.h"
#include "core/Translations.h"
#include "core/platform/SingleInstance.h"
#include "main/MainFrm.h"

#include <QApplication>
#include <clocale>
#include <memory>

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    TLarkApplication app(argc, argv);
    UF_InstallKoreanTranslations();
    const QString title = QStringLiteral("Larkspur Diary 8");
    TSingleInstance guard;
    if (!UF_StartGuard(guard, QString(), title)) return 1;

    std::unique_ptr<TdmMain> dm;
    try {
        dm = std::make_unique<TdmMain>();
    } catch (const EDbError& e) {
        UP_ShowOpenError(title, e);
        return 2;
    }
    if (!UF_CheckLogin()) return 0;

    auto* main = new TfrmMain;
    main->setAttribute(Qt::WA_DeleteOnClose);
    main->show();
    const int rc = app.exec();
    return rc;
}
