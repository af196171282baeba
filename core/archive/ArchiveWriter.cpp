/*
 * Collects (source path, entry name) pairs and writes them as one ZIP or 7z. A stored 7z goes to
 * UP_WriteStored7z. Every other case goes through libarchive into a QSaveFile, which is committed
 * only after archive_write_close, so the target appears only when complete. Sources are opened
 * only in SaveToFile, in the order they were added.
 */
#include "core/archive/Archive.h"
#include "core/archive/ArchiveSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <vector>

using namespace ArcSupport;

namespace {

QString native(const QString& APath) {
    return QDir::toNativeSeparators(APath);
}

// The write callback for archive_write_open2. A short write records the QSaveFile error as the
// library's error and returns -1, which makes the libarchive write fail.
la_ssize_t writeToSaveFile(archive* A, void* AClient, const void* ABuffer, size_t ASize) {
    auto* out = static_cast<QSaveFile*>(AClient);
    const qint64 written = out->write(static_cast<const char*>(ABuffer), qint64(ASize));
    if (written != qint64(ASize)) {
        archive_set_error(A, EIO, "cannot write: %s", out->errorString().toUtf8().constData());
        return -1;
    }
    return written;
}

// Method and level as libarchive options (see the level table in Archive.h).
QByteArray formatOptions(TArchiveFormat AFormat, int ALevel, bool AEncrypt) {
    // Example: ZIP at level 6 with a password gives
    // "zip:compression=deflate,zip:compression-level=6,zip:encryption=aes256".
    if (AFormat == TArchiveFormat::Zip) {
        QByteArray opts = ALevel == 0 ? QByteArray("zip:compression=store")
                                      : "zip:compression=deflate,zip:compression-level=" +
                                            QByteArray::number(ALevel);
        if (AEncrypt) opts += ",zip:encryption=aes256";
        return opts;
    }
    // Example: 7z at level 3 gives deflate at level 3, and at level 7 gives lzma2 at level 7.
    const char* method = ALevel == 0 ? "store" : ALevel <= 5 ? "deflate" : "lzma2";
    return QByteArray("7zip:compression=") + method +
           ",7zip:compression-level=" + QByteArray::number(ALevel);
}

struct TEntryFree {
    void operator()(archive_entry* E) const { archive_entry_free(E); }
};

} // namespace

TArchiveWriter::TArchiveWriter(TArchiveFormat AFormat) : format_(AFormat) {}

// rel serves only the test, which refuses empty, absolute, drive and ".." names and ones that
// clean to nothing such as "./"; the entry keeps AEntryName as given.
void TArchiveWriter::AddFile(const QString& APath, const QString& AEntryName) {
    QString rel;
    if (AEntryName.isEmpty() || !UF_SafeRelativePath(AEntryName, rel) || rel.isEmpty())
        UP_Fail(APath, QStringLiteral("'%1' is not a relative entry name").arg(AEntryName));
    const QFileInfo info(APath);
    if (!info.exists()) UP_Fail(APath, QStringLiteral("the file does not exist"));
    if (info.isDir()) UP_Fail(APath, QStringLiteral("this is a folder, not a file"));
    items_.append({APath, AEntryName});
}

void TArchiveWriter::AddFolder(const QString& AFolder, const QString& AWildcard,
                               const QString& AEntryPath) {
    const QDir dir(AFolder);
    if (!QFileInfo(AFolder).isDir()) UP_Fail(AFolder, QStringLiteral("the folder does not exist"));
    // Trailing separators are dropped before the test and one '/' is added back. Example: "pics\"
    // and file "a/b.jpg" give "pics/a/b.jpg".
    QString prefix = AEntryPath;
    while (prefix.endsWith(u'/') || prefix.endsWith(u'\\'))
        prefix.chop(1);
    QString rel;
    if (!prefix.isEmpty() && !UF_SafeRelativePath(prefix, rel))
        UP_Fail(AFolder, QStringLiteral("'%1' is not a relative entry path").arg(AEntryPath));
    if (!prefix.isEmpty()) prefix += u'/';

    // "*.*" means every file, with or without a dot, as users expect.
    const QString pattern =
        AWildcard.isEmpty() || AWildcard == QLatin1String("*.*") ? QStringLiteral("*") : AWildcard;
    QStringList found;
    // Matches files only, hidden ones included, in every sub-folder.
    QDirIterator it(AFolder, {pattern}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << dir.relativeFilePath(it.next());
    // Sorting the relative paths makes the entry order independent of the listing order.
    std::sort(found.begin(), found.end());
    for (const QString& file : std::as_const(found))
        items_.append({dir.filePath(file), prefix + file});
}

void TArchiveWriter::SetLevel(int ALevel) {
    // Out-of-range levels are pinned: -3 becomes 0 and 12 becomes 9.
    level_ = std::clamp(ALevel, 0, 9);
}

void TArchiveWriter::SetPassword(const QString& APassword) {
    // A 7z writer refuses any non-empty password; an empty one is accepted by both formats.
    if (!APassword.isEmpty() && format_ == TArchiveFormat::SevenZip)
        throw EArchiveError(QStringLiteral("7z archives are written without a password"));
    password_ = APassword;
}

void TArchiveWriter::SaveToFile(const QString& APath) const {
    // A stored 7z is written without libarchive.
    if (format_ == TArchiveFormat::SevenZip && level_ == 0) {
        QList<std::pair<QString, QString>> items;
        for (const TItem& item : items_)
            items.append({item.Path, item.Entry});
        UP_WriteStored7z(APath, items);
        return;
    }
    UP_NeedLibrary(APath);
    TUtf8Ctype utf8; // before the archive object, which must die first
    QSaveFile out(APath);
    if (!out.open(QIODevice::WriteOnly))
        UP_Fail(APath, QStringLiteral("cannot create the file: %1").arg(out.errorString()));

    TWritePtr a(archive_write_new());
    const bool encrypt = !password_.isEmpty();
    if (format_ == TArchiveFormat::Zip)
        archive_write_set_format_zip(a.get());
    else
        archive_write_set_format_7zip(a.get());
    // A refused option or passphrase fails before anything is written to the archive.
    if (archive_write_set_options(a.get(), formatOptions(format_, level_, encrypt).constData()) !=
            ARCHIVE_OK ||
        (encrypt &&
         archive_write_set_passphrase(a.get(), password_.toUtf8().constData()) != ARCHIVE_OK))
        UP_Fail(APath, UF_LastError(a.get()));
    archive_write_set_bytes_in_last_block(a.get(), 1); // no padding after the archive
    if (archive_write_open2(a.get(), &out, nullptr, writeToSaveFile, nullptr, nullptr) !=
        ARCHIVE_OK)
        UP_Fail(APath, UF_LastError(a.get()));

    std::vector<char> buffer(1 << 20);
    for (const TItem& item : items_) {
        QFile in(item.Path);
        if (!in.open(QIODevice::ReadOnly))
            UP_Fail(APath,
                    QStringLiteral("cannot read %1: %2").arg(native(item.Path), in.errorString()));
        // The size is taken once, announced in the header, and then read exactly.
        const qint64 size = in.size();
        std::unique_ptr<archive_entry, TEntryFree> entry(archive_entry_new());
        archive_entry_set_pathname_utf8(entry.get(), item.Entry.toUtf8().constData());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        archive_entry_set_size(entry.get(), size);
        const QDateTime modified = QFileInfo(in).lastModified();
        // Example: 12.345 s after the epoch is stored as 12 s and 345000000 ns.
        if (modified.isValid())
            archive_entry_set_mtime(entry.get(), modified.toSecsSinceEpoch(),
                                    long(modified.toMSecsSinceEpoch() % 1000) * 1000000);
        if (archive_write_header(a.get(), entry.get()) != ARCHIVE_OK)
            UP_Fail(APath,
                    QStringLiteral("cannot add '%1': %2").arg(item.Entry, UF_LastError(a.get())));
        // Exactly the size announced in the header: a file that changes
        // meanwhile must not give a silently wrong entry.
        for (qint64 left = size; left > 0;) {
            const qint64 n = in.read(buffer.data(), std::min<qint64>(left, qint64(buffer.size())));
            if (n <= 0)
                UP_Fail(APath,
                        QStringLiteral("cannot read %1: %2")
                            .arg(native(item.Path),
                                 n < 0 ? in.errorString()
                                       : QStringLiteral("the file shrank while it was read")));
            if (archive_write_data(a.get(), buffer.data(), size_t(n)) != n)
                UP_Fail(
                    APath,
                    QStringLiteral("cannot add '%1': %2").arg(item.Entry, UF_LastError(a.get())));
            left -= n;
        }
    }
    if (archive_write_close(a.get()) != ARCHIVE_OK) UP_Fail(APath, UF_LastError(a.get()));
    // The archive object is freed before commit, so nothing more reaches out afterwards.
    a.reset();
    // On any earlier throw, out is destroyed uncommitted, so an existing file at APath stays.
    if (!out.commit())
        UP_Fail(APath, QStringLiteral("cannot write the file: %1").arg(out.errorString()));
}
