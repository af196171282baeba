#pragma once
#include <QString>

// One running copy per program file: an exclusive lock on a file named
// after the program's full path. The operating system drops the lock when
// the process ends, so a crash never blocks the next start.
class TSingleInstance {
public:
    TSingleInstance() = default;
    ~TSingleInstance();
    TSingleInstance(const TSingleInstance&) = delete;
    TSingleInstance& operator=(const TSingleInstance&) = delete;

    // False when another process holds the guard of this name.
    bool Acquire(const QString& AGuardName);

    // The guard name of a program file: its full path with every '/' as '_'.
    static QString UF_GuardName(const QString& AProgramPath, const QString& ASuffix = QString());

private:
    int fd_ = -1;
};
