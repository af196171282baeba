#pragma once
// The command-line flag --sync: one sync of the saved account without a
// window, for a system timer.
#include <QString>
#include <QStringList>
#include <cstdio>
#include <functional>

bool UF_IsSyncCommand(const QStringList& AArgs);
// Refuses while the program holds its lock (AGuardName), asks for the login
// password on AIn when one is set, prints the summary to AOut and returns 0,
// or a Korean message with the server's detail to AErr and returns 1.
// APrepare runs before the database opens (an interrupted restore is finished).
int UF_RunSyncCommand(const QStringList& AArgs, const QString& AGuardName, FILE* AIn, FILE* AOut,
                      FILE* AErr, const std::function<QString()>& APrepare);
