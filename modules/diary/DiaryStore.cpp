#include "modules/diary/DiaryStore.h"

#include "core/MainDM.h"
#include "core/archive/Archive.h"
#include "core/lib/LarkLib.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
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
    std::sort(names.begin(), names.end()); // as text, like the list shows them
    return names;
}

int UF_PicNumber(const QDate& ADate, const QString& AFileName) {
    const QString prefix = UF_PicPrefix(ADate);
    if (!AFileName.startsWith(prefix)) return 0;
    QString n = AFileName.mid(prefix.size());
    n = n.left(n.lastIndexOf(u'.'));
    bool ok = false;
    const int v = n.toInt(&ok);
    return ok && v > 0 ? v : 0;
}

int UF_MaxPicNumber(const QDate& ADate, const QStringList& ANames) {
    int m = 0;
    for (const QString& n : ANames)
        m = std::max(m, UF_PicNumber(ADate, n));
    return m;
}

QString UF_PhotoOfThumb(const QString& AThumbName) {
    QString n = AThumbName;
    if (n.endsWith(QLatin1String(".thumb"))) n.chop(6);
    return n + QStringLiteral(".photo");
}

QString UF_PicPassword(const QString& APasswd) {
    return UF_Unscramble(UF_HexToStr(APasswd));
}

QString UF_DefaultPicPasswd() {
    // kept only in its scrambled form, like a stored password
    return QStringLiteral("D68E938E8E8EA7918E8E96A7A6A79ECEE6D6");
}

std::optional<QString> UF_NewEntryPasswd(TdmMain* ADM, QWidget* AHND) {
    const std::optional<QString> stored = ADM->UF_TryGetBaseValue(AHND, false, 1);
    if (!stored) return std::nullopt;
    return stored->isEmpty() ? UF_DefaultPicPasswd() : *stored;
}

namespace {
QByteArray readEntry(const QString& AFile, const QString& APassword) {
    TArchiveReader r(TArchiveFormat::Zip);
    r.SetPassword(APassword);
    r.Open(AFile);
    if (r.Count() < 1) throw EArchiveError(AFile + QStringLiteral(": 빈 압축 파일입니다"));
    return r.ExtractToMemory(0);
}

void pack(const QString& ASource, const QString& AEntry, const QString& ATarget,
          const QString& APassword) {
    TArchiveWriter w(TArchiveFormat::Zip);
    w.AddFile(ASource, AEntry);
    w.SetLevel(1);
    w.SetPassword(APassword);
    w.SaveToFile(ATarget); // written beside and renamed, never half a file
}

QByteArray readFile(const QString& AFile) {
    QFile f(AFile);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error((AFile + QStringLiteral(": ") + f.errorString()).toStdString());
    return f.readAll();
}
} // namespace

TThumbLoad UF_LoadThumbs(const QDate& ADate, const QString& APasswd) {
    TThumbLoad out;
    const QStringList names = UF_ThumbFiles(ADate);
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
            TThumb t{n, readEntry(UF_DiaryThumbDir(ADate) + n, password)};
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
        throw EArchiveError(QStringLiteral("사진의 암호가 손상되었습니다"));
    }
    return readEntry(UF_DiaryYearDir(ADate) + UF_PhotoOfThumb(AThumbName), password);
}

void UP_AddPictures(const QDate& ADate, const QString& APasswd, const QStringList& AFiles,
                    int& ACounter, QList<TThumb>& AAdded) {
    const QString password = UF_PicPassword(APasswd);
    const QString yearDir = UF_DiaryYearDir(ADate), thumbDir = UF_DiaryThumbDir(ADate);
    if (!QDir().mkpath(thumbDir))
        throw std::runtime_error(
            (thumbDir + QStringLiteral(": 폴더를 만들 수 없습니다")).toStdString());
    // a private scratch file, never one another program shares
    QTemporaryDir scratch;
    if (!scratch.isValid()) throw std::runtime_error("임시 폴더를 만들 수 없습니다");
    const QString tmp = scratch.filePath(QStringLiteral("tmp.jpg"));
    for (const QString& file : AFiles) {
        const int n = ACounter + 1;
        const QString base = UF_PicPrefix(ADate) + QString::number(n);
        const QByteArray thumb = UF_MakeThumb(readFile(file));
        pack(file, QFileInfo(file).fileName(), yearDir + base + QStringLiteral(".photo"), password);
        QFile t(tmp);
        if (!t.open(QIODevice::WriteOnly | QIODevice::Truncate) || t.write(thumb) != thumb.size())
            throw std::runtime_error((tmp + QStringLiteral(": ") + t.errorString()).toStdString());
        t.close();
        pack(tmp, QStringLiteral("tmp.jpg"), thumbDir + base + QStringLiteral(".thumb"), password);
        ACounter = n;
        AAdded << TThumb{base + QStringLiteral(".thumb"), thumb};
    }
}

void UP_DeletePicture(const QDate& ADate, const QString& AThumbName) {
    QFile::remove(UF_DiaryThumbDir(ADate) + AThumbName);
    QFile::remove(UF_DiaryYearDir(ADate) + UF_PhotoOfThumb(AThumbName));
}

QStringList UF_TrashPictures(const QDate& ADate) {
    // Qt writes into the current folder when this one is missing
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QStringList files;
    const QString prefix = UF_PicPrefix(ADate);
    for (const auto& [dir, pattern] :
         {std::pair{UF_DiaryYearDir(ADate), prefix + QStringLiteral("*.photo")},
          std::pair{UF_DiaryThumbDir(ADate), prefix + QStringLiteral("*.thumb")}})
        for (const QString& n : QDir(dir).entryList({pattern}, QDir::Files))
            files << dir + n;
    QStringList stayed;
    for (const QString& f : files)
        if (!QFile::moveToTrash(f) && !QFile::remove(f)) stayed << f;
    return stayed;
}
