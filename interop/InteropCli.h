#pragma once
// The command-line flags --export-ics, --import-ics, --export-vcf and
// --import-vcf: the work on the installation's data without a window.
#include <QStringList>
#include <cstdio>
#include <functional>

// True when AArgs (without the program name) ask for one of the flags.
bool UF_IsInteropCommand(const QStringList& AArgs);
// Runs it: refuses while the program holds its lock (AGuardName), asks for
// the login password on AIn when one is set, prints the summary to AOut and
// returns 0, or prints a Korean message to AErr and returns 1.
int UF_RunInteropCommand(const QStringList& AArgs, const QString& AGuardName, FILE* AIn, FILE* AOut,
                         FILE* AErr);

// The same, with APrepare run after the lock is taken and before the
// database opens (the program folder's set-up and the recovery of a restore
// cut off); it returns what must be told, printed to AErr.
int UF_RunInteropCommand(const QStringList& AArgs, const QString& AGuardName, FILE* AIn, FILE* AOut,
                         FILE* AErr, const std::function<QString()>& APrepare);
