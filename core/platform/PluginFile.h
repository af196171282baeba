#pragma once
#include <QString>

// The file of one of the programs' own plug-ins (liblarksound.so,
// liblarknet.so): beside the program, or in bin/ beside the tests' folder.
// Where neither has it, the path beside the program, so that a failed load
// names the file that is missing.
QString UF_PluginFile(const QString& AName);
