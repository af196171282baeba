#pragma once
// Runs a program as a child process and measures it from the outside:
// wall time from spawn to exit, the time at which it says it painted its
// first window, and its peak resident memory.
#include <QByteArray>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct TRunResult {
    bool Ok = false;
    double TotalMs = 0;  // spawn to exit
    double PaintMs = -1; // spawn to the end of the first paint, as the child reports it
    double PeakMiB = 0;  // ru_maxrss of the child
    QString Error;
};

// The child prints "painted <steady_clock nanoseconds>" when its first paint
// is done; steady_clock is CLOCK_MONOTONIC, the same clock in both processes.
inline qint64 UF_SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline TRunResult UF_RunChild(const QString& AProgram, const QStringList& AArgs,
                              const QProcessEnvironment& AEnv) {
    TRunResult r;
    std::vector<std::string> args{AProgram.toStdString()};
    for (const QString& a : AArgs)
        args.push_back(a.toStdString());
    std::vector<std::string> env;
    for (const QString& kv : AEnv.toStringList())
        env.push_back(kv.toStdString());
    std::vector<char*> argv, envp;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0) {
        r.Error = QStringLiteral("pipe failed");
        return r;
    }
    char errName[] = "/tmp/bench_child_XXXXXX";
    const int err = mkstemp(errName);
    unlink(errName);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err, 2);
    posix_spawn_file_actions_addclose(&fa, out[0]);

    pid_t pid = 0;
    const qint64 t0 = UF_SteadyNs();
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        close(err);
        r.Error = QStringLiteral("cannot start %1").arg(AProgram);
        return r;
    }
    // the child writes one short line: it fits the pipe, so read after it ended
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    const qint64 t1 = UF_SteadyNs();

    QByteArray text;
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
        text.append(buf, n);
    close(out[0]);
    r.TotalMs = static_cast<double>(t1 - t0) / 1e6;
    r.PeakMiB = static_cast<double>(ru.ru_maxrss) / 1024.0;
    const qsizetype at = text.lastIndexOf("painted ");
    if (at >= 0) {
        const qint64 painted = text.mid(at + 8).trimmed().split('\n').first().toLongLong();
        r.PaintMs = static_cast<double>(painted - t0) / 1e6;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || r.PaintMs < 0) {
        QByteArray errText;
        lseek(err, 0, SEEK_SET);
        for (ssize_t n; (n = read(err, buf, sizeof buf)) > 0;)
            errText.append(buf, n);
        r.Error = QStringLiteral("%1 failed (status %2, no paint stamp: %3): %4")
                      .arg(AProgram)
                      .arg(status)
                      .arg(r.PaintMs < 0)
                      .arg(QString::fromLocal8Bit(errText.right(2000)));
    } else {
        r.Ok = true;
    }
    close(err);
    return r;
}

inline double UF_MsSince(const QElapsedTimer& ATimer) {
    return static_cast<double>(ATimer.nsecsElapsed()) / 1e6;
}

inline double UF_Median(QVector<double> AValues) {
    if (AValues.isEmpty()) return 0;
    std::sort(AValues.begin(), AValues.end());
    const qsizetype n = AValues.size();
    return n % 2 ? AValues[n / 2] : (AValues[n / 2 - 1] + AValues[n / 2]) / 2;
}

// Value at fraction AQ (0..1) of the sorted values, nearest rank.
inline double UF_Quantile(QVector<double> AValues, double AQ) {
    if (AValues.isEmpty()) return 0;
    std::sort(AValues.begin(), AValues.end());
    const auto i = qsizetype(AQ * double(AValues.size() - 1) + 0.5);
    return AValues[std::clamp<qsizetype>(i, 0, AValues.size() - 1)];
}
