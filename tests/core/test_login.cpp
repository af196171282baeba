/*
 * Drives the login dialog and the change-password dialog through real key and mouse events. A
 * scripted UI records every message and supplies the answers to modal dialogs. Each test opens a
 * fresh database in init and closes it in cleanup, so a password stored by setPassword lasts only
 * for that test. The password is encoded with UF_EncodeSecret and written as setting 1, which is
 * where UF_CheckLogin and the change dialog look for it.
 */
#include "core/ChgPwDlg.h"
#include "core/LoginDlg.h"
#include "core/MainDM.h"
#include "core/lib/LarkLib.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {
// Clearing first makes each attempt replace the previous one, and Return then submits it as a user
// would.
void typeAndEnter(QLineEdit* ed, const QString& text) {
    ed->clear();
    QTest::keyClicks(ed, text);
    QTest::keyClick(ed, Qt::Key_Return);
}
} // namespace

class TestLogin : public QObject, public TDbFixture {
    Q_OBJECT

    void setPassword(const QString& p) {
        QVERIFY(dm->UF_ChgBaseValue(nullptr, UF_EncodeSecret(p), 1));
    }

private slots:
    void init() { UP_OpenDb(); }
    void cleanup() { UP_CloseDb(); }

    // With no password stored, UF_CheckLogin succeeds without showing any window.
    void noPasswordNoWindow() {
        TScriptedUi ui;
        QVERIFY(UF_CheckLogin());
        QVERIFY(ui.shown.isEmpty());
    }

    void tries_data() {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("errors");
        // Each typed entry is one try. Each row gives the expected login result and how many
        // wrong-password errors are shown.
        QTest::newRow("right at once") << QStringList{"pa ss"} << true << 0;
        QTest::newRow("right at the second try") << QStringList{"x", "pa ss"} << true << 1;
        // After the third error the dialog closes, so the correct fourth entry is never typed and
        // the login fails.
        QTest::newRow("three wrong") << QStringList{"a", "b", "c", "pa ss"} << false << 3;
        // The match is exact: a trailing space, changed case and a doubled space each count as
        // wrong.
        QTest::newRow("trailing blank differs")
            << QStringList{"pa ss ", "PA SS", "pa  ss"} << false << 3;
    }
    void tries() {
        QFETCH(QStringList, typed);
        QFETCH(bool, ok);
        QFETCH(int, errors);
        setPassword("pa ss");
        TScriptedUi ui;
        // One error message is queued per expected failure, so any message beyond these would be
        // unexpected.
        for (int i = 0; i < errors; ++i)
            ui.expectError(QStringLiteral("암호를 확인하세요!"));
        ui.onModal([&](QDialog* d) {
            auto* dlg = static_cast<TdlgLogin*>(d);
            for (const QString& t : typed) {
                // The dialog hides itself once it accepts or gives up, so typing stops at that
                // point.
                if (!dlg->isVisible()) break;
                typeAndEnter(dlg->edPasswd, t);
            }
            // The dialog's result becomes the modal return value that UF_CheckLogin acts on.
            return dlg->result();
        });
        QCOMPARE(UF_CheckLogin(), ok);
        QCOMPARE(ui.texts(TUiRequest::Error).size(), errors);
        if (errors)
            QCOMPARE(ui.texts(TUiRequest::Error).first(), QStringLiteral("암호를 확인하세요!"));
    }

    void escapeAndAltX_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::newRow("Alt+X") << int(Qt::Key_X) << int(Qt::AltModifier);
    }
    // Both Esc and Alt+X must cancel the dialog at once, with no error message.
    void escapeAndAltX() {
        QFETCH(int, key);
        QFETCH(int, mods);
        setPassword(QStringLiteral("한글암호"));
        TScriptedUi ui;
        ui.onModal([&](QDialog* d) {
            auto* dlg = static_cast<TdlgLogin*>(d);
            QTest::keyClick(dlg->edPasswd, Qt::Key(key), Qt::KeyboardModifiers(mods));
            return dlg->result();
        });
        QVERIFY(!UF_CheckLogin());
        QVERIFY(ui.shown.size() == 1); // the login window alone
    }

    void windowTakesPictureAndSnaps() {
        TdlgLogin dlg;
        dlg.show();
        // The window's size and the edit's position are fixed pixel values.
        QCOMPARE(dlg.size(), QSize(512, 288));
        QCOMPARE(dlg.edPasswd->geometry(), QRect(38, 224, 105, 18));
        const QRect area(0, 0, 1920, 1040);
        // A window a few pixels from an edge snaps to it. Here 5 px above the bottom moves y to
        // 1040 - 288 = 752 and x from 5 to 0. In the next check, 3 px from the right moves x to
        // 1920 - 512 = 1408, and y = 8 moves to 0. A window well inside the area stays where it
        // is.
        QCOMPARE(TdlgLogin::UF_SnapToWorkArea({5, 1040 - 288 - 5}, {512, 288}, area),
                 QPoint(0, 1040 - 288));
        QCOMPARE(TdlgLogin::UF_SnapToWorkArea({1920 - 512 - 3, 8}, {512, 288}, area),
                 QPoint(1920 - 512, 0));
        QCOMPARE(TdlgLogin::UF_SnapToWorkArea({300, 200}, {512, 288}, area), QPoint(300, 200));
    }

    // Each row: old, new, confirm typed; the message expected; whether it was stored.
    void changePassword_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        const QString differ = QStringLiteral("\"변경 암호\"와 \"암호 확인\" 내용이 다릅니다!");
        const QString oldWrong = QStringLiteral("\"이전 암호\"가 설정된 값과 다릅니다!");
        const QString done = QStringLiteral("암호가 변경되었습니다!");
        // The new and confirm fields are compared before the old password is checked, so only the
        // mismatch message appears.
        QTest::newRow("mismatch first, old wrong too")
            << "old" << QStringList{"bad", "n1", "n2"} << differ << "old";
        // The trailing space makes the old password wrong.
        QTest::newRow("old wrong") << "old" << QStringList{"old ", "n1", "n1"} << oldWrong << "old";
        // With nothing stored, an empty old password is accepted.
        QTest::newRow("first password")
            << "" << QStringList{"", QStringLiteral("새암호"), QStringLiteral("새암호")} << done
            << QStringLiteral("새암호");
        // Empty new and confirm fields remove the password.
        QTest::newRow("remove") << "old" << QStringList{"old", "", ""} << done << "";
        // A character outside the code page is refused, and the stored password stays as it was.
        QTest::newRow("no code page form")
            << "old" << QStringList{"old", "p\U0001F600", "p\U0001F600"}
            << QStringLiteral("암호에 사용할 수 없는 문자가 있습니다!\r\n한글, 영문, 숫자와 기호로 "
                              "입력하세요.")
            << "old";
    }
    void changePassword() {
        QFETCH(QString, current);
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        if (!current.isEmpty()) setPassword(current);
        TScriptedUi ui;
        // A change that leaves the stored value as it was is a failure shown as an error. Any
        // other change is a success shown as information.
        stored == current ? ui.expectError(message) : ui.expectInfo(message);
        TdlgChgPw dlg;
        dlg.show();
        dlg.edOld->insert(typed[0]);
        dlg.edNew->insert(typed[1]);
        dlg.edConf->insert(typed[2]);
        QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
        QCOMPARE(ui.shown.size(), 1);
        QCOMPARE(ui.shown[0].text, message);
        QCOMPARE(dm->UF_GetBaseValue(nullptr, true, 1), stored);
        // The dialog stays open after a refused change and closes after a successful one.
        QCOMPARE(dlg.isVisible(), stored == current);
    }

    void hangulPasswordStoresFourDigitsPerSyllable() {
        TScriptedUi ui;
        ui.expectInfo(QStringLiteral("암호가 변경되었습니다!"));
        TdlgChgPw dlg;
        dlg.show();
        dlg.edNew->insert(QStringLiteral("가나다"));
        dlg.edConf->insert(QStringLiteral("가나다"));
        dlg.btnOKClick();
        // Reading without decoding gives the stored hex: three syllables are 6 code-page bytes,
        // which is 12 digits.
        QCOMPARE(dm->UF_GetBaseValue(nullptr, false, 1).size(), 12);
    }

    void passwordEchoCharacters() {
        TdlgChgPw dlg;
        dlg.show();
        dlg.edNew->setText(QStringLiteral("abc"));
        // The change dialog masks with '*', while the login dialog masks with '.'.
        QCOMPARE(dlg.edNew->displayText(), QStringLiteral("***"));
        TdlgLogin login;
        login.show();
        login.edPasswd->setText(QStringLiteral("abc"));
        QCOMPARE(login.edPasswd->displayText(), QStringLiteral("..."));
    }

    void enterMovesFocus() {
        TdlgChgPw dlg;
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        dlg.edOld->setFocus();
        // Return and Down move the focus to the next edit, and Up moves it back to the previous
        // one.
        QTest::keyClick(dlg.edOld, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), dlg.edNew);
        QTest::keyClick(dlg.edNew, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), dlg.edConf);
        QTest::keyClick(dlg.edConf, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), dlg.edNew);
        // With Tag set to 1, Down in the new-password edit keeps the focus there.
        dlg.Tag = 1;
        QTest::keyClick(dlg.edNew, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), dlg.edNew);
        QVERIFY(dlg.isVisible()); // Enter in the last edit does not close it
        dlg.Tag = 0;
        dlg.edConf->setFocus();
        QTest::keyClick(dlg.edConf, Qt::Key_Return);
        QVERIFY(dlg.isVisible());
    }
};

QTEST_MAIN(TestLogin)
#include "test_login.moc"
