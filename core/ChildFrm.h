#pragma once
#include <QWidget>

class TKeyNav;

// Base of the module windows docked as pages of the main window: palette,
// u_Title, u_IsDnKey, and FormShow run once, at the first show only (a
// window shown again after unlocking does not reload). Freed when closed.
class TfrmChild : public QWidget {
    Q_OBJECT
public:
    TfrmChild(const QString& ACaption, QWidget* AParent = nullptr);

    QString u_Title;
    bool u_IsDnKey = false;
    bool u_IsFirst = true;
    int Tag = 0;

protected:
    void showEvent(QShowEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    virtual void FormShow() {}
    virtual bool FormKeyDown(QKeyEvent* AEvent);

private:
    TKeyNav* nav_;
};
