#include "main/MainFrm.h"

#include "core/LarkLib.h"

#include <QApplication>
#include <QTimer>

TfrmMain* frmMain = nullptr;

TfrmMain::TfrmMain(QWidget* AParent) : QWidget(AParent) {
    frmMain = this;
    setProperty("isMainWindow", true);
    setWindowTitle(G_AppTitle + u' ' + G_Edition);
    setMinimumSize(1024, 720);
    resize(1280, 720);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, G_ClrWindow);
    setPalette(pal);
    setAutoFillBackground(true);
}

void TfrmMain::paintEvent(QPaintEvent* AEvent) {
    QWidget::paintEvent(AEvent);
    if (u_Painted) return;
    u_Painted = true;
    // The start-up benchmark measures the time to the first painted window.
    if (qEnvironmentVariableIsSet("LARKSPUR_QUIT_AFTER_PAINT"))
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}
