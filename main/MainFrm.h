#pragma once
#include <QWidget>

// The main window of Larkspur8.
class TfrmMain : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* AParent = nullptr);

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    bool u_Painted = false;
};

extern TfrmMain* frmMain;
