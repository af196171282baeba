#pragma once
#include <QDialog>
#include <QPixmap>

class QLineEdit;

// The borderless login window: a picture with the password box on it,
// three tries, Esc or Alt+X to give up, dragged by the picture with a snap
// to the work area's edges.
class TdlgLogin : public QDialog {
    Q_OBJECT
public:
    explicit TdlgLogin(QWidget* AParent = nullptr);

    QString d_Passwd;
    int u_Cnt = 0;
    bool r_OK = false;
    QLineEdit* edPasswd;

    // Where a window of ASize dropped at ATopLeft settles within AWorkArea.
    static QPoint UF_SnapToWorkArea(QPoint ATopLeft, QSize ASize, const QRect& AWorkArea);

protected:
    void showEvent(QShowEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    bool eventFilter(QObject* AObj, QEvent* AEvent) override;

private:
    void edPasswdEnter();
    QPixmap ImgLogin;
    QPoint u_DragOrigin;
    int Tag = 0; // 1 while dragging
};

// The picture of the login window, 512 x 288, drawn by the program.
QPixmap UF_LoginPicture();
// Shows the login window for APasswd when it is not empty; true when the
// user may go on.
bool UF_CheckLoginFor(const QString& APasswd);
// Larkspur8's login check at start-up and unlock.
bool UF_CheckLogin();
