#include "notes/NoteIcons.h"

#include <QFile>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

// outside any namespace, as the resource macro wants
static void initNoteIcons() {
    Q_INIT_RESOURCE(noteicons);
}

namespace notes {

namespace {

QString fileOf(const QString& AName, int ASize) {
    return QStringLiteral(":/notes/icons/%1/%2.png").arg(ASize).arg(AName);
}

// Our own PNG, read as one: a reader left to find the format asks every
// picture plug-in first, which loads them all.
QPixmap readPng(const QString& AFile) {
    QImageReader reader(AFile, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

// Reads a picture when it is first drawn, and only the size drawn: the
// window's start shows about thirty of them, at one size. It answers as an
// icon holding both sizes would, since it reads the entry that icon would
// pick before it asks its own.
class TNoteIconEngine : public QIconEngine {
public:
    explicit TNoteIconEngine(const QString& AName) : name_(AName) {}

    QSize actualSize(const QSize& ASize, QIcon::Mode AMode, QIcon::State AState) override {
        return icon(ASize).actualSize(ASize, AMode, AState);
    }
    QPixmap pixmap(const QSize& ASize, QIcon::Mode AMode, QIcon::State AState) override {
        return icon(ASize).pixmap(ASize, AMode, AState);
    }
    void paint(QPainter* APainter, const QRect& ARect, QIcon::Mode AMode,
               QIcon::State AState) override {
        const qreal dpr = APainter->device() ? APainter->device()->devicePixelRatio() : 1.0;
        icon(ARect.size() * dpr).paint(APainter, ARect, Qt::AlignCenter, AMode, AState);
    }
    QList<QSize> availableSizes(QIcon::Mode AMode, QIcon::State AState) override {
        icon(QSize(16, 16));
        return icon(QSize(32, 32)).availableSizes(AMode, AState);
    }
    QIconEngine* clone() const override { return new TNoteIconEngine(*this); }
    QString key() const override { return QStringLiteral("TNoteIconEngine"); }
    bool isNull() override { return false; }

private:
    // The icon with the size a request of ASize takes: the smallest whose
    // area is at least the request's, else the largest.
    const QIcon& icon(const QSize& ASize) {
        const int size = ASize.width() * ASize.height() <= 16 * 16 ? 16 : 32;
        if (!sizes_.contains(size)) {
            sizes_ << size;
            const QPixmap p = readPng(fileOf(name_, size));
            if (!p.isNull()) icon_.addPixmap(p);
        }
        return icon_;
    }
    QString name_;
    QIcon icon_;
    QList<int> sizes_;
};

} // namespace

QIcon UF_NoteIcon(const QString& AName) {
    static const bool ready = (initNoteIcons(), true);
    Q_UNUSED(ready);
    if (!QFile::exists(fileOf(AName, 16))) return QIcon();
    return QIcon(new TNoteIconEngine(AName));
}

} // namespace notes
