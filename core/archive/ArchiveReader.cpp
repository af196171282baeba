/*
 * Reads ZIP and 7z archives through libarchive: the entry list, one entry into memory, or every
 * entry into a folder. Each read goes through readPass, which opens the file afresh, so every call
 * sees the file as it is now and reads from its start. Open must succeed first, because the other
 * calls rely on path_ and entries_, which it sets. ExtractAll checks every entry's name and kind
 * and the size limits before writing anything. It then either copies a stored 7z entry by entry
 * inside the kernel (extractStored, fresh folders only) or streams each entry through libarchive.
 * Every failure is thrown as an EArchiveError.
 */
#include "core/archive/Archive.h"
#include "core/archive/ArchiveSupport.h"
#include "core/archive/FaultPoint.h"
#include "core/archive/SevenZipIndex.h"
#include "core/archive/SysFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <new>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

using namespace ArcSupport;

namespace {

QString formatName(TArchiveFormat AFormat) {
    return AFormat == TArchiveFormat::Zip ? QStringLiteral("ZIP") : QStringLiteral("7z");
}

// Prefers the UTF-8 name libarchive gives. Otherwise it decodes the raw bytes with Qt's file-name
// codec, and returns an empty string when the entry has no name at all.
QString entryName(archive_entry* AEntry) {
    if (const char* utf8 = archive_entry_pathname_utf8(AEntry)) return QString::fromUtf8(utf8);
    const char* raw = archive_entry_pathname(AEntry);
    return raw ? QFile::decodeName(raw) : QString();
}

// One pass over the archive: AVisit gets each entry in order (with its
// index) and returns false to stop.
using TVisit = std::function<bool(archive*, archive_entry*, int)>;

// The index given to AVisit counts headers from 0 in archive order, the same order Open stores in
// entries_. A missing path or a folder fails before libarchive is touched.
void readPass(TArchiveFormat AFormat, const QString& APath, const QString& APassword,
              const TVisit& AVisit) {
    const QFileInfo info(APath);
    if (!info.exists()) UP_Fail(APath, QStringLiteral("the file does not exist"));
    if (info.isDir()) UP_Fail(APath, QStringLiteral("this is a folder, not an archive"));
    UP_NeedLibrary(APath);

    TUtf8Ctype utf8; // before the archive object, which must die first
    TReadPtr a(archive_read_new());
    if (AFormat == TArchiveFormat::Zip)
        archive_read_support_format_zip_seekable(a.get()); // trusts the central directory
    else
        archive_read_support_format_7zip(a.get());
    if (!APassword.isEmpty()) archive_read_add_passphrase(a.get(), APassword.toUtf8().constData());
    // Large reads: a stored backup entry then reaches its file in few writes.
    if (archive_read_open_filename(a.get(), QFile::encodeName(APath).constData(), 4 << 20) !=
        ARCHIVE_OK)
        UP_Fail(APath, QStringLiteral("cannot open it as a %1 archive: %2")
                           .arg(formatName(AFormat), UF_LastError(a.get())));
    archive_entry* entry = nullptr;
    for (int index = 0;; ++index) {
        const int rc = archive_read_next_header(a.get(), &entry);
        if (rc == ARCHIVE_EOF) return;
        // Any result other than ARCHIVE_OK, including a warning, is reported as damage;
        // ARCHIVE_EOF alone ends the pass normally.
        if (rc != ARCHIVE_OK)
            UP_Fail(APath,
                    QStringLiteral("the archive is damaged: %1")
                        .arg(UF_LastError(a.get(), QStringLiteral("its index is incomplete"))));
        // Returning false ends the pass without reading any further headers.
        if (!AVisit(a.get(), entry, index)) return;
    }
}

// Streams the current entry's bytes to ASink; a failure names the entry
// and, where it can tell, a missing or wrong password.
void readData(archive* A, archive_entry* AEntry, const QString& APath, bool AHavePassword,
              const std::function<void(const char*, qsizetype)>& ASink) {
    // A 256 KiB buffer (1 << 18 bytes), reused for every read of this entry.
    std::vector<char> buffer(1 << 18);
    for (;;) {
        const la_ssize_t n = archive_read_data(A, buffer.data(), buffer.size());
        // Zero means the entry's data is exhausted.
        if (n == 0) return;
        if (n > 0) {
            ASink(buffer.data(), qsizetype(n));
            continue;
        }
        // The cause is recognised only by the word "passphrase" in the library's error text.
        // Whether a password was set chooses which of the two messages replaces it.
        QString cause = UF_LastError(A);
        if (cause.contains(QLatin1String("passphrase"), Qt::CaseInsensitive))
            cause = AHavePassword ? QStringLiteral("wrong password")
                                  : QStringLiteral("the archive has a password and none was given");
        UP_Fail(APath, QStringLiteral("cannot extract '%1': %2").arg(entryName(AEntry), cause));
    }
}

// Owns a file descriptor and closes it when the scope ends; -1 means none is held.
struct TFd {
    int fd = -1;
    ~TFd() {
        if (fd >= 0) ::close(fd);
    }
};

// Copies ASize bytes at AOffset of AFrom to the start of ATo inside the
// kernel (no pass through this process) and returns the CRC-32 of what
// landed in ATo, read back while it is still in the cache.
quint32 copyRange(int AFrom, qint64 AOffset, int ATo, qint64 ASize, const QString& ATarget,
                  const QString& AArchive, std::vector<char>& ABuffer) {
    // Each chunk is at most 1 MiB and is read back from ATo for the CRC before the next chunk is
    // copied.
    constexpr qint64 kChunk = qint64(1) << 20;
    uLong crc = crc32(0L, Z_NULL, 0);
    // Starts with copy_file_range. On the first error code listed below it switches for good to
    // pread plus write. The switch retries the same chunk, since done has not moved.
    bool inKernel = true;
    qint64 done = 0;
    while (done < ASize) {
        // A non-zero value from the fault point is thrown as an I/O error on the target, before
        // any byte of this chunk moves.
        if (const int fault = LARK_FAULT("write"))
            throw EArchiveError(UF_IoErrorText(fault, ATarget));
        const qint64 want = std::min(kChunk, ASize - done);
        ssize_t n = -1;
        if (inKernel) {
            off_t from = off_t(AOffset + done);
            // from is a local copy, so AFrom's own file offset is not moved. The null target
            // offset writes at ATo's file offset and advances it, so ATo must start empty at
            // offset 0, as the freshly truncated file does.
            n = ::copy_file_range(AFrom, &from, ATo, nullptr, size_t(want), 0);
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL ||
                          errno == EOPNOTSUPP || errno == EBADF)) {
                inKernel = false; // another file system, or none that can: through a buffer
                continue;
            }
        } else {
            // A read is capped at the buffer's size, so n may be less than want; the loop then
            // continues from done + n.
            n = ::pread(AFrom, ABuffer.data(),
                        size_t(std::min<qint64>(want, qint64(ABuffer.size()))),
                        off_t(AOffset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw EArchiveError(UF_IoErrorText(errno, AArchive));
            int err = 0;
            if (n > 0 && !UF_WriteAll(ATo, ABuffer.data(), n, err))
                throw EArchiveError(UF_IoErrorText(err, ATarget));
        }
        // Only kernel-copy errors not in the fallback list get here, because the buffered path has
        // already thrown or retried.
        if (n < 0) {
            if (errno == EINTR) continue;
            throw EArchiveError(UF_IoErrorText(errno, ATarget));
        }
        // Zero bytes before ASize is reached means the file ends before the offset plus size the
        // index gave.
        if (n == 0) UP_Fail(AArchive, QStringLiteral("the archive is shorter than its index says"));
        // the CRC of the bytes as written
        for (qint64 at = done, end = done + n; at < end;) {
            const ssize_t r =
                ::pread(ATo, ABuffer.data(),
                        size_t(std::min<qint64>(end - at, qint64(ABuffer.size()))), off_t(at));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) throw EArchiveError(UF_IoErrorText(r < 0 ? errno : EIO, ATarget));
            crc = crc32(crc, reinterpret_cast<const Bytef*>(ABuffer.data()), uInt(r));
            at += r;
        }
        done += n;
    }
    return quint32(crc);
}

} // namespace

TArchiveReader::TArchiveReader(TArchiveFormat AFormat) : format_(AFormat) {}

// Only a regular entry that is neither a hard link nor a symlink counts as File, and a directory
// as Folder. Everything else is Other, which ExtractAll refuses. SizeKnown keeps an unset size
// apart from a size of zero. The time is reduced to milliseconds, for example 10 s and 250000000
// ns give 10250 ms.
TArchiveReader::TEntry TArchiveReader::Describe(archive_entry* AEntry) {
    const mode_t type = archive_entry_filetype(AEntry);
    TEntry e{entryName(AEntry),
             TKind::Other,
             archive_entry_size(AEntry),
             archive_entry_size_is_set(AEntry) != 0,
             {}};
    if (type == AE_IFREG && !archive_entry_hardlink(AEntry) && !archive_entry_symlink(AEntry))
        e.Kind = TKind::File;
    else if (type == AE_IFDIR)
        e.Kind = TKind::Folder;
    if (archive_entry_mtime_is_set(AEntry))
        e.Modified = QDateTime::fromMSecsSinceEpoch(qint64(archive_entry_mtime(AEntry)) * 1000 +
                                                    archive_entry_mtime_nsec(AEntry) / 1000000);
    return e;
}

// path_ and entries_ are cleared first and set only after a full pass succeeds. A failed Open
// therefore leaves no archive open, and later calls fail with "no archive is open".
void TArchiveReader::Open(const QString& APath) {
    path_.clear();
    entries_.clear();
    QList<TEntry> list;
    try {
        readPass(format_, APath, password_, [&](archive*, archive_entry* AEntry, int) {
            list.append(Describe(AEntry));
            return true;
        });
    } catch (const std::bad_alloc&) {
        UP_Fail(APath, QStringLiteral("not enough memory to read the entry list"));
    }
    path_ = APath;
    entries_ = list;
}

void TArchiveReader::SetPassword(const QString& APassword) {
    password_ = APassword;
}

// The index is checked against the list from Open. A fresh pass then skips the earlier entries and
// reads entry AIndex whole.
QByteArray TArchiveReader::ExtractToMemory(int AIndex) const {
    if (path_.isEmpty()) throw EArchiveError(QStringLiteral("no archive is open"));
    if (AIndex < 0 || AIndex >= Count())
        UP_Fail(
            path_,
            QStringLiteral("there is no entry %1 (the archive holds %2)").arg(AIndex).arg(Count()));
    if (IsFolder(AIndex))
        UP_Fail(path_, QStringLiteral("entry '%1' is a folder").arg(EntryName(AIndex)));
    // A picture beyond the cap is a damaged or hostile archive; the size in
    // its header may lie either way, so the bytes read are counted too.
    auto tooLarge = [this](const QString& AName) {
        UP_Fail(path_, QStringLiteral("the archive is damaged: entry '%1' is larger than %2 MB")
                           .arg(AName)
                           .arg(C_MaxMemoryEntry >> 20));
    };
    QByteArray data;
    bool found = false;
    try {
        readPass(format_, path_, password_, [&](archive* A, archive_entry* AEntry, int AAt) {
            // Entries before AIndex are passed over without reading their data.
            if (AAt < AIndex) return true;
            const QString name = entryName(AEntry);
            if (archive_entry_size_is_set(AEntry)) {
                const la_int64_t declared = archive_entry_size(AEntry);
                // A declared size over the cap fails before any byte is read, and a positive one
                // pre-sizes the buffer.
                if (declared > C_MaxMemoryEntry) tooLarge(name);
                if (declared > 0) data.reserve(qsizetype(declared));
            }
            readData(A, AEntry, path_, !password_.isEmpty(),
                     [&](const char* ABytes, qsizetype ASize) {
                         // Written as ASize > cap - size so the sum cannot overflow; data.size()
                         // never passes the cap, so the right side stays at least 0. Example: with
                         // 255 MB held, a 2 MB block gives 2 MB > 1 MB and fails.
                         if (ASize > C_MaxMemoryEntry - data.size()) tooLarge(name);
                         data.append(ABytes, ASize);
                     });
            found = true;
            return false;
        });
    } catch (const std::bad_alloc&) {
        UP_Fail(path_, QStringLiteral("not enough memory to extract entry %1").arg(AIndex));
    }
    // The file now has fewer entries than it had when Open read it.
    if (!found) UP_Fail(path_, QStringLiteral("entry %1 is missing; the file changed").arg(AIndex));
    return data;
}

// Sums the declared sizes of File entries only. Example with the defaults: an archive of 10 MB
// allows 20 × 10 MB + 16 MB = 216 MB, so entries declaring 300 MB are refused.
void TArchiveReader::checkLimits(const QString& AFolder, const TExtractLimits& ALimits) const {
    qint64 total = 0;
    for (const TEntry& e : entries_) {
        if (e.Kind != TKind::File) continue;
        if (!e.SizeKnown || e.Size < 0)
            UP_Fail(path_, QStringLiteral("entry '%1' does not declare its size; nothing was "
                                          "extracted")
                               .arg(e.Name));
        // Overflow guard: total plus e.Size must stay within qint64.
        if (e.Size > std::numeric_limits<qint64>::max() - total)
            UP_Fail(path_, QStringLiteral("the sizes the entries declare are impossible"));
        total += e.Size;
    }
    const qint64 archiveSize = QFileInfo(path_).size();
    const double allowed = ALimits.MaxRatio * double(archiveSize) + double(ALimits.Allowance);
    if (double(total) > allowed)
        UP_Fail(path_, QStringLiteral("the entries declare %1 MB for an archive of %2 MB, more "
                                      "than any real backup holds (a decompression bomb); "
                                      "nothing was extracted")
                           .arg(total >> 20)
                           .arg(archiveSize >> 20));
    // the free space of the file system the folder will be on
    QString existing = QDir::cleanPath(QDir(AFolder).absolutePath());
    while (!QFileInfo::exists(existing) && existing.contains(u'/'))
        existing = QFileInfo(existing).path();
    struct statvfs fs {};
    // If statvfs fails, the free-space test is skipped and extraction goes on.
    if (::statvfs(QFile::encodeName(existing).constData(), &fs) == 0) {
        const qint64 free = qint64(fs.f_bavail) * qint64(fs.f_frsize);
        // Example: with 1000 MB free and the 64 MB margin, at most 936 MB may be declared.
        if (total > free - ALimits.FreeMargin)
            throw EArchiveError(
                UF_IoErrorText(ENOSPC, AFolder) +
                QStringLiteral(" (the archive needs %1 MB, %2 MB are free); nothing was extracted")
                    .arg(total >> 20)
                    .arg(free >> 20));
    }
}

// The order is: check every entry with AFirst true ("nothing was extracted"), check the limits,
// create AFolder, try the stored copy, otherwise run the general pass. The pass describes each
// entry again from the live header and checks it with AFirst false, because files may already be
// written.
void TArchiveReader::ExtractAll(const QString& AFolder, bool AIntoFreshFolder,
                                const TExtractLimits& ALimits) const {
    if (path_.isEmpty()) throw EArchiveError(QStringLiteral("no archive is open"));
    // Refuse the whole archive before writing anything. Without link entries
    // the only links below AFolder are the user's own.
    auto check = [this](const QString& AName, TKind AKind, bool AFirst) {
        const QString outcome =
            AFirst ? QStringLiteral("nothing was extracted") : QStringLiteral("extraction stopped");
        QString rel;
        if (AKind == TKind::Other)
            UP_Fail(path_,
                    QStringLiteral("entry '%1' is a link or special file; %2").arg(AName, outcome));
        // A name such as "./" cleans to an empty path. For a folder that means AFolder itself and
        // is allowed; for a file it is refused.
        if (!UF_SafeRelativePath(AName, rel) || (rel.isEmpty() && AKind == TKind::File))
            UP_Fail(path_,
                    QStringLiteral("entry '%1' would be written outside the target folder; %2")
                        .arg(AName, outcome));
        return rel;
    };
    for (const TEntry& e : entries_)
        check(e.Name, e.Kind, true);
    checkLimits(AFolder, ALimits);

    const QDir root(AFolder);
    auto makePath = [](const QString& AAt) {
        int err = 0;
        if (!UF_MakePrivatePath(AAt, err)) throw EArchiveError(UF_IoErrorText(err, AAt));
    };
    makePath(AFolder);
    // extractStored returns false before writing any entry, so the general pass can still run
    // after it.
    if (format_ == TArchiveFormat::SevenZip && AIntoFreshFolder && extractStored(root, check))
        return;
    readPass(format_, path_, password_, [&](archive* A, archive_entry* AEntry, int) {
        // Checked again: the file may have been replaced since it was opened.
        const TEntry e = Describe(AEntry);
        // check returns the cleaned relative name, which is joined to AFolder.
        const QString target = root.filePath(check(e.Name, e.Kind, false));
        if (e.Kind == TKind::Folder) {
            makePath(target);
            return true;
        }
        if (QFileInfo(target).isDir())
            UP_Fail(target, QStringLiteral("a folder of this name is in the way"));
        makePath(QFileInfo(target).absolutePath());
        // what the index declared; a stream that gives more is hostile
        const qint64 declared = e.SizeKnown ? e.Size : 0;
        auto tooMuch = [&] {
            UP_Fail(path_, QStringLiteral("entry '%1' holds more than the %2 bytes it declares; "
                                          "extraction stopped")
                               .arg(e.Name)
                               .arg(declared));
        };
        // For a fresh folder, each file is written straight under its name with no temporary file
        // and no flush of its own.
        if (AIntoFreshFolder) {
            // O_NOFOLLOW refuses a symlink as the last path component, O_TRUNC replaces an
            // existing file, and the mode gives owner-only access.
            const int fd = ::open(QFile::encodeName(target).constData(),
                                  O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd < 0) throw EArchiveError(UF_IoErrorText(errno, target));
            struct TClose {
                int fd;
                ~TClose() { ::close(fd); }
            } closer{fd};
            // the library's own blocks, written as they come: no copy in between
            qint64 written = 0;
            for (;;) {
                const void* block = nullptr;
                size_t size = 0;
                la_int64_t offset = 0;
                // Each block comes with its offset in the entry; a gap between blocks is a hole.
                const int rc = archive_read_data_block(A, &block, &size, &offset);
                if (rc == ARCHIVE_EOF) break;
                // a bad CRC comes as a warning with the entry's last block
                if (rc != ARCHIVE_OK)
                    UP_Fail(path_,
                            QStringLiteral("cannot extract '%1': %2").arg(e.Name, UF_LastError(A)));
                // Refuses a block that goes back, starts past the declared size or ends past it;
                // the end test is written as a subtraction to avoid overflow. Example: declared
                // 100, a block at offset 90 of size 20 gives 20 > 10 and stops.
                if (offset < written || offset > declared || qint64(size) > declared - offset)
                    tooMuch();
                int err = 0;
                // A gap becomes a hole. Example: with 4096 bytes written and the next block at
                // 8192, the file is extended to 8192 and writing resumes there.
                if (offset > written && ::ftruncate(fd, offset) != 0)
                    throw EArchiveError(UF_IoErrorText(errno, target));
                if (offset > written && ::lseek(fd, offset, SEEK_SET) < 0)
                    throw EArchiveError(UF_IoErrorText(errno, target));
                if (!UF_WriteAll(fd, static_cast<const char*>(block), qint64(size), err))
                    throw EArchiveError(UF_IoErrorText(err, target));
                written = offset + qint64(size);
            }
            // A trailing hole is made by extending the file to its declared size.
            if (written < declared && ::ftruncate(fd, declared) != 0)
                throw EArchiveError(UF_IoErrorText(errno, target));
            // Sets only the modification time, since UTIME_OMIT leaves the access time. Example:
            // 1500 ms becomes 1 s and 500000000 ns.
            if (e.Modified.isValid()) {
                const qint64 ms = e.Modified.toMSecsSinceEpoch();
                const timespec times[2] = {{0, UTIME_OMIT},
                                           {time_t(ms / 1000), long(ms % 1000) * 1000000}};
                ::futimens(fd, times);
            }
            return true;
        }
        // QSaveFile writes a temporary file and renames it onto target at commit. If an exception
        // leaves this scope before then, the uncommitted temporary is discarded and any existing
        // file stays.
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            UP_Fail(target, QStringLiteral("cannot write: %1").arg(out.errorString()));
        ::fchmod(out.handle(), 0600);
        qint64 written = 0;
        readData(A, AEntry, path_, !password_.isEmpty(), [&](const char* ABytes, qsizetype ASize) {
            // The same overflow-safe test, applied to the running total of bytes.
            if (ASize > declared - written) tooMuch();
            QString why;
            if (!UF_WriteAll(out, ABytes, ASize, why)) throw EArchiveError(why);
            written += ASize;
        });
        if (e.Modified.isValid()) out.setFileTime(e.Modified, QFileDevice::FileModificationTime);
        if (!out.commit())
            UP_Fail(target, QStringLiteral("cannot write: %1").arg(out.errorString()));
        return true;
    });
}

// Reads its own index of the raw 7z and uses it only if it matches entries_ one to one by name,
// kind and size. Each file's byte range is then copied with copyRange and checked against the
// index's CRC. Every false return happens before any entry is written.
bool TArchiveReader::extractStored(
    const QDir& ARoot, const std::function<QString(const QString&, TKind, bool)>& ACheck) const {
    TFd archive{::open(QFile::encodeName(path_).constData(), O_RDONLY | O_CLOEXEC)};
    struct stat st {};
    if (archive.fd < 0 || ::fstat(archive.fd, &st) != 0) return false;
    const std::optional<QList<TStoredEntry>> index = UF_ReadStored7zIndex(archive.fd, st.st_size);
    // Only an index that says what the general reader said (checked and
    // limited already) is used; anything else goes the general way.
    if (!index || index->size() != entries_.size()) return false;
    // Trailing '/' is ignored, so "a/b/" and "a/b" compare equal.
    auto bare = [](QString AName) {
        while (AName.endsWith(u'/'))
            AName.chop(1);
        return AName;
    };
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        const TEntry& e = entries_[i];
        const TStoredEntry& s = index->at(i);
        if (bare(e.Name) != bare(s.Name) || (e.Kind == TKind::Folder) != s.Folder ||
            (!s.Folder && (e.Kind != TKind::File || !e.SizeKnown || e.Size != s.Size)))
            return false;
    }

    // One 1 MiB buffer serves the buffered copies and the CRC read-backs of every entry.
    std::vector<char> buffer(size_t(1) << 20);
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        const TEntry& e = entries_[i];
        const TStoredEntry& s = index->at(i);
        const QString target = ARoot.filePath(ACheck(e.Name, e.Kind, false));
        int err = 0;
        if (s.Folder) {
            if (!UF_MakePrivatePath(target, err)) throw EArchiveError(UF_IoErrorText(err, target));
            continue;
        }
        if (QFileInfo(target).isDir())
            UP_Fail(target, QStringLiteral("a folder of this name is in the way"));
        if (!UF_MakePrivatePath(QFileInfo(target).absolutePath(), err))
            throw EArchiveError(UF_IoErrorText(err, QFileInfo(target).absolutePath()));
        // Opened read-write, not write-only, because copyRange reads back what it wrote to compute
        // the CRC.
        const TFd out{::open(QFile::encodeName(target).constData(),
                             O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600)};
        if (out.fd < 0) throw EArchiveError(UF_IoErrorText(errno, target));
        const quint32 crc = copyRange(archive.fd, s.Offset, out.fd, s.Size, target, path_, buffer);
        // An entry without a CRC in the index is not checked.
        if (s.HasCrc && crc != s.Crc)
            UP_Fail(path_, QStringLiteral("cannot extract '%1': CRC error").arg(e.Name));
        if (e.Modified.isValid()) {
            const qint64 ms = e.Modified.toMSecsSinceEpoch();
            const timespec times[2] = {{0, UTIME_OMIT},
                                       {time_t(ms / 1000), long(ms % 1000) * 1000000}};
            ::futimens(out.fd, times);
        }
    }
    return true;
}
