#pragma once
// A temporary installation for a benchmark that runs in its own process.
#include "setup/SetupDb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

// Creates the databases in ADir (ADemo: with the demo data), with the lunar
// table of the built program when ALunar, and points the program there (its
// desktop data folder too). Says why and returns false when setup failed.
inline bool UF_BenchInstall(const QTemporaryDir& ADir, bool ADemo, bool ALunar = false) {
    qputenv("XDG_DATA_HOME", ADir.filePath(QStringLiteral("share")).toUtf8());
    QString report;
    if (!UF_SetupInstallation(ADir.path(), ADemo, report)) {
        std::fprintf(stderr, "%s", qPrintable(report));
        return false;
    }
    if (ALunar)
        QFile::copy(QDir(QCoreApplication::applicationDirPath())
                        .filePath(QStringLiteral("../bin/lunar.lst")),
                    ADir.filePath(QStringLiteral("lunar.lst")));
    qputenv("LARKSPUR_HOME", ADir.path().toUtf8());
    return true;
}
