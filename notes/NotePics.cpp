#include "notes/NotePics.h"

#include "core/AppInit.h"
#include "core/archive/Archive.h"
#include "core/lib/LarkLib.h"

#include <QDir>

namespace notes {

namespace {
QByteArray readEntry(const QString& APath) {
    TArchiveReader r(TArchiveFormat::Zip);
    r.SetPassword(UF_DbKey());
    r.Open(APath);
    if (r.Count() == 0) throw EArchiveError(APath + QStringLiteral(": 빈 압축 파일입니다"));
    return r.ExtractToMemory(0);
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
    QString photo = AThumbName;
    photo.replace(photo.lastIndexOf(QStringLiteral(".thumb")), 6, QStringLiteral(".photo"));
    return readEntry(UF_NotePhotoDir(ASeq) + photo);
}

} // namespace notes
