#include "notes/NoteIcons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

// outside any namespace, as the resource macro wants
static void initNoteIcons() {
    Q_INIT_RESOURCE(noteicons);
}

namespace notes {

namespace {

QPixmap bundled(const QString& AName, int ASize) {
    return QPixmap(QStringLiteral(":/notes/icons/%1/%2.png").arg(ASize).arg(AName));
}

// ABase with AMark at half size in the lower right corner.
QPixmap marked(const QString& ABase, const QString& AMark, int ASize) {
    QPixmap out = bundled(ABase, ASize);
    QPainter p(&out);
    const int half = ASize / 2 + ASize / 8;
    p.drawPixmap(QRect(ASize - half, ASize - half, half, half), bundled(AMark, ASize));
    return out;
}

// A letter in the theme's blues over a colour: a bar under it for the text
// colour, a highlight behind it for the background colour.
QPixmap coloured(bool ABack, int ASize) {
    QPixmap out(ASize, ASize);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal u = ASize / 16.0;
    if (ABack) {
        p.setPen(QPen(QColor(0xC4, 0xA0, 0x00), u)); // the theme's butter
        p.setBrush(QColor(0xFC, 0xE9, 0x4F));
        p.drawRoundedRect(QRectF(0.5 * u, 0.5 * u, 15 * u, 15 * u), 2 * u, 2 * u);
    } else {
        p.fillRect(QRectF(1 * u, 13 * u, 14 * u, 3 * u), QColor(0xCC, 0x00, 0x00)); // scarlet
    }
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(qRound(12 * u));
    QPainterPath letter;
    letter.addText(0, 0, f, QStringLiteral("A"));
    const QRectF box = letter.boundingRect();
    const QRectF room = ABack ? QRectF(0, 0, ASize, ASize) : QRectF(0, 0, ASize, 13 * u);
    letter.translate(room.center() - box.center());
    p.setPen(QPen(QColor(0x20, 0x4A, 0x87), 0.8 * u)); // sky blue, dark and light
    p.setBrush(QColor(0x34, 0x65, 0xA4));
    p.drawPath(letter);
    return out;
}

QPixmap picture(const QString& AName, int ASize) {
    if (AName == QLatin1String("text-color")) return coloured(false, ASize);
    if (AName == QLatin1String("back-color")) return coloured(true, ASize);
    if (AName == QLatin1String("picture-add"))
        return marked(QStringLiteral("image-x-generic"), QStringLiteral("list-add"), ASize);
    if (AName == QLatin1String("picture-remove"))
        return marked(QStringLiteral("image-x-generic"), QStringLiteral("list-remove"), ASize);
    return bundled(AName, ASize);
}

} // namespace

QIcon UF_NoteIcon(const QString& AName) {
    static const bool ready = (initNoteIcons(), true);
    Q_UNUSED(ready);
    QIcon icon;
    for (const int size : {16, 32}) {
        const QPixmap p = picture(AName, size);
        if (!p.isNull()) icon.addPixmap(p);
    }
    return icon;
}

} // namespace notes
