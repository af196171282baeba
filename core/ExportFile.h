#pragma once
#include <QByteArray>
#include <QString>
#include <functional>

class QWidget;

// The one flow of every file the programs write for the user.

// The save dialog, then (when the chosen file exists) the question whose text
// AOverwriteText makes from the chosen name. AFixName may adjust the chosen
// name first (an extension). Empty when the user cancelled or said no.
QString UF_AskExportFile(QWidget* AOwner, const QString& ACaption, const QString& AProposed,
                         const QString& AFilter, const QString& ADefaultExt,
                         const std::function<QString(const QString& AChosen)>& AOverwriteText,
                         const std::function<QString(const QString&)>& AFixName = {});

// Writes ABytes through a temporary file, so that an old file stays whole
// until the new one is complete; a failure is reported with the file's name
// and the cause. False when nothing was written.
bool UF_WriteFileSafely(QWidget* AOwner, const QString& ACaption, const QString& AFile,
                        const QByteArray& ABytes);
