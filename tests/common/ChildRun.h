#pragma once
// Tests that cut a child process at each step run a copy of themselves as
// that child: Qt Test calls the test class's initMain first, which hands
// over to the child's own main when the test set AVar in its environment.
#include <QtGlobal>
#include <clocale>
#include <cstdio>
#include <unistd.h>

// When AVar is set, runs AMain inside an application of type TApp and ends
// the process with its result; otherwise returns at once.
template <class TApp> void UP_RunChildIfAsked(const char* AVar, int (*AMain)()) {
    if (!qEnvironmentVariableIsSet(AVar)) return;
    std::setlocale(LC_ALL, "");
    int argc = 1;
    char name[] = "child";
    char* argv[] = {name, nullptr};
    TApp app(argc, argv);
    std::fflush(stdout);
    const int rc = AMain();
    std::fflush(stdout);
    ::_exit(rc);
}
