/*
 * Converts a note body between a QTextDocument and its stored column value. Saving writes RTF and
 * deflates it into one zlib stream, or stores NULL for an empty body. Loading inflates the value
 * only when it is exactly one complete stream, and otherwise takes the bytes as they are. The
 * bytes are then read as RTF, UTF-8 or code page 949, in that order.
 */
#include "notes/NoteBody.h"

#include "core/lib/Cp949.h"
#include "rtf/Rtf.h"

#include <QStringDecoder>
#include <QTextDocument>
#include <zlib.h>

namespace notes {

QByteArray UF_Deflate(const QByteArray& ABytes, bool* AOk) {
    // compressBound gives the worst-case size, so one compress2 call suffices. size comes back as
    // the real length, which the buffer is then cut to.
    uLongf size = compressBound(uLong(ABytes.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    const int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                             reinterpret_cast<const Bytef*>(ABytes.constData()),
                             uLong(ABytes.size()), Z_DEFAULT_COMPRESSION);
    *AOk = rc == Z_OK;
    if (!*AOk) return {};
    out.truncate(qsizetype(size));
    return out;
}

QByteArray UF_Inflate(const QByteArray& AStream, bool* AOk) {
    *AOk = false;
    // Fewer than two bytes cannot hold a zlib header.
    if (AStream.size() < 2) return {};
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return {};
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(AStream.constData()));
    zs.avail_in = uInt(AStream.size());
    QByteArray out;
    char chunk[64 * 1024];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        // Any inflate error other than these two codes stops the loop, and the value is then
        // treated as not compressed.
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out.append(chunk, qsizetype(sizeof chunk - zs.avail_out));
        // input used up before the stream ended: a cut-off value
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) break;
    }
    inflateEnd(&zs);
    // only a whole stream counts; anything else is read as stored
    *AOk = rc == Z_STREAM_END && zs.avail_in == 0;
    return *AOk ? out : QByteArray();
}

QVariant UF_PackRtf(const QByteArray& ARtf) {
    // A null QVariant of byte-array type is what gets written as NULL.
    if (ARtf.isEmpty()) return QVariant(QMetaType(QMetaType::QByteArray));
    bool ok = false;
    const QByteArray packed = UF_Deflate(ARtf, &ok);
    return ok ? QVariant(packed) : QVariant(ARtf);
}

QVariant UF_BodyValue(const QTextDocument* ADoc) {
    if (ADoc->isEmpty()) return QVariant(QMetaType(QMetaType::QByteArray));
    return UF_PackRtf(UF_WriteRtf(ADoc));
}

QByteArray UF_UnpackBody(const QVariant& AValue) {
    if (AValue.isNull()) return {};
    const QByteArray stored = AValue.toByteArray();
    bool ok = false;
    const QByteArray plain = UF_Inflate(stored, &ok);
    // Values stored before compression do not inflate, so they are returned unchanged.
    return ok ? plain : stored;
}

void UP_LoadText(const QByteArray& ABytes, QTextDocument* ADoc) {
    if (ABytes.isEmpty()) {
        ADoc->clear();
        return;
    }
    // When the RTF reader fails, the bytes fall through to the plain-text path.
    if (UF_LooksLikeRtf(ABytes) && UF_ReadRtf(ABytes, ADoc)) return;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(ABytes);
    // Any invalid UTF-8 sequence switches the whole value to the code page 949 decoder.
    if (utf8.hasError()) text = Cp949::decode(ABytes);
    ADoc->setPlainText(text);
}

void UP_LoadBody(const QVariant& AValue, QTextDocument* ADoc) {
    UP_LoadText(UF_UnpackBody(AValue), ADoc);
}

} // namespace notes
