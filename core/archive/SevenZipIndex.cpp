/*
 * Parses the index of a 7z archive whose folders are all stored, and maps each entry to the byte
 * range of its contents in the file. UF_ReadStored7zIndex checks the 32-byte signature header and
 * its CRC, then reads the index at the offset that header gives and checks the index's CRC. It
 * then walks the index with a bounds-checked TCursor: readStreams turns the pack, folder and
 * sub-stream records into back-to-back stream ranges, and readFiles gives the names and which
 * entries have no stream. Entries that have a stream take the streams in order. Any record outside
 * this layout throws TNotStored from deep in the parse, and that, like a failed allocation, is
 * caught once at the top and gives an empty result.
 */
#include "core/archive/SevenZipIndex.h"

#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <new>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace ArcSupport {

namespace {

// Ids that open each record of the index; they are read as variable-length numbers, so they are
// compared as quint64.
enum : quint64 {
    kEnd = 0x00,
    kHeader = 0x01,
    kArchiveProperties = 0x02,
    kMainStreamsInfo = 0x04,
    kFilesInfo = 0x05,
    kPackInfo = 0x06,
    kUnPackInfo = 0x07,
    kSubStreamsInfo = 0x08,
    kSize = 0x09,
    kCRC = 0x0A,
    kFolder = 0x0B,
    kCodersUnPackSize = 0x0C,
    kNumUnPackStream = 0x0D,
    kEmptyStream = 0x0E,
    kEmptyFile = 0x0F,
    kAnti = 0x10,
    kName = 0x11,
};

// The fixed header at the file's start: six magic bytes, two version bytes, the CRC of the next 20
// bytes, then the index's offset from the end of this header, its size and its CRC.
constexpr qint64 kSignatureSize = 32;
// A backup of a million pictures has an index of some tens of megabytes.
constexpr quint64 kMaxIndex = quint64(256) << 20;

// Thrown for anything that is not a plain stored index.
struct TNotStored {};

// Unwinds the whole parse to the catch in UF_ReadStored7zIndex, which then returns no index.
[[noreturn]] void notStored() {
    throw TNotStored{};
}

// zlib's crc32 takes a uInt length, so a large buffer is fed in pieces of at most 2^30 bytes;
// carrying the running value gives the same result as a single call.
quint32 crcOf(const uchar* AData, size_t ASize) {
    uLong crc = crc32(0L, Z_NULL, 0);
    while (ASize > 0) {
        const uInt n = uInt(std::min<size_t>(ASize, 1u << 30));
        crc = crc32(crc, AData, n);
        AData += n;
        ASize -= n;
    }
    return quint32(crc);
}

// Reads the index bytes; every read is checked against the end.
class TCursor {
public:
    // Holds raw pointers into a buffer the caller keeps alive; readFiles also builds a cursor over
    // one property's bytes taken from an outer cursor.
    TCursor(const uchar* AData, quint64 ASize) : p_(AData), end_(AData + ASize) {}
    quint64 Left() const { return quint64(end_ - p_); }
    quint8 Byte() {
        if (p_ == end_) notStored();
        return *p_++;
    }
    // Little-endian: the first byte read is the lowest.
    quint32 U32() {
        quint32 v = 0;
        for (int i = 0; i < 4; ++i)
            v |= quint32(Byte()) << (8 * i);
        return v;
    }
    // the format's variable-length number
    quint64 Number() {
        // The leading one bits of the first byte count the little-endian bytes that follow, and
        // the bits below the first zero are the value's top bits. 0x05 is 5; 0x85 0x10 reads 0x10,
        // stops at bit 0x40 and adds (0x85 & 0x3F) << 8, giving 0x0510 = 1296. After 0xFF all
        // eight bytes follow and the first byte adds nothing.
        const quint8 first = Byte();
        quint8 mask = 0x80;
        quint64 value = 0;
        for (int i = 0; i < 8; ++i) {
            if ((first & mask) == 0) {
                const quint64 high = first & (mask - 1u);
                return value | (high << (8 * i));
            }
            value |= quint64(Byte()) << (8 * i);
            mask = quint8(mask >> 1);
        }
        return value;
    }
    // A count of items that each take at least one byte of what is left.
    quint64 Count() {
        // Refusing a count above the bytes left keeps vectors sized by it within the index's own
        // size, so a forged count of 2^60 fails here and not in an allocation.
        const quint64 n = Number();
        if (n > Left()) notStored();
        return n;
    }
    const uchar* Take(quint64 ASize) {
        if (ASize > Left()) notStored();
        const uchar* at = p_;
        p_ += ASize;
        return at;
    }
    std::vector<bool> Bits(quint64 ACount) {
        // Bits are packed from the high bit of each byte down; the byte count is checked before
        // the vector is sized.
        if ((ACount + 7) / 8 > Left()) notStored();
        std::vector<bool> bits(static_cast<size_t>(ACount));
        quint8 b = 0;
        for (quint64 i = 0; i < ACount; ++i) {
            if (i % 8 == 0) b = Byte();
            bits[size_t(i)] = (b & (0x80 >> (i % 8))) != 0;
        }
        return bits;
    }
    // CRCs of ACount items, some of which may be undefined
    std::vector<std::pair<bool, quint32>> Digests(quint64 ACount) {
        if (ACount > Left()) notStored();
        // A nonzero first byte means every item has a CRC; otherwise a bit field says which do,
        // and only those take four bytes each.
        std::vector<bool> defined = Byte() ? std::vector<bool>(size_t(ACount), true) : Bits(ACount);
        std::vector<std::pair<bool, quint32>> out(size_t(ACount), {false, 0});
        for (quint64 i = 0; i < ACount; ++i)
            if (defined[size_t(i)]) out[size_t(i)] = {true, U32()};
        return out;
    }

private:
    const uchar* p_;
    const uchar* end_;
};

struct TStream {
    quint64 Offset = 0; // from the end of the signature header
    quint64 Size = 0;
    bool HasCrc = false;
    quint32 Crc = 0;
};

// Refuses a sum that would wrap past 64 bits, so offsets built from sizes in the index cannot wrap
// back to a small value.
quint64 checkedAdd(quint64 A, quint64 B) {
    if (A > ~quint64(0) - B) notStored();
    return A + B;
}

// Pack, coder and sub-stream information: the byte ranges of all streams.
std::vector<TStream> readStreams(TCursor& AIn) {
    // Each record is optional but must come in this order: pack info, folders, sub-streams, then
    // kEnd. id always holds the next unread record id.
    quint64 id = AIn.Number();
    quint64 packPos = 0;
    std::vector<quint64> packSizes;
    if (id == kPackInfo) {
        packPos = AIn.Number();
        const quint64 n = AIn.Count();
        if (AIn.Number() != kSize) notStored();
        for (quint64 i = 0; i < n; ++i)
            packSizes.push_back(AIn.Number());
        id = AIn.Number();
        if (id == kCRC) {
            // The pack streams' CRCs are only read to move past them.
            AIn.Digests(n);
            id = AIn.Number();
        }
        if (id != kEnd) notStored();
        id = AIn.Number();
    }
    std::vector<quint64> unpack;
    std::vector<std::pair<bool, quint32>> folderCrc;
    if (id == kUnPackInfo) {
        if (AIn.Number() != kFolder) notStored();
        const quint64 folders = AIn.Count();
        if (AIn.Byte() != 0) notStored(); // folders kept elsewhere
        // each folder: one simple coder with the one-byte method id "Copy"
        for (quint64 f = 0; f < folders; ++f)
            if (AIn.Number() != 1 || AIn.Byte() != 0x01 || AIn.Byte() != 0x00) notStored();
        if (AIn.Number() != kCodersUnPackSize) notStored();
        for (quint64 f = 0; f < folders; ++f)
            unpack.push_back(AIn.Number());
        id = AIn.Number();
        if (id == kCRC) {
            folderCrc = AIn.Digests(folders);
            id = AIn.Number();
        }
        if (id != kEnd) notStored();
        id = AIn.Number();
    }
    // Without a CRC record no folder has one; the resize also lets the code below index folderCrc
    // by folder.
    folderCrc.resize(unpack.size(), {false, 0});
    // a stored folder reads one pack stream of its own size
    if (packSizes.size() != unpack.size()) notStored();
    // Because of this one-for-one pairing, the streams below can be laid out back to back from
    // packPos.
    for (size_t f = 0; f < unpack.size(); ++f)
        if (packSizes[f] != unpack[f]) notStored();

    // Without a sub-stream record, each folder holds exactly one stream.
    std::vector<quint64> perFolder(unpack.size(), 1);
    std::vector<TStream> streams;
    if (id == kSubStreamsInfo) {
        id = AIn.Number();
        quint64 total = 0;
        if (id == kNumUnPackStream) {
            for (quint64& n : perFolder) {
                n = AIn.Number();
                total = checkedAdd(total, n);
            }
            // each stream is a file, whose name takes bytes of the index
            if (total > AIn.Left()) notStored();
            id = AIn.Number();
        }
        std::vector<quint64> sizes;
        for (size_t f = 0; f < unpack.size(); ++f) {
            // A folder with no streams adds no size here and no stream below.
            if (perFolder[f] == 0) continue;
            quint64 sum = 0;
            // The size record lists every stream but a folder's last, which gets what remains: a
            // 100-byte folder with sizes 30 and 50 gets a third stream of 20. A running sum above
            // the folder's size is refused, so the remainder cannot wrap.
            if (id == kSize) {
                for (quint64 k = 1; k < perFolder[f]; ++k) {
                    const quint64 s = AIn.Number();
                    sum = checkedAdd(sum, s);
                    if (sum > unpack[f]) notStored();
                    sizes.push_back(s);
                }
            } else if (perFolder[f] > 1) {
                notStored();
            }
            sizes.push_back(unpack[f] - sum);
        }
        if (id == kSize) id = AIn.Number();
        // A stream needs its own digest unless it is its folder's only stream and the folder
        // already has a CRC: with folders of 1 and 3 streams and a CRC on the first folder, 3
        // digests follow.
        quint64 unknown = 0;
        for (size_t f = 0; f < unpack.size(); ++f)
            if (!(perFolder[f] == 1 && folderCrc[f].first)) unknown += perFolder[f];
        // Without a CRC record, all of these stay undefined.
        std::vector<std::pair<bool, quint32>> digests(size_t(unknown), {false, 0});
        if (id == kCRC) {
            digests = AIn.Digests(unknown);
            id = AIn.Number();
        }
        if (id != kEnd) notStored();
        id = AIn.Number();
        // s walks sizes and d walks digests. at moves through the pack area so that each stream
        // starts where the one before ended. A folder's sizes add up to its pack size, so the next
        // folder starts at its own pack stream.
        size_t s = 0, d = 0;
        quint64 at = packPos;
        for (size_t f = 0; f < unpack.size(); ++f) {
            for (quint64 k = 0; k < perFolder[f]; ++k, ++s) {
                TStream st;
                st.Offset = at;
                st.Size = sizes[s];
                at = checkedAdd(at, st.Size);
                if (perFolder[f] == 1 && folderCrc[f].first) {
                    st.HasCrc = true;
                    st.Crc = folderCrc[f].second;
                } else {
                    st.HasCrc = digests[d].first;
                    st.Crc = digests[d].second;
                    ++d;
                }
                streams.push_back(st);
            }
            // the sizes of a folder's streams add up to its pack stream
        }
    } else {
        // One stream per folder, carrying the folder's CRC if it has one.
        quint64 at = packPos;
        for (size_t f = 0; f < unpack.size(); ++f) {
            streams.push_back({at, unpack[f], folderCrc[f].first, folderCrc[f].second});
            at = checkedAdd(at, unpack[f]);
        }
    }
    // Closes the streams-info record.
    if (id != kEnd) notStored();
    return streams;
}

// The file names and which of them have no stream (empty files, folders).
struct TFiles {
    QStringList Names;
    std::vector<bool> EmptyStream;
    std::vector<bool> EmptyFile; // over the empty-stream files
};

// Reads the file count, then properties until kEnd. Each property is parsed by its own cursor over
// exactly its declared bytes, so its content cannot read into the next property, and unknown ones
// are skipped by size.
TFiles readFiles(TCursor& AIn) {
    TFiles out;
    const quint64 n = AIn.Count();
    // Without an empty-stream property, every file has a stream.
    out.EmptyStream.assign(size_t(n), false);
    bool named = false;
    for (;;) {
        const quint64 type = AIn.Number();
        if (type == kEnd) break;
        const quint64 size = AIn.Number();
        TCursor prop(AIn.Take(size), size);
        switch (type) {
        case kEmptyStream:
            out.EmptyStream = prop.Bits(n);
            break;
        // The empty-file bits cover only the entries marked empty-stream, so their count comes
        // from the empty-stream property if it came first; otherwise the count is zero and no bits
        // are read.
        case kEmptyFile: {
            quint64 empty = 0;
            for (bool b : out.EmptyStream)
                empty += b ? 1 : 0;
            out.EmptyFile = prop.Bits(empty);
            break;
        }
        case kAnti:
            // notStored never returns, so no break is needed.
            notStored(); // deletions, not files
        case kName: {
            if (prop.Byte() != 0) notStored(); // names kept elsewhere
            QString name;
            // Names are UTF-16LE units, each name ended by a zero unit. An odd trailing byte fails
            // in Take(2), and a name beyond the file count fails at once.
            while (prop.Left() > 0) {
                const uchar* c = prop.Take(2);
                const char16_t u = char16_t(c[0] | (c[1] << 8));
                if (u == 0) {
                    if (quint64(out.Names.size()) >= n) notStored();
                    out.Names.append(name);
                    name.clear();
                } else {
                    name.append(QChar(u));
                }
            }
            // An unterminated last name, or fewer names than files, is refused, so Names ends with
            // one entry per file.
            if (!name.isEmpty() || quint64(out.Names.size()) != n) notStored();
            named = true;
            break;
        }
        default:
            break; // times, attributes, padding
        }
    }
    // Without names, Names would not match EmptyStream's n entries, which the caller indexes
    // together.
    if (!named) notStored();
    return out;
}

// pread leaves the file position alone. An interrupted call is retried, and an error or an end of
// file before ASize bytes ends the parse.
std::vector<uchar> readAt(int AFd, qint64 AOffset, quint64 ASize) {
    std::vector<uchar> buf(static_cast<size_t>(ASize));
    quint64 got = 0;
    while (got < ASize) {
        const ssize_t n =
            ::pread(AFd, buf.data() + got, size_t(ASize - got), off_t(AOffset) + off_t(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) notStored();
        got += quint64(n);
    }
    return buf;
}

quint64 le(const uchar* AData, int ABytes) {
    quint64 v = 0;
    for (int i = 0; i < ABytes; ++i)
        v |= quint64(AData[i]) << (8 * i);
    return v;
}

} // namespace

std::optional<QList<TStoredEntry>> UF_ReadStored7zIndex(int AFd, qint64 AFileSize) {
    try {
        // A file shorter than the signature header cannot hold an index.
        if (AFileSize < kSignatureSize) return std::nullopt;
        const std::vector<uchar> sig = readAt(AFd, 0, kSignatureSize);
        static const uchar magic[6] = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C};
        // Byte 6 is the format's major version; only 0 is accepted.
        if (!std::equal(magic, magic + 6, sig.begin()) || sig[6] != 0) return std::nullopt;
        // This CRC covers the 20 bytes with the index's offset, size and CRC.
        if (crcOf(sig.data() + 12, 20) != quint32(le(sig.data() + 8, 4))) return std::nullopt;
        const quint64 offset = le(sig.data() + 12, 8), size = le(sig.data() + 20, 8);
        // room is the space after the signature header. Comparing size with room - offset, not
        // offset + size, cannot wrap: in a 1000-byte file room is 968, so offset 900 with size 100
        // is refused.
        const quint64 room = quint64(AFileSize - kSignatureSize);
        if (size == 0 || size > kMaxIndex || offset > room || size > room - offset)
            return std::nullopt;
        const std::vector<uchar> index = readAt(AFd, kSignatureSize + qint64(offset), size);
        if (crcOf(index.data(), index.size()) != quint32(le(sig.data() + 28, 4)))
            return std::nullopt;

        TCursor in(index.data(), size);
        if (in.Number() != kHeader) return std::nullopt; // an encoded (packed) index
        quint64 id = in.Number();
        // Archive properties are skipped: each is an id, then a size and that many bytes.
        if (id == kArchiveProperties) {
            for (quint64 type = in.Number(); type != kEnd; type = in.Number())
                in.Take(in.Number());
            id = in.Number();
        }
        std::vector<TStream> streams;
        if (id == kMainStreamsInfo) {
            streams = readStreams(in);
            id = in.Number();
        }
        TFiles files;
        if (id == kFilesInfo) {
            files = readFiles(in);
            id = in.Number();
        }
        // Anything but kEnd after the files record is refused.
        if (id != kEnd) return std::nullopt;

        QList<TStoredEntry> out;
        out.reserve(files.Names.size());
        // s counts the streams handed out so far; e counts the empty-stream entries seen and
        // indexes EmptyFile.
        size_t s = 0, e = 0;
        for (qsizetype i = 0; i < files.Names.size(); ++i) {
            TStoredEntry entry;
            entry.Name = files.Names[i];
            if (files.EmptyStream[size_t(i)]) {
                // An empty-stream entry is a folder unless its empty-file bit is set; with no
                // empty-file property, every such entry is a folder.
                entry.Folder = e >= files.EmptyFile.size() || !files.EmptyFile[e];
                ++e;
            } else {
                if (s >= streams.size()) return std::nullopt;
                const TStream& st = streams[s++];
                // the bytes lie between the signature header and the index
                if (st.Offset > offset || st.Size > offset - st.Offset) return std::nullopt;
                // A stream at offset 0 begins at byte 32 of the file.
                entry.Offset = kSignatureSize + qint64(st.Offset);
                entry.Size = qint64(st.Size);
                entry.HasCrc = st.HasCrc;
                entry.Crc = st.Crc;
            }
            out.append(entry);
        }
        // Every stream must belong to a file; streams left over mean the index does not match this
        // layout.
        if (s != streams.size()) return std::nullopt;
        return out;
    } catch (const TNotStored&) {
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

} // namespace ArcSupport
