/*
 * Fills the notes tree with folders and generated notes, and stores pictures for some notes.
 * TNoteFiller draws everything from one fixed-seed generator. It builds Korean sentences from word
 * lists, writes them as RTF, compresses the RTF with zlib and inserts each row. UP_FillDemoNotes
 * inserts all folders first, then the notes, numbered by one shared seq. Pictures are packed with
 * the database key into buckets of 300 notes beside the database.
 */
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
#include <QStringList>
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
// Words the note bodies are made of: sentences of a subject, an object and a
// verb with particles, times, dates, amounts and made-up names, so bodies
// vary and compress about as much as written Korean does.
const char* const kSubjects[] = {"나",     "우리",   "아이",   "남편", "아내", "어머니", "아버지",
                                 "팀장님", "동료",   "선생님", "친구", "이웃", "고객",   "의사",
                                 "회사",   "학교",   "가족",   "언니", "형",   "동생",   "삼촌",
                                 "이모",   "사장님", "과장님", "손님"};
const char* const kObjects[] = {
    "회의",     "보고서",   "견적서", "계약서", "장보기", "운동",   "산책", "여행",
    "예약",     "청소",     "빨래",   "숙제",   "공부",   "독서",   "요리", "김치",
    "된장찌개", "보일러",   "자동차", "보험",   "적금",   "통장",   "세금", "공과금",
    "전기요금", "가스요금", "택배",   "선물",   "편지",   "사진",   "일정", "약속",
    "계획",     "예산",     "영수증", "서류",   "노트북", "휴대폰", "우산", "여권",
    "충전기",   "상비약",   "두부",   "애호박", "고등어", "사과",   "배추", "감자"};
const char* const kAdverbs[] = {"오늘",   "내일",   "어제",      "모레",     "아침에", "저녁에",
                                "오후에", "주말에", "다음 주에", "지난달에", "천천히", "빨리",
                                "꼭",     "다시",   "함께",      "혼자",     "미리",   "조금",
                                "많이",   "겨우",   "드디어",    "반드시",   "일찍",   "늦게"};
const char* const kVerbs[] = {
    "정리하였습니다",    "확인하였습니다", "보냈습니다", "준비합니다",  "끝냈다",
    "시작하기로 하였다", "미루었다",       "예약하였다", "받았습니다",  "샀다",
    "만들었다",          "고쳤다",         "읽었다",     "적어 두었다", "알아볼 것",
    "물어보기로 했다",   "취소하였다",     "바꾸었다",   "챙겼다",      "다녀왔다",
    "기다리는 중이다",   "검토해야 한다",  "부탁하였다", "정하였다",    "연락하였다"};
const char* const kLinks[] = {"그리고", "그래서", "하지만", "그런데",     "또한",
                              "다만",   "특히",   "먼저",   "마지막으로", "참고로"};
const char16_t kSyllables[] =
    u"가나다라마바사아자차카타파하고노도로모보소오조초코토포호구누두루무부수"
    u"우주추쿠투푸후기니디리미비시이지치키티피히강남동서민준연훈현영희철성"
    u"태경은정혜선";

class TNoteFiller {
public:
    explicit TNoteFiller(TDatabase& ADb) : db_(ADb), rng_(20261212) {}
    int pick(int n) { return int(rng_() % unsigned(n)); }
    bool chance(int APercent) { return pick(100) < APercent; }

    template <size_t N> QString word(const char* const (&AWords)[N]) {
        return QString::fromUtf8(AWords[pick(int(N))]);
    }
    // Gives a name of two or three syllables. size - 1 keeps the string literal's terminating zero
    // out of the draw.
    QString name() {
        QString out;
        for (int i = 2 + pick(2); i > 0; --i)
            out += QChar(kSyllables[pick(int(std::size(kSyllables)) - 1)]);
        return out;
    }
    // The particle after a final consonant (AWith) or a final vowel (AWithout).
    static QString particle(const QString& AWord, const char* AWith, const char* AWithout) {
        // Hangul syllables start at U+AC00 and come in runs of 28 by final consonant. An index
        // below 11172 with a nonzero remainder mod 28 therefore ends in a consonant. 동 is index
        // 2009, remainder 21, giving 동은; 의 is index 7000, remainder 0, giving 의는. Empty or
        // non-Hangul endings take AWithout.
        const int c = AWord.isEmpty() ? 0 : AWord.back().unicode() - 0xAC00;
        return AWord + QString::fromUtf8(c >= 0 && c < 11172 && c % 28 ? AWith : AWithout);
    }
    // Parts appear in this order: an optional adverb, then the subject with 은/는 (a made-up name
    // plus 씨 one time in five), then an optional date and place, then the object with 을/를. An
    // optional amount of 100 to 99,900, an optional adverb and the verb follow.
    QString sentence() {
        QStringList s;
        if (chance(50)) s << word(kAdverbs);
        s << particle(chance(80) ? word(kSubjects) : name() + QStringLiteral(" 씨"), "은", "는");
        if (chance(30)) s << QStringLiteral("%1월 %2일에").arg(1 + pick(12)).arg(1 + pick(28));
        if (chance(30)) s << name() + QStringLiteral("에서");
        s << particle(word(kObjects), "을", "를");
        if (chance(30)) s << QStringLiteral("%1원에").arg((1 + pick(999)) * 100);
        if (chance(40)) s << word(kAdverbs);
        s << word(kVerbs);
        QString out = s.join(u' ') + u'.';
        return chance(20) ? word(kLinks) + u' ' + out : out;
    }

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

    // Appends sentences until ASize bytes are reached, so the result exceeds ASize by up to one
    // sentence and the closing. Three draws in six are plain; the rest are bold, colour 2 or
    // italic at 12 pt (\fs24 counts half points), each switched back afterwards.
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
                text(out, sentence());
                out += "\\b0 ";
                break;
            case 1:
                out += "\\cf2 ";
                text(out, sentence());
                out += "\\cf0 ";
                break;
            case 2:
                out += "\\i\\fs24 ";
                text(out, sentence());
                out += "\\i0\\fs20 ";
                break;
            default:
                text(out, sentence());
                out += ' ';
            }
            if (pick(3) == 0) out += "\\par\n";
        }
        out += "\\par\n}";
        return out;
    }

    // compressBound is the most compress2 may need. compress2 then lowers size to the bytes it
    // wrote, and the buffer is cut to that length.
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
    // Notes are grouped by 300, each folder named after its group's upper bound: seq 45 and 299 go
    // to 300, and seq 300 goes to 600.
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
        // Files are named seq_n, e.g. 45_2.photo and thumb/45_2.thumb, and are packed with the
        // database key.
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
    // Top folders number ANotes / 40, held between 3 and 15, so 200 notes give 5. Each gets ANotes
    // / 400 subfolders, held between 1 and 6.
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
        // Notes 0, 17, 34 and so on sit at the root, and the rest go under any folder. Root notes
        // skip this draw, which shifts all later draws.
        const int up = i % 17 == 0 ? 0 : holders[f.pick(int(holders.size()))];
        const QString title = QString::fromUtf8(kTitles[f.pick(int(std::size(kTitles)))]) +
                              QStringLiteral(" %1").arg(i + 1);
        // The body runs from ABodyMin to ABodyMax - 1 bytes of RTF before compression. When
        // ABodyMax is not above ABodyMin, pick(1) returns 0 and the body is ABodyMin.
        const int size = ABodyMin + f.pick(std::max(1, ABodyMax - ABodyMin));
        f.insert(++seq, up, title, TNoteFiller::packed(f.rtf(size)), false, i % 3 == 0);
        // Notes whose index leaves remainder 1 get pictures. With APictureEvery 10, notes 1, 11
        // and 21 get 2, 3 and 1 pictures; 0 turns pictures off.
        if (APictureEvery > 0 && i % APictureEvery == 1) pictures(store, seq, 1 + i % 3, scratch);
    }
}
