#pragma once
#include "core/PicFiles.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The pictures of a note: archives below data/img/info/<bucket>/, where the
// bucket of note seq is (seq div 300) * 300 + 300; "<seq>_<n>.photo" holds
// the picture, "thumb/<seq>_<n>.thumb" its thumbnail, each a ZIP with one
// entry under the database key.
namespace notes {

QString UF_NoteBucket(int ASeq);
QString UF_NotePhotoDir(int ASeq); // with a trailing '/'
QString UF_NoteThumbDir(int ASeq); // with a trailing '/'
// Thumbnail file names of the note, sorted as text (…_10 before …_2).
QStringList UF_NoteThumbFiles(int ASeq);
// The number n in "<seq>_<n>.thumb"; 0 when it is not a number.
int UF_NotePicNumber(int ASeq, const QString& AThumbName);

using TNoteThumb = TPicThumb;
struct TNoteThumbs {
    QList<TNoteThumb> Thumbs;
    QStringList Failed; // archives that could not be read
    int Counter = 0;    // highest picture number found
};
TNoteThumbs UF_LoadNoteThumbs(int ASeq);
// The picture of a thumbnail; throws EArchiveError when it cannot be read.
QByteArray UF_ReadNotePhoto(int ASeq, const QString& AThumbName);
// Packs AFiles (JPEG) as pictures ACounter + 1, + 2, ... with their
// thumbnails; ACounter follows each one written, AAdded gets its thumbnail.
// Throws (std::exception) on the first that cannot be read or written.
void UP_AddNotePictures(int ASeq, const QStringList& AFiles, int& ACounter,
                        QList<TNoteThumb>& AAdded);
// Removes a picture and its thumbnail (those that exist). When a file
// stays, says so, naming it, to AOwner (by default the active window), and
// returns false: the picture is still there.
bool UP_DeleteNotePicture(int ASeq, const QString& AThumbName, QWidget* AOwner = nullptr);

} // namespace notes
