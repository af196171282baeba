#pragma once
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QFont;
class QTextDocument;

// Files imported into note bodies: only regular files (links resolved) up to
// a size cap are read, text is decoded by its byte-order mark or as UTF-8 or
// code page 949, and large files report progress and can be cancelled.
namespace notes {

// Larger files are refused; from the smaller bound on, progress is shown.
constexpr qint64 kImportMaxBytes = qint64(64) << 20;
constexpr qint64 kImportProgressBytes = qint64(4) << 20;
// A folder import reads at most this much in all.
constexpr qint64 kImportFolderMaxBytes = qint64(256) << 20;

// Told the share done (0-100) now and then; returns false to cancel.
using TImportProgress = std::function<bool(int APercent)>;

enum class TImportRead { Ok, Refused, Cancelled };

// Reads AFile for import into ABytes. Refused, with the reason in Korean in
// AError, for what is no regular file after its links (a pipe, a device,
// a folder), a file over kImportMaxBytes and a file that cannot be read;
// pipes and devices are never opened for reading, so they cannot block.
TImportRead UF_ReadImportFile(const QString& AFile, QByteArray& ABytes, QString& AError,
                              const TImportProgress& AProgress = {});

// The text of a plain-text file: UTF-16 LE or BE or UTF-8 by byte-order
// mark, else UTF-8 when valid, else code page 949. Control characters other
// than tab and line ends are dropped; ADropped counts them.
QString UF_DecodeImportText(const QByteArray& ABytes, qsizetype* ADropped);

// What an import puts in place of a body.
struct TImportBody {
    std::unique_ptr<QTextDocument> Doc; // null when cancelled
    QVariant Value;                     // Doc's stored form (UF_BodyValue)
    qsizetype Dropped = 0;              // control characters left out of text
};

// A new body (default font AFont) holding file bytes, RTF or text, after
// ABefore (RTF of a body to keep before it, on a line of its own; empty for
// none), with its stored form. The undo history starts empty.
TImportBody UF_BuildImportBody(const QByteArray& ABytes, const QFont& AFont,
                               const QByteArray& ABefore = {},
                               const TImportProgress& AProgress = {});

// As UF_BuildImportBody, built and packed on a worker thread while this
// thread goes on handling its events (a 50 MB text takes seconds);
// AProgress is called on this thread every few hundredths of a second.
// The document belongs to this thread.
TImportBody UF_BuildImportBodyAside(const QByteArray& ABytes, const QFont& AFont,
                                    const QByteArray& ABefore, const TImportProgress& AProgress);

// The note on dropped control characters for the status bar; empty for none.
QString UF_DroppedNote(qsizetype ADropped);

} // namespace notes
