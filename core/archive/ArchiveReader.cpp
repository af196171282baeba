#include "core/archive/Archive.h"
#include "core/archive/ArchiveSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <archive.h>
#include <archive_entry.h>
#include <functional>
#include <new>
#include <vector>

using namespace ArcSupport;

namespace {

QString formatName(TArchiveFormat AFormat) {
    return AFormat == TArchiveFormat::Zip ? QStringLiteral("ZIP") : QStringLiteral("7z");
}

QString entryName(archive_entry* AEntry) {
    if (const char* utf8 = archive_entry_pathname_utf8(AEntry)) return QString::fromUtf8(utf8);
    const char* raw = archive_entry_pathname(AEntry);
    return raw ? QFile::decodeName(raw) : QString();
}

// One pass over the archive: AVisit gets each entry in order (with its
// index) and returns false to stop.
using TVisit = std::function<bool(archive*, archive_entry*, int)>;

void readPass(TArchiveFormat AFormat, const QString& APath, const QString& APassword,
              const TVisit& AVisit) {
    const QFileInfo info(APath);
    if (!info.exists()) UP_Fail(APath, QStringLiteral("the file does not exist"));
    if (info.isDir()) UP_Fail(APath, QStringLiteral("this is a folder, not an archive"));

    TUtf8Ctype utf8; // before the archive object, which must die first
    TReadPtr a(archive_read_new());
    if (AFormat == TArchiveFormat::Zip)
        archive_read_support_format_zip_seekable(a.get()); // trusts the central directory
    else
        archive_read_support_format_7zip(a.get());
    if (!APassword.isEmpty()) archive_read_add_passphrase(a.get(), APassword.toUtf8().constData());
    if (archive_read_open_filename(a.get(), QFile::encodeName(APath).constData(), 1 << 20) !=
        ARCHIVE_OK)
        UP_Fail(APath, QStringLiteral("cannot open it as a %1 archive: %2")
                           .arg(formatName(AFormat), UF_LastError(a.get())));
    archive_entry* entry = nullptr;
    for (int index = 0;; ++index) {
        const int rc = archive_read_next_header(a.get(), &entry);
        if (rc == ARCHIVE_EOF) return;
        if (rc != ARCHIVE_OK)
            UP_Fail(APath,
                    QStringLiteral("the archive is damaged: %1")
                        .arg(UF_LastError(a.get(), QStringLiteral("its index is incomplete"))));
        if (!AVisit(a.get(), entry, index)) return;
    }
}

// Streams the current entry's bytes to ASink; a failure names the entry
// and, where it can tell, a missing or wrong password.
void readData(archive* A, archive_entry* AEntry, const QString& APath, bool AHavePassword,
              const std::function<void(const char*, qsizetype)>& ASink) {
    std::vector<char> buffer(1 << 18);
    for (;;) {
        const la_ssize_t n = archive_read_data(A, buffer.data(), buffer.size());
        if (n == 0) return;
        if (n > 0) {
            ASink(buffer.data(), qsizetype(n));
            continue;
        }
        QString cause = UF_LastError(A);
        if (cause.contains(QLatin1String("passphrase"), Qt::CaseInsensitive))
            cause = AHavePassword ? QStringLiteral("wrong password")
                                  : QStringLiteral("the archive has a password and none was given");
        UP_Fail(APath, QStringLiteral("cannot extract '%1': %2").arg(entryName(AEntry), cause));
    }
}

} // namespace

TArchiveReader::TArchiveReader(TArchiveFormat AFormat) : format_(AFormat) {}

TArchiveReader::TEntry TArchiveReader::Describe(archive_entry* AEntry) {
    const mode_t type = archive_entry_filetype(AEntry);
    TEntry e{entryName(AEntry), TKind::Other, archive_entry_size(AEntry), {}};
    if (type == AE_IFREG && !archive_entry_hardlink(AEntry) && !archive_entry_symlink(AEntry))
        e.Kind = TKind::File;
    else if (type == AE_IFDIR)
        e.Kind = TKind::Folder;
    if (archive_entry_mtime_is_set(AEntry))
        e.Modified = QDateTime::fromMSecsSinceEpoch(qint64(archive_entry_mtime(AEntry)) * 1000 +
                                                    archive_entry_mtime_nsec(AEntry) / 1000000);
    return e;
}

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
            if (AAt < AIndex) return true;
            const QString name = entryName(AEntry);
            if (archive_entry_size_is_set(AEntry)) {
                const la_int64_t declared = archive_entry_size(AEntry);
                if (declared > C_MaxMemoryEntry) tooLarge(name);
                if (declared > 0) data.reserve(qsizetype(declared));
            }
            readData(A, AEntry, path_, !password_.isEmpty(),
                     [&](const char* ABytes, qsizetype ASize) {
                         if (ASize > C_MaxMemoryEntry - data.size()) tooLarge(name);
                         data.append(ABytes, ASize);
                     });
            found = true;
            return false;
        });
    } catch (const std::bad_alloc&) {
        UP_Fail(path_, QStringLiteral("not enough memory to extract entry %1").arg(AIndex));
    }
    if (!found) UP_Fail(path_, QStringLiteral("entry %1 is missing; the file changed").arg(AIndex));
    return data;
}

void TArchiveReader::ExtractAll(const QString& AFolder, bool AIntoFreshFolder) const {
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
        if (!UF_SafeRelativePath(AName, rel) || (rel.isEmpty() && AKind == TKind::File))
            UP_Fail(path_,
                    QStringLiteral("entry '%1' would be written outside the target folder; %2")
                        .arg(AName, outcome));
        return rel;
    };
    for (const TEntry& e : entries_)
        check(e.Name, e.Kind, true);

    const QDir root(AFolder);
    if (!QDir().mkpath(AFolder)) UP_Fail(AFolder, QStringLiteral("cannot create the folder"));
    readPass(format_, path_, password_, [&](archive* A, archive_entry* AEntry, int) {
        // Checked again: the file may have been replaced since it was opened.
        const TEntry e = Describe(AEntry);
        const QString target = root.filePath(check(e.Name, e.Kind, false));
        if (e.Kind == TKind::Folder) {
            if (!QDir().mkpath(target)) UP_Fail(target, QStringLiteral("cannot create the folder"));
            return true;
        }
        if (QFileInfo(target).isDir())
            UP_Fail(target, QStringLiteral("a folder of this name is in the way"));
        if (!QDir().mkpath(QFileInfo(target).absolutePath()))
            UP_Fail(target, QStringLiteral("cannot create its folder"));
        if (AIntoFreshFolder) {
            QFile plain(target);
            if (!plain.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
                UP_Fail(target, QStringLiteral("cannot write: %1").arg(plain.errorString()));
            readData(A, AEntry, path_, !password_.isEmpty(),
                     [&](const char* ABytes, qsizetype ASize) {
                         if (plain.write(ABytes, ASize) != ASize)
                             UP_Fail(target,
                                     QStringLiteral("cannot write: %1").arg(plain.errorString()));
                     });
            if (e.Modified.isValid())
                plain.setFileTime(e.Modified, QFileDevice::FileModificationTime);
            return true;
        }
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly))
            UP_Fail(target, QStringLiteral("cannot write: %1").arg(out.errorString()));
        readData(A, AEntry, path_, !password_.isEmpty(), [&](const char* ABytes, qsizetype ASize) {
            if (out.write(ABytes, ASize) != ASize)
                UP_Fail(target, QStringLiteral("cannot write: %1").arg(out.errorString()));
        });
        if (e.Modified.isValid() && out.flush())
            out.setFileTime(e.Modified, QFileDevice::FileModificationTime);
        if (!out.commit())
            UP_Fail(target, QStringLiteral("cannot write: %1").arg(out.errorString()));
        return true;
    });
}
