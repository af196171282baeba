/*
 * Turns \pict groups into images of a QTextDocument and back into RTF. While reading, TRtfPicture
 * gathers the picture's bytes, whether they come as hex digits or \bin data. insert then checks
 * those bytes, sizes the picture from its goals and scales, and shows it. UF_RtfPictureGroup
 * writes a group back. It uses the bytes kept in the image format first, then the bytes of the
 * document resource, and last the image saved again as PNG.
 */
#include "rtf/RtfPicture.h"

#include "rtf/Rtf.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <algorithm>
#include <atomic>

namespace {

// Qt lays text out at 96 dots per inch: 15 twips to the pixel.
constexpr double kTwipsPerPixel = 15.0;
constexpr int kMaxTwips = 31680; // 22 inches, the largest page RTF allows

// Atomic, so readers on several threads still get distinct picture URLs.
std::atomic<quint64> g_pictureCount{0};

// Looks only at the leading signature. Null for any other format, which insert counts as damaged
// and the writer treats as having no bytes to reuse.
const char* blipOf(const QByteArray& AData) {
    if (AData.startsWith("\xFF\xD8\xFF")) return "\\jpegblip";
    if (AData.startsWith("\x89PNG\r\n\x1A\n")) return "\\pngblip";
    return nullptr;
}

QImage imageOf(const QVariant& AResource) {
    if (AResource.userType() == QMetaType::QImage) return qvariant_cast<QImage>(AResource);
    if (AResource.userType() == QMetaType::QPixmap)
        return qvariant_cast<QPixmap>(AResource).toImage();
    return {};
}

QSize pixelSizeOf(const QByteArray& AData) {
    QBuffer buffer;
    buffer.setData(AData);
    return QImageReader(&buffer).size();
}

void appendHex(QByteArray& AOut, const QByteArray& AData) {
    static const char digits[] = "0123456789abcdef";
    const qsizetype lineBytes = 64;
    const qsizetype start = AOut.size();
    AOut.resize(start + AData.size() * 2 + AData.size() / lineBytes * 2 + 2);
    char* out = AOut.data() + start;
    for (qsizetype i = 0; i < AData.size(); ++i) {
        const auto b = quint8(AData[i]);
        *out++ = digits[b >> 4];
        *out++ = digits[b & 15];
        if ((i + 1) % lineBytes == 0) {
            *out++ = '\r';
            *out++ = '\n';
        }
    }
    AOut.resize(out - AOut.constData());
}

} // namespace

void TRtfPicture::addHex(std::string_view ADigits) {
    for (const char c : ADigits) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            continue; // blanks between the digits
        // An odd digit waits in highNibble_ between calls, so a pair split across two text tokens
        // still makes one byte.
        if (highNibble_ < 0) {
            highNibble_ = v;
        } else {
            data_.append(char(highNibble_ << 4 | v));
            highNibble_ = -1;
        }
    }
}

TRtfPicture::Result TRtfPicture::insert(QTextCursor& ACursor) const {
    if (kind != Png && kind != Jpeg) return Unsupported;
    // what the bytes are counts, not what the group says they are
    if (!blipOf(data_)) return Damaged;
    const QImage image = QImage::fromData(data_);
    if (image.isNull()) return Damaged;

    // With no goal, the size is pixels times the scale. With a goal, it is twips over 15, times
    // the scale. For example, a 1500-twip goal at 50% gives 1500*50/100/15 = 50 pixels.
    const auto scaled = [](int AGoal, int AScale, int APixels) {
        if (AGoal <= 0) return double(APixels) * AScale / 100.0;
        return std::min(AGoal, kMaxTwips) * AScale / 100.0 / kTwipsPerPixel;
    };
    const int sx = std::clamp(scaleX, 1, 1000), sy = std::clamp(scaleY, 1, 1000);
    double w = scaled(goalWidth, sx, image.width());
    double h = scaled(goalHeight, sy, image.height());
    // one goal alone keeps the picture's proportions
    if (goalWidth > 0 && goalHeight <= 0) h = w * image.height() / image.width();
    if (goalHeight > 0 && goalWidth <= 0) w = h * image.width() / image.height();

    const QUrl url(QStringLiteral("rtfpict:%1").arg(++g_pictureCount));
    ACursor.document()->addResource(QTextDocument::ImageResource, url, image);
    QTextImageFormat format;
    format.setName(url.toString());
    format.setWidth(w);
    format.setHeight(h);
    // The original bytes ride along in the format, so the writer can give them back unchanged.
    format.setProperty(kRtfPictureData, data_);
    ACursor.insertImage(format);
    return Inserted;
}

QByteArray UF_RtfPictureGroup(const QTextDocument* ADoc, const QTextImageFormat& AFormat) {
    QByteArray data = AFormat.property(kRtfPictureData).toByteArray();
    const char* blip = blipOf(data);
    QSize pixels;
    if (!blip) {
        const QVariant resource =
            ADoc->resource(QTextDocument::ImageResource, QUrl(AFormat.name()));
        // A resource that is an image rather than raw bytes is saved again as PNG below.
        data = resource.userType() == QMetaType::QByteArray ? resource.toByteArray() : QByteArray();
        blip = blipOf(data);
        if (!blip) {
            const QImage image = imageOf(resource);
            if (image.isNull()) return {};
            data.clear();
            QBuffer buffer(&data);
            buffer.open(QIODevice::WriteOnly);
            if (!image.save(&buffer, "PNG")) return {};
            blip = "\\pngblip";
            pixels = image.size();
        }
    }
    if (!pixels.isValid()) pixels = pixelSizeOf(data);
    if (pixels.isEmpty()) return {};

    double w = AFormat.width(), h = AFormat.height();
    // A side the format leaves at zero follows the other side's proportion. With both at zero, the
    // pixel size is used.
    if (w <= 0 && h <= 0) {
        w = pixels.width();
        h = pixels.height();
    } else if (w <= 0) {
        w = h * pixels.width() / pixels.height();
    } else if (h <= 0) {
        h = w * pixels.height() / pixels.width();
    }
    // The goals turn pixels back into twips at 15 to the pixel.
    QByteArray out = "{\\pict" + QByteArray(blip) + "\\picw" + QByteArray::number(pixels.width()) +
                     "\\pich" + QByteArray::number(pixels.height()) + "\\picwgoal" +
                     QByteArray::number(qRound(w * kTwipsPerPixel)) + "\\pichgoal" +
                     QByteArray::number(qRound(h * kTwipsPerPixel)) + "\r\n";
    appendHex(out, data);
    out += "}";
    return out;
}
