/*
 * Turns a chosen picture into a stored contact photo, and registers a birthday as a yearly
 * anniversary in pims_hday. The photo path decodes the source with its stored orientation applied,
 * reduces it with UF_PhotoForStore, encodes it as JPEG in memory and only then hands the finished
 * bytes to UF_WriteFileWhole. The birthday path checks the month and day, asks the user, reads any
 * row for the same kind and day, then either inserts a new row or appends a line to the existing
 * text. It writes inside a transaction together with UP_UpdateDateTime. Photo failures come back
 * as text for the user; birthday outcomes are shown and returned as a TBirthResult.
 */
#include "modules/addr/AddrStore.h"

#include "core/ErrorReport.h"
#include "core/MainDM.h"
#include "core/archive/SysFile.h"
#include "core/db/Transaction.h"
#include "core/lib/LarkLib.h"
#include "reports/QrptAddrData.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

namespace {
// Width cap in pixels: a 1920x1080 picture becomes 480x270, because scaledToWidth keeps the ratio.
// Narrower pictures keep their size and are never enlarged.
constexpr int kMaxWidth = 480;
}

QImage UF_PhotoForStore(const QImage& APicture) {
    // Converting before scaling means pictures with alpha or a palette are stored as plain 24-bit
    // colour.
    QImage pic = APicture.convertToFormat(QImage::Format_RGB888);
    if (pic.width() > kMaxWidth) pic = pic.scaledToWidth(kMaxWidth, Qt::SmoothTransformation);
    return pic;
}

QString UF_StorePhoto(const QString& ASource, qint64 ASeq) {
    QImageReader reader(ASource);
    // Applies the orientation recorded in the file, so a rotated camera shot is stored upright.
    reader.setAutoTransform(true);
    const QImage pic = reader.read();
    if (pic.isNull())
        return QStringLiteral("사진 파일을 읽을 수 없습니다!\r\n") + ASource +
               QStringLiteral("\r\n") + reader.errorString();
    // mkpath also returns true when the folder already exists.
    if (!QDir().mkpath(UF_AddrPhotoDir()))
        return QStringLiteral("사진 폴더를 만들 수 없습니다!\r\n") + UF_AddrPhotoDir();
    const QString target = UF_AddrPhotoPath(ASeq);
    // Encoding goes to a memory buffer, so a failed encode never touches the target file.
    QByteArray jpg;
    QBuffer buffer(&jpg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    if (!writer.write(UF_PhotoForStore(pic)))
        return QStringLiteral("사진 파일을 저장할 수 없습니다!\r\n") + target +
               QStringLiteral("\r\n") + writer.errorString();
    QString why;
    // An empty string means success.
    if (UF_WriteFileWhole(target, jpg, why)) return {};
    return QStringLiteral("사진 파일을 저장할 수 없습니다!\r\n") + why;
}

QString UF_BirthdayKey(int AMonth, int ADay) {
    // March 5 gives 3*100+5 = 305, padded to "0305"; December 25 gives "1225". No range check
    // happens here.
    return QString::number(AMonth * 100 + ADay).rightJustified(4, u'0');
}

QString UF_BirthdayKind(const QString& ABirthType) {
    return ABirthType == QStringLiteral("양력") ? QStringLiteral("+") : QStringLiteral("-");
}

TBirthResult UF_RegisterBirthday(TdmMain* ADM, QWidget* AOwner, const QString& ATitle,
                                 const QString& AName, int AMonth, int ADay,
                                 const QString& ABirthType) {
    // Each field is checked on its own, so a pair such as 2/30 passes this test.
    if (AMonth < 1 || AMonth > 12 || ADay < 1 || ADay > 31) return TBirthResult::Skipped;
    if (UF_MsgYesNo(AOwner, ATitle, QStringLiteral("생일을 기념일로 등록하시겠습니까?"), false) !=
        C_IdYes)
        return TBirthResult::Declined;
    const QString text = AName + QStringLiteral(" 생일");
    const QString gbn = UF_BirthdayKind(ABirthType), md = UF_BirthdayKey(AMonth, ADay);
    TDatabase& db = ADM->dbMain;
    try {
        TQuery q(&db);
        q.SQL = {QStringLiteral("SELECT gbn, md, cont, cont_leap, off_yn FROM pims_hday WHERE gbn "
                                "= :gbn AND md = :md")};
        q.SetParam(QStringLiteral("gbn"), gbn);
        q.SetParam(QStringLiteral("md"), md);
        q.Open();
        QStringList lines;
        QString sql;
        // No anniversary of this kind on this day yet: insert a new row with off_yn '0'.
        if (q.IsEmpty()) {
            sql = QStringLiteral("INSERT INTO pims_hday ( gbn, md, cont, off_yn ) VALUES ( :gbn, "
                                 ":md, :cont, '0' )");
        } else {
            const QString cont = q.FieldByName(QStringLiteral("cont")).AsString();
            // If the name's line already appears anywhere in the stored text, nothing is written.
            if (cont.contains(text)) {
                UP_MsgError(AOwner, ATitle, QStringLiteral("이미 생일이 등록되어있습니다!"));
                return TBirthResult::Duplicate;
            }
            // Existing text is split into lines, the new name is added last, and the lines are
            // joined with CRLF. For example, "A 생일" plus B becomes "A 생일\r\nB 생일".
            if (!cont.isEmpty()) lines = UF_EditorText(cont).split(u'\n');
            sql = QStringLiteral("UPDATE pims_hday SET cont = :cont WHERE gbn = :gbn AND md = :md");
        }
        // The read query is closed before the write transaction begins.
        q.Close();
        lines << text;
        // The commit is reached only when both the write and UP_UpdateDateTime succeed without
        // throwing.
        TTransaction tx(db);
        TQuery w(&db);
        w.SQL = {sql};
        w.SetParam(QStringLiteral("gbn"), gbn);
        w.SetParam(QStringLiteral("md"), md);
        w.SetParam(QStringLiteral("cont"), lines.join(QStringLiteral("\r\n")));
        w.ExecSQL();
        ADM->UP_UpdateDateTime(AOwner);
        tx.Commit();
    } catch (const std::exception& e) {
        // Any exception from the read, the write or the commit is shown here and returns Failed.
        // The success message appears only after the commit.
        UP_ShowSaveError(AOwner, ATitle, e);
        return TBirthResult::Failed;
    }
    UP_MsgInfo(AOwner, ATitle, QStringLiteral("적용 되었습니다!"));
    return TBirthResult::Registered;
}
