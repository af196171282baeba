/*
 * Exports a grid to an .xlsx file. The name is chosen through the shared export flow and corrected
 * to the .xlsx extension; the file is then filled from the grid's bytes, written through a
 * temporary file and opened. The user's own choice is kept apart from the corrected name, so a
 * replaced .xls extension can be pointed out afterwards.
 */
#include "core/ExportGrid.h"

#include "core/ExportFile.h"
#include "core/grid/GridExport.h"
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

// Examples: "a" becomes "a.xlsx"; "b.XLS" loses its three suffix characters and becomes "b.xlsx";
// "c.csv" is returned as chosen.
QString UF_XlsxFileName(const QString& AChosen) {
    const QFileInfo info(AChosen);
    const QString suffix = info.suffix();
    if (suffix.isEmpty()) return AChosen + QStringLiteral(".xlsx");
    // the old format's name would promise what the file is not
    if (suffix.compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0)
        return AChosen.chopped(suffix.size()) + QStringLiteral("xlsx");
    return AChosen;
}

QString UF_ExportGridXlsx(QWidget* AOwner, const TDBGrid* AGrid, const QString& ACaption,
                          const QString& AProposedName) {
    if (!AGrid) return {};
    QString proposed = AProposedName;
    if (!proposed.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        proposed += QStringLiteral(".xlsx");
    QString chosen;
    const QString file = UF_AskExportFile(
        AOwner, ACaption, proposed, QStringLiteral("엑셀 파일 (*.xlsx);;모든 파일 (*.*)"),
        QStringLiteral("xlsx"),
        [](const QString& AChosen) {
            return u'"' + QFileInfo(AChosen).fileName() +
                   QStringLiteral("\" 파일이 존재합니다.\r\n기존 파일을 삭제하시겠습니까?");
        },
        [&chosen](const QString& AChosen) {
            chosen = AChosen;
            return UF_XlsxFileName(AChosen);
        });
    if (file.isEmpty()) return {};
    QByteArray bytes;
    QString error;
    // The file's complete base name goes to the workbook builder, so "sales.2.xlsx" gives
    // "sales.2".
    if (!UF_GridXlsxBytes(AGrid, QFileInfo(file).completeBaseName(), bytes, error)) {
        UP_MsgFailure(AOwner, ACaption, TFailure::Save, file + QStringLiteral("\r\n") + error);
        return {};
    }
    if (!UF_WriteFileSafely(AOwner, ACaption, file, bytes)) return {};
    if (QFileInfo(chosen).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0)
        UP_MsgInfo(AOwner, ACaption,
                   QStringLiteral("엑셀 파일은 .xlsx 형식으로 저장됩니다.\r\n다음 이름으로 "
                                  "저장하였습니다: ") +
                       QFileInfo(file).fileName());
    // under a test the dialogs are answered by a script: nothing is opened
    if (!UF_HasUiHandler()) QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    return file;
}
