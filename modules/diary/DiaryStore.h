#pragma once
#include "core/PicFiles.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class TdmMain;
class QWidget;

// The picture store of the diary: per year a folder of "yyyymmdd_n.photo"
// archives and a "thumb" folder of "yyyymmdd_n.thumb" archives, each a ZIP
// with one entry under the entry's picture password. The database knows
// nothing of them.

QString UF_DiaryYearDir(const QDate& ADate);  // with a trailing '/'
QString UF_DiaryThumbDir(const QDate& ADate); // the year folder's "thumb/"
QString UF_PicPrefix(const QDate& ADate);     // "yyyymmdd_"
// Thumbnail file names of the day, sorted as text (…_10 before …_2).
QStringList UF_ThumbFiles(const QDate& ADate);
// The picture number in a thumbnail or photo name; 0 when there is none.
int UF_PicNumber(const QDate& ADate, const QString& AFileName);
// The highest picture number among ANames.
int UF_MaxPicNumber(const QDate& ADate, const QStringList& ANames);

// The archive password of an entry from its stored passwd; throws
// std::invalid_argument when that is not hexadecimal.
QString UF_PicPassword(const QString& APasswd);
// The passwd a new entry receives: the stored program password as stored,
// or the built-in default when none is set. Empty (shown) on a read error.
std::optional<QString> UF_NewEntryPasswd(TdmMain* ADM, QWidget* AHND);
QString UF_DefaultPicPasswd();

using TThumb = TPicThumb;
struct TThumbLoad {
    QList<TThumb> Thumbs;
    QStringList Failed; // archives that could not be read
};
// Reads the day's thumbnails; damaged or undecryptable ones are skipped and named.
TThumbLoad UF_LoadThumbs(const QDate& ADate, const QString& APasswd);
// The picture of a thumbnail; throws EArchiveError when it cannot be read.
QByteArray UF_ReadPhoto(const QDate& ADate, const QString& AThumbName, const QString& APasswd);

// Packs the JPEG files into the store as numbers ACounter + 1, … and
// appends their thumbnails to AAdded. Throws (EArchiveError,
// std::runtime_error) at the first failure; pictures stored before it stay.
void UP_AddPictures(const QDate& ADate, const QString& APasswd, const QStringList& AFiles,
                    int& ACounter, QList<TThumb>& AAdded);
// Removes one picture and its thumbnail at once (no trash). Returns the
// files that stayed, each with why (UF_RemovePicture).
QStringList UF_DeletePicture(const QDate& ADate, const QString& AThumbName);
// Every picture file of the day, listed or not, to the desktop's trash, or
// deleted when there is none. Returns the files that stayed, each with why.
QStringList UF_TrashPictures(const QDate& ADate);
