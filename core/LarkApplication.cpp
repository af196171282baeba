/*
 * Wraps every event dispatch in a try block, so an exception from a handler is shown in a message
 * window instead of ending the program.
 */
#include "core/LarkApplication.h"

#include "core/ErrorReport.h"
#include "core/Translations.h"
#include "core/db/SqlText.h"
#include "core/lib/LarkLib.h"

#include <cstdio>

TLarkApplication::TLarkApplication(int& argc, char** argv)
    : QApplication(UF_PrepareKoreanLocale(argc), argv) {}

void TLarkApplication::UP_ShowFailure(const std::exception& AError) {
    // The flag catches a failure raised while the message window is up, such as one from an event
    // dispatched by its own loop, and sends it to stderr.
    static bool showing = false;
    if (showing) { // a failure while one is on the screen: say it where it can be read
        std::fprintf(stderr, "%s\n", AError.what());
        return;
    }
    showing = true;
    try {
        UP_MsgFailure(activeWindow(), G_ApplicationTitle, TFailure::Save, UF_ErrorDetail(AError));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n%s\n", AError.what(), e.what());
    }
    showing = false;
}

bool TLarkApplication::notify(QObject* AReceiver, QEvent* AEvent) {
    try {
        return QApplication::notify(AReceiver, AEvent);
    } catch (const std::exception& e) {
        UP_ShowFailure(e);
    }
    return false;
}
