/*
 * Reads and writes the program's tables for schedules (pims_sch), anniversaries (pims_hday), tasks
 * (pims_wrk), diary entries (pims_diary) and contacts (pims_addr) as plain item structures, with
 * code names and key counters kept in pims_env. The readers turn rows into lists, filtered by an
 * optional period whose ends may be open. Each apply function handles one item in its own
 * TTransaction: it first looks for an equal item and reports Present instead of writing a
 * duplicate, so running the same input twice adds nothing. The remove and update functions change
 * one item each, and every write that succeeds calls stamp before Commit. Contact photos are
 * stored outside the database as JPEG files named by the contact's seq.
 */
#include "interop/InteropStore.h"

#include "core/MainDM.h"
#include "core/db/Statement.h"
#include "core/db/Transaction.h"
#include "core/lib/Clock.h"
#include "core/lib/IniFile.h"
#include "core/lib/LarkLib.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QVariantMap>

#include <cmath>
#include <stdexcept>

namespace {

using TParams = QVariantMap;

// Runs ASQL with named parameters; AOnRow for each row.
void run(TDatabase& ADb, const QString& ASQL, const TParams& AParams = {},
         const std::function<void(TStatement&)>& AOnRow = {}) {
    // Every named parameter is resolved through AParams; a name missing from the map binds an
    // empty QVariant.
    TStatement st(&ADb, ASQL);
    st.Bind([&](const QString& AName) { return AParams.value(AName); });
    while (st.Step())
        if (AOnRow) AOnRow(st);
}

// The columns of pims_addr from AContact, cut to their widths, beside AExtra.
TParams contactParams(const TContact& AContact, TParams AExtra) {
    // QString::left just truncates to AMax characters, and a shorter text is kept whole.
    auto cut = [](const QString& AText, int AMax) { return AText.left(AMax); };
    const QStringList tels = {QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("t3"),
                              QStringLiteral("t4")};
    TParams p = {
        {QStringLiteral("nm"), cut(AContact.Nm, 50)},
        {QStringLiteral("sex"), AContact.Sex.isEmpty() ? QStringLiteral("남자") : AContact.Sex},
        {QStringLiteral("y"), AContact.Y},
        {QStringLiteral("m"), AContact.M},
        {QStringLiteral("d"), AContact.D},
        {QStringLiteral("bt"),
         AContact.BirthType.isEmpty() ? QStringLiteral("양력") : AContact.BirthType},
        {QStringLiteral("gbn"), cut(AContact.Gbn, 50)},
        {QStringLiteral("zh"), cut(AContact.ZipHome, 8)},
        {QStringLiteral("ah"), cut(AContact.AddrHome, 200)},
        {QStringLiteral("comp"), cut(AContact.Comp, 50)},
        {QStringLiteral("pos"), cut(AContact.Pos, 50)},
        {QStringLiteral("duty"), cut(AContact.Duty, 50)},
        {QStringLiteral("zc"), cut(AContact.ZipComp, 8)},
        {QStringLiteral("ac"), cut(AContact.AddrComp, 200)},
        {QStringLiteral("email"), cut(AContact.Email, 50)},
        {QStringLiteral("http"), cut(AContact.Http, 100)},
        {QStringLiteral("remark"), cut(AContact.Remark, 1024)}};
    // Tel entries map in order to t1..t4, which match the tel1..tel4 columns in the SQL that uses
    // these parameters.
    for (size_t i = 0; i < AContact.Tel.size(); ++i)
        p.insert(tels.at(static_cast<qsizetype>(i)), cut(AContact.Tel[i], 30));
    // Entries in AExtra, such as seq and reg, are added last and replace any entry with the same
    // key.
    p.insert(AExtra);
    return p;
}

QString str(const TStatement& ASt, int AI) {
    return ASt.Column(AI).toString();
}

QStringList linesOf(const QString& AText) {
    // Accepts CRLF, lone CR and lone LF, so text saved with any of these line endings splits the
    // same way.
    static const QRegularExpression kBreak(QStringLiteral("\r\n|\r|\n"));
    // Empty text gives an empty list rather than a list with one empty line, so a row with no
    // content counts as having no lines.
    if (AText.isEmpty()) return {};
    return AText.split(kBreak);
}

// Lines are always written back with CRLF, whatever separator they were read with.
QString joinLines(const QStringList& ALines) {
    return ALines.join(QStringLiteral("\r\n"));
}

QString isoDate(const QDate& ADate) {
    return ADate.toString(QStringLiteral("yyyy-MM-dd"));
}

// WHERE clause of a date column within a period with open ends.
QString periodWhere(const QString& AColumn, const QDate& AFrom, const QDate& ATo, TParams& AP) {
    QStringList c;
    // Dates are bound as yyyy-MM-dd text, so the comparison works on text order, which equals date
    // order for this format.
    if (AFrom.isValid()) {
        c << AColumn + QStringLiteral(" >= :f_date");
        AP[QStringLiteral("f_date")] = isoDate(AFrom);
    }
    if (ATo.isValid()) {
        c << AColumn + QStringLiteral(" <= :t_date");
        AP[QStringLiteral("t_date")] = isoDate(ATo);
    }
    // When both dates are invalid the clause is empty and every row is selected.
    return c.isEmpty() ? QString() : QStringLiteral(" WHERE ") + c.join(QStringLiteral(" AND "));
}

// The next key of counter (21, ACode), inside the caller's transaction, and
// never below a key already in use.
qint64 nextKey(TDatabase& ADb, int ACode, const QString& ATable) {
    // counter stays -1 when the pims_env row is missing; that value picks the INSERT branch below.
    qint64 counter = -1, used = 0;
    run(ADb, QStringLiteral("SELECT i_value FROM pims_env WHERE gbn = 21 AND base_code = :c"),
        {{QStringLiteral("c"), ACode}}, [&](TStatement& s) { counter = s.ColumnInt(0); });
    run(ADb, QStringLiteral("SELECT MAX(seq) FROM ") + ATable, {},
        [&](TStatement& s) { used = s.ColumnInt(0); });
    // Taking the larger of the two keeps new keys above rows added without the counter. For
    // example, counter 10 and MAX(seq) 12 give 13, and 13 is then stored as the counter.
    const qint64 next = std::max(counter, used) + 1;
    if (counter < 0)
        run(ADb,
            QStringLiteral("INSERT INTO pims_env ( gbn, base_code, s_value, i_value, b_value, "
                           "use_yn ) VALUES ( 21, :c, '-', :v, '0', '1' )"),
            {{QStringLiteral("c"), ACode}, {QStringLiteral("v"), next}});
    else
        run(ADb,
            QStringLiteral("UPDATE pims_env SET i_value = :v WHERE gbn = 21 AND base_code = :c"),
            {{QStringLiteral("c"), ACode}, {QStringLiteral("v"), next}});
    return next;
}

struct TCode {
    qint64 Code = 0;
    QString Name;
    QString B;
};

// Codes come back in base_code order, and UF_ReadTasks uses that order as the grade rank.
QList<TCode> codes(TDatabase& ADb, int AGbn) {
    QList<TCode> out;
    run(ADb,
        QStringLiteral("SELECT base_code, s_value, b_value FROM pims_env WHERE gbn = :g ORDER BY "
                       "base_code"),
        {{QStringLiteral("g"), AGbn}}, [&](TStatement& s) {
            out.append({s.ColumnInt(0), str(s, 1), str(s, 2)});
        });
    return out;
}

// The code named AName in group AGbn, added (in use) when missing.
TCode codeFor(TDatabase& ADb, int AGbn, const QString& AName) {
    // The match is an exact, case-sensitive comparison of s_value with AName.
    const QList<TCode> all = codes(ADb, AGbn);
    for (const TCode& c : all)
        if (c.Name == AName) return c;
    // A new code is one more than the largest existing code, or 1 when the group is empty; B is
    // "0", which the task code reads as the state's late-check flag being off.
    TCode c{1, AName, QStringLiteral("0")};
    for (const TCode& x : all)
        c.Code = std::max(c.Code, x.Code + 1);
    // a new state gets a white row, not the black of a zero colour
    run(ADb,
        QStringLiteral("INSERT INTO pims_env ( gbn, base_code, s_value, i_value, b_value, use_yn ) "
                       "VALUES ( :g, :c, :n, :i, '0', '1' )"),
        {{QStringLiteral("g"), AGbn},
         {QStringLiteral("c"), c.Code},
         {QStringLiteral("n"), AName},
         {QStringLiteral("i"), AGbn == 41 ? 16777215 : 0}});
    return c;
}

// Spreads rank 1..ACount over priorities 1..9, with a single grade mapped to 5. With 4 grades,
// ranks 1 to 4 give 1, 1+lround(8/3)=4, 1+lround(16/3)=6 and 9. An unknown rank (0) gives 0.
int priorityOfRank(int ARank, int ACount) {
    if (ARank < 1 || ACount < 1) return 0;
    if (ACount == 1) return 5;
    return 1 + static_cast<int>(std::lround((ARank - 1) * 8.0 / (ACount - 1)));
}

// The path depends only on the seq, so reading, storing and removing a photo all find the same
// file.
QString photoPath(qint64 ASeq) {
    return G_ImgPath + QStringLiteral("addr/") + QString::number(ASeq) + QStringLiteral(".jpg");
}

// The diary's picture password of a new entry: the login password's
// scrambled form, or the built-in one when none is set (as the diary does).
QString newDiaryPasswd(TDatabase& ADb) {
    // Only the stored login password row is read; an empty or missing value falls back to the
    // constant below.
    QString stored;
    run(ADb, QStringLiteral("SELECT s_value FROM pims_env WHERE gbn = 0 AND base_code = 1"), {},
        [&](TStatement& s) { stored = str(s, 0); });
    return stored.isEmpty() ? QStringLiteral("D68E938E8E8EA7918E8E96A7A6A79ECEE6D6") : stored;
}

// The change stamp of an item's own transaction; an item that joined its
// caller's transaction leaves the stamp to the caller's commit.
void stamp(TdmMain& ADM, const TTransaction& ATx) {
    // Stamps only when this transaction is the outermost one, so nested applies do not stamp once
    // per item.
    if (!ATx.Joined()) ADM.UP_UpdateDateTime(nullptr);
}

} // namespace

// ---- reading ---------------------------------------------------------------

QList<TSchLine> UF_ReadSchLines(TdmMain& ADM, const QDate& AFrom, const QDate& ATo) {
    QList<TSchLine> out;
    TParams p;
    const QString where = periodWhere(QStringLiteral("sch_date"), AFrom, ATo, p);
    run(ADM.dbMain,
        QStringLiteral("SELECT sch_date, cont, bg_color FROM pims_sch") + where +
            QStringLiteral(" ORDER BY sch_date"),
        p, [&](TStatement& s) {
            // Only the first 10 characters are parsed as the date, so stored values carrying a
            // time still match; rows whose date cannot be parsed are dropped.
            const QDate d = QDate::fromString(str(s, 0).left(10), QStringLiteral("yyyy-MM-dd"));
            if (!d.isValid()) return;
            // A NULL bg_color is passed on as C_NoColor so it stays distinct from any real colour
            // value.
            const QVariant c = s.Column(2);
            out += UF_SchDayLines(d, str(s, 1), c.isNull() ? C_NoColor : c.toLongLong());
        });
    return out;
}

QList<TAnniv> UF_ReadAnnivs(TdmMain& ADM) {
    QList<TAnniv> out;
    run(ADM.dbMain,
        QStringLiteral("SELECT gbn, md, cont, cont_leap, off_yn FROM pims_hday ORDER BY gbn, md"),
        {}, [&](TStatement& s) {
            const QString gbn = str(s, 0), md = str(s, 1);
            // off_yn is copied onto every line of the row, and onto each leap line as well.
            const bool off = str(s, 4) == QLatin1String("1");
            for (int leap = 0; leap < 2; ++leap) {
                // Only "-" rows are read a second time for cont_leap; every other gbn yields its
                // cont lines alone.
                if (leap && gbn != QLatin1String("-")) break;
                // Blank lines are dropped, so each TAnniv carries one non-empty line of text.
                for (const QString& l : linesOf(str(s, leap ? 3 : 2)))
                    if (!l.trimmed().isEmpty()) out.append({gbn, md, leap == 1, l, off});
            }
        });
    return out;
}

QList<TTaskItem> UF_ReadTasks(TdmMain& ADM, const QDate& AFrom, const QDate& ATo) {
    TDatabase& db = ADM.dbMain;
    QHash<qint64, int> gradeRank;
    const QList<TCode> grades = codes(db, 42);
    // Rank is the 1-based position in base_code order, which priorityOfRank maps to 1..9.
    for (int i = 0; i < grades.size(); ++i)
        gradeRank[grades.at(i).Code] = i + 1;
    // The alarm lead time is read once from user.ini (0 when absent) and copied onto every task.
    const int lead = TIniFile(G_AppPath + QStringLiteral("user.ini"))
                         .ReadInteger(QStringLiteral("TfrmWorkMan"), QStringLiteral("AlarmGap"), 0);
    QStringList where;
    TParams p;
    // A task is kept when its start or its end is on or after the first day. For example, a task
    // running from 2024-01-01 to 2024-03-01 is kept for AFrom 2024-02-01.
    if (AFrom.isValid()) {
        where << QStringLiteral("( a.s_dt >= :f OR a.e_dt >= :f )");
        p[QStringLiteral("f")] = isoDate(AFrom) + QStringLiteral(" 00:00");
    }
    if (ATo.isValid()) {
        where << QStringLiteral("( a.s_dt <= :t OR a.e_dt <= :t )");
        // The upper bound uses 23:59, so every task dated on the last day still compares as inside
        // the period.
        p[QStringLiteral("t")] = isoDate(ATo) + QStringLiteral(" 23:59");
    }
    QList<TTaskItem> out;
    run(db,
        QStringLiteral(
            "SELECT a.seq, a.ttl, a.state, a.grd, a.gbn, a.tchk_yn, a.s_dt, a.e_dt, a.alarm_gbn, "
            "a.cont, ( SELECT z.s_value FROM pims_env z WHERE z.gbn = 41 AND z.base_code = "
            "a.state ), ( SELECT z.b_value FROM pims_env z WHERE z.gbn = 41 AND z.base_code = "
            "a.state ), ( SELECT z.s_value FROM pims_env z WHERE z.gbn = 42 AND z.base_code = "
            "a.grd ), ( SELECT z.s_value FROM pims_env z WHERE z.gbn = 43 AND z.base_code = a.gbn "
            ") "
            "FROM pims_wrk a") +
            (where.isEmpty() ? QString()
                             : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "))) +
            QStringLiteral(" ORDER BY a.s_dt, a.e_dt, a.ttl"),
        p, [&](TStatement& s) {
            TTaskItem t;
            t.Seq = s.ColumnInt(0);
            t.Ttl = str(s, 1);
            t.LateCheck = str(s, 5) == QLatin1String("1");
            t.SDt = str(s, 6);
            t.EDt = str(s, 7);
            t.AlarmGbn = str(s, 8);
            t.Cont = str(s, 9);
            t.StateName = str(s, 10);
            t.StateLateCheck = str(s, 11) == QLatin1String("1");
            t.GradeName = str(s, 12);
            t.Priority =
                priorityOfRank(gradeRank.value(s.ColumnInt(3)), static_cast<int>(grades.size()));
            t.KindName = str(s, 13);
            t.LeadMinutes = lead;
            out.append(t);
        });
    return out;
}

QList<TDiaryItem> UF_ReadDiary(TdmMain& ADM, const QDate& AFrom, const QDate& ATo) {
    QList<TDiaryItem> out;
    TParams p;
    const QString where = periodWhere(QStringLiteral("reg_date"), AFrom, ATo, p);
    run(ADM.dbMain,
        QStringLiteral("SELECT reg_date, ttl, cont FROM pims_diary") + where +
            QStringLiteral(" ORDER BY reg_date"),
        p, [&](TStatement& s) {
            const QDate d = QDate::fromString(str(s, 0).left(10), QStringLiteral("yyyy-MM-dd"));
            // Diary rows whose date cannot be parsed are dropped rather than returned with an
            // invalid date.
            if (d.isValid()) out.append({d, str(s, 1), str(s, 2)});
        });
    return out;
}

namespace {
// Column order here must match the indexes read in contactOfRow.
const char* const kAddrColumns =
    "seq, nm, sex, y, m, d, birth_type, gbn, zip_home, addr_home, comp, pos, duty, zip_comp, "
    "addr_comp, tel1, tel2, tel3, tel4, email, http, remark";

TContact contactOfRow(TStatement& s) {
    TContact c;
    c.Seq = s.ColumnInt(0);
    c.Nm = str(s, 1);
    c.Sex = str(s, 2);
    c.Y = static_cast<int>(s.ColumnInt(3));
    c.M = static_cast<int>(s.ColumnInt(4));
    c.D = static_cast<int>(s.ColumnInt(5));
    c.BirthType = str(s, 6);
    c.Gbn = str(s, 7);
    c.ZipHome = str(s, 8);
    c.AddrHome = str(s, 9);
    c.Comp = str(s, 10);
    c.Pos = str(s, 11);
    c.Duty = str(s, 12);
    c.ZipComp = str(s, 13);
    c.AddrComp = str(s, 14);
    for (int i = 0; i < 4; ++i)
        c.Tel[static_cast<size_t>(i)] = str(s, 15 + i);
    c.Email = str(s, 19);
    c.Http = str(s, 20);
    c.Remark = str(s, 21);
    // The photo comes from the file system; a contact with no photo file gets an empty array.
    c.Photo = UF_ContactPhoto(c.Seq);
    return c;
}
} // namespace

QList<TContact> UF_ReadContacts(TdmMain& ADM, const QList<qint64>& ASeqs) {
    QList<TContact> out;
    // With seqs given, results follow the order of ASeqs and unknown seqs are left out, because
    // UF_ReadContact then returns a contact whose Seq is 0.
    if (!ASeqs.isEmpty()) {
        for (qint64 s : ASeqs) {
            TContact c = UF_ReadContact(ADM, s);
            if (c.Seq) out.append(c);
        }
        return out;
    }
    run(ADM.dbMain,
        QStringLiteral("SELECT ") + QLatin1String(kAddrColumns) +
            QStringLiteral(" FROM pims_addr ORDER BY nm, seq"),
        {}, [&](TStatement& s) { out.append(contactOfRow(s)); });
    return out;
}

// When no row has ASeq, the default TContact is returned, and its Seq of 0 is how callers detect
// the miss.
TContact UF_ReadContact(TdmMain& ADM, qint64 ASeq) {
    TContact c;
    run(ADM.dbMain,
        QStringLiteral("SELECT ") + QLatin1String(kAddrColumns) +
            QStringLiteral(" FROM pims_addr WHERE seq = :seq"),
        {{QStringLiteral("seq"), ASeq}}, [&](TStatement& s) { c = contactOfRow(s); });
    return c;
}

// ---- applying --------------------------------------------------------------

TApplyResult UF_ApplySchLines(TdmMain& ADM, const QList<TSchLine>& ALines) {
    // The transaction is opened only when there are lines; returning before Commit leaves it
    // uncommitted.
    if (ALines.isEmpty()) return TApplyResult::Skipped;
    TDatabase& db = ADM.dbMain;
    TTransaction tx(db);
    bool added = false;
    // lines grouped by day, in order
    QMap<QDate, QList<const TSchLine*>> byDay;
    for (const TSchLine& l : ALines)
        if (l.Date.isValid() && !l.Line.trimmed().isEmpty()) byDay[l.Date].append(&l);
    for (auto it = byDay.cbegin(); it != byDay.cend(); ++it) {
        const QString day = isoDate(it.key());
        bool exists = false;
        QString cont;
        run(db, QStringLiteral("SELECT cont FROM pims_sch WHERE sch_date = :d"),
            {{QStringLiteral("d"), day}}, [&](TStatement& s) {
                exists = true;
                cont = str(s, 0);
            });
        QStringList lines = linesOf(cont);
        // equal lines count: a day holding a line twice keeps it twice
        QHash<QString, int> have;
        for (const QString& l : lines)
            ++have[l];
        QHash<QString, int> wanted;
        bool changed = false;
        for (const TSchLine* l : it.value()) {
            // the n-th copy of a line is present when the day holds n of them
            const int n = std::max(++wanted[l->Line], l->Occurrence + 1);
            if (n <= have.value(l->Line)) continue;
            ++have[l->Line];
            lines.append(l->Line);
            changed = true;
        }
        if (!changed) continue;
        if (exists) {
            run(db, QStringLiteral("UPDATE pims_sch SET cont = :c WHERE sch_date = :d"),
                {{QStringLiteral("c"), joinLines(lines)}, {QStringLiteral("d"), day}});
        } else {
            // A new day row takes the colour of the first line given for that day; C_NoColor is
            // stored as NULL.
            const qint64 color = it.value().first()->Color;
            run(db,
                QStringLiteral(
                    "INSERT INTO pims_sch ( sch_date, cont, bg_color ) VALUES ( :d, :c, :b )"),
                {{QStringLiteral("d"), day},
                 {QStringLiteral("c"), joinLines(lines)},
                 {QStringLiteral("b"), color == C_NoColor ? QVariant() : QVariant(color)}});
        }
        added = true;
    }
    // When every line is already present, nothing is stamped or committed.
    if (!added) return TApplyResult::Present;
    stamp(ADM, tx);
    tx.Commit();
    return TApplyResult::Added;
}

TApplyResult UF_ApplyAnniv(TdmMain& ADM, const TAnniv& AAnniv) {
    // Only "+" and "-" rows are accepted; any other gbn, or a blank line, is skipped without
    // opening a transaction.
    if (AAnniv.Line.trimmed().isEmpty() ||
        (AAnniv.Gbn != QLatin1String("+") && AAnniv.Gbn != QLatin1String("-")))
        return TApplyResult::Skipped;
    TDatabase& db = ADM.dbMain;
    TTransaction tx(db);
    // The leap flag is honoured only for "-" rows, matching the way UF_ReadAnnivs reads cont_leap.
    const bool leap = AAnniv.Leap && AAnniv.Gbn == QLatin1String("-");
    bool exists = false;
    QString cont;
    const TParams key{{QStringLiteral("g"), AAnniv.Gbn}, {QStringLiteral("m"), AAnniv.Md}};
    run(db,
        QStringLiteral("SELECT %1 FROM pims_hday WHERE gbn = :g AND md = :m")
            .arg(leap ? QStringLiteral("cont_leap") : QStringLiteral("cont")),
        key, [&](TStatement& s) {
            exists = true;
            cont = str(s, 0);
        });
    QStringList lines = linesOf(cont);
    // The line must match exactly for the item to be Present; a line that differs only in spacing
    // is added.
    if (lines.contains(AAnniv.Line)) return TApplyResult::Present;
    // Empty lines left in the stored text are dropped when it is rewritten.
    lines.removeAll(QString());
    lines.append(AAnniv.Line);
    TParams p = key;
    p[QStringLiteral("c")] = joinLines(lines);
    const QString column = leap ? QStringLiteral("cont_leap") : QStringLiteral("cont");
    // For an existing row, OffDay can set off_yn to '1' but never clears it.
    if (exists)
        run(db,
            QStringLiteral("UPDATE pims_hday SET %1 = :c%2 WHERE gbn = :g AND md = :m")
                .arg(column, AAnniv.OffDay ? QStringLiteral(", off_yn = '1'") : QString()),
            p);
    else
        run(db,
            QStringLiteral(
                "INSERT INTO pims_hday ( gbn, md, %1, off_yn ) VALUES ( :g, :m, :c, '%2' )")
                .arg(column, AAnniv.OffDay ? QStringLiteral("1") : QStringLiteral("0")),
            p);
    stamp(ADM, tx);
    tx.Commit();
    return TApplyResult::Added;
}

TApplyResult UF_ApplyTask(TdmMain& ADM, const TTaskItem& ATask, qint64* ASeq) {
    // Both a title and a start time are needed; a task missing either is skipped.
    if (ATask.Ttl.trimmed().isEmpty() || ATask.SDt.isEmpty()) return TApplyResult::Skipped;
    TDatabase& db = ADM.dbMain;
    TTransaction tx(db);
    qint64 found = 0;
    // Title, start and end together are the identity of a task; a NULL end is compared as an empty
    // string.
    run(db,
        QStringLiteral("SELECT seq FROM pims_wrk WHERE ttl = :t AND s_dt = :s AND COALESCE(e_dt, "
                       "'') = :e"),
        {{QStringLiteral("t"), ATask.Ttl},
         {QStringLiteral("s"), ATask.SDt},
         {QStringLiteral("e"), ATask.EDt}},
        [&](TStatement& s) { found = s.ColumnInt(0); });
    if (found) {
        if (ASeq) *ASeq = found;
        return TApplyResult::Present;
    }
    const TCode state =
        codeFor(db, 41, ATask.StateName.isEmpty() ? QStringLiteral("대기") : ATask.StateName);
    QVariant grade;
    // A grade name takes precedence over Priority; it is looked up, or created, in group 42.
    if (!ATask.GradeName.isEmpty()) {
        grade = codeFor(db, 42, ATask.GradeName).Code;
    } else if (ATask.Priority > 0) {
        const QList<TCode> all = codes(db, 42);
        int best = -1, bestDist = 100;
        for (int i = 0; i < all.size(); ++i) {
            // Picks the grade whose rank maps closest to the wanted priority, and a tie goes to
            // the earlier grade because only a strictly smaller distance replaces it. With 4
            // grades and priority 5 the distances are 4, 1, 1 and 4, so the second grade is
            // chosen.
            const int d =
                std::abs(priorityOfRank(i + 1, static_cast<int>(all.size())) - ATask.Priority);
            if (d < bestDist) {
                bestDist = d;
                best = i;
            }
        }
        if (best >= 0) grade = all.at(best).Code;
    }
    QVariant kind;
    if (!ATask.KindName.isEmpty()) kind = codeFor(db, 43, ATask.KindName).Code;
    // The seq comes from counter 2 and is drawn inside this transaction together with the insert.
    const qint64 seq = nextKey(db, 2, QStringLiteral("pims_wrk"));
    const QString alarm = ATask.AlarmGbn.isEmpty() ? QStringLiteral("-") : ATask.AlarmGbn;
    run(db,
        QStringLiteral("INSERT INTO pims_wrk (seq, ttl, state, grd, gbn, tchk_yn, s_dt, e_dt, "
                       "alarm_gbn, cont) VALUES (:seq, :ttl, :state, :grd, :gbn, :tchk_yn, :s_dt, "
                       ":e_dt, :alarm_gbn, :cont)"),
        {{QStringLiteral("seq"), seq},
         {QStringLiteral("ttl"), ATask.Ttl},
         {QStringLiteral("state"), state.Code},
         {QStringLiteral("grd"), grade},
         {QStringLiteral("gbn"), kind},
         {QStringLiteral("tchk_yn"), ATask.LateCheck || state.B == QLatin1String("1")
                                         ? QStringLiteral("1")
                                         : QStringLiteral("0")},
         {QStringLiteral("s_dt"), ATask.SDt},
         {QStringLiteral("e_dt"), ATask.EDt},
         {QStringLiteral("alarm_gbn"), alarm},
         {QStringLiteral("cont"), ATask.Cont}});
    stamp(ADM, tx);
    tx.Commit();
    if (ASeq) *ASeq = seq;
    return TApplyResult::Added;
}

TApplyResult UF_ApplyDiary(TdmMain& ADM, const TDiaryItem& AEntry) {
    // An entry needs a valid date and at least a title or a text.
    if (!AEntry.Date.isValid() || (AEntry.Title.isEmpty() && AEntry.Text.isEmpty()))
        return TApplyResult::Skipped;
    TDatabase& db = ADM.dbMain;
    TTransaction tx(db);
    bool exists = false;
    QString ttl, cont;
    const QString day = isoDate(AEntry.Date);
    run(db, QStringLiteral("SELECT ttl, cont FROM pims_diary WHERE reg_date = :d"),
        {{QStringLiteral("d"), day}}, [&](TStatement& s) {
            exists = true;
            ttl = str(s, 0);
            cont = str(s, 1);
        });
    if (!exists) {
        run(db,
            QStringLiteral("INSERT INTO pims_diary (reg_date, ttl, cont, passwd) VALUES (:d, :t, "
                           ":c, :p)"),
            {{QStringLiteral("d"), day},
             {QStringLiteral("t"), AEntry.Title},
             {QStringLiteral("c"), AEntry.Text},
             {QStringLiteral("p"), newDiaryPasswd(db)}});
    } else {
        // An empty Text is contained in any cont, so an entry with only a title is Present when
        // the title matches the stored title or appears in the text.
        if (cont.contains(AEntry.Text) &&
            (AEntry.Title.isEmpty() || ttl == AEntry.Title || cont.contains(AEntry.Title)))
            return TApplyResult::Present;
        QStringList add;
        // A title different from the stored one is added to the text instead of replacing the
        // title.
        if (!AEntry.Title.isEmpty() && AEntry.Title != ttl) add << AEntry.Title;
        if (!AEntry.Text.isEmpty() && !cont.contains(AEntry.Text)) add << AEntry.Text;
        // The new material is joined by CRLF and separated from existing text by a blank line; for
        // example, stored "X" plus title "T" and text "Y" becomes X, a blank line, then T and Y on
        // their own lines.
        const QString merged =
            cont.isEmpty() ? add.join(QStringLiteral("\r\n"))
                           : cont + QStringLiteral("\r\n\r\n") + add.join(QStringLiteral("\r\n"));
        run(db, QStringLiteral("UPDATE pims_diary SET ttl = :t, cont = :c WHERE reg_date = :d"),
            {{QStringLiteral("d"), day},
             {QStringLiteral("t"), ttl.isEmpty() ? AEntry.Title : ttl},
             {QStringLiteral("c"), merged}});
    }
    stamp(ADM, tx);
    tx.Commit();
    return TApplyResult::Added;
}

TApplyResult UF_ApplyContact(TdmMain& ADM, const TContact& AContact, qint64* ASeq) {
    if (AContact.Nm.trimmed().isEmpty()) return TApplyResult::Skipped;
    TDatabase& db = ADM.dbMain;
    TTransaction tx(db);
    qint64 found = 0;
    const QString tel1 = AContact.Tel[0], email = AContact.Email;
    // Rows are scanned in seq order and the first match wins; later rows are ignored once found is
    // set.
    run(db,
        QStringLiteral("SELECT seq, COALESCE(tel1, ''), COALESCE(email, '') FROM pims_addr WHERE "
                       "nm = :nm ORDER BY seq"),
        {{QStringLiteral("nm"), AContact.Nm}}, [&](TStatement& s) {
            if (found) return;
            const QString t = str(s, 1), e = str(s, 2);
            const bool sameTel = !tel1.isEmpty() && t == tel1;
            const bool sameMail = !email.isEmpty() && e == email;
            // A contact with the same name matches on the same first phone or the same email; when
            // neither side has either, the name alone decides.
            const bool bothBare = tel1.isEmpty() && email.isEmpty() && t.isEmpty() && e.isEmpty();
            if (sameTel || sameMail || bothBare) found = s.ColumnInt(0);
        });
    if (found) {
        if (ASeq) *ASeq = found;
        return TApplyResult::Present;
    }
    // The seq comes from counter 1 and also names the contact's photo file.
    const qint64 seq = nextKey(db, 1, QStringLiteral("pims_addr"));
    run(db,
        QStringLiteral("INSERT INTO pims_addr ( seq, nm, sex, y, m, d, birth_type, gbn, zip_home, "
                       "addr_home, comp, pos, duty, zip_comp, addr_comp, tel1, tel2, tel3, tel4, "
                       "email, http, reg_date, remark ) VALUES ( :seq, :nm, :sex, :y, :m, :d, :bt, "
                       ":gbn, :zh, :ah, :comp, :pos, :duty, :zc, :ac, :t1, :t2, :t3, :t4, :email, "
                       ":http, :reg, :remark )"),
        contactParams(AContact, {{QStringLiteral("seq"), seq},
                                 {QStringLiteral("reg"), isoDate(UF_Now().date())}}));
    // the photo before the commit: a photo that cannot be stored leaves no contact behind
    if (!AContact.Photo.isEmpty()) {
        const QString why = UF_StoreContactPhoto(seq, AContact.Photo);
        // Throwing instead of returning skips Commit, and the error text carries the stored
        // reason.
        if (!why.isEmpty()) throw std::runtime_error(why.toStdString());
    }
    stamp(ADM, tx);
    tx.Commit();
    if (ASeq) *ASeq = seq;
    return TApplyResult::Added;
}

TApplyResult UF_ApplyParsed(TdmMain& ADM, const TIcsParsed& AItem) {
    // Dispatches on the parsed kind; a Skipped item, or any kind not listed, gives Skipped without
    // touching the database.
    switch (AItem.kind) {
    case TIcsParsed::TKind::DayLines:
        return UF_ApplySchLines(ADM, AItem.Lines);
    case TIcsParsed::TKind::Anniversary:
        return UF_ApplyAnniv(ADM, AItem.Anniv);
    case TIcsParsed::TKind::Task:
        return UF_ApplyTask(ADM, AItem.Task);
    case TIcsParsed::TKind::Diary:
        return UF_ApplyDiary(ADM, AItem.Diary);
    case TIcsParsed::TKind::Skipped:
        break;
    }
    return TApplyResult::Skipped;
}

QByteArray UF_ContactPhoto(qint64 ASeq) {
    QFile f(photoPath(ASeq));
    // A missing or unreadable file gives an empty array, which elsewhere means the contact has no
    // photo.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// Returns an empty string on success and a Korean reason otherwise.
QString UF_StoreContactPhoto(qint64 ASeq, const QByteArray& AImage) {
    QBuffer buf;
    buf.setData(AImage);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    reader.setAutoTransform(true);
    // a hostile header must not make us allocate a huge picture
    const QSize size = reader.size();
    // The header size is checked before decoding; a header that reports no size passes this check
    // and relies on read() to fail.
    if (size.isValid() && static_cast<qint64>(size.width()) * size.height() > 64LL * 1024 * 1024)
        return QStringLiteral("사진이 너무 큽니다 (%1 x %2)").arg(size.width()).arg(size.height());
    // With auto transform on, the image is read already turned to its stored orientation.
    QImage pic = reader.read();
    if (pic.isNull()) return QStringLiteral("사진을 읽을 수 없습니다: ") + reader.errorString();
    // as the photo button stores it: 24-bit colour, at most 480 pixels wide
    pic = pic.convertToFormat(QImage::Format_RGB888);
    if (pic.width() > 480) pic = pic.scaledToWidth(480, Qt::SmoothTransformation);
    const QString dir = G_ImgPath + QStringLiteral("addr/");
    if (!QDir().mkpath(dir)) return QStringLiteral("사진 폴더를 만들 수 없습니다: ") + dir;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write keeps any earlier photo.
    QSaveFile file(photoPath(ASeq));
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("사진 파일을 저장할 수 없습니다: ") + file.errorString();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QImageWriter writer(&file, "jpg");
    if (!writer.write(pic)) {
        file.cancelWriting();
        return QStringLiteral("사진 파일을 저장할 수 없습니다: ") + writer.errorString();
    }
    if (!file.commit())
        return QStringLiteral("사진 파일을 저장할 수 없습니다: ") + file.errorString();
    return {};
}

// ---- removing and replacing ------------------------------------------------

namespace {
// Runs one step of a write statement and returns how many rows it changed, so callers can tell
// whether a seq existed.
int changes(TDatabase& ADb, const QString& ASQL, const TParams& AParams) {
    TStatement st(&ADb, ASQL);
    st.Bind([&](const QString& AName) { return AParams.value(AName); });
    st.Step();
    return st.Changes();
}

QVariant codeOrNull(TDatabase& ADb, int AGbn, const QString& AName) {
    // An empty name binds NULL; any other name is looked up, or created, in group AGbn.
    return AName.isEmpty() ? QVariant() : QVariant(codeFor(ADb, AGbn, AName).Code);
}
} // namespace

bool UF_RemoveSchLine(TdmMain& ADM, const TSchLine& ALine) {
    TDatabase& db = ADM.dbMain;
    TTransaction tx(db);
    const QString day = isoDate(ALine.Date);
    bool exists = false;
    QString cont;
    QVariant color;
    run(db, QStringLiteral("SELECT cont, bg_color FROM pims_sch WHERE sch_date = :d"),
        {{QStringLiteral("d"), day}}, [&](TStatement& s) {
            exists = true;
            cont = str(s, 0);
            color = s.Column(1);
        });
    if (!exists) return false;
    QStringList lines = linesOf(cont);
    int at = -1, seen = 0;
    // Finds the Occurrence-th copy of the line, counted from 0, or the last copy when there are
    // fewer. For lines A, B, A and Occurrence 1, index 2 is removed.
    for (int i = 0; i < lines.size(); ++i)
        if (lines.at(i) == ALine.Line) {
            at = i;
            if (seen++ == ALine.Occurrence) break;
        }
    if (at < 0) return false;
    lines.removeAt(at);
    // Empty lines are removed at the same time, so a day holding only blank lines ends up with no
    // lines.
    lines.removeAll(QString());
    // A row whose colour is none or white holds nothing once its lines are gone, so it is deleted;
    // a row with any other colour stays to keep that colour.
    const bool plain = color.isNull() || color.toLongLong() == 16777215;
    if (lines.isEmpty() && plain)
        run(db, QStringLiteral("DELETE FROM pims_sch WHERE sch_date = :d"),
            {{QStringLiteral("d"), day}});
    else
        run(db, QStringLiteral("UPDATE pims_sch SET cont = :c WHERE sch_date = :d"),
            {{QStringLiteral("c"), joinLines(lines)}, {QStringLiteral("d"), day}});
    stamp(ADM, tx);
    tx.Commit();
    return true;
}

bool UF_RemoveAnniv(TdmMain& ADM, const TAnniv& AAnniv) {
    TDatabase& db = ADM.dbMain;
    TTransaction tx(db);
    const bool leap = AAnniv.Leap && AAnniv.Gbn == QLatin1String("-");
    const QString column = leap ? QStringLiteral("cont_leap") : QStringLiteral("cont");
    const TParams key{{QStringLiteral("g"), AAnniv.Gbn}, {QStringLiteral("m"), AAnniv.Md}};
    QString cont;
    run(db, QStringLiteral("SELECT %1 FROM pims_hday WHERE gbn = :g AND md = :m").arg(column), key,
        [&](TStatement& s) { cont = str(s, 0); });
    QStringList lines = linesOf(cont);
    // Only the first exact copy is removed; when there is none, false is returned without a write.
    if (!lines.removeOne(AAnniv.Line)) return false;
    TParams p = key;
    p[QStringLiteral("c")] = joinLines(lines);
    // the row stays: every month and day keeps its row
    run(db, QStringLiteral("UPDATE pims_hday SET %1 = :c WHERE gbn = :g AND md = :m").arg(column),
        p);
    stamp(ADM, tx);
    tx.Commit();
    return true;
}

bool UF_RemoveTask(TdmMain& ADM, qint64 ASeq) {
    TDatabase& db = ADM.dbMain;
    TTransaction tx(db);
    // A seq that matches no row returns false and nothing is stamped.
    if (changes(db, QStringLiteral("DELETE FROM pims_wrk WHERE seq = :s"),
                {{QStringLiteral("s"), ASeq}}) == 0)
        return false;
    stamp(ADM, tx);
    tx.Commit();
    return true;
}

bool UF_RemoveContact(TdmMain& ADM, qint64 ASeq) {
    TDatabase& db = ADM.dbMain;
    TTransaction tx(db);
    if (changes(db, QStringLiteral("DELETE FROM pims_addr WHERE seq = :s"),
                {{QStringLiteral("s"), ASeq}}) == 0)
        return false;
    stamp(ADM, tx);
    tx.Commit();
    // The file is removed only after the commit, so a rolled-back delete keeps the photo.
    QFile::remove(photoPath(ASeq)); // a photo left behind is shown to no one
    return true;
}

bool UF_UpdateTask(TdmMain& ADM, qint64 ASeq, const TTaskItem& ATask) {
    TDatabase& db = ADM.dbMain;
    TTransaction tx(db);
    // Unlike UF_ApplyTask, tchk_yn here comes from LateCheck alone and is not raised by the
    // state's b_value.
    const TCode state =
        codeFor(db, 41, ATask.StateName.isEmpty() ? QStringLiteral("대기") : ATask.StateName);
    const int n = changes(
        db,
        QStringLiteral("UPDATE pims_wrk SET ttl = :ttl, state = :state, grd = :grd, gbn = :gbn, "
                       "tchk_yn = :tchk_yn, s_dt = :s_dt, e_dt = :e_dt, alarm_gbn = :alarm_gbn, "
                       "cont = :cont WHERE seq = :seq"),
        {{QStringLiteral("seq"), ASeq},
         {QStringLiteral("ttl"), ATask.Ttl},
         {QStringLiteral("state"), state.Code},
         {QStringLiteral("grd"), codeOrNull(db, 42, ATask.GradeName)},
         {QStringLiteral("gbn"), codeOrNull(db, 43, ATask.KindName)},
         {QStringLiteral("tchk_yn"), ATask.LateCheck ? QStringLiteral("1") : QStringLiteral("0")},
         {QStringLiteral("s_dt"), ATask.SDt},
         {QStringLiteral("e_dt"), ATask.EDt},
         {QStringLiteral("alarm_gbn"),
          ATask.AlarmGbn.isEmpty() ? QStringLiteral("-") : ATask.AlarmGbn},
         {QStringLiteral("cont"), ATask.Cont}});
    // n is 0 when no row has ASeq, and then nothing is stamped or committed.
    if (n == 0) return false;
    stamp(ADM, tx);
    tx.Commit();
    return true;
}

bool UF_UpdateContact(TdmMain& ADM, const TContact& AContact) {
    TDatabase& db = ADM.dbMain;
    TTransaction tx(db);
    const int n = changes(
        db,
        QStringLiteral("UPDATE pims_addr SET nm = :nm, sex = :sex, y = :y, m = :m, d = :d, "
                       "birth_type = :bt, gbn = :gbn, zip_home = :zh, addr_home = :ah, comp = "
                       ":comp, pos = :pos, duty = :duty, zip_comp = :zc, addr_comp = :ac, tel1 = "
                       ":t1, tel2 = :t2, tel3 = :t3, tel4 = :t4, email = :email, http = :http, "
                       "remark = :remark WHERE seq = :seq"),
        contactParams(AContact, {{QStringLiteral("seq"), AContact.Seq}}));
    if (n == 0) return false;
    // An empty Photo keeps the stored picture; only a given photo replaces it, and a failure
    // throws before Commit.
    if (!AContact.Photo.isEmpty()) {
        const QString why = UF_StoreContactPhoto(AContact.Seq, AContact.Photo);
        if (!why.isEmpty()) throw std::runtime_error(why.toStdString());
    }
    stamp(ADM, tx);
    tx.Commit();
    return true;
}
