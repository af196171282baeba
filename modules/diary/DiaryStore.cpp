/*
 * Keeps the diary's picture files, which are named and placed by the entry's date. Name helpers
 * build the year folder, the thumb folder and the "yyyyMMdd_" prefix. The readers and writers use
 * them with a password that UF_PicPassword derives from the entry's stored passwd. The readers
 * turn failures into per-file lists or archive errors. UF_TrashPictures removes every file with
 * the day's prefix, whether or not it is listed.
 */
#include "modules/diary/DiaryStore.h"

#include "core/MainDM.h"
#include "core/archive/Archive.h"
#include "core/lib/LarkLib.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <algorithm>
#include <stdexcept>

QString UF_DiaryYearDir(const QDate& ADate) {
    return G_ImgPath + QStringLiteral("diary/") + QString::number(ADate.year()) + u'/';
}

QString UF_DiaryThumbDir(const QDate& ADate) {
    return UF_DiaryYearDir(ADate) + QStringLiteral("thumb/");
}

QString UF_PicPrefix(const QDate& ADate) {
    return ADate.toString(QStringLiteral("yyyyMMdd")) + u'_';
}

QStringList UF_ThumbFiles(const QDate& ADate) {
    QStringList names = QDir(UF_DiaryThumbDir(ADate))
                            .entryList({UF_PicPrefix(ADate) + QStringLiteral("*.thumb")},
                                       QDir::Files, QDir::NoSort);
    // QDir::NoSort followed by std::sort gives a plain text order that does not depend on the
    // platform.
    std::sort(names.begin(), names.end()); // as text, like the list shows them
    return names;
}

int UF_PicNumber(const QDate& ADate, const QString& AFileName) {
    const QString prefix = UF_PicPrefix(ADate);
    // A name from another day gives 0.
    if (!AFileName.startsWith(prefix)) return 0;
    QString n = AFileName.mid(prefix.size());
    // The text between the prefix and the last dot is the number; a name with no dot keeps all of
    // it, because left(-1) returns the whole string. For prefix + "12.thumb" this gives "12", so
    // the result is 12.
    n = n.left(n.lastIndexOf(u'.'));
    bool ok = false;
    const int v = n.toInt(&ok);
    // Text that is not a number, and 0 or a negative value, all give 0.
    return ok && v > 0 ? v : 0;
}

int UF_MaxPicNumber(const QDate& ADate, const QStringList& ANames) {
    int m = 0;
    // An empty list gives 0, so the first stored picture would be number 1.
    for (const QString& n : ANames)
        m = std::max(m, UF_PicNumber(ADate, n));
    return m;
}

QString UF_PicPassword(const QString& APasswd) {
    // The stored passwd is hex text that is first turned into a string and then unscrambled.
    return UF_Unscramble(UF_HexToStr(APasswd));
}

QString UF_DefaultPicPasswd() {
    // kept only in its scrambled form, like a stored password
    return QStringLiteral("D68E938E8E8EA7918E8E96A7A6A79ECEE6D6");
}

std::optional<QString> UF_NewEntryPasswd(TdmMain* ADM, QWidget* AHND) {
    // nullopt means the stored value could not be read, and that is passed on to the caller.
    const std::optional<QString> stored = ADM->UF_TryGetBaseValue(AHND, false, 1);
    if (!stored) return std::nullopt;
    return stored->isEmpty() ? UF_DefaultPicPasswd() : *stored;
}

TThumbLoad UF_LoadThumbs(const QDate& ADate, const QString& APasswd) {
    TThumbLoad out;
    const QStringList names = UF_ThumbFiles(ADate);
    // With no thumbnails the passwd is never parsed, so a bad passwd costs nothing on an empty
    // day.
    if (names.isEmpty()) return out;
    QString password;
    try {
        password = UF_PicPassword(APasswd);
    } catch (const std::exception&) {
        out.Failed = names; // a damaged passwd opens none of them
        return out;
    }
    for (const QString& n : names) {
        try {
            // Each thumbnail is read on its own, so one damaged archive only adds its name to
            // Failed.
            TThumb t{n, UF_ReadPicEntry(UF_DiaryThumbDir(ADate) + n, password)};
            out.Thumbs << t;
        } catch (const std::exception&) {
            out.Failed << n;
        }
    }
    return out;
}

QByteArray UF_ReadPhoto(const QDate& ADate, const QString& AThumbName, const QString& APasswd) {
    QString password;
    try {
        password = UF_PicPassword(APasswd);
    } catch (const std::exception&) {
        // A bad passwd becomes the same EArchiveError type that reading throws, so callers catch
        // one type.
        throw EArchiveError(QStringLiteral("사진의 암호가 손상되었습니다"));
    }
    return UF_ReadPicEntry(UF_DiaryYearDir(ADate) + UF_PhotoOfThumb(AThumbName), password);
}

void UP_AddPictures(const QDate& ADate, const QString& APasswd, const QStringList& AFiles,
                    int& ACounter, QList<TThumb>& AAdded) {
    // The password is derived before any file is stored.
    UP_StorePictures(UF_DiaryYearDir(ADate), UF_DiaryThumbDir(ADate), UF_PicPrefix(ADate),
                     UF_PicPassword(APasswd), AFiles, ACounter, AAdded);
}

QStringList UF_DeletePicture(const QDate& ADate, const QString& AThumbName) {
    return UF_RemovePicture(UF_DiaryYearDir(ADate), UF_DiaryThumbDir(ADate), AThumbName);
}

QStringList UF_TrashPictures(const QDate& ADate) {
    // Qt writes into the current folder when this one is missing
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QStringList files;
    const QString prefix = UF_PicPrefix(ADate);
    // Photos are searched in the year folder and thumbnails in its thumb folder, each with the
    // day's prefix.
    for (const auto& [dir, pattern] :
         {std::pair{UF_DiaryYearDir(ADate), prefix + QStringLiteral("*.photo")},
          std::pair{UF_DiaryThumbDir(ADate), prefix + QStringLiteral("*.thumb")}})
        for (const QString& n : QDir(dir).entryList({pattern}, QDir::Files))
            files << dir + n;
    QStringList stayed;
    for (const QString& f : files)
        if (!QFile::moveToTrash(f))
            if (const QString why = UF_RemoveFile(f); !why.isEmpty()) stayed << why;
    return stayed;
}
