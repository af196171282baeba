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
    if (AFixName) file = AFixName(file);
    if (QFileInfo::exists(file) &&
        UF_MsgYesNo(AOwner, ACaption, AOverwriteText(file), false) != C_IdYes)
        return {};
    return file;
}

bool UF_WriteFileSafely(QWidget* AOwner, const QString& ACaption, const QString& AFile,
                        const QByteArray& ABytes) {
    QSaveFile out(AFile);
    // written past Qt's buffer, so that the system's cause (a full disk) is kept
    QString why;
    if (out.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
        UF_WriteAll(out, ABytes.constData(), ABytes.size(), why) && out.commit())
        return true;
    if (why.isEmpty()) why = AFile + QStringLiteral("\r\n") + out.errorString();
    UP_MsgFailure(AOwner, ACaption, TFailure::Save, why);
    return false;
}
