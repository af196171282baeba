/*
 * Checks the behaviour shared by TfrmChild and TdlgPopup through three small subclasses declared
 * here, which count shows, override the leave hooks and carry extra widgets for focus and style
 * checks. The child-window tests confirm that FormShow runs once across hide and show and that
 * closing frees the window. The dialog tests cover fonts and face colours, Enter on a check box,
 * the leave question on each way out, and a modeless dialog freeing itself after Alt+X.
 * TScriptedUi answers the questions in the order they were queued.
 */
#include "core/ChildFrm.h"
#include "core/PopupDlg.h"
#include "core/lib/LarkLib.h"

#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {
// Counts FormShow calls so a test can see whether showing again runs it a second time.
class TfrmSample : public TfrmChild {
public:
    TfrmSample() : TfrmChild(QStringLiteral("표본")) { memo = new QPlainTextEdit(this); }
    int shows = 0;
    QPlainTextEdit* memo;

protected:
    void FormShow() override { ++shows; }
};

class TdlgSample : public TdlgPopup {
public:
    TdlgSample() {
        own = new QPushButton(QStringLiteral("색"), this);
        // The faceColor property gives this button its own face colour in its stylesheet; plain
        // has none and takes the window's colour.
        own->setProperty("faceColor", QColor(0xFF, 0, 0));
        plain = new QPushButton(QStringLiteral("보통"), this);
        // The default button counts its clicks in pressed, which shows that Enter on the check box
        // does not press it.
        plain->setDefault(true);
        memo = new QPlainTextEdit(this);
        check = new QCheckBox(QStringLiteral("확인"), this);
        after = new QLineEdit(this);
        connect(plain, &QPushButton::clicked, this, [this] { ++pressed; });
    }
    QPushButton *own, *plain;
    QPlainTextEdit* memo;
    QCheckBox* check;
    QLineEdit* after;
    int pressed = 0;
    // saves is what UF_SaveOnLeave returns, and dropped counts calls of UP_DropOnLeave;
    // leaveStepOfTheBases drives both.
    bool saves = true;
    int dropped = 0;

protected:
    bool UF_SaveOnLeave() override { return saves; }
    void UP_DropOnLeave() override { ++dropped; }
};

class TfrmTyped : public TfrmChild {
public:
    TfrmTyped() : TfrmChild(QStringLiteral("입력")) {}
    // While saves is false, leaving this window asks before closing.
    bool saves = false;

protected:
    bool UF_SaveOnLeave() override { return saves; }
};
} // namespace

class TestBases : public QObject {
    Q_OBJECT
private slots:
    void childShowsOnceAndFreesOnClose() {
        QPointer<TfrmSample> w = new TfrmSample;
        QCOMPARE(w->u_Title, QStringLiteral("표본"));
        w->show();
        w->hide(); // as when the main window is locked
        w->show();
        // The second show does not call FormShow again.
        QCOMPARE(w->shows, 1);
        QVERIFY(!w->u_IsFirst);
        w->close();
        // Polled, since the deletion can take place later in the event loop.
        QTRY_VERIFY(w.isNull());
    }

    void downKeyIsTracked() {
        TfrmSample w;
        w.show();
        // Key events reach the memo only inside the active window.
        QApplication::setActiveWindow(&w);
        w.memo->setFocus();
        QTest::keyPress(w.memo, Qt::Key_Down);
        // u_IsDnKey is set while Down is held and cleared on release.
        QVERIFY(w.u_IsDnKey);
        QTest::keyRelease(w.memo, Qt::Key_Down);
        QVERIFY(!w.u_IsDnKey);
    }

    void themeUsesTheUsersMemoFontAndKeepsOwnFaces() {
        TGlobalsGuard keep;
        G_FontName = QStringLiteral("NanumGothic");
        G_FontSize = 12;
        TdlgSample d;
        d.show();
        QCOMPARE(d.memo->font().family(), QStringLiteral("NanumGothic"));
        QCOMPARE(d.memo->font().pointSize(), 12);
        QVERIFY(d.own->styleSheet().contains(QStringLiteral("#ff0000")));
        QVERIFY(d.plain->styleSheet().isEmpty()); // takes the window's face colour
        // The dialog's own stylesheet carries G_ClrButton, the face colour that plain falls back
        // to.
        QVERIFY(d.styleSheet().contains(G_ClrButton.name()));
    }

    void enterOnCheckBoxMovesFocus() {
        TdlgSample d;
        d.show();
        QApplication::setActiveWindow(&d);
        d.check->setFocus();
        QTest::keyClick(d.check, Qt::Key_Return);
        // Enter on a check box moves the focus to the next widget, the line edit.
        QCOMPARE(QApplication::focusWidget(), d.after);
        QCOMPARE(d.pressed, 0); // not the default button
        QVERIFY(d.isVisible());
    }

    // Every way out of a dialog or module window passes its leave step.
    void leaveStepOfTheBases() {
        TScriptedUi ui;
        TdlgSample d;
        d.show();
        d.saves = false;
        ui.answerNo();
        // The Esc path: with saves false, reject asks first, and No keeps the dialog open.
        d.reject(); // Esc
        QVERIFY(d.isVisible());
        ui.answerYes();
        // close asks again; Yes drops the changes once and hides the dialog.
        d.close();
        QVERIFY(!d.isVisible());
        QCOMPARE(d.dropped, 1);
        QCOMPARE(ui.texts(TUiRequest::YesNo), QStringList(2, C_CloseUnsavedText));

        QPointer<TfrmTyped> w = new TfrmTyped;
        w->show();
        ui.answerNo();
        // close() returns false when the question is answered No.
        QVERIFY(!w->close());
        // This brings the count of questions to 3 (two from the dialog, one from this window).
        QVERIFY(!w->UF_Leave(TLeaveMode::Stay)); // no question when the user can stay
        QCOMPARE(ui.texts(TUiRequest::YesNo).size(), 3);
        w->saves = true;
        // Once saving succeeds, close goes through without asking.
        QVERIFY(w->close());
        QTRY_VERIFY(w.isNull());
        // Every queued answer was used, and nothing unplanned was shown.
        QVERIFY(ui.unexpected.isEmpty() && ui.pending() == 0);
    }

    void modelessDialogFreesItself() {
        QPointer<TdlgSample> d = new TdlgSample;
        d->ShowModeless();
        QApplication::setActiveWindow(d);
        d->memo->setFocus();
        // the window's shortcut wins over the focused editor
        QTest::keyClick(d->memo, Qt::Key_X, Qt::AltModifier);
        // A dialog opened by ShowModeless is deleted after closing, so the guarded pointer becomes
        // null.
        QTRY_VERIFY(d.isNull());
    }
};

QTEST_MAIN(TestBases)
#include "test_bases.moc"
