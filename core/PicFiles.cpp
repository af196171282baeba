/*
 * Keeps pictures as password-protected ZIP archives, a full picture and a thumbnail per name, and
 * removes and reports them again. UP_StorePictures drives the storing: for each file it makes a
 * thumbnail in memory with UF_MakeThumb, then packs both through UP_PackPic. UF_ReadPicEntry reads
 * a picture back. Removal goes file by file through UF_RemoveFile, photo before thumbnail, and
 * UF_ReportRemoved turns the lines of files that stayed into one error message.
 */
#include "core/PicFiles.h"

#include "core/archive/Archive.h"
#include "core/lib/LarkLib.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <stdexcept>

bool UF_IsJpegName(const QString& AFileName) {
    const QString ext = QFileInfo(AFileName).suffix().toLower();
    return ext == QLatin1String("jpg") || ext == QLatin1String("jpeg");
}

QByteArray UF_MakeThumb(const QByteArray& APicture) {
    QImage img = QImage::fromData(APicture);
    if (img.isNull()) throw std::runtime_error("그림을 읽을 수 없습니다");
    // Width becomes 120 and height follows the same ratio, never below 1. For example, 1600x1200
    // gives 120x90, and 4000x10 gives 120x1 because 0.3 rounds to 0. Pictures 120 wide or narrower
    // keep their size and are only re-encoded.
    if (img.width() > 120)
        img = img.scaled(120, std::max(1, int(std::lround(img.height() * 120.0 / img.width()))),
                         Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The JPEG is written into a memory buffer, so no file is touched here.
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    if (!img.save(&buf, "JPG")) throw std::runtime_error("축소 사진을 만들 수 없습니다");
    return bytes;
}

QString UF_PhotoOfThumb(const QString& AThumbName) {
    QString n = AThumbName;
    // Six is the length of ".thumb". A name without that ending just gets ".photo" added, so "a"
    // gives "a.photo".
    if (n.endsWith(QLatin1String(".thumb"))) n.chop(6);
    return n + QStringLiteral(".photo");
}

QByteArray UF_ReadPicEntry(const QString& AFile, const QString& APassword) {
    TArchiveReader r(TArchiveFormat::Zip);
    r.SetPassword(APassword);
    r.Open(AFile);
    if (r.Count() < 1) throw EArchiveError(AFile + QStringLiteral(": 빈 압축 파일입니다"));
    // Only entry 0 is read; any further entries of the archive are ignored.
    return r.ExtractToMemory(0);
}

void UP_PackPic(const QString& ASource, const QString& AEntry, const QString& ATarget,
                const QString& APassword) {
    TArchiveWriter w(TArchiveFormat::Zip);
    w.AddFile(ASource, AEntry);
    w.SetLevel(1);
    w.SetPassword(APassword);
    w.SaveToFile(ATarget);
}

void UP_StorePictures(const QString& APhotoDir, const QString& AThumbDir, const QString& APrefix,
                      const QString& APassword, const QStringList& AFiles, int& ACounter,
                      QList<TPicThumb>& AAdded) {
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(AThumbDir))
        throw std::runtime_error(
            (AThumbDir + QStringLiteral(": 폴더를 만들 수 없습니다")).toStdString());
    // the thumbnail goes through a private scratch file, never a shared one
    QTemporaryDir scratch;
    if (!scratch.isValid()) throw std::runtime_error("임시 폴더를 만들 수 없습니다");
    const QString tmp = scratch.filePath(QStringLiteral("tmp.jpg"));
    for (const QString& file : AFiles) {
        // The counter is not advanced yet. ACounter and AAdded change only after both archives of
        // this picture are written, so a throw leaves them at the last picture that was stored
        // whole.
        const int n = ACounter + 1;
        const QString base = APrefix + QString::number(n);
        QFile src(file);
        if (!src.open(QIODevice::ReadOnly))
            throw std::runtime_error(
                (file + QStringLiteral(": ") + src.errorString()).toStdString());
        // The thumbnail is made before anything is packed, so a file that cannot be decoded stops
        // the run before any archive of its own is written.
        const QByteArray thumb = UF_MakeThumb(src.readAll());
        UP_PackPic(file, QFileInfo(file).fileName(), APhotoDir + base + QStringLiteral(".photo"),
                   APassword);
        QFile t(tmp);
        // Truncate makes each picture's thumbnail replace the previous one in the same scratch
        // file; a short write counts as failure.
        if (!t.open(QIODevice::WriteOnly | QIODevice::Truncate) || t.write(thumb) != thumb.size())
            throw std::runtime_error((tmp + QStringLiteral(": ") + t.errorString()).toStdString());
        t.close();
        UP_PackPic(tmp, QStringLiteral("tmp.jpg"), AThumbDir + base + QStringLiteral(".thumb"),
                   APassword);
        ACounter = n;
        AAdded.append({base + QStringLiteral(".thumb"), thumb});
    }
}

QString UF_RemoveFile(const QString& AFile) {
    QFile f(AFile);
    // exists() follows links, so a link whose target is gone is still removed rather than counted
    // as already gone.
    if (!QFileInfo(AFile).exists() && !QFileInfo(AFile).isSymLink()) return {};
    if (f.remove()) return {};
    // A folder of the same name cannot be removed as a file, so that case gets its own reason
    // instead of the file error.
    const QString why =
        QFileInfo(AFile).isDir() ? QStringLiteral("같은 이름의 폴더가 있습니다") : f.errorString();
    return AFile + QStringLiteral(" (") + why + u')';
}

QStringList UF_RemovePicture(const QString& APhotoDir, const QString& AThumbDir,
                             const QString& AThumbName) {
    // the photo first: while it stays, its thumbnail keeps it listed
    if (const QString why = UF_RemoveFile(APhotoDir + UF_PhotoOfThumb(AThumbName)); !why.isEmpty())
        return {why};
    // Reached only when the photo is gone, so at most one line is ever returned.
    if (const QString why = UF_RemoveFile(AThumbDir + AThumbName); !why.isEmpty()) return {why};
    return {};
}

bool UF_ReportRemoved(QWidget* AOwner, const QString& ACaption, const QStringList& AStayed) {
    if (AStayed.isEmpty()) return true;
    // The lines of the files that stayed are joined with CRLF into the message details.
    UP_MsgError(AOwner, ACaption, QStringLiteral("사진 파일을 지우지 못했습니다!"),
                AStayed.join(QStringLiteral("\r\n")));
    return false;
}
