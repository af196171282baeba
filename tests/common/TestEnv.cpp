#include "tests/common/TestEnv.h"

#include "core/db/Query.h"
#include "setup/SetupDb.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

QString UF_BinDir() {
    QString d = qEnvironmentVariable("LARK_BIN_DIR");
    if (!d.endsWith(u'/')) d += u'/';
    return d;
}

TTestInstall::TTestInstall(bool ACreateDatabases) {
    if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
    oldHome_ = qgetenv("LARKSPUR_HOME");
    qputenv("LARKSPUR_HOME", dir_.path().toUtf8());
    if (QFile::exists(UF_BinDir() + QStringLiteral("lunar.lst")))
        QFile::copy(UF_BinDir() + QStringLiteral("lunar.lst"),
                    path() + QStringLiteral("lunar.lst"));
    if (ACreateDatabases) {
        QString report;
        if (!UF_SetupInstallation(path(), false, report))
            throw std::runtime_error(report.toStdString());
    }
}

TTestInstall::~TTestInstall() {
    if (oldHome_.isNull())
        qunsetenv("LARKSPUR_HOME");
    else
        qputenv("LARKSPUR_HOME", oldHome_);
}

QString TTestInstall::path() const {
    return QDir(dir_.path()).absolutePath() + u'/';
}

QString UF_Scalar(TDatabase& ADb, const QString& ASQL) {
    TQuery q(&ADb);
    q.SQL = QStringList{ASQL};
    q.Open();
    return q.IsEmpty() ? QStringLiteral("<none>") : q.Fields(0).AsString();
}
