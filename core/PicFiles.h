#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// What every picture store shares (diary, notes, addresses). A picture is
// kept as "<name>.photo", a ZIP holding the file as the user chose it under
// its own name, and its thumbnail as "thumb/<name>.thumb", a ZIP holding
// "tmp.jpg"; both at compression level 1 under the store's password.

// Whether the file name ends in ".jpg" or ".jpeg", in any case.
bool UF_IsJpegName(const QString& AFileName);
// The thumbnail JPEG of a picture: at most 120 pixels wide. Throws
// std::runtime_error when the picture cannot be decoded.
QByteArray UF_MakeThumb(const QByteArray& APicture);
// "<name>.thumb" -> "<name>.photo".
QString UF_PhotoOfThumb(const QString& AThumbName);

// The first entry of a picture archive; throws EArchiveError when it cannot
// be read or is empty.
QByteArray UF_ReadPicEntry(const QString& AFile, const QString& APassword);
// Writes ASource as the one entry AEntry of the archive ATarget (beside it,
// then renamed: never half a file). Throws EArchiveError.
void UP_PackPic(const QString& ASource, const QString& AEntry, const QString& ATarget,
                const QString& APassword);

struct TPicThumb {
    QString FileName; // thumbnail file name, without folder
    QByteArray Jpeg;
};
// Packs AFiles (JPEG) as pictures APrefix + (ACounter + 1), + 2, ... in
// APhotoDir with their thumbnails in AThumbDir; ACounter follows each one
// written, AAdded gets its thumbnail. Throws (std::exception) on the first
// that cannot be read or written.
void UP_StorePictures(const QString& APhotoDir, const QString& AThumbDir, const QString& APrefix,
                      const QString& APassword, const QStringList& AFiles, int& ACounter,
                      QList<TPicThumb>& AAdded);

// Removes a file; a file already gone counts as removed. Empty when it is
// gone, else a line naming the file and why it stayed.
QString UF_RemoveFile(const QString& AFile);
// Removes picture AThumbName of a store: its photo in APhotoDir, then its
// thumbnail in AThumbDir. The line of the file that stayed (UF_RemoveFile);
// when the photo stays, the thumbnail is kept.
QStringList UF_RemovePicture(const QString& APhotoDir, const QString& AThumbDir,
                             const QString& AThumbName);
// Tells the user which picture files stayed; nothing when AStayed is empty.
// True when everything was removed.
bool UF_ReportRemoved(QWidget* AOwner, const QString& ACaption, const QStringList& AStayed);
