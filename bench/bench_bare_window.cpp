// The floor of the start-up benchmark: a bare Qt window that quits after
// its first paint, built like the programs. With the argument "text" it
// also draws one line of Korean text, which costs the font set-up that any
// window with text pays once.
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

class TBare : public QWidget {
public:
    bool text = false;

protected:
    void paintEvent(QPaintEvent*) override {
        if (text) {
            QPainter p(this);
            p.setFont(QFont(QStringLiteral("NanumGothicCoding"), 9));
            p.drawText(20, 20, QStringLiteral("일정/기념일"));
        }
        if (!done_) QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        done_ = true;
    }
    bool done_ = false;
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TBare w;
    w.text = app.arguments().contains(QStringLiteral("text"));
    w.resize(1280, 720);
    w.show();
    return app.exec();
}
