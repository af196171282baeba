// A 7z writer for stored (uncompressed) entries. libarchive's own 7z writer
// sends every byte through a temporary file and copies it out in small
// blocks; this one streams each source file once, in large blocks, straight
// into the target, and writes the index at the end. The result is a
// standard 7z archive (one "Copy" folder per non-empty file, CRC-32 of every
// stream) that any 7z reader opens.
#include "core/archive/ArchiveSupport.h"
#include "core/archive/FaultPoint.h"
#include "core/archive/SysFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace ArcSupport {

namespace {

enum : quint8 {
    kEnd = 0x00,
    kHeader = 0x01,
    kMainStreamsInfo = 0x04,
    kFilesInfo = 0x05,
    kPackInfo = 0x06,
    kUnPackInfo = 0x07,
    kSubStreamsInfo = 0x08,
    kSize = 0x09,
    kCRC = 0x0A,
    kFolder = 0x0B,
    kCodersUnPackSize = 0x0C,
    kEmptyStream = 0x0E,
    kEmptyFile = 0x0F,
    kName = 0x11,
    kMTime = 0x14,
    kWinAttributes = 0x15,
};

void putLe(QByteArray& AOut, quint64 AValue, int ABytes) {
    for (int i = 0; i < ABytes; ++i)
        AOut.append(char((AValue >> (8 * i)) & 0xFF));
}

// The format's variable-length number: leading one bits in the first byte
// count the little-endian bytes that follow.
void putNumber(QByteArray& AOut, quint64 AValue) {
    int extra = 0;
    while (extra < 8 && AValue >= (quint64(1) << (7 * (extra + 1))))
        ++extra;
    if (extra == 8) {
        AOut.append(char(0xFF));
        putLe(AOut, AValue, 8);
        return;
    }
    const quint8 mask = quint8(0xFF00 >> extra);
    AOut.append(char(mask | quint8(AValue >> (8 * extra))));
    putLe(AOut, AValue, extra);
}

QByteArray bitField(const std::vector<bool>& ABits) {
    QByteArray out((qsizetype(ABits.size()) + 7) / 8, '\0');
    for (size_t i = 0; i < ABits.size(); ++i)
        if (ABits[i])
            out[qsizetype(i / 8)] = char(quint8(out[qsizetype(i / 8)]) | (0x80 >> (i % 8)));
    return out;
}

void putProperty(QByteArray& AOut, quint8 AId, const QByteArray& AData) {
    AOut.append(char(AId));
    putNumber(AOut, quint64(AData.size()));
    AOut.append(AData);
}

struct TStored {
    QString Entry;
    quint64 Size = 0;
    quint32 Crc = 0;
    qint64 MSecs = 0; // modification time, 0 = unknown
};

QByteArray buildHeader(const QList<TStored>& AFiles) {
    QList<const TStored*> streams;
    for (const TStored& f : AFiles)
        if (f.Size > 0) streams.append(&f);

    QByteArray h;
    h.append(char(kHeader));
    if (!streams.isEmpty()) {
        h.append(char(kMainStreamsInfo));
        h.append(char(kPackInfo));
        putNumber(h, 0); // the first stream starts right after the signature header
        putNumber(h, quint64(streams.size()));
        h.append(char(kSize));
        for (const TStored* s : std::as_const(streams))
            putNumber(h, s->Size);
        h.append(char(kEnd));

        h.append(char(kUnPackInfo));
        h.append(char(kFolder));
        putNumber(h, quint64(streams.size()));
        h.append(char(0)); // folders follow inline
        for (qsizetype i = 0; i < streams.size(); ++i) {
            putNumber(h, 1);   // one coder
            h.append(char(1)); // simple coder, one byte of method id
            h.append(char(0)); // method "Copy"
        }
        h.append(char(kCodersUnPackSize));
        for (const TStored* s : std::as_const(streams))
            putNumber(h, s->Size);
        h.append(char(kEnd));

        h.append(char(kSubStreamsInfo));
        h.append(char(kCRC));
        h.append(char(1)); // all defined
        for (const TStored* s : std::as_const(streams))
            putLe(h, s->Crc, 4);
        h.append(char(kEnd));
        h.append(char(kEnd));
    }

    h.append(char(kFilesInfo));
    putNumber(h, quint64(AFiles.size()));
    if (streams.size() != AFiles.size()) {
        std::vector<bool> empty;
        for (const TStored& f : AFiles)
            empty.push_back(f.Size == 0);
        putProperty(h, kEmptyStream, bitField(empty));
        // every empty stream is an empty file, not a folder
        putProperty(h, kEmptyFile,
                    bitField(std::vector<bool>(size_t(AFiles.size() - streams.size()), true)));
    }
    QByteArray names(1, '\0'); // not external
    for (const TStored& f : AFiles) {
        const QString name = f.Entry;
        for (QChar c : name)
            putLe(names, c.unicode(), 2);
        putLe(names, 0, 2);
    }
    putProperty(h, kName, names);

    QByteArray times;
    times.append(char(1)); // all defined
    times.append(char(0)); // not external
    // FILETIME: 100-ns units since 1601-01-01
    constexpr qint64 kEpochDiffMs = 11644473600000;
    for (const TStored& f : AFiles)
        putLe(times, quint64(f.MSecs + kEpochDiffMs) * 10000, 8);
    putProperty(h, kMTime, times);

    QByteArray attrs;
    attrs.append(char(1));
    attrs.append(char(0));
    // archive bit, plus the Unix mode (regular file, rw-r--r--) in the high half
    const quint32 attr = 0x20 | 0x8000 | (quint32(0100644) << 16);
    for (qsizetype i = 0; i < AFiles.size(); ++i)
        putLe(attrs, attr, 4);
    putProperty(h, kWinAttributes, attrs);
    h.append(char(kEnd)); // files info
    h.append(char(kEnd)); // header
    return h;
}

void writeAll(QSaveFile& AOut, const QString& APath, const char* AData, qint64 ASize) {
    int err = 0;
    if (!UF_WriteAll(AOut.handle(), AData, ASize, err))
        throw EArchiveError(UF_IoErrorText(err, APath));
}

} // namespace

void UP_WriteStored7z(const QString& APath, const QList<std::pair<QString, QString>>& AItems) {
    QSaveFile out(APath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        UP_Fail(APath, QStringLiteral("cannot create the file: %1").arg(out.errorString()));
    // The temporary file beside the target holds user data: owner only. The
    // lock tells a later clean-up that it is being written, not left behind.
    ::fchmod(out.handle(), 0600);
    ::flock(out.handle(), LOCK_EX | LOCK_NB);
    constexpr int kSignatureSize = 32;
    writeAll(out, APath, QByteArray(kSignatureSize, '\0').constData(), kSignatureSize);

    QList<TStored> files;
    std::vector<char> buffer(size_t(1) << 20);
    quint64 packed = 0;
    for (const auto& [path, entry] : AItems) {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            UP_Fail(APath, QStringLiteral("cannot read %1: %2")
                               .arg(QDir::toNativeSeparators(path), in.errorString()));
        TStored f;
        f.Entry = entry;
        const QDateTime modified = QFileInfo(in).lastModified();
        f.MSecs = modified.isValid() ? modified.toMSecsSinceEpoch() : 0;
        uLong crc = crc32(0L, Z_NULL, 0);
        for (;;) {
            const qint64 n = in.read(buffer.data(), qint64(buffer.size()));
            if (n < 0)
                UP_Fail(APath, QStringLiteral("cannot read %1: %2")
                                   .arg(QDir::toNativeSeparators(path), in.errorString()));
            if (n == 0) break;
            crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), uInt(n));
            writeAll(out, APath, buffer.data(), n);
            f.Size += quint64(n);
        }
        f.Crc = quint32(crc);
        packed += f.Size;
        files.append(f);
        LARK_STEP("backup");
    }

    const QByteArray header = buildHeader(files);
    writeAll(out, APath, header.constData(), header.size());

    QByteArray start;
    putLe(start, packed, 8); // offset of the header after the signature header
    putLe(start, quint64(header.size()), 8);
    putLe(
        start,
        quint32(crc32(0L, reinterpret_cast<const Bytef*>(header.constData()), uInt(header.size()))),
        4);
    QByteArray signature("7z\xBC\xAF\x27\x1C", 6);
    signature.append(char(0));
    signature.append(char(4));
    putLe(signature,
          quint32(crc32(0L, reinterpret_cast<const Bytef*>(start.constData()), uInt(start.size()))),
          4);
    signature.append(start);
    if (::lseek(out.handle(), 0, SEEK_SET) != 0) throw EArchiveError(UF_IoErrorText(errno, APath));
    writeAll(out, APath, signature.constData(), signature.size());
    // commit() flushes to the disk once and only then puts the file in place
    if (const int fault = LARK_FAULT("commit")) throw EArchiveError(UF_IoErrorText(fault, APath));
    if (!out.commit())
        UP_Fail(APath, QStringLiteral("cannot write the file: %1").arg(out.errorString()));
}

} // namespace ArcSupport
