/*
 * Reads a table of lunar years, one fixed-width record per line, and maps civil dates to lunar
 * dates. Each line holds the year, the day before its lunar new year, the day count and one code
 * per month. The constructor loads the table; a missing file leaves it empty without a message. A
 * damaged file sets FLoadError and reports each distinct fault once per process. FRowJd keeps each
 * row's start as a Julian day, alongside FLunarInfo, for GetLunarI's lookups. Results are encoded
 * as ±(year·10000 + month·100 + day), negative for a leap month and 0 for none.
 */
#include "calendar/QelLunar.h"

#include "core/AppInit.h"
#include "core/lib/LarkLib.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace {

const int C_LineLen = 30;

// Strict decimal digits: the table is machine-written, so signs or blanks mean damage.
bool UF_Digits(const char* AText, int ALen, int& AValue) {
    AValue = 0;
    for (int k = 0; k < ALen; ++k) {
        const char c = AText[k];
        if (c < '0' || c > '9') return false;
        AValue = AValue * 10 + (c - '0');
    }
    return true;
}

QString UF_Text(const char* AText, int ALen) {
    return QString::fromLatin1(AText, ALen);
}

// Parses one 30-character line; returns an empty string or the fault.
QString UF_ParseLine(const char* L, TLunarRec& ARec) {
    int year, y, m, d, cnt;
    // A year of 0 is rejected.
    if (!UF_Digits(L, 4, year) || year == 0)
        return QStringLiteral("연도 \"%1\"가 네 자리 숫자가 아닙니다.").arg(UF_Text(L, 4));
    // The digits are read only when both dashes stand in place; QDate then rejects impossible days
    // such as 02-30.
    const bool dateShape = L[8] == '-' && L[11] == '-' && UF_Digits(L + 4, 4, y) &&
                           UF_Digits(L + 9, 2, m) && UF_Digits(L + 12, 2, d);
    const QDate date = dateShape ? QDate(y, m, d) : QDate();
    if (!date.isValid())
        return QStringLiteral("시작일 \"%1\"이 yyyy-mm-dd 형식의 날짜가 아닙니다.")
            .arg(UF_Text(L + 4, 10));
    if (!UF_Digits(L + 14, 3, cnt) || cnt < 353 || cnt > 385)
        return QStringLiteral("일수 \"%1\"가 353에서 385 사이의 세 자리 숫자가 아닙니다.")
            .arg(UF_Text(L + 14, 3));
    ARec.Year = qint16(year);
    ARec.StartDate = date;
    ARec.DayCnt = qint16(cnt);
    int plain = 0, leaps = 0, sum = 0;
    bool ended = false;
    for (std::size_t k = 0; k < ARec.MonthType.size(); ++k) {
        const char c = L[17 + k];
        if (c < '0' || c > '4')
            return QStringLiteral("%1번째 달 코드 \"%2\"가 0에서 4 사이의 숫자가 아닙니다.")
                .arg(k + 1)
                .arg(QChar::fromLatin1(c));
        // Odd codes give 29-day months and even codes 30-day months; 3 and 4 mark a leap month,
        // and 0 marks an unused slot.
        const int t = c - '0';
        ARec.MonthType[k] = qint16(t);
        if (t == 0) {
            ended = true;
            continue;
        }
        // Zeros may only trail: a month after an unused slot is rejected.
        if (ended) return QStringLiteral("빈 달(0) 뒤에 달이 있습니다.");
        if (t >= 3) {
            // A leap month must follow a plain month, so a leap month first or two in a row fail.
            if (k == 0 || ARec.MonthType[k - 1] >= 3)
                return QStringLiteral("%1번째 윤달 앞에 평달이 없습니다.").arg(k + 1);
            ++leaps;
        } else {
            ++plain;
        }
        // Example: six code-1 and six code-2 months sum to 354 days, which must equal the count
        // field.
        sum += t % 2 ? 29 : 30;
    }
    if (plain != 12 || leaps > 1)
        return QStringLiteral("평달 12개와 윤달 하나 이하가 아닙니다 (평달 %1개, 윤달 %2개).")
            .arg(plain)
            .arg(leaps);
    if (sum != cnt)
        return QStringLiteral("달 길이의 합(%1일)이 일수(%2일)와 다릅니다.").arg(sum).arg(cnt);
    // The start date is the day before the lunar new year, so the new year itself must fall in
    // January or February of the row's year.
    const QDate newYear = date.addDays(1);
    if (newYear.year() != year || newYear.month() > 2)
        return QStringLiteral("설날(%1)이 %2년 1월이나 2월이 아닙니다.")
            .arg(newYear.toString(Qt::ISODate))
            .arg(year);
    return {};
}

// Files already reported as damaged in this process, with their fault.
QSet<QString>& UF_Reported() {
    static QSet<QString> reported;
    return reported;
}

} // namespace

bool UF_ParseLunarTable(const QByteArray& AText, std::vector<TLunarRec>& ARows, int& ALine,
                        QString& AError) {
    ARows.clear();
    ALine = 0;
    AError.clear();
    const qsizetype size = AText.size();
    const qsizetype full = size / TQelLunar::C_RecSize;
    const qsizetype rest = size % TQelLunar::C_RecSize;
    // A last line without its CR LF still counts; other remains must be blank.
    const bool openLast = rest == C_LineLen;
    const bool badRest =
        rest != 0 && !openLast && !AText.mid(full * TQelLunar::C_RecSize).trimmed().isEmpty();
    const qsizetype count = full + (openLast ? 1 : 0);
    if (count == 0 && !badRest) {
        AError = QStringLiteral("음력 자료가 한 줄도 없습니다.");
        return false;
    }
    std::vector<TLunarRec> rows(static_cast<std::size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        const char* L = AText.constData() + i * TQelLunar::C_RecSize;
        ALine = int(i + 1);
        const bool last = i == count - 1;
        if (!(openLast && last) && (L[C_LineLen] != '\r' || L[C_LineLen + 1] != '\n')) {
            AError = QStringLiteral("줄의 길이가 %1자가 아니거나 줄 끝이 CR LF가 아닙니다.")
                         .arg(C_LineLen);
            return false;
        }
        TLunarRec& row = rows[static_cast<std::size_t>(i)];
        AError = UF_ParseLine(L, row);
        if (!AError.isEmpty()) return false;
        // Rows must be consecutive years, each starting its day count after the previous row's
        // start. GetLunarI's row guess depends on this.
        if (i > 0) {
            const TLunarRec& p = rows[static_cast<std::size_t>(i - 1)];
            if (row.Year != p.Year + 1) {
                AError = QStringLiteral("연도(%1)가 앞 줄의 다음 해(%2)가 아닙니다.")
                             .arg(row.Year)
                             .arg(p.Year + 1);
                return false;
            }
            if (row.StartDate != p.StartDate.addDays(p.DayCnt)) {
                AError = QStringLiteral("시작일(%1)이 앞 줄의 시작일에 일수를 더한 날(%2)과 "
                                        "다릅니다.")
                             .arg(row.StartDate.toString(Qt::ISODate),
                                  p.StartDate.addDays(p.DayCnt).toString(Qt::ISODate));
                return false;
            }
        }
    }
    // The remainder is checked last, so a fault in an earlier line is reported first.
    if (badRest) {
        ALine = int(full + 1);
        AError = QStringLiteral("줄의 길이가 %1자가 아닙니다.").arg(C_LineLen);
        return false;
    }
    ALine = 0;
    // On failure ARows stays empty, because it was cleared at entry.
    ARows = std::move(rows);
    return true;
}

TQelLunar::TQelLunar() : TQelLunar(UF_DefaultLunarFile()) {}

TQelLunar::TQelLunar(const QString& AFileName) : FFileName(AFileName) {
    LoadLunarData();
}

QString TQelLunar::UF_DefaultLunarFile() {
    // Never the current folder: before the globals are set, the program folder is still known.
    return (G_AppPath.isEmpty() ? UF_ProgramFolder() : G_AppPath) + QStringLiteral("lunar.lst");
}

void TQelLunar::UP_Clear() {
    FCnt = 0;
    FLunarInfo.clear();
    FRowJd.clear();
    FStartYear = FEndYear = 0;
    FStartDate = FEndDate = QDate();
    FStartJd = 0;
    FEndJd = -1;
}

void TQelLunar::LoadLunarData() {
    UP_Clear();
    FLoadError.clear();
    QFile file(FFileName);
    // A missing file is not a fault: the table stays empty and FLoadError stays clear.
    if (!file.exists()) return;
    std::vector<TLunarRec> rows;
    int line = 0;
    QString fault;
    if (!file.open(QIODevice::ReadOnly))
        fault = QStringLiteral("파일을 열 수 없습니다: %1").arg(file.errorString());
    else
        UF_ParseLunarTable(file.readAll(), rows, line, fault);
    if (!fault.isEmpty()) {
        const QString where = QDir::toNativeSeparators(FFileName);
        // A file that cannot be opened has no line number, so its message carries only the path.
        FLoadError = line > 0 ? QStringLiteral("%1, %2번째 줄: %3").arg(where).arg(line).arg(fault)
                              : QStringLiteral("%1: %2").arg(where, fault);
        // Reports are keyed by the full message, so constructing several objects over the same
        // damaged file shows it once.
        if (!UF_Reported().contains(FLoadError)) {
            UF_Reported().insert(FLoadError);
            UP_MsgError(nullptr, G_AppTitle,
                        QStringLiteral("음력 자료 파일이 손상되어 음력 날짜를 표시하지 "
                                       "않습니다!\r\n%1")
                            .arg(FLoadError));
        }
        return;
    }
    FLunarInfo = std::move(rows);
    FCnt = int(FLunarInfo.size());
    FRowJd.reserve(FLunarInfo.size());
    for (const TLunarRec& r : FLunarInfo)
        FRowJd.push_back(r.StartDate.toJulianDay());
    FStartYear = FLunarInfo.front().Year;
    FEndYear = FLunarInfo.back().Year;
    // FStartDate is the first lunar new year. FEndDate is the last day of the last lunar year,
    // because day 1 of a year falls one day after its row start.
    FStartDate = FLunarInfo.front().StartDate.addDays(1);
    FEndDate = FLunarInfo.back().StartDate.addDays(FLunarInfo.back().DayCnt);
    FStartJd = FStartDate.toJulianDay();
    FEndJd = FEndDate.toJulianDay();
}

int TQelLunar::GetLunarI(const QDate& ADate) const {
    const qint64 jd = ADate.toJulianDay(); // an invalid date gives a value below every table
    if (FCnt == 0 || jd < FStartJd || jd > FEndJd) return 0;
    // Every lunar new year falls in January or February of its own civil year.
    int i = ADate.year() - FStartYear;
    if (i > FCnt - 1) i = FCnt - 1;
    // never below 0: the first row starts the day before FStartJd
    if (FRowJd[static_cast<std::size_t>(i)] >= jd) --i;
    const auto row = static_cast<std::size_t>(i);
    int d = int(jd - FRowJd[row]);
    int m = 0;
    bool leap = false;
    bool found = false;
    // m counts plain months only, so a leap month takes the number of the month before it. Unused
    // codes also raise m, but they only follow the real months.
    for (const qint16 t : FLunarInfo[row].MonthType) {
        if (t <= 2) ++m;
        leap = t > 2;
        if (t == 0) continue;
        const int length = t % 2 ? 29 : 30;
        if (d <= length) {
            found = true;
            break;
        }
        d -= length;
    }
    if (!found || m > 12) return 0;
    const int n = (FStartYear + i) * 10000 + m * 100 + d;
    return leap ? -n : n;
}

QString TQelLunar::UF_FormatLunar(int ALunar, bool ALongType) {
    if (ALunar == 0) return {};
    const bool leap = ALunar < 0;
    const int n = leap ? -ALunar : ALunar;
    // Example: -20230415 gives a leap month, year 2023, month 4, day 15, shown as "윤 2023년 4월 15일"
    // or "*2023-04-15".
    const int year = n / 10000, month = n % 10000 / 100, day = n % 100;
    if (ALongType)
        return QStringLiteral("%1%2년 %3월 %4일")
            .arg(leap ? QStringLiteral("윤 ") : QString())
            .arg(year)
            .arg(month)
            .arg(day);
    return QStringLiteral("%1%2-%3-%4")
        .arg(leap ? QStringLiteral("*") : QString())
        .arg(year)
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day);
}

QString TQelLunar::GetLunarS(const QDate& ADate, bool ALongType) const {
    return UF_FormatLunar(GetLunarI(ADate), ALongType);
}

bool TQelLunar::LunarInfo(int AIndex, TLunarRec& ARec) const {
    // An index outside 0..FCnt-1 leaves ARec untouched and returns false.
    if (AIndex < 0 || AIndex >= FCnt) return false;
    ARec = FLunarInfo[size_t(AIndex)];
    return true;
}
