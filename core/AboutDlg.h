#pragma once
#include "core/PopupDlg.h"

class QFrame;
class QLabel;
class QPushButton;

// The home page address, kept only in scrambled form (also the main
// window's "홈페이지" item).
extern const char* const C_HomePageHex;
QString UF_HomePageUrl();

// "프로그램 정보": the product title and edition, the running version, the
// maker and a link to the home page. Both programs carry it.
class TdlgAbout : public TdlgPopup {
    Q_OBJECT
public:
    explicit TdlgAbout(QWidget* AParent = nullptr);

    QLabel* ImgLogo;
    QLabel* lbTitle;
    QLabel* lbVersion;
    QFrame* bvAbout;
    QLabel* lbMaker;
    QPushButton* btnWebsite;
    QLabel* lbNotice;
    QLabel* ImgMark;

    // The address btnWebsite last asked the desktop to open (for tests).
    QString u_OpenedUrl;

public slots:
    void btnWebsiteClick();

protected:
    void showEvent(QShowEvent* AEvent) override;
};
