#pragma once
#include <QByteArray>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

// Bounds work that hostile input could make hang: when the scope has not
// ended within the bound, the test process fails at once, naming the case,
// instead of hanging the suite. The bound is generous; it is no timing.
class TWatchdog {
public:
    TWatchdog(const QString& AWhat, std::chrono::seconds ABound)
        : what_(AWhat.toUtf8()), thread_([this, ABound] {
              std::unique_lock lock(mutex_);
              if (!done_.wait_for(lock, ABound, [this] { return finished_; })) {
                  std::fprintf(stderr, "FAIL! watchdog: \"%s\" still running after %lld s\n",
                               what_.constData(), static_cast<long long>(ABound.count()));
                  std::fflush(stderr);
                  std::_Exit(3);
              }
          }) {}
    ~TWatchdog() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_one();
        thread_.join();
    }
    TWatchdog(const TWatchdog&) = delete;
    TWatchdog& operator=(const TWatchdog&) = delete;

private:
    QByteArray what_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};
