#pragma once
#include <QMetaObject>
#include <QObject>

#include <utility>

// A connection that ends when its holder is destroyed. Held as a member of a
// window, it ends before the QWidget base is torn down: that teardown still
// hides and closes the window and so emits signals (focus changes, among
// them) to slots that would reach the window's members after they are gone.
class TScopedConnection {
public:
    TScopedConnection() = default;
    TScopedConnection(const TScopedConnection&) = delete;
    TScopedConnection& operator=(const TScopedConnection&) = delete;
    ~TScopedConnection() { QObject::disconnect(c_); }

    TScopedConnection& operator=(QMetaObject::Connection AConnection) {
        QObject::disconnect(c_);
        c_ = std::move(AConnection);
        return *this;
    }

private:
    QMetaObject::Connection c_;
};
