/*
 * Draws the main window's title and logo bands, seven labelled buttons, window-control glyphs and
 * the application icon with QPainter, and keeps them as one set. The first UF_TitleArt call builds
 * that set once. It reads the file named by UF_TitleArtCacheFile. When that file is missing or
 * does not match exactly, it draws every kind through UF_DrawTitleArt and writes the set back as
 * raw pixel bytes, with each picture's size and format.
 */
#include "main/TitleArt.h"

#include "core/lib/LarkLib.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QStandardPaths>
#include <array>
#include <cstring>

namespace {
// Raise when the drawing changes, so that pictures kept from before are not used.
const int kArtRevision = 1;
// AppIcon is the last enumerator, so this counts every kind, 15 in all, and a kind's array index
// is its enum value.
constexpr size_t kKinds = size_t(TTitleArt::AppIcon) + 1;
using TArt = std::array<QImage, kKinds>;

// A 56 x 23 label on a transparent ground: a 9-pixel coloured dot centred vertically at the left,
// then the text left-aligned in the 43 pixels from x 13 to the right edge.
QPixmap labelButton(const QString& text, const QColor& color) {
    QPixmap pm(56, 23);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(2, 7, 9, 9));
    p.setPen(QColor(0x33, 0x33, 0x33));
    p.setFont(UF_Font(QStringLiteral("굴림"), 9, QFont::Bold));
    p.drawText(QRect(13, 0, 43, 23), Qt::AlignVCenter | Qt::AlignLeft, text);
    return pm;
}

// A 23 x 23 outline in the main colour for a window control; Close and any kind not listed get the
// cross of the default case.
QPixmap glyph(TTitleArt kind) {
    QPixmap pm(23, 23);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(G_ClrMain, 2));
    switch (kind) {
    case TTitleArt::Lock:
        p.drawRoundedRect(QRectF(6, 10, 11, 9), 1, 1);
        // Angles are in sixteenths of a degree, so 0 to 180 * 16 is the upper half of the 8..15 x
        // 4..14 ellipse, a shackle ending just above the body at y 10.
        p.drawArc(QRectF(8, 4, 7, 10), 0, 180 * 16);
        break;
    case TTitleArt::Minimize:
        p.drawLine(6, 16, 17, 16);
        break;
    case TTitleArt::Maximize:
        p.drawRect(QRectF(6, 6, 11, 11));
        break;
    case TTitleArt::Restore:
        p.drawRect(QRectF(5, 9, 9, 9));
        // The back square's visible outline: it sits 4 pixels up and right of the front square and
        // stops where that square covers it.
        p.drawPolyline(QPolygonF(
            {QPointF(9, 9), QPointF(9, 5), QPointF(18, 5), QPointF(18, 14), QPointF(14, 14)}));
        break;
    default:
        p.drawLine(6, 6, 17, 17);
        p.drawLine(17, 6, 6, 17);
    }
    return pm;
}
QPixmap draw(TTitleArt AKind) {
    switch (AKind) {
    case TTitleArt::Title: {
        QPixmap pm(473, 48);
        QPainter p(&pm);
        QLinearGradient g(0, 0, 473, 0);
        g.setColorAt(0, G_ClrMain);
        g.setColorAt(1, Qt::white);
        p.fillRect(pm.rect(), g);
        p.setPen(Qt::white);
        p.setFont(UF_Font(QStringLiteral("굴림"), 16, QFont::Bold));
        p.drawText(QRect(14, 0, 440, 48), Qt::AlignVCenter, QStringLiteral("Larkspur Diary 8"));
        return pm;
    }
    case TTitleArt::Logo: {
        // lies under the buttons at the right: a quiet band only
        QPixmap pm(240, 48);
        QPainter p(&pm);
        QLinearGradient g(0, 0, 240, 0);
        g.setColorAt(0, Qt::white);
        g.setColorAt(1, G_ClrTitle);
        p.fillRect(pm.rect(), g);
        return pm;
    }
    case TTitleArt::Sch:
        return labelButton(QStringLiteral("일정"), QColor(0x00, 0x80, 0xC0));
    case TTitleArt::Diary:
        return labelButton(QStringLiteral("일기"), QColor(0x33, 0x66, 0xCC));
    case TTitleArt::Addr:
        return labelButton(QStringLiteral("주소"), QColor(0x99, 0x66, 0xCC));
    case TTitleArt::Acnt:
        return labelButton(QStringLiteral("가계"), QColor(0x22, 0x99, 0x44));
    case TTitleArt::Taxes:
        return labelButton(QStringLiteral("공과"), QColor(0xDD, 0x55, 0x22));
    case TTitleArt::WorkMan:
        return labelButton(QStringLiteral("작업"), QColor(0xCC, 0x99, 0x00));
    case TTitleArt::Etc:
        return labelButton(QStringLiteral("기타"), QColor(0x80, 0x80, 0x80));
    case TTitleArt::AppIcon: {
        QPixmap pm(32, 32);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(G_ClrMain);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
        p.setPen(Qt::white);
        p.setFont(UF_Font(QStringLiteral("굴림"), 14, QFont::Bold));
        p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("L"));
        return pm;
    }
    default:
        return glyph(AKind);
    }
}

// The file: a header, then each picture's width, height, format and pixels
// as they are in memory, so that a picture read back is the one drawn.
const char kMagic[8] = {'L', 'K', 'A', 'R', 'T', '\0', '\0', '\1'};
// Three 32-bit integers per picture, written and read in the machine's own byte layout just ahead
// of the pixels.
struct TArtHeader {
    qint32 width, height, format;
};

bool readArt(TArt& AArt) {
    QFile f(UF_TitleArtCacheFile());
    char magic[sizeof kMagic];
    if (!f.open(QIODevice::ReadOnly) || f.read(magic, sizeof magic) != sizeof magic ||
        memcmp(magic, kMagic, sizeof kMagic) != 0)
        return false;
    for (QImage& img : AArt) {
        TArtHeader h;
        // Bounds refuse a damaged or foreign file before allocating: the widest picture drawn is
        // 473 and the tallest 48, within 1024 x 64, and the format must be a real QImage format.
        if (f.read(reinterpret_cast<char*>(&h), sizeof h) != sizeof h || h.width <= 0 ||
            h.width > 1024 || h.height <= 0 || h.height > 64 ||
            h.format <= QImage::Format_Invalid || h.format >= QImage::NImageFormats)
            return false;
        img = QImage(h.width, h.height, QImage::Format(h.format));
        if (img.isNull() ||
            f.read(reinterpret_cast<char*>(img.bits()), img.sizeInBytes()) != img.sizeInBytes())
            return false;
    }
    // Trailing bytes after the last picture mean the file is not this set, so it is refused too.
    return f.atEnd();
}

// A cache only: when it cannot be written the next start draws again.
void writeArt(const TArt& AArt) {
    QDir().mkpath(QFileInfo(UF_TitleArtCacheFile()).path());
    // The folder may not exist on a first start; QSaveFile writes elsewhere and replaces the cache
    // only on commit, so an interrupted write never leaves a partial file under the cache name.
    QSaveFile f(UF_TitleArtCacheFile());
    if (!f.open(QIODevice::WriteOnly)) return;
    f.write(kMagic, sizeof kMagic);
    for (const QImage& img : AArt) {
        const TArtHeader h{img.width(), img.height(), img.format()};
        f.write(reinterpret_cast<const char*>(&h), sizeof h);
        f.write(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes());
    }
    f.commit();
}

const TArt& art() {
    // Built on the first call and kept for the program's life; a failed read may have filled some
    // entries, but every entry is then drawn anew.
    static const TArt all = [] {
        TArt a;
        if (readArt(a)) return a;
        for (size_t i = 0; i < kKinds; ++i)
            a[i] = UF_DrawTitleArt(TTitleArt(i));
        writeArt(a);
        return a;
    }();
    return all;
}
} // namespace

QImage UF_DrawTitleArt(TTitleArt AKind) {
    return draw(AKind).toImage();
}

// The multi-argument arg fills %2 to %4 in one pass, so a '%' sequence inside the version or
// platform text is not replaced again; any change in the key gives a new name, and an old file is
// simply not found.
QString UF_TitleArtCacheFile() {
    // what the pixels depend on: our drawing, the program, Qt's painting and the platform's
    const QString key =
        QStringLiteral("%1-%2-%3-%4")
            .arg(kArtRevision)
            .arg(UF_GetVersion(), QString::fromLatin1(qVersion()), QGuiApplication::platformName());
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/larkspur8/titleart-") + key + QStringLiteral(".bin");
}

QPixmap UF_TitleArt(TTitleArt AKind) {
    return QPixmap::fromImage(art()[size_t(AKind)]);
}
