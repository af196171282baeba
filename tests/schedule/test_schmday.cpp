/*
 * Tests the dialog that edits one text, one leap-month text and one day-off flag per day of a
 * month in the pims_hday table; gbn "+" gives the solar set and "-" the lunar set. Every test
 * opens a database in init, fixes the clock, and closes the database in cleanup. run() builds the
 * dialog and hands it to a driver lambda through TScriptedUi, which also records the messages the
 * dialog shows and answers its questions. The tests check which cards are shown, that edits are
 * held until a close, a save or a month change writes them, and what a refused write does.
 */
#include "core/MainDM.h"
#include "core/lib/Clock.h"
#include "schedule/SchMDayDlg.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

namespace {
// Texts of the save confirmation and the save failure, compared with what TScriptedUi records
// under Info and Error.
const QString kSaved = QStringLiteral("저장 되었습니다!");
const QString kSaveError = QStringLiteral("처리도중 오류가 발생하였습니다!");
// Set as the current time in init, so the stamp written by a save can be compared with one fixed
// text, milliseconds included.
const QDateTime kNow(QDate(2026, 5, 4), QTime(10, 20, 30));

// Types a text as the keyboard and the input method do.
void type(QPlainTextEdit* AMemo, const QString& AText) {
    // Focus and the cursor moved to the end make the text land after whatever the memo already
    // holds.
    AMemo->setFocus();
    AMemo->moveCursor(QTextCursor::End);
    const QStringList lines = AText.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        // Line breaks are sent as Return key presses rather than inserted, so the editor handles
        // them as typed input; a saved "\n" comes back from the table as "\r\n".
        if (i > 0) QTest::keyClick(AMemo, Qt::Key_Return);
        AMemo->insertPlainText(lines[i]);
    }
}
} // namespace

// QObject carries the QtTest slots; TDbFixture supplies dm, whose dbMain the helpers below query.
class TestSchMDay : public QObject, public TDbFixture {
    Q_OBJECT

    QString scalar(const QString& sql) { return UF_Scalar(dm->dbMain, sql); }
    // Joins the three columns with '|' so one compare checks them all; "||0" means both texts
    // empty and off_yn 0.
    QString row(const QString& gbn, const QString& md) {
        return scalar(QStringLiteral("SELECT cont || '|' || cont_leap || '|' || off_yn FROM "
                                     "pims_hday WHERE gbn = '%1' AND md = '%2'")
                          .arg(gbn, md));
    }
    // Tests expect this value to change on a successful save and to stay put when the save is
    // refused.
    QString stamp() {
        return scalar("SELECT s_value FROM pims_env WHERE gbn = 0 AND base_code = 0");
    }
    // Aborts any UPDATE of pims_hday that sets cont to the given text; the RAISE message is what
    // the tests look for in the error's detail. It fires only on UPDATE, so the tests that use it
    // need the dialog to write by updating rows.
    void refuseText(const QString& text) {
        dm->dbMain.ExecSQL(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON pims_hday WHEN "
                                          "NEW.cont = '%1' BEGIN SELECT RAISE(ABORT, 'refused "
                                          "by the test'); END")
                               .arg(text));
    }

    // Shows the dialog for a set, lets ADriver work it, returns r_OK.
    bool run(const QString& gbn, TScriptedUi& ui, std::function<void(TdlgSchMDay*)> ADriver) {
        // Ownership stays here: the dialog is deleted only after r_OK has been read from it.
        auto* dlg = new TdlgSchMDay;
        dlg->d_Gbn = gbn;
        // The lambda captures dlg and ADriver by reference; that is sound because UF_ExecModal
        // does not return until the dialog is closed. Its return value is the dialog's own result.
        ui.onModal([&](QDialog*) {
            ADriver(dlg);
            return dlg->result();
        });
        UF_ExecModal(dlg);
        // r_OK, not the modal result, is what the tests treat as "something was saved".
        const bool ok = dlg->r_OK;
        delete dlg;
        return ok;
    }

private slots:
    // Each test starts from a freshly opened database and the same clock, so rows written by one
    // test are not seen by the next.
    void init() {
        UP_OpenDb();
        UP_SetNow(kNow);
    }
    void cleanup() { UP_CloseDb(); }

    // Input is an "MMDD" string; a null QVariant must give an empty name. "0229" is accepted
    // because no year is involved.
    void mdayName_data() {
        QTest::addColumn<QVariant>("md");
        QTest::addColumn<QString>("name");
        QTest::newRow("0105") << QVariant(QStringLiteral("0105")) << QStringLiteral("1월 5일");
        QTest::newRow("1231") << QVariant(QStringLiteral("1231")) << QStringLiteral("12월 31일");
        QTest::newRow("0229") << QVariant(QStringLiteral("0229")) << QStringLiteral("2월 29일");
        QTest::newRow("null") << QVariant() << QString();
    }
    void mdayName() {
        QFETCH(QVariant, md);
        QFETCH(QString, name);
        QCOMPARE(UF_MDayName(md), name);
    }

    // One card per row of the month: solar February has 0229, lunar months have 30 days.
    void monthList_data() {
        QTest::addColumn<QString>("gbn");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("cards");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("leapShown");
        const QString solar = QStringLiteral("양력 기념일 관리");
        const QString lunar = QStringLiteral("음력 기념일 관리");
        QTest::newRow("solar 1월") << "+" << 0 << 31 << "1월 31일" << solar << false;
        QTest::newRow("solar 2월") << "+" << 1 << 29 << "2월 29일" << solar << false;
        QTest::newRow("solar 4월") << "+" << 3 << 30 << "4월 30일" << solar << false;
        QTest::newRow("lunar 2월") << "-" << 1 << 30 << "2월 30일" << lunar << true;
        QTest::newRow("lunar 12월") << "-" << 11 << 30 << "12월 30일" << lunar << true;
    }
    void monthList() {
        QFETCH(QString, gbn);
        QFETCH(int, month);
        QFETCH(int, cards);
        QFETCH(QString, last);
        QFETCH(QString, caption);
        QFETCH(bool, leapShown);
        TScriptedUi ui;
        run(gbn, ui, [&](TdlgSchMDay* d) {
            QCOMPARE(d->windowTitle(), caption);
            QCOMPARE(d->cbxMonth->currentText(), QStringLiteral("1월")); // always opens on January
            d->cbxMonth->setCurrentIndex(month);
            QCOMPARE(d->u_Cards.size(), cards);
            // The first card's label is built from month + 1 to match the zero-based index.
            QCOMPARE(d->u_Cards.first()->lbMd->text(), QStringLiteral("%1월 1일").arg(month + 1));
            QCOMPARE(d->u_Cards.last()->lbMd->text(), last);
            // isVisibleTo(d) checks visibility within the dialog, so it holds even while the
            // driver runs before the dialog is painted.
            QVERIFY(d->u_Cards.last()->isVisibleTo(d));
            QCOMPARE(d->u_Cards.first()->memLeap->isVisibleTo(d), leapShown);
            QCOMPARE(d->u_Cards.first()->lbCont->isVisibleTo(d), leapShown);
            // lbEmpty must stay hidden whenever the month has cards.
            QVERIFY(d->lbEmpty->isHidden());
            d->close();
        });
        // No message may appear that the test did not announce.
        QVERIFY(ui.unexpected.isEmpty());
    }

    // The holidays delivered with the database show on their cards.
    void deliveredHolidays() {
        TScriptedUi ui;
        run("+", ui, [&](TdlgSchMDay* d) {
            TMDayCard* newYear = d->u_Cards.first();
            // The first card of the solar set is "0101"; its memo must show the text stored with
            // the database.
            QCOMPARE(newYear->memCont->toPlainText(),
                     scalar("SELECT cont FROM pims_hday WHERE gbn = '+' AND md = '0101'"));
            // The check box mirrors off_yn: checked exactly when the joined row ends in "|1".
            QCOMPARE(newYear->ckxOff->isChecked(), row("+", "0101").endsWith(QStringLiteral("|1")));
            d->close();
        });
    }

    // ◀ and ▶ stop at the ends of the year.
    void monthButtons_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("shown");
        QTest::newRow("▶ on 12월 stays") << 11 << 1 << 11;
        QTest::newRow("◀ on 1월 stays") << 0 << -1 << 0;
        QTest::newRow("▶ on 3월") << 2 << 1 << 3;
        QTest::newRow("◀ on 6월") << 5 << -1 << 4;
    }
    void monthButtons() {
        QFETCH(int, start);
        QFETCH(int, delta);
        QFETCH(int, shown);
        TScriptedUi ui;
        run("+", ui, [&](TdlgSchMDay* d) {
            d->cbxMonth->setCurrentIndex(start);
            QTest::mouseClick(delta > 0 ? d->btnNextMonth : d->btnPreMonth, Qt::LeftButton);
            QCOMPARE(d->cbxMonth->currentIndex(), shown);
            QCOMPARE(d->u_Cards.first()->lbMd->text(), QStringLiteral("%1월 1일").arg(shown + 1));
            QVERIFY(d->Tag == 1); // the card grid took the focus
            d->close();
        });
    }

    // Edits are kept until closing, which saves them without a word.
    void editsSavedOnClose_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("닫기") << "button";
        QTest::newRow("Alt+X") << "altx";
        QTest::newRow("Esc") << "esc";
    }
    void editsSavedOnClose() {
        QFETCH(QString, how);
        const QString before = stamp();
        TScriptedUi ui;
        const bool ok = run("-", ui, [&](TdlgSchMDay* d) {
            // Lunar index 3; card 14 is day 15 and so row "0415", card 2 is row "0403".
            d->cbxMonth->setCurrentIndex(3); // lunar 4월
            type(d->u_Cards[14]->memCont, QStringLiteral("석가탄신일\n가족 모임"));
            d->u_Cards[14]->ckxOff->click();
            type(d->u_Cards[14]->memLeap, QStringLiteral("윤사월"));
            // This memo keeps the focus, so its text must still be saved although the card was
            // never left.
            type(d->u_Cards[2]->memCont, QStringLiteral("still typing")); // card left in edit
            QCOMPARE(row("-", "0415"), QStringLiteral("||0"));            // held, not written yet
            if (how == "button")
                QTest::mouseClick(d->btnClose, Qt::LeftButton);
            else if (how == "altx")
                QTest::keyClick(d->u_Cards[2]->memCont, Qt::Key_X, Qt::AltModifier);
            else
                QTest::keyClick(d->u_Cards[2]->memCont, Qt::Key_Escape);
            QTRY_VERIFY(!d->isVisible()); // a mnemonic presses its button a moment later
        });
        QVERIFY(ok);
        // ui.shown holds only the dialog's own modal request; a confirmation would add a second
        // entry.
        QVERIFY(ui.shown.size() == 1); // the dialog itself, no message
        // Return key presses are stored as "\r\n"; ckxOff->click() turned off_yn into 1.
        QCOMPARE(row("-", "0415"), QStringLiteral("석가탄신일\r\n가족 모임|윤사월|1"));
        QCOMPARE(row("-", "0403"), QStringLiteral("still typing||0"));
        QVERIFY(stamp() != before);
        QCOMPARE(stamp(), QStringLiteral("2026-05-04 10:20:30.000"));
    }

    // Saving on demand confirms; nothing to save says nothing and leaves r_OK alone.
    void saveWithMessage_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("edit");
        QTest::newRow("Ctrl+S") << "ctrls" << true;
        QTest::newRow("저장") << "button" << true;
        QTest::newRow("저장, nothing changed") << "button" << false;
    }
    void saveWithMessage() {
        QFETCH(QString, how);
        QFETCH(bool, edit);
        TScriptedUi ui;
        if (edit) ui.expectInfo(kSaved);
        bool okAfterSave = false;
        const bool ok = run("+", ui, [&](TdlgSchMDay* d) {
            if (edit) type(d->u_Cards[9]->memCont, QStringLiteral("결혼기념일"));
            if (how == "ctrls")
                QTest::keyClick(d->u_Cards[9]->memCont, Qt::Key_S, Qt::ControlModifier);
            else
                QTest::mouseClick(d->btnSave, Qt::LeftButton);
            okAfterSave = d->r_OK;
            QCOMPARE(ui.texts(TUiRequest::Info), edit ? QStringList{kSaved} : QStringList{});
            if (edit) QCOMPARE(row("+", "0110"), QStringLiteral("결혼기념일||0"));
            d->close();
        });
        // r_OK is checked both right after the save and after closing, so closing must neither set
        // nor clear it.
        QCOMPARE(okAfterSave, edit);
        QCOMPARE(ok, edit);
        QCOMPARE(ui.texts(TUiRequest::Info).size(), edit ? 1 : 0); // closing adds none
    }

    // Another month replaces the cards only after the shown month's edits are stored.
    void monthChangeSavesFirst() {
        TScriptedUi ui;
        const bool ok = run("+", ui, [&](TdlgSchMDay* d) {
            type(d->u_Cards[19]->memCont, QStringLiteral("A"));
            QTest::mouseClick(d->btnNextMonth, Qt::LeftButton);
            QCOMPARE(row("+", "0120"), QStringLiteral("A||0"));
            type(d->u_Cards[0]->memCont, QStringLiteral("B"));
            d->cbxMonth->setCurrentIndex(6);
            QCOMPARE(row("+", "0201"), QStringLiteral("B||0"));
            // Saving on a month change sets r_OK even though no confirmation is shown.
            QVERIFY(d->r_OK);
            d->close();
        });
        QVERIFY(ok);
        QVERIFY(ui.texts(TUiRequest::Info).isEmpty());
    }

    // A refused save rolls back, reports, keeps the edits and the month, and
    // closing asks before it lets them go.
    void saveErrorKeepsEdits() {
        refuseText(QStringLiteral("bad"));
        const QString before = stamp();
        TScriptedUi ui;
        ui.answerNo();
        for (int i = 0; i < 3; ++i)
            ui.expectError(QStringLiteral("refused by the test"));
        ui.expectInfo(kSaved);
        const bool ok = run("+", ui, [&](TdlgSchMDay* d) {
            type(d->u_Cards[9]->memCont, QStringLiteral("good"));
            // Card 10 is row "0111", the one the trigger refuses; the "good" edit on row "0110"
            // goes into the same save.
            type(d->u_Cards[10]->memCont, QStringLiteral("bad"));
            QTest::mouseClick(d->btnSave, Qt::LeftButton);
            QCOMPARE(ui.texts(TUiRequest::Error), QStringList{kSaveError});
            QVERIFY(ui.shown.last().detail.contains(QStringLiteral("refused by the test")));
            QVERIFY(!d->r_OK);
            QVERIFY(ui.texts(TUiRequest::Info).isEmpty());
            // Row "0110" holding no text shows that the refused row took the other row's update
            // down with it.
            QCOMPARE(row("+", "0110"), QStringLiteral("||0")); // rolled back together
            QCOMPARE(stamp(), before);

            QTest::mouseClick(d->btnNextMonth, Qt::LeftButton); // the month stays
            QCOMPARE(ui.texts(TUiRequest::Error).size(), 2);
            QCOMPARE(d->cbxMonth->currentIndex(), 0);
            QCOMPARE(d->u_Cards[10]->memCont->toPlainText(), QStringLiteral("bad"));

            // close() tries to save, fails, and asks before dropping the edits; the queued "No"
            // keeps the dialog open.
            d->close(); // fails again; "No" keeps the dialog open
            QCOMPARE(ui.texts(TUiRequest::Error).size(), 3);
            QCOMPARE(ui.texts(TUiRequest::YesNo).size(), 1);
            QVERIFY(d->isVisible());

            // Once the trigger is gone, the same pending edits save together and the confirmation
            // follows.
            dm->dbMain.ExecSQL(QStringLiteral("DROP TRIGGER refuse"));
            QTest::keyClick(d->u_Cards[10]->memCont, Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(ui.texts(TUiRequest::Info), QStringList{kSaved});
            d->close();
            QVERIFY(!d->isVisible());
        });
        QVERIFY(ok);
        QVERIFY(ui.unexpected.isEmpty());
        QCOMPARE(row("+", "0110"), QStringLiteral("good||0"));
        QCOMPARE(row("+", "0111"), QStringLiteral("bad||0"));
    }

    // "Yes" after a failed save on closing lets the edits go.
    void closeWithoutSaving() {
        refuseText(QStringLiteral("bad"));
        TScriptedUi ui;
        ui.expectError(QStringLiteral("refused by the test"));
        ui.answerYes();
        const bool ok = run("+", ui, [&](TdlgSchMDay* d) {
            type(d->u_Cards[4]->memCont, QStringLiteral("bad"));
            d->close();
            QVERIFY(!d->isVisible());
        });
        QVERIFY(!ok);
        QCOMPARE(ui.texts(TUiRequest::YesNo).size(), 1);
        QCOMPARE(row("+", "0105"), QStringLiteral("||0"));
    }
};

// QTEST_MAIN supplies main(); the .moc include is needed because a Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestSchMDay)
#include "test_schmday.moc"
