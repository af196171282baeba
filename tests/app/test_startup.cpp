// Starts the real programs as processes against temporary installations.
#include "core/AppInit.h"
#include "core/db/Database.h"
#include "core/platform/SingleInstance.h"
#include "setup/SetupDb.h"
#include "tests/common/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Result of one run. exitCode stays -1 and finished stays false until they are set; err holds
// everything the process wrote to standard error.
struct TRun {
    int exitCode = -1;
    bool finished = false;
    QString err;
};

// Builds the child environment from the current one at call time, so the XDG_RUNTIME_DIR set by
// the test case is inherited. The home variable points the program at the temporary installation,
// and the offscreen platform lets windows open without a display.
QProcessEnvironment envFor(const TTestInstall& inst) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LARKSPUR_HOME", inst.path());
    env.insert("LARKSPUR_HEADLESS_ANSWERS", "1");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

// Runs the program with no arguments and waits up to 20 seconds. The exit code and standard error
// are read before any kill, so after a timeout they describe a process that was still running; the
// kill afterwards stops a hung child from outliving the test.
TRun runToEnd(const QString& program, const TTestInstall& inst) {
    QProcess p;
    p.setProcessEnvironment(envFor(inst));
    p.start(program, {});
    TRun r;
    r.finished = p.waitForFinished(20000);
    r.exitCode = p.exitCode();
    r.err = QString::fromUtf8(p.readAllStandardError());
    if (!r.finished) p.kill(), p.waitForFinished();
    return r;
}

// True once some process holds the single-instance guard of the program file.
bool guardHeld(const QString& program) {
    const QString file = TSingleInstance::UF_LockFile(TSingleInstance::UF_GuardName(program));
    int fd = ::open(file.toLocal8Bit().constData(), O_RDONLY);
    // A guard file that does not exist yet counts as not held, so polling can begin before the
    // program has created it.
    if (fd < 0) return false;
    // A nonzero result from the non-blocking exclusive flock means another process holds the guard
    // file. If this probe gets the lock, closing the descriptor releases it at once, so the check
    // never keeps the guard itself.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

// Returns the permission and special bits of the path, or -1 when it cannot be read. lstat reports
// a symbolic link itself rather than its target, so a link in place of the lock would not show as
// 0600.
int modeOf(const QString& APath) {
    struct stat st {};
    return ::lstat(QFile::encodeName(APath).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Sets or clears an environment variable for one scope.
class TEnvVar {
public:
    // The old value is read before the change so the destructor can restore it. A null AValue
    // unsets the variable instead of setting it to an empty string.
    TEnvVar(const char* AName, const QString& AValue) : name_(AName), old_(qgetenv(AName)) {
        if (AValue.isNull())
            qunsetenv(AName);
        else
            qputenv(AName, AValue.toUtf8());
    }
    // An old value that was null, meaning unset, is unset again; any other value is written back.
    ~TEnvVar() {
        if (old_.isNull())
            qunsetenv(name_);
        else
            qputenv(name_, old_);
    }

private:
    const char* name_;
    QByteArray old_;
};

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
    QTemporaryDir runtime; // this run's runtime folder, inherited by the programs
    // Keeps XDG_RUNTIME_DIR on the temporary runtime folder for every slot. It is on the heap so
    // it can be created after runtime is checked, and released in cleanupTestCase before runtime
    // itself is removed.
    std::unique_ptr<TEnvVar> runtimeVar;

private slots:
    void initTestCase() {
        QVERIFY(runtime.isValid());
        // Set once here, so every child started through envFor and every guard made in this
        // process puts its lock under the temporary folder, not under the user's real runtime
        // folder.
        runtimeVar = std::make_unique<TEnvVar>("XDG_RUNTIME_DIR", runtime.path());
    }
    void cleanupTestCase() { runtimeVar.reset(); }

    // Not the shared temporary folder, where any user could create the lock
    // first and keep the program from starting.
    void guardLivesInTheUsersFolder_data() {
        // With XDG_RUNTIME_DIR set, the lock folder is its larkspur8 subfolder. With the variable
        // unset, the folder falls back to larkspur8 under XDG_CACHE_HOME.
        QTest::addColumn<bool>("runtimeFolder");
        QTest::newRow("runtime folder") << true;
        QTest::newRow("cache folder, no runtime folder") << false;
    }
    void guardLivesInTheUsersFolder() {
        QFETCH(bool, runtimeFolder);
        QTemporaryDir home;
        // A null QString unsets the variable for the fallback row. The run folder is still created
        // below, so that row shows an existing folder does not count while the variable is unset.
        TEnvVar run("XDG_RUNTIME_DIR", runtimeFolder ? home.filePath("run") : QString());
        TEnvVar cache("XDG_CACHE_HOME", home.filePath("cache"));
        QDir().mkpath(home.filePath("run"));
        const QString expected = home.filePath(runtimeFolder ? "run/larkspur8" : "cache/larkspur8");
        QCOMPARE(TSingleInstance::UF_LockFolder(), expected);

        const QString name = TSingleInstance::UF_GuardName(home.filePath("prog/Larkspur8"));
        // someone else's lock where the guard used to live blocks nothing
        const QString shared = QDir::tempPath() + '/' + name.right(200) + ".lock";
        const int planted = ::open(QFile::encodeName(shared).constData(), O_RDWR | O_CREAT, 0666);
        QVERIFY(planted >= 0);
        QCOMPARE(::flock(planted, LOCK_EX | LOCK_NB), 0);

        TSingleInstance first;
        QVERIFY(first.Acquire(name));
        ::close(planted);
        QFile::remove(shared);
        QCOMPARE(QFileInfo(TSingleInstance::UF_LockFile(name)).absolutePath(), expected);
        QVERIFY(QFileInfo::exists(TSingleInstance::UF_LockFile(name)));
        // The lock folder must be private to the user (0700), and the lock file readable and
        // writable by the user alone (0600).
        QCOMPARE(modeOf(expected), 0700);
        QCOMPARE(modeOf(TSingleInstance::UF_LockFile(name)), 0600);
        TSingleInstance second;
        // While first is alive, the same name is refused even inside one process. A different name
        // gets its own guard.
        QVERIFY(!second.Acquire(name));
        TSingleInstance other;
        QVERIFY(other.Acquire(name + "_VudiZiva"));
    }

    void secondStartOfTheSameFileIsRefused() {
        TTestInstall inst;
        const QString program = UF_BinDir() + "Larkspur8";
        QProcess first;
        first.setProcessEnvironment(envFor(inst));
        first.start(program, {});
        QVERIFY(first.waitForStarted());
        // Polling guardHeld waits until the first program has actually taken its guard.
        // waitForStarted only means the process exists, and a second start before the guard is
        // taken would race.
        QTRY_VERIFY_WITH_TIMEOUT(guardHeld(program), 15000);

        const TRun second = runToEnd(program, inst);
        QVERIFY(second.finished);
        // Exit code 1 plus the already-running message on standard error mark the refusal. The
        // first instance must still be running afterwards.
        QCOMPARE(second.exitCode, 1);
        QVERIFY(second.err.contains(QStringLiteral("이미 프로그램이 실행중입니다!")));
        QVERIFY(second.err.contains("Larkspur Diary 8"));
        QCOMPARE(first.state(), QProcess::Running);

        // a copy in another folder is another program
        QTemporaryDir other;
        // UF_GuardName is given the program's full path, so the same binary copied to another
        // folder gets a separate guard and starts while the first runs.
        const QString copy = other.filePath("Larkspur8");
        QVERIFY(QFile::copy(program, copy));
        QProcess third;
        third.setProcessEnvironment(envFor(inst));
        third.start(copy, {});
        QVERIFY(third.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(guardHeld(copy), 15000);
        QCOMPARE(third.state(), QProcess::Running);

        // the guard goes with the process, however it ends
        first.kill();
        first.waitForFinished();
        // kill sends SIGKILL, so the program runs none of its own cleanup. The guard is free
        // afterwards because the kernel drops a flock when the holder's descriptors are closed at
        // exit.
        QVERIFY(!guardHeld(program));
        third.kill();
        third.waitForFinished();
    }

    void databaseThatDoesNotOpen_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("damage");
        // Six damages for each of the two programs, twelve rows in all. Each row names that
        // program's database file under data/.
        for (QString prog : {"Larkspur8", "Larknote8"}) {
            const QString db = "data/" + prog + ".db";
            QTest::newRow(qPrintable(prog + " missing")) << prog << db << "missing";
            QTest::newRow(qPrintable(prog + " not a database")) << prog << db << "text";
            QTest::newRow(qPrintable(prog + " other key")) << prog << db << "key";
            QTest::newRow(qPrintable(prog + " zero bytes")) << prog << db << "zero";
            QTest::newRow(qPrintable(prog + " no tables")) << prog << db << "empty";
            QTest::newRow(qPrintable(prog + " change stamp row missing")) << prog << db << "row";
        }
    }
    void databaseThatDoesNotOpen() {
        QFETCH(QString, program);
        QFETCH(QString, file);
        QFETCH(QString, damage);
        TTestInstall inst;
        // Every case first removes the database the installation provides. "missing" stops there;
        // the other cases write a replacement.
        QFile::remove(inst.file(file));
        if (damage == "text") {
            QFile f(inst.file(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(8192, 'x'));
        } else if (damage == "key") {
            // A real database with one table, made with a different key, so only the key is wrong.
            TDatabase db;
            db.Create(inst.file(file), "not the program's key");
            db.ExecSQL("CREATE TABLE t ( a INTEGER )");
        } else if (damage == "zero") {
            // Opening for writing and closing again leaves a zero-byte file.
            QFile f(inst.file(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (damage == "empty") {
            // The right key, but no tables.
            TDatabase db;
            db.Create(inst.file(file), UF_DbKey());
        } else if (damage == "row") {
            // A complete installation whose change stamp row is then deleted. The table and the
            // condition differ between the two programs.
            QString report;
            QVERIFY(UF_SetupInstallation(inst.path(), false, report));
            TDatabase db;
            db.Open(inst.file(file), UF_DbKey());
            db.ExecSQL(program == "Larkspur8"
                           ? "DELETE FROM pims_env WHERE gbn = 0 AND base_code = 0"
                           : "DELETE FROM info_env WHERE gbn = 0");
        }
        // Each TDatabase and QFile above goes out of scope at the end of its branch, before the
        // program starts. Exit code 2 separates a database failure from the refused second start
        // (1), and standard error must name the file's path.
        const TRun r = runToEnd(UF_BinDir() + program, inst);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(inst.file(file)), qPrintable(r.err));
        QVERIFY(r.err.contains(QStringLiteral("데이터베이스를 열 수 없습니다!")));
        // For a missing file the program must report the error without creating a database in its
        // place.
        if (damage == "missing") QVERIFY(!QFile::exists(inst.file(file))); // never created
    }

    // The notes program reaches its window; a second start of the same file is refused.
    void notesProgramStartsToItsWindow() {
        TTestInstall inst;
        const QString program = UF_BinDir() + "Larknote8";
        QProcess first;
        first.setProcessEnvironment(envFor(inst));
        first.start(program, {});
        QVERIFY(first.waitForStarted());
        // The notes program's guard is keyed by its path plus the "_VudiZiva" suffix, so polling
        // the plain path would never see it held.
        QTRY_VERIFY_WITH_TIMEOUT(guardHeld(program + "_VudiZiva"), 15000);
        const TRun second = runToEnd(program, inst);
        QVERIFY(second.finished);
        QCOMPARE(second.exitCode, 1);
        QVERIFY(second.err.contains(QStringLiteral("이미 프로그램이 실행중입니다!")));
        // The refusal names this program's own title, not the calendar program's.
        QVERIFY(second.err.contains(QStringLiteral("정보관리 < Larkspur Diary 8 >")));
        QCOMPARE(first.state(), QProcess::Running);
        first.kill();
        first.waitForFinished();

        // The killed first instance left no user.ini, so the file checked below can only come from
        // the run that quits after painting.
        QVERIFY(!QFile::exists(inst.file("user.ini")));
        QProcess painted;
        QProcessEnvironment env = envFor(inst);
        // With LARKSPUR_QUIT_AFTER_PAINT set, the test expects the program to end by itself after
        // its first paint, print "painted " and exit with 0.
        env.insert("LARKSPUR_QUIT_AFTER_PAINT", "1");
        painted.setProcessEnvironment(env);
        painted.start(program, {});
        QVERIFY(painted.waitForFinished(20000));
        QCOMPARE(painted.exitCode(), 0);
        QVERIFY(painted.readAllStandardOutput().contains("painted "));
        // the quit closed the window through its leave step before the fast end
        QFile ini(inst.file("user.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray written = ini.readAll();
        // The window's section and its tree view width in the written file show that the window's
        // settings were saved on the way out.
        QVERIFY2(written.contains("[TfrmVudiZiva]") && written.contains("TreeViewWidth=337"),
                 written.constData());
    }

    // The libraries that only some commands use (network and keyring,
    // archives, spreadsheets, iCalendar, sound, printing) are not loaded on the way
    // to the first paint; the dynamic loader's own log shows every file.
    void firstPaintLoadsNoCommandLibraries_data() {
        QTest::addColumn<QString>("program");
        QTest::newRow("calendar") << QStringLiteral("Larkspur8");
        QTest::newRow("notes") << QStringLiteral("Larknote8");
    }
    void firstPaintLoadsNoCommandLibraries() {
        QFETCH(QString, program);
        TTestInstall inst;
        QProcess p;
        QProcessEnvironment env = envFor(inst);
        env.insert("LARKSPUR_QUIT_AFTER_PAINT", "1");
        // LD_DEBUG=files makes the glibc dynamic loader write a line to standard error for each
        // shared object it loads.
        env.insert("LD_DEBUG", "files");
        p.setProcessEnvironment(env);
        p.start(UF_BinDir() + program, {});
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(p.readAllStandardOutput().contains("painted "));
        const QByteArray log = p.readAllStandardError();
        // libQt6Widgets must appear, which proves the loader log is really there, so an empty log
        // cannot pass the checks below.
        QVERIFY2(log.contains("file=libQt6Widgets"), log.left(2000).constData());
        // Each library is looked for both as "file=name" and after a path slash, so a load by full
        // path is caught too.
        for (const char* lib :
             {"libQt6Network", "libqt6keychain", "liblarknet", "libarchive", "libxlsxwriter",
              "libical", "libQt6Multimedia", "liblarksound", "libQt6PrintSupport"})
            QVERIFY2(!log.contains(QByteArray("file=") + lib) &&
                         !log.contains(QByteArray("/") + lib),
                     lib);
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
