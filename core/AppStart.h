#pragma once
#include <QString>

class TSingleInstance;
class EDbError;
class TDatabase;

// First steps of both programs: fonts, application title and the
// single-instance guard. False (after the message) when this program file
// is running already.
bool UF_StartGuard(TSingleInstance& AGuard, const QString& ASuffix, const QString& ATitle);
// The message when a program's database cannot be opened.
void UP_ShowOpenError(const QString& ATitle, const EDbError& AError);
// Tells the user at start, before any editing, that the database file
// cannot be written; nothing when it can.
void UP_WarnReadOnly(const QString& ATitle, const TDatabase& ADb);
// The end of both programs once their message loop is over: every window has
// left through its leave step and the database is closed, so the process
// ends at once instead of tearing down every widget and library. Returns
// (for the normal end) when the clipboard holds what this program put there:
// the normal end hands it over to the desktop's clipboard keeper.
void UP_FastExit(int ACode);
// False while the clipboard holds what this program put there (see UP_FastExit).
bool UF_CanFastExit();
