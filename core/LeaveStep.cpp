/*
 * Tries the save first; only a failed save in Ask mode reaches the question, and a yes drops the
 * text.
 */
#include "core/LeaveStep.h"

#include "core/lib/LarkLib.h"

bool UF_LeaveStep(QWidget* AOwner, const std::function<bool()>& ASave, TLeaveMode AMode,
                  const std::function<void()>& ADrop) {
    if (ASave()) return true;
    if (AMode == TLeaveMode::Stay) return false;
    if (UF_MsgYesNo(AOwner, G_AppTitle, C_CloseUnsavedText, false) != C_IdYes) return false;
    if (ADrop) ADrop();
    return true;
}
