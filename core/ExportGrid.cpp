#include "core/ExportGrid.h"

#include "core/ExportFile.h"
#include "core/grid/GridExport.h"
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

QString UF_ExportGridXlsx(QWidget* AOwner, const TDBGrid* AGrid, const QString& ACaption,
                          const QString& AProposedName) {
    if (!AGrid) return {};
    QString proposed = AProposedName;
    if (!proposed.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        proposed += QStringLiteral(".xlsx");
    const QString file = UF_AskExportFile(
        AOwner, ACaption, proposed, QStringLiteral("엑셀 파일 (*.xlsx);;모든 파일 (*.*)"),
        QStringLiteral("xlsx"),
        [](const QString& AChosen) {
            return u'"' + QFileInfo(AChosen).fileName() +
                   QStringLiteral("\" 파일이 존재합니다.\r\n기존 파일을 삭제하시겠습니까?");
        },
        [](const QString& AChosen) {
            return QFileInfo(AChosen).suffix().isEmpty() ? AChosen + QStringLiteral(".xlsx")
                                                         : AChosen;
        });
    if (file.isEmpty()) return {};
    QString error;
    if (!UF_WriteGridXlsx(AGrid, file, QFileInfo(file).completeBaseName(), error)) {
        UP_MsgFailure(AOwner, ACaption, TFailure::Save, file + QStringLiteral("\r\n") + error);
        return {};
    }
    // under a test the dialogs are answered by a script: nothing is opened
    if (!UF_HasUiHandler()) QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    return file;
}
