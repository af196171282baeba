/*
 * Builds the program information dialog: a painted logo, the title with edition and version, the
 * maker, a flat link button for the home page and a painted mark in the lower right corner. The
 * constructor places the widgets in a fixed 341 x 328 window. showEvent fills the title and
 * version from globals, then sizes and aligns them, the divider and the mark against the window.
 * The home page address is built from its scrambled constant through UF_DecodeSecret both for the
 * button text and on each click, which records it in u_OpenedUrl before asking the desktop to open
 * it.
 */
#include "core/AboutDlg.h"

#include "core/WebPage.h"
#include "core/lib/LarkLib.h"

#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QUrl>

const char* const C_HomePageHex = "A1D1D1C1CDE8BCBCDDDDDDB8B185C9ADCDC1D5C991A585C9E5B8ADC9BC";

QString UF_HomePageUrl() {
    // The address is decoded on every call rather than kept in memory.
    return UF_DecodeSecret(QLatin1String(C_HomePageHex));
}

namespace {

// The product logo: a spur of blue florets on a rounded tile.
QPixmap logoPicture() {
    QPixmap pm(48, 48);
    // The transparent fill leaves the corners outside the rounded tile see-through on the dialog.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient tile(0, 0, 0, 48);
    tile.setColorAt(0, QColor(0x5C, 0x93, 0xBC));
    tile.setColorAt(1, QColor(0x2E, 0x5A, 0x88));
    p.setBrush(tile);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(1, 1, 46, 46), 9, 9);
    p.setPen(QPen(QColor(0xA8, 0xD8, 0x8C), 2));
    p.drawLine(QPointF(24, 42), QPointF(24, 8));
    const QPointF florets[] = {{24, 9}, {18, 16}, {30, 19}, {17, 26}, {31, 29}, {19, 35}};
    // Radii grow by 0.35 per floret, from 3.2 at the top to 4.95 for the sixth, and each floret
    // has a white centre a third of its radius.
    for (int i = 0; i < 6; ++i) {
        const qreal r = 3.2 + i * 0.35;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xC9, 0xB8, 0xFF));
        p.drawEllipse(florets[i], r, r);
        p.setBrush(Qt::white);
        p.drawEllipse(florets[i], r / 3, r / 3);
    }
    return pm;
}

// The maker's mark of the lower right corner.
QPixmap markPicture() {
    // The 125 x 51 size matches the ImgMark label's size, which showEvent uses to place it.
    QPixmap pm(125, 51);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x5C, 0x93, 0xBC), 1.5));
    p.setBrush(QColor(0xF4, 0xFA, 0xFF));
    p.drawRoundedRect(QRectF(1, 1, 123, 49), 6, 6);
    QFont f = UF_Font(QStringLiteral("굴림"), 13, QFont::Bold);
    p.setFont(f);
    p.setPen(QColor(0x2E, 0x5A, 0x88));
    p.drawText(QRect(0, 4, 125, 26), Qt::AlignCenter, QStringLiteral("Larkspur"));
    f.setPointSize(8);
    f.setBold(false);
    p.setFont(f);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawText(QRect(0, 28, 125, 18), Qt::AlignCenter, QStringLiteral("Personal Organizer"));
    return pm;
}

QLabel* captionLabel(QWidget* AParent, const QString& AText, int AX, int AY) {
    // Each caption is a fixed 73 x 20 grey tile, and the constructor ignores the returned pointer.
    auto* l = new QLabel(AText, AParent);
    l->setGeometry(AX, AY, 73, 20);
    l->setAlignment(Qt::AlignCenter);
    l->setAutoFillBackground(true);
    l->setStyleSheet(QStringLiteral("background: #F5F5F5; color: #808080;"));
    return l;
}

} // namespace

TdlgAbout::TdlgAbout(QWidget* AParent) : TdlgPopup(AParent) {
    setObjectName(QStringLiteral("dlgAbout"));
    setWindowTitle(QStringLiteral("프로그램 정보"));
    setFixedSize(341, 328);

    ImgLogo = new QLabel(this);
    ImgLogo->setObjectName(QStringLiteral("ImgLogo"));
    ImgLogo->setGeometry(16, 16, 48, 48);
    ImgLogo->setPixmap(logoPicture());

    lbTitle = new QLabel(this);
    lbTitle->setObjectName(QStringLiteral("lbTitle"));
    QFont bold = font();
    bold.setBold(true);
    lbTitle->setFont(bold);
    lbTitle->move(68, 48);
    lbVersion = new QLabel(this);
    lbVersion->setObjectName(QStringLiteral("lbVersion"));
    lbVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbVersion->move(68, 68);

    bvAbout = new QFrame(this);
    bvAbout->setObjectName(QStringLiteral("bvAbout"));
    bvAbout->setFrameShape(QFrame::HLine);
    bvAbout->setFrameShadow(QFrame::Sunken);
    bvAbout->setGeometry(16, 96, 309, 2);

    captionLabel(this, QStringLiteral("제 작 자"), 24, 112);
    lbMaker = new QLabel(QStringLiteral("라크스퍼 소프트"), this);
    lbMaker->setObjectName(QStringLiteral("lbMaker"));
    lbMaker->setGeometry(112, 112, 200, 20);

    captionLabel(this, QStringLiteral("홈페이지"), 24, 140);
    btnWebsite = new QPushButton(this);
    btnWebsite->setObjectName(QStringLiteral("btnWebsite"));
    btnWebsite->setGeometry(104, 132, 149, 26);
    btnWebsite->setFlat(true);
    btnWebsite->setCursor(Qt::PointingHandCursor);
    btnWebsite->setAutoDefault(false);
    btnWebsite->setStyleSheet(
        QStringLiteral("QPushButton { color: blue; text-decoration: underline; border: none; "
                       "text-align: left; padding-left: 8px; }"));
    // the address is shown as the desktop will open it, without the scheme
    btnWebsite->setText(QUrl(UF_HomePageUrl()).host());
    connect(btnWebsite, &QPushButton::clicked, this, &TdlgAbout::btnWebsiteClick);

    lbNotice = new QLabel(QStringLiteral("이 프로그램은 저작권법의 보호를 받습니다."), this);
    lbNotice->setObjectName(QStringLiteral("lbNotice"));
    lbNotice->setWordWrap(true);
    lbNotice->setGeometry(24, 292, 153, 28);
    lbNotice->setStyleSheet(QStringLiteral("color: #808080;"));

    ImgMark = new QLabel(this);
    ImgMark->setObjectName(QStringLiteral("ImgMark"));
    ImgMark->setPixmap(markPicture());
    ImgMark->resize(125, 51);
}

void TdlgAbout::showEvent(QShowEvent* AEvent) {
    TdlgPopup::showEvent(AEvent);
    // The texts are set on every show after the base handler, so they reflect the globals at that
    // moment.
    lbTitle->setText(G_AppTitle + QStringLiteral(" - ") + G_Edition);
    lbTitle->adjustSize();
    lbVersion->setText(QStringLiteral("Version ") + UF_GetVersion());
    lbVersion->adjustSize();
    // the version's right edge one pixel left of the title's
    lbVersion->move(lbTitle->x() + lbTitle->width() - lbVersion->width() - 1, 68);
    bvAbout->setGeometry(16, 96, width() - 32, 2);
    // The mark is placed 16 pixels from the right and bottom edges: (341 - 16 - 125, 328 - 16 -
    // 51) = (200, 261).
    ImgMark->move(width() - 16 - ImgMark->width(), height() - 16 - ImgMark->height());
}

void TdlgAbout::btnWebsiteClick() {
    u_OpenedUrl = UF_HomePageUrl();
    UF_OpenWebPage(this, G_AppTitle, u_OpenedUrl);
}
