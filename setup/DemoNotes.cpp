#include "setup/DemoNotes.h"

#include "core/AppInit.h"
#include "core/PicFiles.h"
#include "core/db/Database.h"
#include "core/db/Query.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <random>
#include <stdexcept>
#include <zlib.h>

namespace {

const char* const kFolders[] = {"업무",   "가계부 메모", "여행 계획", "요리법", "독서 노트",
                                "건강",   "자녀 교육",   "취미",      "자동차", "집 관리",
                                "재테크", "공부",        "모임",      "선물",   "프로젝트"};
const char* const kSubFolders[] = {"2024년", "2025년", "2026년", "참고 자료", "할 일", "보관"};
const char* const kTitles[] = {
    "회의 내용 정리", "장보기 목록",   "읽은 책 요약",  "여행 준비물", "된장찌개 끓이는 법",
    "운동 기록",      "아이디어 메모", "전화번호 정리", "계약서 검토", "수리 일정",
    "강의 노트",      "주간 계획",     "선물 목록",     "병원 예약",   "보험 정리"};
const char* const kSentences[] = {"오늘 회의에서 다음 분기 계획을 정리하였습니다.",
                                  "준비물은 여권, 충전기, 우산, 상비약입니다.",
                                  "된장 두 큰술을 풀고 애호박과 두부를 넣어 끓입니다.",
                                  "이 책의 핵심은 작은 습관이 큰 변화를 만든다는 것입니다.",
                                  "다음 주 화요일까지 견적서를 보내 주기로 하였습니다.",
                                  "아침 운동 삼십 분, 저녁 산책 한 시간을 목표로 합니다.",
                                  "보일러 점검은 시월 첫째 주 토요일로 예약하였습니다.",
                                  "Meeting notes: budget review, schedule, follow-up items.",
                                  "적금 만기일과 이율을 확인하고 새 통장을 알아볼 것.",
                                  "아이 학교 상담은 목요일 오후 네 시입니다."};

class TNoteFiller {
public:
    explicit TNoteFiller(TDatabase& ADb) : db_(ADb), rng_(20261212) {}
    int pick(int n) { return int(rng_() % unsigned(n)); }

    // Korean as \uN with a '?' for readers without Unicode.
    static void text(QByteArray& AOut, const QString& AText) {
        for (QChar c : AText) {
            const ushort u = c.unicode();
            if (u == '\\' || u == '{' || u == '}') {
                AOut += '\\';
                AOut += char(u);
            } else if (u < 0x80) {
                AOut += char(u);
            } else {
                AOut += "\\u" + QByteArray::number(qint16(u)) + '?';
            }
        }
    }

    QByteArray rtf(int ASize) {
        QByteArray out =
            "{\\rtf1\\ansi\\ansicpg949\\deff0\\uc1{\\fonttbl{\\f0\\fmodern\\fcharset129 "
            "\\'b1\\'bc\\'b8\\'b2\\'c3\\'bc;}{\\f1\\fswiss\\fcharset0 Arial;}}"
            "{\\colortbl ;\\red0\\green0\\blue0;\\red192\\green0\\blue0;"
            "\\red0\\green0\\blue160;}\n\\pard\\f0\\fs20 ";
        out.reserve(ASize + 512);
        while (out.size() < ASize) {
            switch (pick(6)) {
            case 0:
                out += "\\b ";
                text(out, QString::fromUtf8(kSentences[pick(10)]));
                out += "\\b0 ";
                break;
            case 1:
                out += "\\cf2 ";
                text(out, QString::fromUtf8(kSentences[pick(10)]));
                out += "\\cf0 ";
                break;
            case 2:
                out += "\\i\\fs24 ";
                text(out, QString::fromUtf8(kSentences[pick(10)]));
                out += "\\i0\\fs20 ";
                break;
            default:
                text(out, QString::fromUtf8(kSentences[pick(10)]));
                out += ' ';
            }
            if (pick(3) == 0) out += "\\par\n";
        }
        out += "\\par\n}";
        return out;
    }

    static QByteArray packed(const QByteArray& ARtf) {
        uLongf size = compressBound(uLong(ARtf.size()));
        QByteArray out(qsizetype(size), Qt::Uninitialized);
        if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                      reinterpret_cast<const Bytef*>(ARtf.constData()), uLong(ARtf.size()),
                      Z_DEFAULT_COMPRESSION) != Z_OK)
            return ARtf; // stored plain: the program reads that too
        out.truncate(qsizetype(size));
        return out;
    }

    void insert(int ASeq, int AUp, const QString& ATitle, const QVariant& ABody, bool AFolder,
                bool AWrap) {
        TQuery q(&db_);
        q.SQL = {QStringLiteral("INSERT INTO info_cont (seq, up_seq, ttl, cont, ww, gbn_yn) "
                                "VALUES (:seq, :up, :ttl, :cont, :ww, :gbn)")};
        q.SetParam(QStringLiteral("seq"), ASeq);
        q.SetParam(QStringLiteral("up"), AUp);
        q.SetParam(QStringLiteral("ttl"), ATitle);
        q.SetParam(QStringLiteral("cont"), ABody);
        q.SetParam(QStringLiteral("ww"), AWrap ? QStringLiteral("1") : QStringLiteral("0"));
        q.SetParam(QStringLiteral("gbn"), AFolder ? QStringLiteral("1") : QStringLiteral("0"));
        q.ExecSQL();
    }

private:
    TDatabase& db_;
    std::mt19937 rng_;
};

QByteArray picture(int ASeed, int AWidth, int AHeight) {
    QImage img(AWidth, AHeight, QImage::Format_RGB32);
    img.fill(QColor::fromHsv((ASeed * 41) % 360, 70, 235));
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromHsv((ASeed * 67 + 120) % 360, 150, 170));
    p.drawRect(AWidth / 8, AHeight / 3, AWidth * 3 / 4, AHeight / 2);
    p.setBrush(QColor(250, 250, 250));
    p.drawEllipse(QPoint(AWidth / 4, AHeight / 4), AHeight / 8, AHeight / 8);
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG", 80);
    return bytes;
}

// Pictures 1..ACount of note ASeq, as the notes window stores them.
void pictures(const QString& AStore, int ASeq, int ACount, QTemporaryDir& AScratch) {
    const QString bucket = AStore + QString::number(ASeq / 300 * 300 + 300) + u'/';
    if (!QDir().mkpath(bucket + QStringLiteral("thumb")))
        throw std::runtime_error(bucket.toStdString());
    for (int n = 1; n <= ACount; ++n) {
        const QString photo = AScratch.filePath(QStringLiteral("메모사진%1.jpg").arg(n));
        const QString thumb = AScratch.filePath(QStringLiteral("tmp.jpg"));
        for (const auto& [file, w, h] : {std::tuple{photo, 400, 300}, std::tuple{thumb, 120, 90}}) {
            QFile out(file);
            if (!out.open(QIODevice::WriteOnly) || out.write(picture(ASeq + n, w, h)) < 0)
                throw std::runtime_error(file.toStdString());
        }
        const QString base = QString::number(ASeq) + u'_' + QString::number(n);
        UP_PackPic(photo, QFileInfo(photo).fileName(), bucket + base + QStringLiteral(".photo"),
                   UF_DbKey());
        UP_PackPic(thumb, QStringLiteral("tmp.jpg"),
                   bucket + QStringLiteral("thumb/") + base + QStringLiteral(".thumb"), UF_DbKey());
    }
}

} // namespace

void UP_FillDemoNotes(TDatabase& ADb, int ANotes, int ABodyMin, int ABodyMax, int APictureEvery) {
    TNoteFiller f(ADb);
    const QString store = QFileInfo(ADb.FileName()).absolutePath() + QStringLiteral("/img/info/");
    QTemporaryDir scratch;
    if (!scratch.isValid()) throw std::runtime_error("no temporary folder");
    // folders first, then the notes spread over them
    QList<int> holders;
    int seq = 0;
    const int topFolders = std::clamp(ANotes / 40, 3, int(std::size(kFolders)));
    for (int i = 0; i < topFolders; ++i) {
        const int top = ++seq;
        f.insert(top, 0, QString::fromUtf8(kFolders[i]), QVariant(), true, false);
        holders << top;
        const int subs = std::clamp(ANotes / 400, 1, int(std::size(kSubFolders)));
        for (int j = 0; j < subs; ++j) {
            f.insert(++seq, top, QString::fromUtf8(kSubFolders[j]), QVariant(), true, false);
            holders << seq;
        }
    }
    for (int i = 0; i < ANotes; ++i) {
        const int up = i % 17 == 0 ? 0 : holders[f.pick(int(holders.size()))];
        const QString title = QString::fromUtf8(kTitles[f.pick(int(std::size(kTitles)))]) +
                              QStringLiteral(" %1").arg(i + 1);
        const int size = ABodyMin + f.pick(std::max(1, ABodyMax - ABodyMin));
        f.insert(++seq, up, title, TNoteFiller::packed(f.rtf(size)), false, i % 3 == 0);
        if (APictureEvery > 0 && i % APictureEvery == 1) pictures(store, seq, 1 + i % 3, scratch);
    }
}
