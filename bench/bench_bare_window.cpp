// The floor of the start-up benchmark: a bare Qt window at the main
// window's size that paints one line of Korean text in the programs' font
// family, then quits. It links Qt Widgets only. Like the programs under
// LARKSPUR_QUIT_AFTER_PAINT it prints "painted <steady_clock ns>" once its
// first paint is done.
#include "core/lib/PaintedStamp.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

class TBare : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(QFont(QStringLiteral("NanumGothic"), 9));
        p.drawText(20, 20, QStringLiteral("일정/기념일"));
        if (done_) return;
        done_ = true;
        UP_QuitAfterFirstPaint();
    }

private:
    bool done_ = false;
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TBare w;
    w.resize(1280, 720);
    w.show();
    return app.exec();
}
