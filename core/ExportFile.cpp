/*
 * Takes the user through choosing an export file and then writing it; each step reports or asks
 * through the message windows.
 */
#include "core/ExportFile.h"

#include "core/archive/SysFile.h"
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"

#include <QFileInfo>
#include <QSaveFile>

QString UF_AskExportFile(QWidget* AOwner, const QString& ACaption, const QString& AProposed,
                         const QString& AFilter, const QString& ADefaultExt,
                         const std::function<QString(const QString& AChosen)>& AOverwriteText,
                         const std::function<QString(const QString&)>& AFixName) {
    QString file = UF_SaveFileDialog(AOwner, ACaption, AProposed, AFilter, ADefaultExt);
    if (file.isEmpty()) return {};
    // The name is fixed before the existence check, so the overwrite question is about the file
    // that will actually be written.
    if (AFixName) file = AFixName(file);
    if (QFileInfo::exists(file) &&
        UF_MsgYesNo(AOwner, ACaption, AOverwriteText(file), false) != C_IdYes)
        return {};
    return file;
}

bool UF_WriteFileSafely(QWidget* AOwner, const QString& ACaption, const QString& AFile,
                        const QByteArray& ABytes) {
    QString why;
    // On failure UF_WriteFileWhole leaves the cause in why, which becomes the report's detail.
    if (UF_WriteFileWhole(AFile, ABytes, why)) return true;
    UP_MsgFailure(AOwner, ACaption, TFailure::Save, why);
    return false;
}
