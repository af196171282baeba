#pragma once
#include <QString>

// Fills G_AppTitle, G_Edition, G_AppPath and G_ImgPath (creating the
// picture folder) and sets the application title. G_AppPath is the program
// folder, or LARKSPUR_HOME when that is set.
void UP_InitAppGlobals();
// The program folder alone, with a trailing '/'.
QString UF_ProgramFolder();
// The database key, built from its scrambled form at run time.
QString UF_DbKey();
