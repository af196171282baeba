/*
 * Clicks a real QPushButton under TLarkApplication whose slot throws one of three exception types.
 * TScriptedUi captures the error boxes that result, and the test checks their text, detail and
 * caption, and that a second click still reaches the slot.
 */
#include "core/LarkApplication.h"
#include "core/archive/Archive.h"
#include "core/db/DbError.h"
#include "core/lib/LarkLib.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"

#include <QPushButton>
#include <QTest>

// A failure that escapes a button's handler reaches the one handler at the
// event loop, which shows it and lets the program go on.
class TestAppError : public QObject {
    Q_OBJECT
private slots:
    // kind selects the exception the slot throws; detail is the exact text the box's detail must
    // hold, made of the code (19 or 0) and the message on separate lines.
    void escapedFailuresAreShown_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("detail");
        QTest::newRow("database") << 0 << QStringLiteral("19\r\nUNIQUE constraint failed");
        QTest::newRow("archive") << 1 << QStringLiteral("0\r\n손상된 압축 파일");
        QTest::newRow("other") << 2 << QStringLiteral("0\r\nbad things");
    }
    void escapedFailuresAreShown() {
        QFETCH(int, kind);
        QFETCH(QString, detail);
        TScriptedUi ui;
        // One scripted error answer per click, each requiring detail in the box.
        ui.expectError(detail);
        ui.expectError(detail);
        QPushButton button(QStringLiteral("저장"));
        int clicks = 0;
        connect(&button, &QPushButton::clicked, this, [&] {
            ++clicks;
            if (kind == 0) throw EDbError(19, QStringLiteral("UNIQUE constraint failed"));
            if (kind == 1) throw EArchiveError(QStringLiteral("손상된 압축 파일"));
            throw std::runtime_error("bad things");
        });
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        // The box text is always C_SaveErrText; the exception's code and message appear only in
        // the detail.
        QCOMPARE(ui.texts(TUiRequest::Error), QStringList{C_SaveErrText});
        QCOMPARE(ui.shown.last().detail, detail);
        QCOMPARE(ui.shown.last().caption, G_ApplicationTitle);
        // the program goes on: the same button works again
        QTest::mouseClick(&button, Qt::LeftButton);
        // Two clicks and two boxes show that the first exception did not stop the event loop.
        QCOMPARE(clicks, 2);
        QCOMPARE(ui.texts(TUiRequest::Error).size(), 2);
    }
};

int main(int argc, char** argv) {
    TLarkApplication app(argc, argv);
    TestAppError t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_apperror.moc"
