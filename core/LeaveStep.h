#pragma once
#include <functional>

class QWidget;

// What a window does when saving its typed text fails on the way out.
enum class TLeaveMode {
    Stay, // the user stays where they are, text intact (another day, month, lock)
    Ask   // the user is asked whether to leave without saving (close, quit)
};

// The one way out of every window that holds typed text: ASave stores the
// text and says whether that worked (it has shown the error itself). True
// when the window may be left; false when the user stays with the text.
// ADrop runs when the user chose to leave without saving.
bool UF_LeaveStep(QWidget* AOwner, const std::function<bool()>& ASave, TLeaveMode AMode,
                  const std::function<void()>& ADrop = {});
