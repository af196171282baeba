#pragma once
#include <QString>

// One running copy per program file: an exclusive lock on a file named
// after the program's full path. The operating system drops the lock when
// the process ends, so a crash never blocks the next start. The lock file
// lives in a folder of this user's only, so no other user can hold it.
class TSingleInstance {
public:
    TSingleInstance() = default;
    ~TSingleInstance();
    TSingleInstance(const TSingleInstance&) = delete;
    TSingleInstance& operator=(const TSingleInstance&) = delete;

    // False when another process holds the guard of this name.
    bool Acquire(const QString& AGuardName);
    // True when a running process holds the guard of this name (this
    // process's own guard counts too).
    static bool UF_IsHeld(const QString& AGuardName);

    // The guard name of a program file: its full path with every '/' as '_'.
    static QString UF_GuardName(const QString& AProgramPath, const QString& ASuffix = QString());
    // The folder of the lock files: "larkspur8" in the user's runtime folder
    // (XDG_RUNTIME_DIR), else in the user's cache folder; empty when the
    // user has neither.
    static QString UF_LockFolder();
    static QString UF_LockFile(const QString& AGuardName);

private:
    int fd_ = -1;
};
