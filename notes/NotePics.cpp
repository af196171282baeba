/*
 * Maps a note's key to the folders of its picture archives and passes those folders, the "<seq>_"
 * name prefix and the database key to the shared picture-file routines. Loading lists the
 * thumbnails, keeps the highest picture number as the counter for later additions, and sets
 * unreadable archives apart instead of stopping. Adding, reading and deleting all derive the photo
 * and thumbnail folders from the same bucket.
 */
#include "notes/NotePics.h"

#include "core/AppInit.h"
#include "core/PicFiles.h"
#include "core/lib/LarkLib.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace notes {

QString UF_NoteBucket(int ASeq) {
    // Integer division rounds down to a multiple of 300, then 300 is added: keys 0 to 299 give
    // "300", 300 to 599 give "600", so a bucket is named one above the largest key it holds.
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
    // The number lies between the prefix and the last dot: for seq 12 and "12_7.thumb", mid(3, 4 -
    // 3) gives "7"; text that is not a number fails toInt and gives 0.
    const int n = AThumbName.mid(prefix.size(), dot - prefix.size()).toInt(&ok);
    return ok ? n : 0;
}

TNoteThumbs UF_LoadNoteThumbs(int ASeq) {
    TNoteThumbs out;
    for (const QString& n : UF_NoteThumbFiles(ASeq)) {
        // The number is taken before the archive is read, so a picture whose thumbnail fails still
        // counts and new pictures get numbers above it.
        out.Counter = std::max(out.Counter, UF_NotePicNumber(ASeq, n));
        try {
            out.Thumbs.append({n, UF_ReadPicEntry(UF_NoteThumbDir(ASeq) + n, UF_DbKey())});
        } catch (const std::exception&) {
            out.Failed << n;
        }
    }
    return out;
}

QByteArray UF_ReadNotePhoto(int ASeq, const QString& AThumbName) {
    return UF_ReadPicEntry(UF_NotePhotoDir(ASeq) + UF_PhotoOfThumb(AThumbName), UF_DbKey());
}

void UP_AddNotePictures(int ASeq, const QStringList& AFiles, int& ACounter,
                        QList<TNoteThumb>& AAdded) {
    UP_StorePictures(UF_NotePhotoDir(ASeq), UF_NoteThumbDir(ASeq), QString::number(ASeq) + u'_',
                     UF_DbKey(), AFiles, ACounter, AAdded);
}

bool UP_DeleteNotePicture(int ASeq, const QString& AThumbName, QWidget* AOwner) {
    return UF_ReportRemoved(
        AOwner ? AOwner : QApplication::activeWindow(), G_AppTitle,
        UF_RemovePicture(UF_NotePhotoDir(ASeq), UF_NoteThumbDir(ASeq), AThumbName));
}

} // namespace notes
