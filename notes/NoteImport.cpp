/*
 * Reads a file chosen for import, decodes it when it is plain text, and builds a note body
 * document from it. UF_ReadImportFile comes first and fills the bytes. UF_BuildImportBody then
 * turns them into a QTextDocument, either directly or through UF_BuildImportBodyAside on a worker
 * thread. Progress is reported in bands: reading covers 0–30, building covers 30 (RTF) or 40
 * (text) up to 90, and packing ends at 100. A false from the progress callback at any step
 * cancels, and the result then has a null Doc.
 */
#include "notes/NoteImport.h"

#include "core/lib/Cp949.h"
#include "notes/NoteBody.h"
#include "rtf/Rtf.h"

#include <QEventLoop>
#include <QFile>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace notes {

namespace {

// One mebibyte: the read buffer size in bytes, and the size of each text insertion piece in UTF-16
// units.
constexpr qsizetype kChunk = qsizetype(1) << 20;

// Formats a byte count in MiB with one decimal; 70,000,000 bytes gives "66.8".
QString mb(qint64 ABytes) {
    return QString::number(static_cast<double>(ABytes) / (1 << 20), 'f', 1);
}

QString systemError(int AErrno) {
    return QString::fromLocal8Bit(std::strerror(AErrno));
}

// Keeps tab, LF and CR; other C0 controls have no place in a note.
bool isDropped(char16_t AUnit) {
    return AUnit < 0x20 && AUnit != u'\t' && AUnit != u'\n' && AUnit != u'\r';
}

// A percentage of ADone in ATotal, scaled into [AFrom, ATo].
int share(qint64 ADone, qint64 ATotal, int AFrom, int ATo) {
    // An empty or unsized file counts as done; otherwise, for example, share(5, 10, 0, 30) gives
    // 15, and ADone past ATotal is clamped to ATo.
    if (ATotal <= 0) return ATo;
    return AFrom + static_cast<int>((ATo - AFrom) * std::min(ADone, ATotal) / ATotal);
}

} // namespace

TImportRead UF_ReadImportFile(const QString& AFile, QByteArray& ABytes, QString& AError,
                              const TImportProgress& AProgress) {
    ABytes.clear();
    AError.clear();
    const QByteArray path = QFile::encodeName(AFile);
    // without blocking: opening a pipe would wait for a writer
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        AError = QStringLiteral("파일을 열 수 없습니다 (%1).").arg(systemError(errno));
        return TImportRead::Refused;
    }
    // Closes the descriptor on every return path below, whether refused, cancelled or successful.
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        AError = QStringLiteral("파일을 열 수 없습니다 (%1).").arg(systemError(errno));
        return TImportRead::Refused;
    }
    // The check is made on the opened descriptor, so a symbolic link is judged by its target.
    if (!S_ISREG(st.st_mode)) {
        AError = S_ISDIR(st.st_mode) ? QStringLiteral("폴더는 가져올 수 없습니다.")
                                     : QStringLiteral("일반 파일이 아니어서(장치, 파이프 등) "
                                                      "가져오지 않았습니다.");
        return TImportRead::Refused;
    }
    const qint64 size = static_cast<qint64>(st.st_size);
    if (size > kImportMaxBytes) {
        AError = QStringLiteral("파일이 너무 큽니다 (%1MB). %2MB 이하의 파일만 가져올 수 있습니다.")
                     .arg(mb(size), QString::number(kImportMaxBytes >> 20));
        return TImportRead::Refused;
    }
    // The stat size is only a hint; the loop reads until end of file, whatever the size is now.
    ABytes.reserve(static_cast<qsizetype>(size));
    QByteArray chunk(kChunk, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(fd, chunk.data(), static_cast<size_t>(chunk.size()));
        // A read interrupted by a signal is retried, not reported.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            AError = QStringLiteral("파일을 읽을 수 없습니다 (%1).").arg(systemError(errno));
            ABytes.clear();
            return TImportRead::Refused;
        }
        if (n == 0) break;
        ABytes.append(chunk.constData(), static_cast<qsizetype>(n));
        // a file that grows while it is read stops at the cap as well
        if (ABytes.size() > kImportMaxBytes) {
            AError = QStringLiteral("파일이 너무 큽니다. %1MB 이하의 파일만 가져올 수 있습니다.")
                         .arg(kImportMaxBytes >> 20);
            ABytes.clear();
            return TImportRead::Refused;
        }
        // The progress uses the stat size, so a file that grew while being read stays at 30
        // instead of passing it.
        if (AProgress && !AProgress(share(ABytes.size(), size, 0, 30))) {
            ABytes.clear();
            return TImportRead::Cancelled;
        }
    }
    return TImportRead::Ok;
}

QString UF_DecodeImportText(const QByteArray& ABytes, qsizetype* ADropped) {
    QString text;
    if (ABytes.startsWith("\xFF\xFE") || ABytes.startsWith("\xFE\xFF")) {
        const bool le = ABytes.startsWith("\xFF\xFE");
        QStringDecoder utf16(le ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        text = utf16.decode(QByteArrayView(ABytes).sliced(2));
    } else if (ABytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(QByteArrayView(ABytes).sliced(3));
    } else {
        // The whole buffer is decoded as UTF-8 first; any invalid sequence makes the whole file
        // fall back to code page 949.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8.decode(ABytes);
        if (utf8.hasError()) text = Cp949::decode(ABytes);
    }
    // The order of the kept characters is preserved; three NULs in the text give ADropped = 3.
    const auto end = std::remove_if(text.begin(), text.end(),
                                    [](QChar AChar) { return isDropped(AChar.unicode()); });
    const qsizetype dropped = text.end() - end;
    text.truncate(end - text.begin());
    if (ADropped) *ADropped = dropped;
    return text;
}

TImportBody UF_BuildImportBody(const QByteArray& ABytes, const QFont& AFont,
                               const QByteArray& ABefore, const TImportProgress& AProgress) {
    TImportBody out;
    auto doc = std::make_unique<QTextDocument>();
    doc->setDefaultFont(AFont);
    doc->setUndoRedoEnabled(false);
    if (UF_LooksLikeRtf(ABytes)) {
        bool stopped = false;
        const TRtfProgress progress = [&](qsizetype ADone, qsizetype ATotal) {
            // The flag records the cancel, because the RTF reader only stops early and returns no
            // result of its own.
            stopped = AProgress && !AProgress(share(ADone, ATotal, 30, 90));
            return !stopped;
        };
        // the reader drops control characters itself
        UF_ReadRtf(ABytes, doc.get(), progress);
        if (stopped) return out;
    } else {
        const QString text = UF_DecodeImportText(ABytes, &out.Dropped);
        if (AProgress && !AProgress(40)) return out;
        // in pieces, to be able to stop; each ends after a line feed, so
        // that no CR LF is cut in two
        QTextCursor c(doc.get());
        // With kChunk at 1048576 and the next LF at index 1048600, the first piece ends at
        // 1048601; with no later LF, the rest goes in as one piece.
        for (qsizetype at = 0; at < text.size();) {
            qsizetype end = std::min(text.size(), at + kChunk);
            if (end < text.size()) {
                const qsizetype lf = text.indexOf(u'\n', end - 1);
                end = lf < 0 ? text.size() : lf + 1;
            }
            c.insertText(QStringView(text).sliced(at, end - at).toString());
            at = end;
            if (AProgress && !AProgress(share(at, text.size(), 40, 90))) return out;
        }
    }
    if (!ABefore.isEmpty()) {
        // the kept body goes first, as a paste, and its last line stays a
        // line of its own
        QTextCursor c(doc.get());
        // Splitting at position 0 leaves an empty first block ahead of the import; the kept RTF
        // fills it, so it ends on its own line.
        c.insertBlock();
        c.movePosition(QTextCursor::Start);
        UF_InsertRtf(ABefore, c);
    }
    // packed here too: for a large body that takes seconds
    out.Value = UF_BodyValue(doc.get());
    // A cancel here still returns Value, but Doc stays null.
    if (AProgress && !AProgress(100)) return out;
    // Undo is enabled only now, so building the body leaves no undo steps, and the document starts
    // out unmodified.
    doc->setUndoRedoEnabled(true);
    doc->setModified(false);
    out.Doc = std::move(doc);
    return out;
}

TImportBody UF_BuildImportBodyAside(const QByteArray& ABytes, const QFont& AFont,
                                    const QByteArray& ABefore, const TImportProgress& AProgress) {
    // This starts at 30 to continue from where the read phase ended.
    std::atomic<int> percent{30};
    std::atomic<bool> stop{false};
    TImportBody out;
    QThread* const here = QThread::currentThread();
    // Everything is captured by reference; out is written only by the worker and read here only
    // after wait().
    std::unique_ptr<QThread> worker(QThread::create([&] {
        out = UF_BuildImportBody(ABytes, AFont, ABefore, [&](int APercent) {
            percent = APercent;
            return !stop;
        });
        // a QObject is handed over by the thread it lives in
        if (out.Doc) out.Doc->moveToThread(here);
    }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        // Runs on this thread every 30 ms; once AProgress returns false, stop is set and the
        // worker's next progress check returns false.
        if (!stop && AProgress && !AProgress(percent)) stop = true;
    });
    tick.start(30);
    worker->start();
    loop.exec();
    // left early (the program is ending): the worker stops at its next step
    if (!worker->isFinished()) stop = true;
    worker->wait();
    // Cancelling discards the result even if the worker had already finished.
    if (stop) return {};
    if (AProgress) AProgress(100);
    return out;
}

QString UF_DroppedNote(qsizetype ADropped) {
    if (ADropped <= 0) return {};
    return QStringLiteral("제어 문자 %1개는 표시할 수 없어 빼고 가져왔습니다.").arg(ADropped);
}

} // namespace notes
