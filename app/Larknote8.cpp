// Larknote8: the tree of notes.
#include "core/AppStart.h"
#include "core/LarkApplication.h"
#include "core/LoginDlg.h"
#include "core/Translations.h"
#include "core/lib/LarkLib.h"
#include "core/platform/SingleInstance.h"
#include "notes/NoteDM.h"

#include <QApplication>
#include <clocale>
#include <memory>

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    TLarkApplication app(argc, argv);
    UF_InstallKoreanTranslations();
    const QString title = QStringLiteral("정보관리 < Larkspur Diary 8 >");
    TSingleInstance guard;
    if (!UF_StartGuard(guard, QStringLiteral("_VudiZiva"), title)) return 1;

    std::unique_ptr<notes::TdmMain> dm;
    try {
        dm = std::make_unique<notes::TdmMain>();
    } catch (const EDbError& e) {
        UP_ShowOpenError(title, e);
        return 2;
    }
    if (!notes::UF_CheckLogin()) return 0;

    // The notes window is not part of this version yet.
    UP_MsgInfo(nullptr, title,
               QStringLiteral("메모 관리 화면은 아직 준비 중입니다.\r\n다음 버전에서 제공됩니다."));
    return 0;
}
