// The program's import and export flags, run as a script runs them: exit
// codes, the summary on standard output, Korean messages on standard error,
// the refusal while the program holds its lock, the login password on
// standard input.
#include "core/MainDM.h"
#include "core/lib/LarkLib.h"
#include "core/platform/SingleInstance.h"
#include "tests/common/TestEnv.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Result of one program run: code is -2 after a crash or kill, otherwise the exit code.
struct TRun {
    int code = -1;
    QString out, err;
};

QString program() {
    // canonicalFilePath gives an empty string when the file does not exist, so initTestCase fails
    // until the program is built.
    return QFileInfo(UF_BinDir() + QStringLiteral("Larkspur8")).canonicalFilePath();
}

TRun run(const QStringList& AArgs, const QByteArray& AStdin = {}) {
    QProcess p;
    p.setProgram(program());
    p.setArguments(AArgs);
    p.start();
    // A program that cannot start or finish ends the whole test run, since no later case could
    // give a meaningful result.
    if (!p.waitForStarted(30000)) qFatal("Larkspur8 did not start");
    // The given input is written and then the channel is closed, so a program reading a password
    // sees the end of input; an empty write stands for nothing typed.
    p.write(AStdin);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000)) {
        p.kill();
        qFatal("Larkspur8 did not finish");
    }
    TRun r;
    // -2 keeps a crash apart from the default -1 and from any real exit code.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace

class TestInteropCli : public QObject {
    Q_OBJECT
    std::unique_ptr<TTestInstall> inst;
    // One temporary directory serves every test; each test writes under its own file names.
    QTemporaryDir out;

    QString file(const char* AName) { return out.filePath(QLatin1String(AName)); }

private slots:
    void initTestCase() { QVERIFY2(QFileInfo::exists(program()), "Larkspur8 must be built"); }
    // Each test gets a new TTestInstall, which is destroyed again in cleanup.
    void init() { inst = std::make_unique<TTestInstall>(); }
    void cleanup() { inst.reset(); }

    void exportAndImport() {
        TRun r = run(
            {QStringLiteral("--import-vcf"), QStringLiteral(LARK_INTEROP_FIXTURES "phone21.vcf")});
        QCOMPARE(r.code, 0);
        // The fixture's summary is three contacts added and one skipped; the output also names the
        // skipped one by position.
        QVERIFY2(r.out.startsWith(QStringLiteral("추가 3건, 이미 있음 0건, 건너뜀 1건")),
                 qPrintable(r.out));
        QVERIFY(r.out.contains(QStringLiteral("3번째 연락처")));

        r = run({QStringLiteral("--export-vcf"), file("out.vcf")});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.startsWith(QStringLiteral("추가 3건")), qPrintable(r.out));

        r = run({QStringLiteral("--import-ics"), QStringLiteral(LARK_INTEROP_FIXTURES "webcal.ics"),
                 QStringLiteral("--from"), QStringLiteral("2026-01-01"), QStringLiteral("--to"),
                 QStringLiteral("2026-12-31")});
        QCOMPARE(r.code, 0);
        // Only May is exported, so the three days of the Jeju trip appear and the April
        // appointment does not.
        r = run({QStringLiteral("--export-ics"), file("out.ics"), QStringLiteral("--from"),
                 QStringLiteral("2026-05-01"), QStringLiteral("--to"),
                 QStringLiteral("2026-05-31")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QFile f(file("out.ics"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray ics = f.readAll();
        QCOMPARE(ics.count("SUMMARY:제주 여행\r\n"), 3);
        QVERIFY(!ics.contains("치과 예약")); // April, outside the period
    }

    void failures_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // Every row must end with exit code 1, the Korean message on standard error and nothing on
        // standard output.
        QTest::newRow("no file") << QStringList{"--export-ics"} << "뒤에 값이 없습니다";
        QTest::newRow("bad date") << QStringList{"--export-ics", "x.ics", "--from",
                                                 "2026-13-01",   "--to",  "2026-12-31"}
                                  << "날짜가 잘못되었습니다";
        QTest::newRow("half a period")
            << QStringList{"--export-ics", "x.ics", "--from", "2026-01-01"} << "함께 주어야";
        QTest::newRow("two jobs") << QStringList{"--export-ics", "x.ics", "--export-vcf", "y.vcf"}
                                  << "하나의 작업만";
        QTest::newRow("missing file")
            << QStringList{"--import-vcf", "/nonexistent/a.vcf"} << "파일을 열 수 없습니다";
        // A vCard given as a calendar is refused by its content, not by its extension.
        QTest::newRow("not a calendar")
            << QStringList{"--import-ics", LARK_INTEROP_FIXTURES "phone21.vcf"}
            << "iCalendar 파일이 아닙니다";
    }
    void failures() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const TRun r = run(args);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }

    // While the program runs, the flags leave its data alone.
    void refusedWhileTheProgramRuns() {
        TSingleInstance running;
        // Holding the guard under the name the program derives from its own path makes the started
        // program see itself as already running.
        QVERIFY(running.Acquire(TSingleInstance::UF_GuardName(program())));
        const TRun r = run({QStringLiteral("--export-vcf"), file("locked.vcf")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("프로그램이 실행 중입니다")), qPrintable(r.err));
        // A refused run does not even create the output file.
        QVERIFY(!QFile::exists(file("locked.vcf")));
    }

    void loginPasswordFromStandardInput() {
        {
            // dm is destroyed at the end of this block, before the program is started.
            TdmMain dm;
            QVERIFY(dm.UF_ChgBaseValue(nullptr, UF_EncodeSecret(QStringLiteral("봄날1234")), 1));
        }
        const QStringList args{QStringLiteral("--export-vcf"), file("pw.vcf")};
        TRun r = run(args, "wrong\n");
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("암호가 틀렸습니다")), qPrintable(r.err));
        QVERIFY(!QFile::exists(file("pw.vcf")));
        // No input at all is refused like a wrong password.
        r = run(args); // nothing typed
        QCOMPARE(r.code, 1);
        // The newline ends the typed line as a terminal would.
        r = run(args, QStringLiteral("봄날1234\n").toUtf8());
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(QFile::exists(file("pw.vcf")));
    }
};

QTEST_MAIN(TestInteropCli)
#include "test_interopcli.moc"
