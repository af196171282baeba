#pragma once
#include <QString>
#include <QTemporaryDir>
#include <memory>

// Puts the process-wide values of the helper library back as they were,
// also when the test that changed them fails half-way.
class TGlobalsGuard {
public:
    TGlobalsGuard();
    ~TGlobalsGuard();

private:
    QString appTitle_, applicationTitle_, edition_, appPath_, imgPath_, fontName_;
    bool alertFin_, alertBackup_;
    int monthSchSize_, weekSchSize_, fontSize_;
};

// A temporary installation: LARKSPUR_HOME points at it, data/ holds both
// encrypted databases made by the setup code, and lunar.lst is copied from
// the build's bin folder when it exists there. The process-wide values are
// put back when it goes.
class TTestInstall {
public:
    explicit TTestInstall(bool ACreateDatabases = true);
    ~TTestInstall();
    QString path() const; // with a trailing '/'
    QString file(const QString& ARelative) const { return path() + ARelative; }

private:
    TGlobalsGuard globals_;
    QTemporaryDir dir_;
    QByteArray oldHome_;
};

class TDatabase;
class TdmMain;

// The usual fixture of a test class: a temporary installation and
// Larkspur8's data module on it, made anew for every test.
struct TDbFixture {
    TDbFixture();
    ~TDbFixture();
    std::unique_ptr<TTestInstall> inst;
    std::unique_ptr<TdmMain> dm;
    void UP_OpenDb();
    // The data module first, then the installation; the clock back to the real one.
    void UP_CloseDb();
};

// First value of the first row of ASQL; "<none>" when there is no row.
QString UF_Scalar(TDatabase& ADb, const QString& ASQL);

// Folder of the built programs (build/bin/), with a trailing '/'.
QString UF_BinDir();
