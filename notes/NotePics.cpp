#include "notes/NotePics.h"

#include "core/AppInit.h"
#include "core/archive/Archive.h"
#include "core/lib/LarkLib.h"

#include "core/PicFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <stdexcept>

namespace notes {

namespace {
QByteArray readEntry(const QString& APath) {
    TArchiveReader r(TArchiveFormat::Zip);
    r.SetPassword(UF_DbKey());
    r.Open(APath);
    if (r.Count() == 0) throw EArchiveError(APath + QStringLiteral(": 빈 압축 파일입니다"));
    return r.ExtractToMemory(0);
}

void pack(const QString& ASource, const QString& AEntry, const QString& ATarget) {
    QFile::remove(ATarget);
    TArchiveWriter w(TArchiveFormat::Zip);
    w.AddFile(ASource, AEntry);
    w.SetPassword(UF_DbKey());
    w.SaveToFile(ATarget);
}

QString photoOf(const QString& AThumbName) {
    QString photo = AThumbName;
    photo.replace(photo.lastIndexOf(QStringLiteral(".thumb")), 6, QStringLiteral(".photo"));
    return photo;
}
} // namespace

QString UF_NoteBucket(int ASeq) {
    return QString::number(ASeq / 300 * 300 + 300);
}

QString UF_NotePhotoDir(int ASeq) {
    return G_ImgPath + QStringLiteral("info/") + UF_NoteBucket(ASeq) + u'/';
}

QString UF_NoteThumbDir(int ASeq) {
    return UF_NotePhotoDir(ASeq) + QStringLiteral("thumb/");
}

QStringList UF_NoteThumbFiles(int ASeq) {
    QStringList names =
        QDir(UF_NoteThumbDir(ASeq))
            .entryList({QString::number(ASeq) + QStringLiteral("_*.thumb")}, QDir::Files);
    names.sort();
    return names;
}

int UF_NotePicNumber(int ASeq, const QString& AThumbName) {
    const QString prefix = QString::number(ASeq) + u'_';
    if (!AThumbName.startsWith(prefix)) return 0;
    const qsizetype dot = AThumbName.lastIndexOf(u'.');
    bool ok = false;
    const int n = AThumbName.mid(prefix.size(), dot - prefix.size()).toInt(&ok);
    return ok ? n : 0;
}

TNoteThumbs UF_LoadNoteThumbs(int ASeq) {
    TNoteThumbs out;
    for (const QString& n : UF_NoteThumbFiles(ASeq)) {
        out.Counter = std::max(out.Counter, UF_NotePicNumber(ASeq, n));
        try {
            out.Thumbs.append({n, readEntry(UF_NoteThumbDir(ASeq) + n)});
        } catch (const std::exception&) {
            out.Failed << n;
        }
    }
    return out;
}

QByteArray UF_ReadNotePhoto(int ASeq, const QString& AThumbName) {
    return readEntry(UF_NotePhotoDir(ASeq) + photoOf(AThumbName));
}

void UP_AddNotePictures(int ASeq, const QStringList& AFiles, int& ACounter,
                        QList<TNoteThumb>& AAdded) {
    const QString photoDir = UF_NotePhotoDir(ASeq), thumbDir = UF_NoteThumbDir(ASeq);
    if (!QDir().mkpath(thumbDir))
        throw std::runtime_error(
            (thumbDir + QStringLiteral(": 폴더를 만들 수 없습니다")).toStdString());
    // the thumbnail goes through a private scratch file, never a shared one
    QTemporaryDir scratch;
    if (!scratch.isValid()) throw std::runtime_error("임시 폴더를 만들 수 없습니다");
    const QString tmp = scratch.filePath(QStringLiteral("tmp.jpg"));
    for (const QString& file : AFiles) {
        const int n = ACounter + 1;
        const QString base = QString::number(ASeq) + u'_' + QString::number(n);
        QFile src(file);
        if (!src.open(QIODevice::ReadOnly))
            throw std::runtime_error(
                (file + QStringLiteral(": ") + src.errorString()).toStdString());
        const QByteArray thumb = UF_MakeThumb(src.readAll());
        pack(file, QFileInfo(file).fileName(), photoDir + base + QStringLiteral(".photo"));
        QFile t(tmp);
        if (!t.open(QIODevice::WriteOnly | QIODevice::Truncate) || t.write(thumb) != thumb.size())
            throw std::runtime_error((tmp + QStringLiteral(": ") + t.errorString()).toStdString());
        t.close();
        pack(tmp, QStringLiteral("tmp.jpg"), thumbDir + base + QStringLiteral(".thumb"));
        ACounter = n;
        AAdded.append({base + QStringLiteral(".thumb"), thumb});
    }
}

void UP_DeleteNotePicture(int ASeq, const QString& AThumbName) {
    QFile::remove(UF_NoteThumbDir(ASeq) + AThumbName);
    QFile::remove(UF_NotePhotoDir(ASeq) + photoOf(AThumbName));
}

} // namespace notes
