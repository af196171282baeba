#pragma once
#include <QByteArray>
#include <QDate>
#include <QString>
#include <array>
#include <vector>

// One lunar year of lunar.lst.
struct TLunarRec {
    qint16 Year = 0;
    QDate StartDate; // day 0: the day before the lunar new year's day
    qint16 DayCnt = 0;
    // Codes of month positions 1..13 (MonthType[k - 1] is position k):
    // 0 none, 1 month of 29 days, 2 of 30, 3 leap month of 29, 4 leap month of 30.
    std::array<qint16, 13> MonthType{};
};

// Parses the text of lunar.lst (30-character lines, each followed by CR LF)
// and checks that its rows form one consistent calendar. On failure returns
// false, leaves ARows empty and describes the fault in AError, naming the
// 1-based line in ALine (0 when the fault is not on one line).
bool UF_ParseLunarTable(const QByteArray& AText, std::vector<TLunarRec>& ARows, int& ALine,
                        QString& AError);

// Converts civil dates to Korean lunar dates, driven by the table lunar.lst
// in the program folder.
class TQelLunar {
public:
    static constexpr int C_RecSize = 32;

    // Reads lunar.lst from the program folder.
    TQelLunar();
    // Reads the given table file instead (tools and tests).
    explicit TQelLunar(const QString& AFileName);

    // (Re)reads the table. A missing file leaves no rows and says nothing; a
    // damaged one leaves no rows and is reported once per process and file.
    void LoadLunarData();

    // year * 10000 + month * 100 + day, negative in a leap month, 0 when
    // ADate lies outside the table.
    int GetLunarI(const QDate& ADate) const;
    // "2013년 3월 22일" / "윤 2012년 4월 5일" (long) or "2013-03-22" /
    // "*2012-04-5" (short); empty when GetLunarI gives 0.
    QString GetLunarS(const QDate& ADate, bool ALongType) const;
    static QString UF_FormatLunar(int ALunar, bool ALongType);
    // lunar.lst in the program folder (G_AppPath).
    static QString UF_DefaultLunarFile();

    // Copies row AIndex into ARec; out of range, returns false and leaves ARec alone.
    bool LunarInfo(int AIndex, TLunarRec& ARec) const;

    int RecCnt() const { return FCnt; }
    QDate StartDate() const { return FStartDate; }
    QDate EndDate() const { return FEndDate; }
    qint16 StartYear() const { return FStartYear; }
    qint16 EndYear() const { return FEndYear; }

    QString FileName() const { return FFileName; }
    // Why the table was refused; empty when it loaded or was missing.
    QString LoadError() const { return FLoadError; }

private:
    void UP_Clear();

    QString FFileName;
    QString FLoadError;
    int FCnt = 0;
    std::vector<TLunarRec> FLunarInfo;
    qint16 FStartYear = 0;
    qint16 FEndYear = 0;
    QDate FStartDate;
    QDate FEndDate;
    // Julian day numbers of FStartDate / FEndDate and of each row's day 0,
    // kept for the conversion's fast path.
    qint64 FStartJd = 0;
    qint64 FEndJd = -1;
    std::vector<qint64> FRowJd;
};
