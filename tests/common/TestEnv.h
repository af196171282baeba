#pragma once
#include <QString>
#include <QTemporaryDir>

// A temporary installation: LARKSPUR_HOME points at it, data/ holds both
// encrypted databases made by the setup code, and lunar.lst is copied from
// the build's bin folder when it exists there.
class TTestInstall {
public:
    explicit TTestInstall(bool ACreateDatabases = true);
    ~TTestInstall();
    QString path() const; // with a trailing '/'
    QString file(const QString& ARelative) const { return path() + ARelative; }

private:
    QTemporaryDir dir_;
    QByteArray oldHome_;
};

class TDatabase;

// First value of the first row of ASQL; "<none>" when there is no row.
QString UF_Scalar(TDatabase& ADb, const QString& ASQL);

// Folder of the built programs (build/bin/), with a trailing '/'.
QString UF_BinDir();
