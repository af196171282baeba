#include "main/MainFrm.h"

#include "core/LarkLib.h"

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
