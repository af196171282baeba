#pragma once
#include <QApplication>

// The application object of both programs. A failure that escapes an event
// handler (a database, archive or file error the window did not catch) is
// shown in the error window with its text as detail, and the program goes
// on: nothing the user typed is lost with it.
class TLarkApplication : public QApplication {
public:
    TLarkApplication(int& argc, char** argv);
    bool notify(QObject* AReceiver, QEvent* AEvent) override;

    // Shows one escaped failure (public for the start-up code, which runs
    // before the event loop).
    static void UP_ShowFailure(const std::exception& AError);
};
