/*
 * Reads and writes what the schedule board shows for one month grid: day schedules, per-day
 * markers for diary, cash book and bill entries, the anniversary rows the grid's days can need,
 * and the month and week notes. UF_LoadMonth runs one query per kind into a TMonthData, then reads
 * the notes through UP_LoadMonthNotes, which can also refresh them alone. The note writers delete
 * the rows of their keys and insert only non-empty texts again.
 */
#include "main/BoardData.h"

#include "core/MainDM.h"
#include "core/db/Query.h"
#include "core/lib/LarkLib.h"

#include <cstdlib>

namespace {
// The anniversary rows the days can show, out of some seven hundred: a leap
// month's day reads its ordinary month's row (which holds both texts).
QString hdayWhere(const QDate& AFrom, const QDate& ATo, const TLunarOf& ALunar) {
    QStringList solar, lunar;
    for (QDate x = AFrom; x <= ATo; x = x.addDays(1)) {
        solar << UF_QuotedStr(x.toString(QStringLiteral("MMdd")));
        // The lunar key is the month and day without the year, e.g. -20150408 (leap 4th month,
        // 8th) gives abs(-408) = 408, "0408", the ordinary month's key.
        if (const int n = ALunar ? std::abs(ALunar(x) % 10000) : 0; n > 0)
            lunar << UF_QuotedStr(QString::number(n).rightJustified(4, u'0'));
    }
    // A leap month and its ordinary month yield the same key, so each month-day is listed once.
    solar.removeDuplicates();
    lunar.removeDuplicates();
    QString where = QStringLiteral("WHERE ( gbn = '+' AND md IN ( ") +
                    solar.join(QStringLiteral(", ")) + QStringLiteral(" ) )");
    // Without a converter every lunar row is read; with one that gave no lunar date, the lunar
    // clause is left out.
    if (!ALunar)
        where += QStringLiteral(" OR gbn = '-'");
    else if (!lunar.isEmpty())
        where += QStringLiteral(" OR ( gbn = '-' AND md IN ( ") + lunar.join(QStringLiteral(", ")) +
                 QStringLiteral(" ) )");
    return where;
}
} // namespace

TMonthData UF_LoadMonth(TDatabase& ADb, const QDate& AFrom, const QDate& ATo,
                        const QString& AMonthKey, const std::array<QString, 6>& AWeekKeys,
                        const TLunarOf& ALunar) {
    TMonthData m;
    TQuery qrSch(&ADb);
    qrSch.SQL = {QStringLiteral("SELECT sch_date, cont, bg_color"), QStringLiteral("FROM pims_sch"),
                 QStringLiteral("WHERE sch_date BETWEEN :f_date AND :t_date"),
                 QStringLiteral("ORDER BY sch_date")};
    qrSch.SetParam(QStringLiteral("f_date"), AFrom);
    qrSch.SetParam(QStringLiteral("t_date"), ATo);
    qrSch.Open();
    // A second row on the same date replaces the first in the hash; a null bg_color leaves Color
    // invalid.
    for (; !qrSch.Eof(); qrSch.Next()) {
        TSchRow r;
        r.Cont = qrSch.Fields(1).AsString();
        if (!qrSch.Fields(2).IsNull()) r.Color = UF_IntToColor(qrSch.Fields(2).AsLargeInt());
        m.Sch.insert(qrSch.Fields(0).AsDate(), r);
    }

    TQuery qrImg(&ADb);
    // One row per table and date with entries, tagged 1 for pims_diary, 2 for pims_acnt and 3 for
    // pims_tax by pay_date; strftime gives the "yyyy-MM-dd" text parsed below.
    qrImg.SQL = {
        QStringLiteral(
            "SELECT 1 AS gbn, strftime('%Y-%m-%d', reg_date) AS reg_date, COUNT(*) AS cnt"),
        QStringLiteral("FROM pims_diary"),
        QStringLiteral("WHERE reg_date BETWEEN :f_date AND :t_date"),
        QStringLiteral("GROUP BY reg_date"),
        QStringLiteral("HAVING COUNT(*) > 0"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT 2, strftime('%Y-%m-%d', reg_date), COUNT(*)"),
        QStringLiteral("FROM pims_acnt"),
        QStringLiteral("WHERE reg_date BETWEEN :f_date AND :t_date"),
        QStringLiteral("GROUP BY reg_date"),
        QStringLiteral("HAVING COUNT(*) > 0"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT 3, strftime('%Y-%m-%d', pay_date), COUNT(*)"),
        QStringLiteral("FROM pims_tax"),
        QStringLiteral("WHERE pay_date BETWEEN :f_date AND :t_date"),
        QStringLiteral("GROUP BY pay_date"),
        QStringLiteral("HAVING COUNT(*) > 0"),
        QStringLiteral("ORDER BY 1, 2")};
    qrImg.SetParam(QStringLiteral("f_date"), AFrom);
    qrImg.SetParam(QStringLiteral("t_date"), ATo);
    qrImg.Open();
    for (; !qrImg.Eof(); qrImg.Next()) {
        const int kind = qrImg.Fields(0).AsInteger();
        const QDate d = QDate::fromString(qrImg.Fields(1).AsString(), QStringLiteral("yyyy-MM-dd"));
        // Kind k sets slot k-1, so a date with a diary entry and a bill gets {true, false, true};
        // an unknown kind or an unparsable date is skipped.
        if (kind >= 1 && kind <= 3 && d.isValid()) m.Marks[d][size_t(kind - 1)] = true;
    }

    TQuery qrHDay(&ADb);
    qrHDay.SQL = {QStringLiteral("SELECT gbn, md, cont, cont_leap, off_yn"),
                  QStringLiteral("FROM pims_hday"), hdayWhere(AFrom, ATo, ALunar)};
    qrHDay.Open();
    m.HDay.reserve(qrHDay.RecordCount());
    // Keyed by gbn then md, e.g. "+0815" or "-0101", the form UP_FillDay looks up; only off_yn "1"
    // counts as off.
    for (; !qrHDay.Eof(); qrHDay.Next())
        m.HDay.insert(qrHDay.Fields(0).AsString() + qrHDay.Fields(1).AsString(),
                      {qrHDay.Fields(2).AsString(), qrHDay.Fields(3).AsString(),
                       qrHDay.Fields(4).AsString() == QLatin1String("1")});

    // An empty month key leaves MonthNote and WeekNotes empty.
    if (!AMonthKey.isEmpty()) UP_LoadMonthNotes(ADb, AMonthKey, AWeekKeys, m);
    return m;
}

void UP_LoadMonthNotes(TDatabase& ADb, const QString& AMonthKey,
                       const std::array<QString, 6>& AWeekKeys, TMonthData& AData) {
    TQuery q(&ADb);
    q.SQL = {QStringLiteral("SELECT cont FROM pims_schym WHERE ym = ") + UF_QuotedStr(AMonthKey)};
    q.Open();
    // With no row, MonthNote is left as it was.
    if (!q.IsEmpty()) AData.MonthNote = q.Fields(0).AsString();

    // by the six keys themselves: a text range over them is reversed or
    // skips a row where a grid crosses the new year
    QStringList keys;
    for (const QString& k : AWeekKeys)
        keys << UF_QuotedStr(k);
    q.SQL = {QStringLiteral("SELECT sch_week, cont"), QStringLiteral("FROM pims_schw"),
             QStringLiteral("WHERE sch_week IN ( ") + keys.join(QStringLiteral(", ")) +
                 QStringLiteral(" )")};
    q.Open();
    for (; !q.Eof(); q.Next())
        AData.WeekNotes.insert(q.Fields(0).AsString(), q.Fields(1).AsString());
}

void UP_WriteMonthNote(TDatabase& ADb, const QString& AMonthKey, const QString& AText) {
    TQuery q(&ADb);
    // Deleting first means the insert never meets a row of the same key.
    q.SQL = {QStringLiteral("DELETE FROM pims_schym WHERE ym = ") + UF_QuotedStr(AMonthKey)};
    q.ExecSQL();
    if (AText.isEmpty()) return; // an empty note is never stored
    q.SQL = {QStringLiteral("INSERT INTO pims_schym ( ym, cont ) VALUES ( :ym, :cont )")};
    q.SetParam(QStringLiteral("ym"), AMonthKey);
    q.SetParam(QStringLiteral("cont"), AText);
    q.ExecSQL();
}

void UP_WriteWeekNotes(TDatabase& ADb, const std::array<QString, 6>& AWeekKeys,
                       const std::array<QString, 6>& ATexts) {
    TQuery q(&ADb);
    // All six rows go before any is written, so an empty text ends with no row; the one DELETE
    // runs per key with its parameter rebound.
    q.SQL = {QStringLiteral("DELETE FROM pims_schw WHERE sch_week = :sch_week")};
    for (const QString& k : AWeekKeys) {
        q.SetParam(QStringLiteral("sch_week"), k);
        q.ExecSQL();
    }
    q.SQL = {
        QStringLiteral("INSERT INTO pims_schw ( sch_week, cont ) VALUES ( :sch_week, :cont )")};
    // Row r's text is stored under key r.
    for (size_t r = 0; r < AWeekKeys.size(); ++r)
        if (!ATexts[r].isEmpty()) {
            q.SetParam(QStringLiteral("sch_week"), AWeekKeys[r]);
            q.SetParam(QStringLiteral("cont"), ATexts[r]);
            q.ExecSQL();
        }
}
