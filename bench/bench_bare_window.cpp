// The floor of the start-up benchmark: a bare Qt window that quits after
// its first paint, built like the programs.
#include <QApplication>
#include <QTimer>
#include <QWidget>

class TBare : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        if (!done_) QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        done_ = true;
    }
    bool done_ = false;
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TBare w;
    w.resize(1280, 720);
    w.show();
    return app.exec();
}
