#include "core/PicFiles.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <stdexcept>

bool UF_IsJpegName(const QString& AFileName) {
    const QString ext = QFileInfo(AFileName).suffix().toLower();
    return ext == QLatin1String("jpg") || ext == QLatin1String("jpeg");
}

QByteArray UF_MakeThumb(const QByteArray& APicture) {
    QImage img = QImage::fromData(APicture);
    if (img.isNull()) throw std::runtime_error("그림을 읽을 수 없습니다");
    if (img.width() > 120)
        img = img.scaled(120, std::max(1, int(std::lround(img.height() * 120.0 / img.width()))),
                         Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    if (!img.save(&buf, "JPG")) throw std::runtime_error("축소 사진을 만들 수 없습니다");
    return bytes;
}
