// Every test runs fail-closed: a box, question or dialog it did not script
// fails it at once, also one the code shows past the hook. Each case runs in
// a child process (this program with "--child CASE"), which must end failed,
// naming what was shown, and must not wait for a click.
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <cstdio>

namespace {
// Printed after the box: the code under test went on with this answer.
void returned(int ACode) {
    // Flushed at once, so the parent, which reads the merged output, sees the line even when the
    // child fails or is killed right after.
    std::printf("returned %d\n", ACode);
    std::fflush(stdout);
}
} // namespace

// The cases, one per child process.
class TUiHookChild : public QObject {
    Q_OBJECT
public:
    explicit TUiHookChild(const QString& ACase) : case_(ACase) {}
    // The destructor runs after qExec has returned, outside any test function, so a box shown here
    // must still fail the child.
    ~TUiHookChild() override {
        if (case_ == "inDestructor") UP_MsgInfo(nullptr, "끝 제목", "끝 본문");
    }

private slots:
    void initTestCase() {
        // Runs before any test function, so the box has no test to fail but its own start.
        if (case_ == "inInit") UP_MsgError(nullptr, "시작 제목", "시작 본문", "시작 세부");
    }
    // An empty test, run alone by the inInit and inDestructor cases and as the passing baseline.
    void passes() {}
    void info() {
        UP_MsgInfo(nullptr, "안내 제목", "안내 본문");
        returned(0);
    }
    void error() {
        UP_MsgError(nullptr, "오류 제목", "오류 본문", "오류 세부");
        returned(0);
    }
    // The printed value is what the unscripted question answered; the parent expects "returned 2"
    // for this case, the cancelled answer.
    void question() { returned(UF_MsgYesNo(nullptr, "질문 제목", "질문 본문", true)); }
    void ownDialog() {
        QDialog d;
        d.setWindowTitle("대화 제목");
        // Goes through the hook, so the parent expects the dialog to be reported, not shown, and a
        // return value of 0.
        returned(UF_ExecModal(&d));
    }
    void directBox() {
        QMessageBox box(QMessageBox::Question, "직접 제목", "직접 본문",
                        QMessageBox::Yes | QMessageBox::No);
        // exec is called directly, past the hook; it must still return, or the parent's 30 second
        // watchdog kills the child.
        box.exec();
        returned(0);
    }
    void directDialog() {
        QDialog d;
        d.setWindowTitle("직접 대화");
        new QLabel("직접 대화 본문", &d);
        returned(d.exec());
    }
    void unusedAnswer() {
        TScriptedUi ui;
        // The answer is never asked for; the child must fail naming it, though no box is shown.
        ui.answerYes();
    }
    void wrongText() {
        TScriptedUi ui;
        ui.expectInfo("저장 되었습니다!");
        // The shown words differ from the scripted ones; the failure names both.
        UP_MsgInfo(nullptr, "안내 제목", "삭제 되었습니다!");
    }
    void scripted() {
        TScriptedUi ui;
        ui.expectInfo("저장 되었습니다!");
        // "refused" appears only in the detail of the error shown below, and the case must still
        // pass.
        ui.expectError("refused");
        ui.answerNo();
        // The calls come in another order than the script was given (error, question, info), and
        // the case must still end with exit code 0.
        UP_MsgError(nullptr, "오류 제목", "처리도중 오류가 발생하였습니다!", "refused by trigger");
        QCOMPARE(UF_MsgYesNo(nullptr, "질문 제목", "지울까요?", false), C_IdNo);
        UP_MsgInfo(nullptr, "안내 제목", "저장 되었습니다!");
        QCOMPARE(ui.texts(TUiRequest::Info), QStringList{"저장 되었습니다!"});
    }

private:
    // Selects what the constructor-bound hooks do; main picks the test function by the same name.
    QString case_;
};

class TestUiHook : public QObject {
    Q_OBJECT

    struct TRun {
        // Stays false when the child had to be killed.
        bool finished = false;
        // Left at -1 unless the child exited normally, so a crash or kill fails the check for a
        // positive code.
        int code = -1;
        QString out;
    };
    static TRun run(const QString& ACase) {
        QProcess p;
        // One stream keeps QTest's FAIL lines and the printed "returned" lines together in the
        // order they appeared.
        p.setProcessChannelMode(QProcess::MergedChannels);
        // The child is this same executable, started with the flag that main recognises.
        p.start(QCoreApplication::applicationFilePath(), {"--child", ACase});
        TRun r;
        // a watchdog, not a measure: a child waiting for a click is killed
        r.finished = p.waitForFinished(30000);
        if (!r.finished) {
            p.kill();
            // Waits again after the kill so the process has ended and its output can be read.
            p.waitForFinished();
        }
        if (p.exitStatus() == QProcess::NormalExit) r.code = p.exitCode();
        r.out = QString::fromUtf8(p.readAll());
        return r;
    }

private slots:
    void unscriptedFails_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("info") << "info"
                              << QStringList{
                                     "shown without a scripted answer: info box '안내 제목': "
                                     "안내 본문",
                                     "returned 0"};
        QTest::newRow("error") << "error"
                               << QStringList{"error box '오류 제목': 오류 본문 [오류 세부]",
                                              "returned 0"};
        QTest::newRow("question, cancelled")
            << "question" << QStringList{"question '질문 제목': 질문 본문", "returned 2"};
        QTest::newRow("own dialog, not shown")
            << "ownDialog" << QStringList{"modal dialog '대화 제목' (QDialog)", "returned 0"};
        QTest::newRow("message box past the hook")
            << "directBox"
            << QStringList{"shown past the UI hook: modal QMessageBox '직접 제목': 직접 본문",
                           "returned 0"};
        QTest::newRow("dialog past the hook")
            << "directDialog"
            << QStringList{"shown past the UI hook: modal QDialog '직접 대화': 직접 대화 본문",
                           "returned 0"};
        QTest::newRow("answer never asked for")
            << "unusedAnswer" << QStringList{"1 scripted answer(s) never asked for: question"};
        QTest::newRow("other words")
            << "wrongText"
            << QStringList{"the info box should say '저장 되었습니다!', shown: info box '안내 "
                           "제목': 삭제 되었습니다!"};
        QTest::newRow("in initTestCase")
            << "inInit" << QStringList{"error box '시작 제목': 시작 본문 [시작 세부]"};
        QTest::newRow("after the last test")
            << "inDestructor"
            << QStringList{"outside a test function: shown without a scripted answer: info box "
                           "'끝 제목': 끝 본문"};
    }
    void unscriptedFails() {
        QFETCH(QString, name);
        QFETCH(QStringList, said);
        const TRun r = run(name);
        QVERIFY2(r.finished, qUtf8Printable("the child waited for a click:\n" + r.out));
        // QTest's exit code is the number of failed tests, so a value above 0 means the child
        // failed.
        QVERIFY2(r.code > 0, qUtf8Printable(r.out));
        QVERIFY2(r.out.contains("FAIL!"), qUtf8Printable(r.out));
        for (const QString& s : said)
            QVERIFY2(r.out.contains(s), qUtf8Printable("not said: " + s + "\n" + r.out));
    }

    // Boxes scripted with their words pass; so do an initTestCase and a
    // destructor that show nothing.
    void scriptedPasses() {
        // "passes" also covers an initTestCase and a destructor that show nothing.
        for (const char* name : {"scripted", "passes"}) {
            const TRun r = run(name);
            QVERIFY2(r.finished && r.code == 0, qUtf8Printable(r.out));
        }
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setAttribute(Qt::AA_Use96Dpi, true);
    // Only exactly "--child CASE" switches to child mode; any other command line runs the parent
    // tests.
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0) {
        const QString name = QString::fromLocal8Bit(argv[2]);
        TUiHookChild child(name);
        // the start and end cases run one empty test around their box
        const bool aside = name == "inInit" || name == "inDestructor";
        return QTest::qExec(&child, QStringList{QString::fromLocal8Bit(argv[0]),
                                                aside ? QStringLiteral("passes") : name});
    }
    TestUiHook t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "test_uihook.moc"
