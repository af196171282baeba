/*
 * Looks for AName beside the program, then in ../bin, and falls back to the path beside the
 * program.
 */
#include "core/platform/PluginFile.h"

#include <QCoreApplication>
#include <QFile>

QString UF_PluginFile(const QString& AName) {
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString& d : {dir, dir + QStringLiteral("/../bin")}) {
        const QString f = d + u'/' + AName;
        if (QFile::exists(f)) return f;
    }
    return dir + u'/' + AName;
}
