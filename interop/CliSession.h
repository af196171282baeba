#pragma once
// The headless session of a command-line run on the installation's data:
// the program's lock, every box printed to standard error and answered "no",
// the data module, and the login password read from standard input.
#include "core/lib/UiHook.h"
#include "core/platform/SingleInstance.h"

#include <QString>
#include <cstdio>
#include <functional>
#include <memory>

class TdmMain;

class TCliSession {
public:
    TCliSession(FILE* AIn, FILE* AOut, FILE* AErr);
    ~TCliSession();
    TCliSession(const TCliSession&) = delete;
    TCliSession& operator=(const TCliSession&) = delete;

    // Takes the lock (AGuardName), runs APrepare before the database opens
    // (what it returns is printed), opens the data, refuses a read-only file
    // when AWrites, and checks the login password. False when any step
    // refused; the reason has been printed then.
    bool UF_Open(const QString& AGuardName, const std::function<QString()>& APrepare, bool AWrites);
    TdmMain& DM() { return *FDm; }

    void UP_Print(const QString& AText) const { UP_PrintLine(FOut, AText); }
    // Prints AText to standard error and gives the exit code of a failure.
    int UF_Fail(const QString& AText) const;
    static void UP_PrintLine(FILE* AFile, const QString& AText);

private:
    FILE* FIn;
    FILE* FOut;
    FILE* FErr;
    TSingleInstance FGuard;
    TUiHandler FOldUi;
    bool FUiSet = false;
    std::unique_ptr<TdmMain> FDm;
};
