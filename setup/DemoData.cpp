/*
 * Writes pseudo-random demo rows into the program's tables and packed pictures into the diary's
 * picture store. One TFiller holds a single Mersenne Twister with a fixed seed and runs each
 * insert as its own parameterised query. Every section helper draws from that generator in turn,
 * so the order of calls in UP_FillDemoData and the number of draws in each helper decide all the
 * data that follows. The diary pictures are written last because they need the diary days and
 * password.
 */
#include "setup/DemoData.h"

#include "core/PicFiles.h"
#include "core/db/Database.h"
#include "core/db/Query.h"
#include "core/lib/LarkLib.h"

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
#include <tuple>

namespace {

class TFiller {
public:
    explicit TFiller(TDatabase& db) : db_(db), rng_(20261212) {}

    // Returns 0 to n-1 from the shared generator. n must be positive, because n of 0 would be a
    // modulo by zero.
    int pick(int n) { return int(rng_() % unsigned(n)); }
    // Holds for the values 0 to percent-1 out of 100, so chance(70) holds seven times in ten; 0
    // never holds and 100 always does.
    bool chance(int percent) { return pick(100) < percent; }
    template <class T> const T& any(const QList<T>& list) { return list[pick(int(list.size()))]; }

    void exec(const QString& sql, std::initializer_list<QPair<QString, QVariant>> params) {
        TQuery q(&db_);
        q.SQL = QStringList{sql};
        for (const auto& p : params)
            q.SetParam(p.first, p.second);
        q.ExecSQL();
    }

    TDatabase& db_;
    std::mt19937 rng_;
};

const QList<QString> kSchedules = {QStringLiteral("팀 회의 10:00"),
                                   QStringLiteral("치과 예약 15:30"),
                                   QStringLiteral("장보기"),
                                   QStringLiteral("헬스장"),
                                   QStringLiteral("점심 약속 - 김 과장"),
                                   QStringLiteral("+보고서 마감"),
                                   QStringLiteral("아이 학원 상담"),
                                   QStringLiteral("자동차 정기점검"),
                                   QStringLiteral("~독서 모임"),
                                   QStringLiteral("부모님 댁 방문"),
                                   QStringLiteral("세탁소 찾기"),
                                   QStringLiteral("은행 업무"),
                                   QStringLiteral("거래처 방문 (판교)"),
                                   QStringLiteral("주간 업무 정리"),
                                   QStringLiteral("_공과금 납부"),
                                   QStringLiteral("저녁 모임 19:00"),
                                   QStringLiteral("요가 수업"),
                                   QStringLiteral("도서관 반납")};
const QList<QString> kDiaryTitles = {
    QStringLiteral("맑음, 산책"),    QStringLiteral("비 오는 하루"), QStringLiteral("가족과 외식"),
    QStringLiteral("바쁜 월요일"),   QStringLiteral("주말 나들이"),  QStringLiteral("새 책을 읽다"),
    QStringLiteral("회사 프로젝트"), QStringLiteral("조용한 저녁")};
const QList<QString> kSurnames = {QStringLiteral("김"), QStringLiteral("이"), QStringLiteral("박"),
                                  QStringLiteral("최"), QStringLiteral("정"), QStringLiteral("강"),
                                  QStringLiteral("조"), QStringLiteral("윤"), QStringLiteral("장")};
const QList<QString> kGiven = {
    QStringLiteral("민준"), QStringLiteral("서연"), QStringLiteral("지훈"), QStringLiteral("하은"),
    QStringLiteral("도윤"), QStringLiteral("수빈"), QStringLiteral("현우"), QStringLiteral("지민"),
    QStringLiteral("예린"), QStringLiteral("성호"), QStringLiteral("은지"), QStringLiteral("태희")};

// About seven days in ten get one to three lines (pick(3) + 1 gives 1, 2 or 3), joined with CRLF.
// Each line is drawn on its own, so one day can repeat an entry.
void schedules(TFiller& f, const QDate& from, const QDate& to) {
    for (QDate d = from; d <= to; d = d.addDays(1)) {
        if (!f.chance(70)) continue;
        QStringList lines;
        for (int i = f.pick(3) + 1; i > 0; --i)
            lines << f.any(kSchedules);
        // About 15 of 100 filled days get one of four RGB integers as background; the rest bind an
        // empty QVariant.
        const QVariant color =
            f.chance(15) ? QVariant(f.any(QList<int>{0xDFFFFF, 0xFFE0E0, 0xE0FFE0, 0xFFF0D0}))
                         : QVariant();
        f.exec(
            QStringLiteral("INSERT INTO pims_sch (sch_date, cont, bg_color) VALUES (:d, :c, :b)"),
            {{"d", d}, {"c", lines.join(QStringLiteral("\r\n"))}, {"b", color}});
    }
    // One goal note per month, from the first of from's month, keyed yyyyMM (e.g. 201703), with an
    // amount of 20 to 49.
    for (QDate m(from.year(), from.month(), 1); m <= to; m = m.addMonths(1))
        f.exec(QStringLiteral("INSERT INTO pims_schym (ym, cont) VALUES (:ym, :c)"),
               {{"ym", m.toString(QStringLiteral("yyyyMM"))},
                {"c", QStringLiteral("이달의 목표\r\n- 저축 %1만원\r\n- 운동 주 3회")
                          .arg(20 + f.pick(30))}});
    // Qt numbers Monday 1 to Sunday 7, so dayOfWeek() % 7 is 0 on a Sunday and the step lands on
    // the Sunday on or before from. A Wednesday (3) goes back three days.
    QDate sun = from.addDays(-(from.dayOfWeek() % 7));
    // About every second week gets a note keyed by the Sunday's calendar year and its ISO week
    // number padded to two digits. An early January Sunday can still be in the previous year's
    // last ISO week and so share a key with a December Sunday of the same year. OR IGNORE makes
    // SQLite drop a row a uniqueness rule rejects instead of raising an error.
    for (; sun <= to; sun = sun.addDays(7))
        if (f.chance(50))
            f.exec(
                QStringLiteral("INSERT OR IGNORE INTO pims_schw (sch_week, cont) VALUES (:w, :c)"),
                {{"w", QString::number(sun.year()) +
                           QString::number(sun.weekNumber()).rightJustified(2, u'0')},
                 {"c", QStringLiteral("이번 주 할 일: ") + f.any(kSchedules)}});
}

// Returns the days written and the plain picture password of the entries.
std::pair<QList<QDate>, QString> diary(TFiller& f, const QDate& from, const QDate& to) {
    // One password serves every entry. The plain text diary-N, with N from 0 to 99999, is returned
    // for packing the pictures; only its encoded form goes into the rows.
    const QString plain = QStringLiteral("diary-%1").arg(f.pick(100000));
    const QString passwd = UF_EncodeSecret(plain);
    QList<QDate> days;
    for (QDate d = from; d <= to; d = d.addDays(1))
        if (f.chance(60)) {
            days << d;
            f.exec(
                QStringLiteral(
                    "INSERT INTO pims_diary (reg_date, ttl, cont, passwd) VALUES (:d, :t, :c, :p)"),
                {{"d", d},
                 {"t", f.any(kDiaryTitles)},
                 {"c", QStringLiteral("오늘은 %1.\r\n내일은 더 좋은 하루가 되기를.")
                           .arg(f.any(kSchedules))},
                 {"p", passwd}});
        }
    return {days, plain};
}

// A small landscape picture, its colours told apart by ASeed.
QByteArray demoJpeg(int ASeed, int AWidth, int AHeight) {
    QImage img(AWidth, AHeight, QImage::Format_RGB32);
    // Hues are the seed times a constant modulo 360. For example, seed 4 gives sky 148 and land
    // 302.
    const QColor sky = QColor::fromHsv((ASeed * 37) % 360, 90, 230);
    const QColor land = QColor::fromHsv((ASeed * 53 + 90) % 360, 160, 150);
    QPainter p(&img);
    p.fillRect(img.rect(), sky);
    p.setBrush(land);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(AWidth * (ASeed % 5 + 1) / 6, AHeight), AWidth / 2, AHeight / 2);
    p.setBrush(QColor(255, 240, 180));
    p.drawEllipse(QPoint(AWidth * 4 / 5, AHeight / 4), AHeight / 10, AHeight / 10);
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG", 80);
    return bytes;
}

// Pictures on 200 of the diary's days, spread over the years, in the
// diary's picture store beside the database (data/img/diary/).
void diaryPictures(const TDatabase& ADb, const QList<QDate>& ADays, const QString& APassword) {
    // No diary days means no pictures, and the return also keeps the division below from using
    // zero.
    if (ADays.isEmpty()) return;
    const QString store = QFileInfo(ADb.FileName()).absolutePath() + QStringLiteral("/img/diary/");
    QTemporaryDir scratch;
    if (!scratch.isValid()) throw std::runtime_error("no temporary folder");
    const int days = std::min<int>(200, int(ADays.size()));
    for (int i = 0; i < days; ++i) {
        // Spreads the chosen days evenly over the list. With 1000 diary days and 200 pictures, i ×
        // 1000 / 200 picks indexes 0, 5, 10 and so on. The product is formed in 64 bits so it
        // cannot overflow int.
        const QDate d = ADays[int(qint64(i) * ADays.size() / days)];
        const QString year = store + QString::number(d.year()) + u'/';
        QDir().mkpath(year + QStringLiteral("thumb"));
        // Each day gets 1 to 3 pictures, cycling with i: i = 0 gives 1, i = 1 gives 2 and i = 2
        // gives 3.
        for (int n = 1; n <= 1 + i % 3; ++n) {
            const QString photo = scratch.filePath(QStringLiteral("사진%1.jpg").arg(n));
            const QString thumb = scratch.filePath(QStringLiteral("tmp.jpg"));
            for (const auto& [file, w, h] :
                 {std::tuple{photo, 320, 240}, std::tuple{thumb, 120, 90}}) {
                QFile out(file);
                // A file that cannot be opened or written ends the whole fill with an exception
                // naming it; pictures packed before it stay in the store.
                if (!out.open(QIODevice::WriteOnly) || out.write(demoJpeg(i * 3 + n, w, h)) < 0)
                    throw std::runtime_error(file.toStdString());
            }
            // Names are yyyyMMdd_n, e.g. 20170305_2.photo in the 2017 folder and 20170305_2.thumb
            // in its thumb subfolder.
            const QString base = d.toString(QStringLiteral("yyyyMMdd_")) + QString::number(n);
            UP_PackPic(photo, QFileInfo(photo).fileName(), year + base + QStringLiteral(".photo"),
                       APassword);
            UP_PackPic(thumb, QStringLiteral("tmp.jpg"),
                       year + QStringLiteral("thumb/") + base + QStringLiteral(".thumb"),
                       APassword);
        }
    }
}

// Three accounts, groups 1 to 3, each keep their own row numbering and running balance.
void cashBook(TFiller& f, const QDate& from, const QDate& to) {
    struct Acc {
        int grp;
        int seq = 0;
        double balance = 0;
    };
    QList<Acc> accounts = {{1}, {2}, {3}};
    for (QDate d = from; d <= to; d = d.addDays(1)) {
        for (Acc& a : accounts) {
            // Group 2 gets one row on the 25th and otherwise one on about one day in five. Groups
            // 1 and 3 get one or two rows on about 45 days in 100.
            int rows = a.grp == 2 ? (d.day() == 25 ? 1 : (f.chance(20) ? 1 : 0))
                                  : (f.chance(45) ? 1 + f.pick(2) : 0);
            for (int i = 0; i < rows; ++i) {
                const bool salary = a.grp == 2 && d.day() == 25 && i == 0;
                // The salary is 3,200,000 plus 0 to 9 steps of 50,000. Other rows have an income
                // of 10,000 to 200,000 about 5 times in 100 and always an expense of 2,000 to
                // 81,000, so one row can carry both.
                const double in = salary ? 3200000 + f.pick(10) * 50000
                                         : (f.chance(5) ? 10000 * (1 + f.pick(20)) : 0);
                const double out = salary ? 0 : 1000 * (2 + f.pick(80));
                // r_amt stores the balance after this row, so each account's rows form a running
                // total in seq order.
                a.balance += in - out;
                ++a.seq;
                f.exec(QStringLiteral("INSERT INTO pims_acnt (grp, seq, reg_date, gbn, cont, "
                                      "i_amt, o_amt, r_amt) "
                                      "VALUES (:g, :s, :d, :c, :t, :i, :o, :r)"),
                       {{"g", a.grp},
                        {"s", a.seq},
                        {"d", d},
                        {"c", salary ? 1 : 3 + f.pick(12)},
                        {"t", salary ? QStringLiteral("급여") : f.any(kSchedules)},
                        {"i", in},
                        {"o", out},
                        {"r", a.balance}});
            }
        }
    }
    // Each account's last seq goes into its group's pims_env row with gbn 11. If no such row
    // exists, the UPDATE changes nothing.
    for (const Acc& a : accounts)
        f.exec(QStringLiteral("UPDATE pims_env SET i_value = :s WHERE gbn = 11 AND base_code = :g"),
               {{"s", a.seq}, {"g", a.grp}});
}

void bills(TFiller& f, const QDate& from, const QDate& to) {
    int seq = 0;
    for (QDate m(from.year(), from.month(), 1); m <= to; m = m.addMonths(1))
        for (int kind : {1, 2, 3, 4, 5, 6}) {
            // Each bill covers the month before the one it falls in, so the March bill reads 2월분.
            const QDate use = m.addMonths(-1);
            // About nine bills in ten are paid on day 10 to 24. The rest get an invalid date,
            // which is bound as an empty QVariant.
            const QDate pay = f.chance(90) ? QDate(m.year(), m.month(), 10 + f.pick(15)) : QDate();
            f.exec(QStringLiteral("INSERT INTO pims_tax (seq, pay_date, gbn, cont, use_date, amt, "
                                  "interest, fee, remark) "
                                  "VALUES (:s, :p, :g, :c, :u, :a, 0, 0, '')"),
                   {{"s", ++seq},
                    {"p", pay.isValid() ? QVariant(pay) : QVariant()},
                    {"g", kind},
                    {"c", QStringLiteral("%1월분").arg(use.month())},
                    {"u", use},
                    {"a", 10 * (1000 + f.pick(9000))}});
        }
    // The last bill seq goes into a new pims_env row with gbn 21 and base_code 3. tasks and
    // contacts write base_code 2 and 1 in the same way.
    f.exec(QStringLiteral("INSERT INTO pims_env (gbn, base_code, s_value, i_value, b_value, "
                          "use_yn) VALUES (21, 3, '-', :s, '0', '1')"),
           {{"s", seq}});
}

void tasks(TFiller& f, const QDate& from, const QDate& to) {
    int seq = 0;
    // Tasks start every 3 to 12 days. The step is drawn after each insert, which sets its place in
    // the random sequence.
    for (QDate d = from; d <= to; d = d.addDays(3 + f.pick(10))) {
        // Tasks starting more than two months before to get state 4, newer ones 1 to 3. Only
        // states 1 and 2 get tchk_yn 1.
        const int state = d < to.addMonths(-2) ? 4 : 1 + f.pick(3);
        // Starts fall between 09:00 and 16:45 in quarter hours. The end is the same time 0 to 4
        // days later.
        const QDateTime s(d, QTime(9 + f.pick(8), f.pick(4) * 15));
        f.exec(QStringLiteral("INSERT INTO pims_wrk (seq, ttl, state, grd, gbn, tchk_yn, s_dt, "
                              "e_dt, alarm_gbn, cont) "
                              "VALUES (:s, :t, :st, :g, :k, :c, :sd, :ed, '-', '')"),
               {{"s", ++seq},
                {"t", f.any(kSchedules)},
                {"st", state},
                {"g", 1 + f.pick(4)},
                {"k", 1 + f.pick(4)},
                {"c", state <= 2 ? QStringLiteral("1") : QStringLiteral("0")},
                {"sd", s.toString(QStringLiteral("yyyy-MM-dd hh:mm"))},
                {"ed", s.addDays(f.pick(5)).toString(QStringLiteral("yyyy-MM-dd hh:mm"))}});
    }
    f.exec(QStringLiteral("INSERT INTO pims_env (gbn, base_code, s_value, i_value, b_value, "
                          "use_yn) VALUES (21, 2, '-', :s, '0', '1')"),
           {{"s", seq}});
}

void contacts(TFiller& f, const QDate& to) {
    for (int seq = 1; seq <= 200; ++seq) {
        const QString nm = f.any(kSurnames) + f.any(kGiven);
        const bool lunar = f.chance(25);
        // Birth years run from 1950 to 2009 and days stop at 28, so every month/day pair exists.
        // About one contact in four is lunar.
        const int y = 1950 + f.pick(60), m = 1 + f.pick(12), d = 1 + f.pick(28);
        f.exec(
            QStringLiteral("INSERT INTO pims_addr (seq, nm, sex, y, m, d, birth_type, gbn, tel1, "
                           "email, reg_date) "
                           "VALUES (:s, :n, :x, :y, :m, :d, :b, :g, :t, :e, :r)"),
            {{"s", seq},
             {"n", nm},
             {"x", f.chance(50) ? QStringLiteral("남자") : QStringLiteral("여자")},
             {"y", y},
             {"m", m},
             {"d", d},
             {"b", lunar ? QStringLiteral("음력") : QStringLiteral("양력")},
             {"g", f.any(QList<QString>{QStringLiteral("가족"), QStringLiteral("친구"),
                                        QStringLiteral("회사")})},
             {"t", QStringLiteral("010-%1-%2").arg(1000 + f.pick(9000)).arg(1000 + f.pick(9000))},
             {"e", QStringLiteral("user%1@example.kr").arg(seq)},
             {"r", to.addDays(-f.pick(3000))}});
        // The name is added to the anniversary row for its calendar ('-' lunar, '+' solar) and its
        // MMDD key: m = 3, d = 7 gives 307, padded to 0307. An empty cont takes the name alone;
        // otherwise a CRLF joins it on.
        if (seq % 4 == 0) // some birthdays kept as anniversaries
            f.exec(QStringLiteral("UPDATE pims_hday SET cont = CASE WHEN cont = '' THEN :t ELSE "
                                  "cont || char(13,10) || :t END "
                                  "WHERE gbn = :g AND md = :md"),
                   {{"t", nm + QStringLiteral(" 생일")},
                    {"g", lunar ? QStringLiteral("-") : QStringLiteral("+")},
                    {"md", QString::number(m * 100 + d).rightJustified(4, u'0')}});
    }
    f.exec(QStringLiteral("INSERT INTO pims_env (gbn, base_code, s_value, i_value, b_value, "
                          "use_yn) VALUES (21, 1, '-', 200, '0', '1')"),
           {});
}

} // namespace

void UP_FillDemoData(TDatabase& ADb, const QDate& AToday) {
    TFiller f(ADb);
    // Ten calendar years: from 1 January nine years before AToday's year to 31 December of that
    // year.
    const QDate from(AToday.year() - 9, 1, 1), to(AToday.year(), 12, 31);
    // Schedules run to the end of the year, past AToday; the other sections stop at AToday.
    schedules(f, from, to);
    const auto [days, picPassword] = diary(f, from, AToday);
    cashBook(f, from, AToday);
    bills(f, from, AToday);
    tasks(f, from, AToday);
    contacts(f, AToday);
    // Pictures draw no random numbers, so running them last leaves every database row unchanged.
    diaryPictures(ADb, days, picPassword);
}
