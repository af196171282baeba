/*
 * Writes bytes to files and keeps the system's error number when a write fails, then turns that
 * number into the text the user reads. A whole-file write goes through QSaveFile with no
 * buffering, so a failed write keeps its cause. A missing folder path is created with owner-only
 * mode. Writes pass the "write" fault point, so a test can make any write fail.
 */
#include "core/archive/SysFile.h"

#include "core/archive/FaultPoint.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

// ENOSPC and EDQUOT give the same full-disk message. Other errors use strerror's text, decoded
// from the local 8-bit encoding.
QString UF_IoErrorText(int AErrno, const QString& APath) {
    const QString path = QDir::toNativeSeparators(APath);
    if (AErrno == ENOSPC || AErrno == EDQUOT)
        return QStringLiteral("디스크 공간이 부족합니다: %1").arg(path);
    return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(AErrno)));
}

// The fault hook is asked before each write call, so a test can fail a write partway after earlier
// parts have landed. EINTR is retried, a short write goes on with the rest, and a zero return
// becomes EIO so the loop cannot spin.
bool UF_WriteAll(int AFd, const char* AData, qint64 ASize, int& AErrno) {
    while (ASize > 0) {
        if (const int fault = LARK_FAULT("write")) {
            AErrno = fault;
            return false;
        }
        const ssize_t n = ::write(AFd, AData, size_t(ASize));
        if (n < 0) {
            if (errno == EINTR) continue;
            AErrno = errno;
            return false;
        }
        if (n == 0) {
            AErrno = EIO;
            return false;
        }
        AData += n;
        ASize -= n;
    }
    return true;
}

bool UF_WriteAll(QFileDevice& AFile, const char* AData, qint64 ASize, QString& AWhy) {
    int err = 0;
    // Writes through the raw handle, past any Qt buffer, and names the device's file in the
    // message.
    if (UF_WriteAll(AFile.handle(), AData, ASize, err)) return true;
    AWhy = UF_IoErrorText(err, AFile.fileName());
    return false;
}

bool UF_WriteFileWhole(const QString& AFile, const QByteArray& ABytes, QString& AWhy) {
    QSaveFile out(AFile);
    // past Qt's buffer, so that the system's cause (a full disk) is kept
    if (out.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
        UF_WriteAll(out, ABytes.constData(), ABytes.size(), AWhy) && out.commit())
        return true;
    // An empty AWhy means open or commit failed rather than a write, so Qt's own error text is
    // used.
    if (AWhy.isEmpty())
        AWhy = QDir::toNativeSeparators(AFile) + QStringLiteral(": ") + out.errorString();
    return false;
}

bool UF_MakePrivatePath(const QString& AFolder, int& AErrno) {
    // The walk upward collects each missing folder, prepending it so that creation runs from the
    // top down. It stops at the first folder that exists or at the root.
    const QString clean = QDir::cleanPath(QDir(AFolder).absolutePath());
    QStringList missing;
    QString at = clean;
    while (!at.isEmpty() && !QFileInfo::exists(at)) {
        missing.prepend(at);
        const qsizetype slash = at.lastIndexOf(u'/');
        if (slash <= 0) break;
        at.truncate(slash);
    }
    // EEXIST is accepted, since a folder may appear between the check and mkdir; the 0700 mode is
    // further narrowed by the umask.
    for (const QString& folder : std::as_const(missing))
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
            AErrno = errno;
            return false;
        }
    // A path that already exists as a file ends here with ENOTDIR.
    if (!QFileInfo(clean).isDir()) {
        AErrno = ENOTDIR;
        return false;
    }
    return true;
}
