#pragma once
#include <QElapsedTimer>
#include <QProcess>
#include <QVector>
#include <algorithm>
#include <cstdio>

// Median wall time in milliseconds of running a program to its end.
inline double UF_MedianRunMs(const QString& AProgram, const QProcessEnvironment& AEnv, int ARuns,
                             const QStringList& AArgs = {}) {
    QVector<double> ms;
    for (int i = 0; i < ARuns; ++i) {
        QProcess p;
        p.setProcessEnvironment(AEnv);
        QElapsedTimer t;
        t.start();
        p.start(AProgram, AArgs);
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            std::fprintf(stderr, "%s failed: %s\n", qPrintable(AProgram),
                         p.readAllStandardError().constData());
            return -1;
        }
        ms << t.nsecsElapsed() / 1e6;
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}
