// larkspur-setup [FOLDER] [--demo]: lays out a new installation in FOLDER
// (default: the folder of this program).
#include "setup/SetupDb.h"

#include <QCoreApplication>
#include <QStringList>
#include <clocale>
#include <cstdio>

int main(int argc, char** argv) {
    // Takes the C library's locale from the environment before Qt starts.
    std::setlocale(LC_ALL, "");
    QCoreApplication app(argc, argv);
    QString folder = QCoreApplication::applicationDirPath();
    bool demo = false;
    const QStringList args = app.arguments().mid(1);
    // Any argument other than the three options is taken as the folder, and a later one overrides
    // an earlier one. Help exits with 0 before anything is created.
    for (const QString& a : args) {
        if (a == QLatin1String("--demo"))
            demo = true;
        else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            std::printf("usage: larkspur-setup [FOLDER] [--demo]\n");
            return 0;
        } else
            folder = a;
    }
    QString report;
    const bool ok = UF_SetupInstallation(folder, demo, report);
    // The report goes out as UTF-8, to stdout on success and to stderr on failure, matching the
    // exit code.
    std::fputs(report.toUtf8().constData(), ok ? stdout : stderr);
    return ok ? 0 : 1;
}
