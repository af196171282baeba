/*
 * Lays out a new installation: it creates the data and data/img folders, then builds two
 * databases, each through makeDatabase. makeDatabase writes to a ".part" file inside one
 * transaction and renames the file into place only after commit. The schema functions run the DDL
 * and then seed the required rows; the demo fillers run after them in the same transaction, when
 * asked for. The second database is still attempted when the first one fails, and both outcomes
 * are appended to the report.
 */
#include "setup/SetupDb.h"

#include "core/AppInit.h"
#include "core/db/Database.h"
#include "core/db/Query.h"
#include "core/lib/Clock.h"
#include "setup/DemoData.h"
#include "setup/DemoNotes.h"
#include "setup/Holidays.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

namespace {

// The statements run in array order, and each CREATE INDEX comes after the table it covers.
const char* const kLarkspurTables[] = {
    "CREATE TABLE pims_env ( gbn INTEGER NOT NULL, base_code INTEGER NOT NULL, "
    "s_value VARCHAR(100), i_value INTEGER, b_value VARCHAR(1), use_yn VARCHAR(1), "
    "PRIMARY KEY ( gbn, base_code ) )",
    "CREATE TABLE pims_sch ( sch_date DATE NOT NULL PRIMARY KEY, cont TEXT, bg_color INTEGER )",
    "CREATE TABLE pims_hday ( gbn VARCHAR(1) NOT NULL, md VARCHAR(10) NOT NULL, cont TEXT, "
    "cont_leap TEXT, off_yn VARCHAR(1), PRIMARY KEY ( gbn, md ) )",
    "CREATE TABLE pims_schym ( ym VARCHAR(10) NOT NULL PRIMARY KEY, cont TEXT )",
    "CREATE TABLE pims_schw ( sch_week VARCHAR(10) NOT NULL PRIMARY KEY, cont TEXT )",
    "CREATE TABLE pims_diary ( reg_date DATE NOT NULL PRIMARY KEY, ttl VARCHAR(250), cont TEXT, "
    "passwd VARCHAR(100) )",
    "CREATE TABLE pims_acnt ( grp INTEGER NOT NULL, seq INTEGER NOT NULL, reg_date DATE, "
    "gbn INTEGER, cont VARCHAR(250), i_amt FLOAT, o_amt FLOAT, r_amt FLOAT, "
    "PRIMARY KEY ( grp, seq ) )",
    "CREATE TABLE pims_memo ( grp INTEGER NOT NULL, reg_date DATE NOT NULL, cont TEXT, "
    "PRIMARY KEY ( grp, reg_date ) )",
    "CREATE TABLE pims_tax ( seq INTEGER NOT NULL PRIMARY KEY, pay_date DATE, gbn INTEGER, "
    "cont VARCHAR(200), use_date DATE, amt FLOAT, interest FLOAT, fee FLOAT, remark TEXT )",
    "CREATE TABLE pims_wrk ( seq INTEGER NOT NULL PRIMARY KEY, ttl VARCHAR(250), state INTEGER, "
    "grd INTEGER, gbn INTEGER, tchk_yn VARCHAR(1), s_dt VARCHAR(32), e_dt VARCHAR(32), "
    "alarm_gbn VARCHAR(8), cont TEXT )",
    "CREATE TABLE pims_addr ( seq INTEGER NOT NULL PRIMARY KEY, nm VARCHAR(50), sex VARCHAR(4), "
    "y INTEGER, m INTEGER, d INTEGER, birth_type VARCHAR(4), gbn VARCHAR(50), "
    "zip_home VARCHAR(8), addr_home VARCHAR(200), comp VARCHAR(50), pos VARCHAR(50), "
    "duty VARCHAR(50), zip_comp VARCHAR(8), addr_comp VARCHAR(200), tel1 VARCHAR(30), "
    "tel2 VARCHAR(30), tel3 VARCHAR(30), tel4 VARCHAR(30), email VARCHAR(50), "
    "http VARCHAR(100), reg_date DATE, remark VARCHAR(1024) )",
    // Ranges of the month board and the lists
    "CREATE INDEX pims_acnt_date ON pims_acnt ( grp, reg_date, seq )",
    // the board's cash-book markers, over all accounts
    "CREATE INDEX pims_acnt_reg ON pims_acnt ( reg_date )",
    "CREATE INDEX pims_tax_pay ON pims_tax ( pay_date )",
    "CREATE INDEX pims_addr_nm ON pims_addr ( nm, seq )",
};

// Builds a one-shot query with named parameters. Any EDbError raised here leaves the fill and is
// caught by makeDatabase.
void exec(TDatabase& db, const QString& sql, const QList<QPair<QString, QVariant>>& params) {
    TQuery q(&db);
    q.SQL = QStringList{sql};
    for (const auto& p : params)
        q.SetParam(p.first, p.second);
    q.ExecSQL();
}

// Millisecond timestamp stored in the first row of each database: pims_env (0, 0) and info_env gbn
// 0.
QString stamp() {
    return UF_Now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

// Builds a database under a temporary name and renames it into place only
// when complete, so a failure never leaves a half-made file behind.
bool makeDatabase(const QString& file, const std::function<void(TDatabase&)>& fill,
                  QString& report) {
    // An existing database counts as success, so running setup again over an installation reports
    // it and still returns true.
    if (QFile::exists(file)) {
        report += QStringLiteral("%1 exists already: left unchanged\n").arg(file);
        return true;
    }
    const QString part = file + QStringLiteral(".part");
    // Clears any leftover ".part" file from an earlier failed run, so Create starts on an empty
    // file.
    QFile::remove(part);
    try {
        TDatabase db;
        db.Create(part, UF_DbKey());
        db.StartTransaction();
        fill(db);
        db.Commit();
        db.Close();
    } catch (const EDbError& e) {
        // The TDatabase inside the try block is already destroyed when the handler runs, so the
        // partial file is closed before it is removed.
        QFile::remove(part);
        report += QStringLiteral("%1 could not be created: %2\n").arg(file, e.Message);
        return false;
    }
    // QFile::rename does not overwrite an existing target, so a file that appeared in the meantime
    // makes this fail instead of being replaced.
    if (!QFile::rename(part, file)) {
        QFile::remove(part);
        report += QStringLiteral("%1 could not be written\n").arg(file);
        return false;
    }
    report += QStringLiteral("%1 created\n").arg(file);
    return true;
}

} // namespace

void UP_CreateLarkspurSchema(TDatabase& ADb) {
    for (const char* sql : kLarkspurTables)
        ADb.ExecSQL(QString::fromLatin1(sql));
    exec(
        ADb,
        QStringLiteral("INSERT INTO pims_env ( gbn, base_code, s_value, i_value, b_value, use_yn ) "
                       "VALUES ( 0, 0, :s, 0, '1', '1' )"),
        {{QStringLiteral("s"), stamp()}});

    // Prepared once and reused. Both md and gbn are set again before every ExecSQL.
    TQuery hday(&ADb);
    hday.SQL = QStringList{QStringLiteral("INSERT INTO pims_hday ( gbn, md, cont, cont_leap, "
                                          "off_yn ) VALUES ( :gbn, :md, '', '', '0' )")};
    for (int m = 1; m <= 12; ++m) {
        // Because 2000 is a leap year, February gives 29 here. The loop then runs d = 1..30 for
        // February: civil rows 0201..0229 and lunar rows 0201..0230. January runs 1..31, with
        // lunar rows stopping at 0130. That makes 366 civil rows and 360 lunar rows in total.
        const int civilDays = QDate(2000, m, 1).daysInMonth(); // a leap year: 0229 included
        for (int d = 1; d <= 30 || d <= civilDays; ++d) {
            const QString md =
                QStringLiteral("%1%2").arg(m, 2, 10, QChar(u'0')).arg(d, 2, 10, QChar(u'0'));
            hday.SetParam(QStringLiteral("md"), md);
            if (d <= civilDays) {
                hday.SetParam(QStringLiteral("gbn"), QStringLiteral("+"));
                hday.ExecSQL();
            }
            if (d <= 30) {
                hday.SetParam(QStringLiteral("gbn"), QStringLiteral("-"));
                hday.ExecSQL();
            }
        }
    }
    // These are UPDATEs, so they must come after the grid is filled. A holiday whose (gbn, md) has
    // no row changes nothing and raises no error.
    for (const THolidayRow& h : UF_DefaultHolidays())
        exec(ADb,
             QStringLiteral("UPDATE pims_hday SET cont = :cont, off_yn = :off "
                            "WHERE gbn = :gbn AND md = :md"),
             {{QStringLiteral("cont"), h.text},
              {QStringLiteral("off"), h.off ? QStringLiteral("1") : QStringLiteral("0")},
              {QStringLiteral("gbn"), QString::fromLatin1(h.gbn)},
              {QStringLiteral("md"), QString::fromLatin1(h.md)}});
    // The codes share the pims_env primary key with the (0, 0) row inserted above. No default code
    // uses gbn 0, so nothing collides.
    for (const TCodeRow& c : UF_DefaultCodes())
        exec(ADb,
             QStringLiteral(
                 "INSERT INTO pims_env ( gbn, base_code, s_value, i_value, b_value, use_yn ) "
                 "VALUES ( :gbn, :code, :name, :i, :b, '1' )"),
             {{QStringLiteral("gbn"), c.gbn},
              {QStringLiteral("code"), c.code},
              {QStringLiteral("name"), c.name},
              {QStringLiteral("i"), c.iValue},
              {QStringLiteral("b"), QString::fromLatin1(c.bValue)}});
}

// info_cont rows refer to their parent through up_seq, which info_cont_up indexes. info_env starts
// with two rows: gbn 0 holds the creation stamp and gbn 1 is empty.
void UP_CreateLarknoteSchema(TDatabase& ADb) {
    ADb.ExecSQL(
        QStringLiteral("CREATE TABLE info_cont ( seq INTEGER NOT NULL PRIMARY KEY, up_seq INTEGER, "
                       "ttl VARCHAR(250), cont BLOB, ww VARCHAR(1), gbn_yn VARCHAR(1) )"));
    ADb.ExecSQL(QStringLiteral("CREATE INDEX info_cont_up ON info_cont ( up_seq )"));
    // the tree's columns without the bodies, read at every start
    ADb.ExecSQL(QStringLiteral(
        "CREATE INDEX info_cont_tree ON info_cont ( up_seq, seq, ttl, ww, gbn_yn )"));
    ADb.ExecSQL(QStringLiteral(
        "CREATE TABLE info_env ( gbn INTEGER NOT NULL PRIMARY KEY, s_value VARCHAR(100) )"));
    exec(ADb, QStringLiteral("INSERT INTO info_env ( gbn, s_value ) VALUES ( 0, :s )"),
         {{QStringLiteral("s"), stamp()}});
    ADb.ExecSQL(QStringLiteral("INSERT INTO info_env ( gbn, s_value ) VALUES ( 1, '' )"));
}

bool UF_SetupInstallation(const QString& AFolder, bool ADemo, QString& AReport) {
    // The absolute path ends with '/', so every later path is formed by plain concatenation, such
    // as "data/Larkspur8.db".
    QString folder = QDir(AFolder).absolutePath() + u'/';
    const QString data = folder + QStringLiteral("data");
    // The diary, addresses and pictures are the owner's alone: a new data
    // folder is closed to other users (the databases are made 0600 too).
    const bool newData = !QFileInfo::exists(data);
    if (!QDir().mkpath(data + QStringLiteral("/img")) ||
        (newData && !QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ExeOwner))) {
        AReport += QStringLiteral("%1data/img/ could not be created\n").arg(folder);
        return false;
    }
    bool ok = makeDatabase(
        folder + QStringLiteral("data/Larkspur8.db"),
        [ADemo](TDatabase& db) {
            UP_CreateLarkspurSchema(db);
            if (ADemo) UP_FillDemoData(db, UF_Today());
        },
        AReport);
    // The new makeDatabase call stands before "&& ok", so a failure of the first database never
    // short-circuits the creation of the second.
    ok = makeDatabase(
             folder + QStringLiteral("data/Larknote8.db"),
             [ADemo](TDatabase& db) {
                 UP_CreateLarknoteSchema(db);
                 // 300 notes with 300 to 6000 bytes of RTF each, and pictures on every 12th note.
                 if (ADemo) UP_FillDemoNotes(db, 300, 300, 6000, 12);
             },
             AReport) &&
         ok;
    return ok;
}
