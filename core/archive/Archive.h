#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QList>
#include <QString>
#include <functional>
#include <stdexcept>

struct archive_entry;

// Every failure of the archive layer; the message names the file and the cause.
class EArchiveError : public std::runtime_error {
public:
    explicit EArchiveError(const QString& AMessage)
        : std::runtime_error(AMessage.toStdString()), Message(AMessage) {}
    QString Message;
};

// ZIP: one-picture archives with a password (AES-256). 7z: the backup.
enum class TArchiveFormat { Zip, SevenZip };

// Collects files and writes them as one archive. Sources are read only when
// saving, so the same content can be saved to several targets in turn.
//
// Levels: ZIP 0 = stored, 1..9 = deflate at that level. 7z 0 = stored
// (written in one pass straight into the target), 1..5 = deflate at that
// level, 6..9 = LZMA2 at that level. The backup stores its entries: it holds
// encrypted databases and picture archives that do not compress.
class TArchiveWriter {
public:
    explicit TArchiveWriter(TArchiveFormat AFormat);

    // One file under AEntryName (relative, '/' between folders).
    void AddFile(const QString& APath, const QString& AEntryName);
    // Every file below AFolder whose name matches AWildcard ("*.*" = all
    // files), in all sub-folders, under AEntryPath ("" = at the top).
    void AddFolder(const QString& AFolder, const QString& AWildcard, const QString& AEntryPath);
    void SetLevel(int ALevel); // 0..9; 5 until set
    // ZIP only; an empty text means no password.
    void SetPassword(const QString& APassword);
    // Writes a temporary file beside APath and renames it into place only
    // when complete, so a failure leaves an existing file of that name intact.
    void SaveToFile(const QString& APath) const;

    int Count() const { return static_cast<int>(items_.size()); }
    QString EntryName(int AIndex) const { return items_.at(AIndex).Entry; }

private:
    struct TItem {
        QString Path;
        QString Entry;
    };
    TArchiveFormat format_;
    QList<TItem> items_;
    int level_ = 5;
    QString password_;
};

// What an archive may unpack, checked before anything is written: every file
// entry declares its size, the sum of the sizes fits the target's free space
// with FreeMargin to spare and is at most MaxRatio times the archive's size
// (plus Allowance, for small archives of text). While unpacking, an entry
// that gives more bytes than it declared stops the extraction at once.
struct TExtractLimits {
    double MaxRatio = 20;
    qint64 Allowance = qint64(16) << 20;
    qint64 FreeMargin = qint64(64) << 20;
};

// Reads an archive: its entry list, one entry into memory, or everything
// into a folder.
class TArchiveReader {
public:
    explicit TArchiveReader(TArchiveFormat AFormat);

    // Reads the entry list; fails on a missing, unreadable or damaged file.
    void Open(const QString& APath);
    void SetPassword(const QString& APassword);

    int Count() const { return static_cast<int>(entries_.size()); }
    QString EntryName(int AIndex) const { return entries_.at(AIndex).Name; }
    bool IsFolder(int AIndex) const { return entries_.at(AIndex).Kind == TKind::Folder; }
    qint64 EntrySize(int AIndex) const { return entries_.at(AIndex).Size; }

    // Entries read into memory are pictures: one larger than this is refused
    // as damaged, whatever its header says.
    static constexpr qint64 C_MaxMemoryEntry = qint64(256) << 20;
    QByteArray ExtractToMemory(int AIndex) const;
    // Creates AFolder and sub-folders as needed and replaces existing files;
    // files not in the archive stay. Links, special files and names that
    // would leave AFolder are refused before anything is written. Each file
    // appears under its name only once completely written and on the disk.
    // AIntoFreshFolder: AFolder is a new, private folder that the caller
    // discards on failure and flushes to the disk once at the end, so each
    // file is written straight under its name, without a flush of its own.
    // Files are created readable by their owner only, folders 0700.
    void ExtractAll(const QString& AFolder, bool AIntoFreshFolder = false,
                    const TExtractLimits& ALimits = {}) const;

private:
    enum class TKind { File, Folder, Other };
    void checkLimits(const QString& AFolder, const TExtractLimits& ALimits) const;
    // A stored 7z (what the backup writes) is copied entry by entry inside
    // the kernel; false, with nothing written, for any other archive.
    bool extractStored(const QDir& ARoot,
                       const std::function<QString(const QString&, TKind, bool)>& ACheck) const;
    struct TEntry {
        QString Name;
        TKind Kind;
        qint64 Size;
        bool SizeKnown;
        QDateTime Modified;
    };
    static TEntry Describe(archive_entry* AEntry);
    TArchiveFormat format_;
    QString path_;
    QString password_;
    QList<TEntry> entries_;
};
