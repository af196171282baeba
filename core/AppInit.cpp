/*
 * Fills the process-wide globals from scrambled constants and the program folder, and builds the
 * database key the same way on request.
 */
#include "core/AppInit.h"

#include "core/lib/LarkLib.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>

namespace {
// Kept only in scrambled form.
const char* const kTitle = "892C4E6D6E0EAE4E04882D2C4E2F0407C506";
const char* const kEdition = "A0C2CE033BFEAFA4";
const char* const kDbKey = "625BC119834A6B21918191B1098BD2C3";
} // namespace

QString UF_ProgramFolder() {
    // A set environment variable overrides the executable's folder. A relative value is made
    // absolute against the current directory, and the trailing '/' lets callers append names
    // directly.
    QString home = qEnvironmentVariable("LARKSPUR_HOME");
    QString path = home.isEmpty() ? QCoreApplication::applicationDirPath() : home;
    path = QDir(path).absolutePath();
    if (!path.endsWith(u'/')) path += u'/';
    return path;
}

QString UF_DbKey() {
    return UF_DecodeSecret(QLatin1String(kDbKey));
}

void UP_InitAppGlobals() {
    G_AppTitle = UF_DecodeSecret(QLatin1String(kTitle));
    G_ApplicationTitle = G_AppTitle;
    G_Edition = UF_DecodeSecret(QLatin1String(kEdition));
    // The name is set only when an application object exists, so the globals can be filled before
    // one is created.
    if (QCoreApplication::instance()) QCoreApplication::setApplicationName(G_AppTitle);
    G_AppPath = UF_ProgramFolder();
    G_ImgPath = G_AppPath + QStringLiteral("data/img/");
    // mkpath creates any missing parent folders and leaves an existing folder as it is.
    QDir().mkpath(G_ImgPath);
}
