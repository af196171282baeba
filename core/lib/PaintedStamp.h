#pragma once
// Header only: the start-up benchmark's floor uses it without our libraries.
#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>

// After the first paint: prints "painted <steady clock ns>" for the start-up
// benchmark (the clock is shared by all processes) and quits.
inline void UP_QuitAfterFirstPaint() {
    QTimer::singleShot(0, qApp, [] {
        std::printf("painted %lld\n",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                               std::chrono::steady_clock::now().time_since_epoch())
                                               .count()));
        std::fflush(stdout);
        QCoreApplication::quit();
    });
}
