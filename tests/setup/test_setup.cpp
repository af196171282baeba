/*
 * Checks that UF_SetupInstallation builds a data folder holding two keyed SQLite databases with
 * their seed rows. It also checks that setup gives the owner-only permissions whatever the umask,
 * leaves an existing main database untouched while recreating a missing notes database, and fails
 * with a report when the folder cannot be made. Each test works in its own QTemporaryDir, runs
 * setup, then reopens the databases with UF_DbKey() and compares single query results as strings.
 */
#include "core/AppInit.h"
#include "core/db/Database.h"
#include "core/db/Query.h"
#include "setup/SetupDb.h"
#include "tests/common/TestEnv.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

// Returns the low twelve mode bits (permissions plus setuid, setgid and sticky) from stat, or -1
// when stat fails, so a missing file can never match an expected mode such as 0600.
int modeOf(const QString& APath) {
    struct stat st {};
    return ::stat(QFile::encodeName(APath).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

class TestSetup : public QObject {
    Q_OBJECT
private slots:
    void newInstallation() {
        QTemporaryDir dir;
        QString report;
        QVERIFY(UF_SetupInstallation(dir.path(), false, report));
        QVERIFY(QFileInfo(dir.filePath("data/img")).isDir());
        // No leftover Larkspur8.db.part may remain beside the finished database after a successful
        // setup.
        QVERIFY(!QFile::exists(dir.filePath("data/Larkspur8.db.part")));

        TDatabase db;
        db.Open(dir.filePath("data/Larkspur8.db"), UF_DbKey());
        // In LIKE an underscore matches any one character, so it is escaped and 'pims\_%' matches
        // only names that begin with the literal "pims_".
        QCOMPARE(UF_Scalar(db,
                           "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name LIKE "
                           "'pims\\_%' ESCAPE '\\'"),
                 QStringLiteral("11"));
        QCOMPARE(UF_Scalar(db, "SELECT COUNT(*) FROM pims_env WHERE gbn = 0 AND base_code = 0"),
                 QStringLiteral("1"));
        // The solar set ('+') has 366 rows, one of them 0229, and the lunar set ('-') has 360 rows
        // including 0230, a date no solar year has.
        QCOMPARE(UF_Scalar(db, "SELECT COUNT(*) FROM pims_hday WHERE gbn = '+'"),
                 QStringLiteral("366"));
        QCOMPARE(UF_Scalar(db, "SELECT COUNT(*) FROM pims_hday WHERE gbn = '-'"),
                 QStringLiteral("360"));
        QCOMPARE(UF_Scalar(db, "SELECT COUNT(*) FROM pims_hday WHERE gbn = '+' AND md = '0229'"),
                 QStringLiteral("1"));
        QCOMPARE(UF_Scalar(db, "SELECT COUNT(*) FROM pims_hday WHERE gbn = '-' AND md = '0230'"),
                 QStringLiteral("1"));
        // Concatenating cont and off_yn checks the holiday's name and its day-off flag '1' in one
        // query.
        QCOMPARE(
            UF_Scalar(db, "SELECT cont || off_yn FROM pims_hday WHERE gbn = '-' AND md = '0815'"),
            QStringLiteral("추석1"));
        QCOMPARE(
            UF_Scalar(db, "SELECT cont || off_yn FROM pims_hday WHERE gbn = '+' AND md = '1009'"),
            QStringLiteral("한글날1"));
        QCOMPARE(UF_Scalar(db, "SELECT COUNT(*) FROM pims_env WHERE gbn = 41 AND b_value = '1'"),
                 QStringLiteral("2"));
        // every code group the windows pick from has codes in use
        QCOMPARE(UF_Scalar(db, "SELECT COUNT(DISTINCT gbn) FROM pims_env WHERE gbn IN "
                               "(11,12,31,41,42,43) AND use_yn = '1'"),
                 QStringLiteral("6"));

        TDatabase notes;
        notes.Open(dir.filePath("data/Larknote8.db"), UF_DbKey());
        QCOMPARE(UF_Scalar(notes, "SELECT group_concat(gbn) FROM info_env"), QStringLiteral("0,1"));
        QCOMPARE(UF_Scalar(notes, "SELECT COUNT(*) FROM info_cont"), QStringLiteral("0"));
    }

    // Another user of the machine must not read the diary or the addresses,
    // whatever the umask.
    void filesAreTheOwnersOnly_data() {
        QTest::addColumn<int>("umask");
        QTest::newRow("umask 022") << 022;
        QTest::newRow("umask 000") << 0;
    }
    void filesAreTheOwnersOnly() {
        QFETCH(int, umask);
        QTemporaryDir dir;
        // The umask belongs to the whole process, so it is changed only around setup and restored
        // before any check can return early and leak it into later tests.
        const mode_t old = ::umask(mode_t(umask));
        QString report;
        // The "app" folder does not exist yet, so setup must create the whole path itself.
        const bool ok = UF_SetupInstallation(dir.filePath("app"), false, report);
        ::umask(old);
        QVERIFY2(ok, qPrintable(report));
        // Getting the same exact modes under both umask rows shows that setup sets the owner-only
        // bits itself instead of inheriting them from the umask.
        QCOMPARE(modeOf(dir.filePath("app/data")), 0700);
        QCOMPARE(modeOf(dir.filePath("app/data/Larkspur8.db")), 0600);
        QCOMPARE(modeOf(dir.filePath("app/data/Larknote8.db")), 0600);
    }

    void existingDatabaseIsLeftAlone() {
        QTemporaryDir dir;
        QString report;
        QVERIFY(UF_SetupInstallation(dir.path(), false, report));
        {
            // The inner scope closes this handle before setup runs a second time on the same file.
            TDatabase db;
            db.Open(dir.filePath("data/Larkspur8.db"), UF_DbKey());
            db.ExecSQL("INSERT INTO pims_sch (sch_date, cont) VALUES ('2026-01-02', 'mine')");
        }
        // With only the notes database removed, the second run must create that file and keep the
        // main one.
        QFile::remove(dir.filePath("data/Larknote8.db"));
        report.clear();
        QVERIFY(UF_SetupInstallation(dir.path(), false, report));
        // The report carries one outcome line per database file, so each file's fate can be
        // checked separately.
        QVERIFY(report.contains("Larkspur8.db exists already: left unchanged"));
        QVERIFY(report.contains("Larknote8.db created"));
        TDatabase db;
        db.Open(dir.filePath("data/Larkspur8.db"), UF_DbKey());
        QCOMPARE(UF_Scalar(db, "SELECT cont FROM pims_sch"), QStringLiteral("mine"));
    }

    void unwritableFolderFails() {
        QTemporaryDir dir;
        // A regular file named data blocks creation of the folder at that path.
        QFile blocker(dir.filePath("data"));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        QString report;
        QVERIFY(!UF_SetupInstallation(dir.path(), false, report));
        QVERIFY(report.contains("could not be created"));
    }
};

QTEST_MAIN(TestSetup)
#include "test_setup.moc"
