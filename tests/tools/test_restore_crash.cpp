// A restore killed at each step of its swap, then a fresh start: both
// databases and every picture must be wholly the old set or wholly the new.
// A backup killed at each of its steps, then a fresh start: the data as they
// were, nothing partial under the backup's name, the left-overs gone, and
// the next backup whole. The fault points exist in this test's build of the
// libraries only.
#define LARK_FAULT_POINTS 1
#include "core/AppInit.h"
#include "core/archive/Archive.h"
#include "core/archive/FaultPoint.h"
#include "core/db/Database.h"
#include "core/db/Statement.h"
#include "setup/SetupDb.h"
#include "tests/common/ChildRun.h"
#include "tests/common/TestEnv.h"
#include "tools/Backup.h"
#include "tools/RestoreSwap.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

const char* const kChildVar = "LARK_RESTORE_CHILD";

void writeFile(const QString& APath, const QByteArray& AData) {
    QDir().mkpath(QFileInfo(APath).path());
    QFile f(APath);
    if (f.open(QIODevice::WriteOnly)) f.write(AData);
}

QByteArray readFile(const QString& APath) {
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void copyTree(const QString& AFrom, const QString& ATo) {
    const QDir from(AFrom);
    QDirIterator it(AFrom, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        const QString to = ATo + from.relativeFilePath(f);
        QDir().mkpath(QFileInfo(to).path());
        QFile::copy(f, to);
    }
}

// Every row of every table of both databases and every picture, as text.
QStringList dumpState(const QString& AApp) {
    QStringList out;
    for (const QString& name : {QStringLiteral("Larkspur8.db"), QStringLiteral("Larknote8.db")}) {
        TDatabase db;
        try {
            db.Open(AApp + "data/" + name, UF_DbKey());
        } catch (const EDbError& e) {
            out << name + ": " + e.Message;
            continue;
        }
        QStringList tables;
        {
            TStatement st(&db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
            while (st.Step())
                tables << st.Column(0).toString();
        }
        for (const QString& t : std::as_const(tables)) {
            TStatement st(&db, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(t));
            while (st.Step()) {
                QStringList row;
                for (int i = 0; i < st.ColumnCount(); ++i) {
                    const QVariant v = st.Column(i);
                    row << (v.isNull() ? QStringLiteral("NULL")
                            : v.typeId() == QMetaType::QByteArray
                                ? QString::fromLatin1(v.toByteArray().toHex())
                                : v.toString());
                }
                out << name + "/" + t + ": " + row.join(u'|');
            }
        }
    }
    const QString img = AApp + "data/img/";
    const QDir root(img);
    QStringList pictures;
    QDirIterator it(img, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        pictures
            << "img/" + root.relativeFilePath(f) + ": " +
                   QString::fromLatin1(
                       QCryptographicHash::hash(readFile(f), QCryptographicHash::Sha1).toHex());
    }
    pictures.sort();
    return out + pictures;
}

QStringList besideData(const QString& AApp) {
    return QDir(AApp).entryList({"data.*", "data-swap*"},
                                QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

TRestoreTarget childTarget(const QString& AApp, TDatabase& ADb) {
    TRestoreTarget t;
    t.AppFolder = AApp;
    t.Key = UF_DbKey();
    t.OtherGuard = QStringLiteral("lark-test-no-other-program");
    t.OtherTitle = QStringLiteral("other");
    t.CloseDb = [&ADb] { ADb.Close(); };
    t.ReopenDb = [&ADb, AApp] { ADb.Open(AApp + "data/Larkspur8.db", UF_DbKey()); };
    return t;
}

const QString kBackupName = QStringLiteral("자료백업.7z");

// A child that backs up into AFolders (rule: replace), as the dialog does.
int backupChild(const QString& AApp, const QStringList& AFolders) {
    try {
        const TBackupContent content(AApp + "data/", AApp + "data/img/", UF_DbKey());
        const TBackupOutcome out =
            UF_WriteBackups(content, AFolders, kBackupName, 1, [](const QString&) { return true; });
        if (!out.Failed.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(out.Failed.first().second));
            return 3;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 3;
    }
    return 0;
}

// The child: restores (or backs up) and kills itself at the n-th step; or,
// as a fresh start, prepares the data folder and backs up.
int childMain() {
    const QStringList args = qEnvironmentVariable(kChildVar).split(u'\n');
    const QString app = args.value(0), archive = args.value(1);
    const int stopAt = args.value(2).toInt();
    const QString mode = args.value(3);
    const QStringList folders = args.mid(4);
    if (mode == "start") {
        const QString problem = UF_PrepareDataFolder(app, UF_DbKey());
        if (!problem.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(problem));
            return 3;
        }
        return backupChild(app, folders);
    }
    int steps = 0;
    LarkFault::UF_Handler() = [&](const char* APoint) {
        const bool step =
            mode == "backup" ? std::strcmp(APoint, "swap") != 0 : std::strcmp(APoint, "swap") == 0;
        if (step && ++steps == stopAt) {
            // alternately a hard kill and an exit without any clean-up
            if (stopAt % 2) ::raise(SIGKILL);
            ::_exit(86);
        }
        return 0;
    };
    if (mode == "backup") return backupChild(app, folders);
    TDatabase db;
    db.Open(app + "data/Larkspur8.db", UF_DbKey());
    try {
        UP_RestoreBackup(archive, childTarget(app, db));
    } catch (const ERestoreError& e) {
        std::fprintf(stderr, "%s %s\n", qPrintable(e.Text), qPrintable(e.Detail));
        return 3;
    }
    UP_WaitBackgroundRemovals();
    std::printf("steps %d\n", steps);
    return 0;
}

} // namespace

class TestRestoreCrash : public QObject {
    Q_OBJECT
    QTemporaryDir root_;
    QString pristine_, archive_;
    QStringList before_, after_;

public:
    static void initMain() { UP_RunChildIfAsked<QCoreApplication>(kChildVar, childMain); }

private:
    // A working copy of the installation as it was before the restore.
    QString freshInstall(const QString& AName) {
        const QString app = root_.path() + "/" + AName + "/";
        QDir(app).removeRecursively();
        copyTree(pristine_, app);
        return app;
    }
    QProcess::ExitStatus runChild(const QString& AApp, int AStopAt, int& ACode, QByteArray& AOut,
                                  const QString& AMode = QStringLiteral("restore"),
                                  const QStringList& AFolders = {},
                                  const QString& ATemp = QString()) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildVar,
                   QStringList{AApp, archive_, QString::number(AStopAt), AMode}.join(u'\n') +
                       (AFolders.isEmpty() ? QString() : u'\n' + AFolders.join(u'\n')));
        if (!ATemp.isEmpty()) env.insert("TMPDIR", ATemp);
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(), {});
        // the watchdog: a child that hangs fails the test instead of the run
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
        }
        ACode = p.exitCode();
        AOut = p.readAllStandardOutput() + p.readAllStandardError();
        return p.exitStatus();
    }

private slots:
    void initTestCase() {
        std::setlocale(LC_ALL, "");
        QVERIFY(root_.isValid());
        // an installation with demo rows in every table and pictures
        pristine_ = root_.path() + "/pristine/";
        QString report;
        QVERIFY2(UF_SetupInstallation(pristine_, true, report), qPrintable(report));
        // a few pictures, so that every step can be tried in turn
        QDir(pristine_ + "data/img/").removeRecursively();
        writeFile(pristine_ + "data/img/addr/12.jpg", QByteArray(70000, 'a'));
        writeFile(pristine_ + "data/img/diary/2026/20261212_1.photo", QByteArray(250000, 'b'));
        writeFile(pristine_ + "data/img/info/0/사진 1.thumb", QByteArray(3000, 'c'));
        archive_ = root_.path() + "/backup.7z";
        TBackupContent(pristine_ + "data/", pristine_ + "data/img/", UF_DbKey())
            .UP_SaveTo(archive_);

        // then the data change: the restore brings the archived set back
        {
            TDatabase db;
            db.Open(pristine_ + "data/Larkspur8.db", UF_DbKey());
            db.ExecSQL(
                "INSERT OR REPLACE INTO pims_schym ( ym, cont ) VALUES ( '2099-01', '백업 후' )");
            db.ExecSQL("DELETE FROM pims_env WHERE gbn <> 0");
            db.Open(pristine_ + "data/Larknote8.db", UF_DbKey());
            db.ExecSQL("INSERT INTO info_env ( gbn, s_value ) VALUES ( 99, '백업 후' )");
        }
        writeFile(pristine_ + "data/img/addr/12.jpg", "changed");
        QFile::remove(pristine_ + "data/img/info/0/사진 1.thumb");
        writeFile(pristine_ + "data/img/addr/99.jpg", "not in the archive");
        before_ = dumpState(pristine_);

        // the new set, from a restore that runs to its end
        const QString done = freshInstall("done");
        int code = 0;
        QByteArray out;
        QCOMPARE(runChild(done, 0, code, out), QProcess::NormalExit);
        QVERIFY2(code == 0, out.constData());
        after_ = dumpState(done);
        QVERIFY(after_ != before_);
        QVERIFY(after_.contains(
            "img/addr/99.jpg: " +
            QString::fromLatin1(
                QCryptographicHash::hash("not in the archive", QCryptographicHash::Sha1).toHex())));
        QCOMPARE(besideData(done), QStringList());
    }

    // Killed after the journal, after every rename and around the journal's
    // removal; then the start-up of either program (or the next restore,
    // refused or not) puts the data right before it opens a database.
    void killedAtEachStep_data() {
        QTest::addColumn<QString>("recovery");
        QTest::newRow("program start") << "start";
        QTest::newRow("next restore, refused") << "refused";
        QTest::newRow("next restore") << "restore";
    }
    void killedAtEachStep() {
        QFETCH(QString, recovery);
        int stopAt = 1;
        for (;; ++stopAt) {
            const QString app = freshInstall(QStringLiteral("at%1").arg(stopAt));
            int code = 0;
            QByteArray out;
            const QProcess::ExitStatus status = runChild(app, stopAt, code, out);
            if (status == QProcess::NormalExit && code == 0) {
                // ran past the last step: every step has been tried
                QCOMPARE(dumpState(app), after_);
                break;
            }
            QVERIFY2((status == QProcess::CrashExit) || code == 86, out.constData());
            QVERIFY2(QFileInfo::exists(TRestoreSwap::UF_JournalPath(app)) ||
                         dumpState(app) == after_,
                     "a swap cut off without a journal must be complete");

            if (recovery == "start") {
                QCOMPARE(UF_PrepareDataFolder(app, UF_DbKey()), QString());
            } else {
                // the connection stays closed: nothing may open before the recovery
                TDatabase db;
                const QString garbage = app + "garbage.7z";
                writeFile(garbage, "이것은 백업 파일이 아닙니다");
                QString text;
                try {
                    UP_RestoreBackup(recovery == "refused" ? garbage : archive_,
                                     childTarget(app, db));
                } catch (const ERestoreError& e) {
                    text = e.Text;
                }
                UP_WaitBackgroundRemovals();
                QFile::remove(garbage);
                QCOMPARE(text, recovery == "refused"
                                   ? QString("백업 파일을 복구할 수 없습니다! 기존 자료는 그대로 "
                                             "유지됩니다.")
                                   : QString());
                QCOMPARE(db.Connected(), recovery == "restore");
            }
            const QStringList state = dumpState(app);
            QVERIFY2(state == before_ || state == after_,
                     qPrintable(QStringLiteral("step %1: a mixed state").arg(stopAt)));
            if (recovery == "restore") QCOMPARE(state, after_);
            // the set-aside copies go once data/ holds a complete set
            QCOMPARE(besideData(app), QStringList());
            QDir(app).removeRecursively();
        }
        // the journal, a move aside and a move in per file, and the commit
        QVERIFY2(stopAt > 2 * 5 + 2, qPrintable(QString::number(stopAt)));
    }

    // Killed at every step of a backup into two folders, one of which holds
    // an older backup of the same name; then a fresh start and a new backup.
    void killedDuringBackup() {
        int stopAt = 1;
        for (;; ++stopAt) {
            const QString app = freshInstall(QStringLiteral("backup%1").arg(stopAt));
            const QString empty = app + "backups/a/", older = app + "backups/b/",
                          temp = app + "tmp/";
            for (const QString& f : {empty, older, temp})
                QVERIFY(QDir().mkpath(f));
            writeFile(older + kBackupName, "an older backup");
            // the start-up cleans the folders the user backs up into
            writeFile(app + "user.ini", QStringLiteral("[BackupFolder]\r\nCount=2\r\nFolder1=%1\r\n"
                                                       "Folder2=%2\r\n")
                                            .arg(empty, older)
                                            .toUtf8());
            int code = 0;
            QByteArray out;
            const QProcess::ExitStatus status =
                runChild(app, stopAt, code, out, "backup", {empty, older}, temp);
            const bool ranThrough = status == QProcess::NormalExit && code == 0;
            if (!ranThrough) QVERIFY2(status == QProcess::CrashExit || code == 86, out.constData());
            // the data were only read; nothing partial under the backup's name
            QCOMPARE(dumpState(app), before_);
            auto wholeBackup = [&](const QString& AFile) {
                const QString check = app + "check/";
                QDir(check).removeRecursively();
                try {
                    TArchiveReader reader(TArchiveFormat::SevenZip);
                    reader.Open(AFile);
                    reader.ExtractAll(check + "data/", true);
                } catch (const EArchiveError& e) {
                    qWarning("%s", qPrintable(e.Message));
                    return false;
                }
                return dumpState(check) == before_;
            };
            if (QFileInfo::exists(empty + kBackupName))
                QVERIFY2(wholeBackup(empty + kBackupName), "a partial backup under its name");
            if (readFile(older + kBackupName) != "an older backup")
                QVERIFY2(wholeBackup(older + kBackupName), "the older backup replaced by a part");
            QCOMPARE(readFile(older + kBackupName) != "an older backup", ranThrough);

            // a fresh start, then the next backup
            QCOMPARE(runChild(app, 0, code, out, "start", {empty, older}, temp),
                     QProcess::NormalExit);
            QVERIFY2(code == 0, out.constData());
            for (const QString& f : {empty, older})
                QCOMPARE(QDir(f).entryList(QDir::Files | QDir::Hidden), QStringList{kBackupName});
            QVERIFY2(QDir(temp)
                         .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                         .isEmpty(),
                     qPrintable(QStringLiteral("step %1: %2")
                                    .arg(stopAt)
                                    .arg(QDir(temp)
                                             .entryList(QDir::AllEntries | QDir::Hidden |
                                                        QDir::NoDotAndDotDot)
                                             .join(u' '))));
            QCOMPARE(dumpState(app), before_);
            // the new backup holds the data as they are
            for (const QString& f : {empty, older})
                QVERIFY(wholeBackup(f + kBackupName));
            QDir(app).removeRecursively();
            if (ranThrough) break;
        }
        // two snapshots, five entries and the header in each of two archives, each committed
        QVERIFY2(stopAt > 2 + 2 * (5 + 1), qPrintable(QString::number(stopAt)));
    }

    // The user's old files beside an incomplete data/ are never removed,
    // also not by a restore that is refused.
    void setAsideCopyKeptWhileDataIncomplete() {
        const QString app = freshInstall("incomplete");
        const QString aside = app + "data.old-AbC123/";
        QDir().mkpath(aside);
        QVERIFY(QFile::rename(app + "data/Larkspur8.db", aside + "Larkspur8.db"));
        const QString garbage = app + "garbage.7z";
        writeFile(garbage, "not an archive");
        QCOMPARE(UF_PrepareDataFolder(app, UF_DbKey()), QString());
        TDatabase db;
        QString text;
        try {
            UP_RestoreBackup(garbage, childTarget(app, db));
        } catch (const ERestoreError& e) {
            text = e.Text;
        }
        QCOMPARE(text, QString("백업 파일을 복구할 수 없습니다! 기존 자료는 그대로 유지됩니다."));
        QVERIFY(QFile::exists(aside + "Larkspur8.db"));
        // once the user's file is back, the empty folder goes at the next start
        QVERIFY(QFile::rename(aside + "Larkspur8.db", app + "data/Larkspur8.db"));
        QCOMPARE(UF_PrepareDataFolder(app, UF_DbKey()), QString());
        QVERIFY(!QFileInfo::exists(aside));
    }
};

QTEST_MAIN(TestRestoreCrash)
#include "test_restore_crash.moc"
