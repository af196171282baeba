#include "notes/NoteIcons.h"

#include <QHash>
#include <QPainter>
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

// The letters picture over a colour: a bar under them for the text colour,
// a highlight behind them for the background colour.
QPixmap coloured(bool ABack, int ASize) {
    QPixmap out(ASize, ASize);
    out.fill(Qt::transparent);
    QPainter p(&out);
    const qreal u = ASize / 16.0;
    if (ABack) {
        p.fillRect(QRectF(0, 2 * u, ASize, 12 * u), QColor(0xFC, 0xE9, 0x4F)); // Tango butter
        p.drawPixmap(QRectF(1 * u, 1 * u, 14 * u, 14 * u), bundled(QStringLiteral("fonts"), ASize),
                     QRectF(0, 0, ASize, ASize));
    } else {
        p.drawPixmap(QRectF(1 * u, 0, 13 * u, 13 * u), bundled(QStringLiteral("fonts"), ASize),
                     QRectF(0, 0, ASize, ASize));
        p.fillRect(QRectF(0, 13 * u, ASize, 3 * u), QColor(0xCC, 0x00, 0x00)); // Tango scarlet
    }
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
