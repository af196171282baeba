#pragma once
#include <QString>
#include <functional>

class QWidget;

// "자료 복구" of either program, once the program has stored what was typed
// and closed its windows: asks for the archive, restores it with the wait
// notice, and shows "복구가 완료되었습니다!" or what went wrong. ACloseDb and
// AReopenDb close and open the program's own connection. False when no
// archive was chosen; the caller reloads its windows in every other case.
bool UF_RestoreCommand(QWidget* AOwner, bool ANotesProgram, const std::function<void()>& ACloseDb,
                       const std::function<void()>& AReopenDb);
