/*
 * Drives the batch schedule dialog TdlgSchBatch through TScriptedUi and checks what it leaves in
 * the database. Each test starts from init() with an opened database, the clock fixed at kNow and
 * an empty pims_sch. run() then shows the dialog modally, lets a lambda set its controls and press
 * OK, and returns r_OK. Results are read back with SQL: rows() and dates() flatten pims_sch into
 * ordered strings, stamp() reads the pims_env value a written run changes, and ui records every
 * question and message the dialog showed.
 */
#include "core/ColorDlg.h"
#include "core/MainDM.h"
#include "core/lib/Clock.h"
#include "schedule/SchBatchDlg.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <functional>

namespace {
// A fixed clock makes the defaults predictable: year 2026, month 5 and today's date, as
// shownAsToday checks.
const QDateTime kNow(QDate(2026, 5, 4), QTime(10, 20, 30));
// The confirmation questions of register and delete mode; comparing against a one-element list
// also proves a run asked exactly once.
const QString kAskReg = QStringLiteral("해당 기간의 일정을 일괄 등록하시겠습니까?");
const QString kAskDel = QStringLiteral("해당 기간의 일정에서 해당 내용을 일괄 삭제하시겠습니까?");
constexpr int kRed = 255, kBlue = 16711680, kWhite = 16777215;

// The month controls: from (AFromYear, AFromMonth) to (AToYear, AToMonth).
void months(TdlgSchBatch* d, int AFromYear, int AFromMonth, int AToYear, int AToMonth) {
    // Index 1 of cbxType is the month mode, whose panel shownAsToday finds visible by default; the
    // month combos hold January at index 0.
    d->cbxType->setCurrentIndex(1);
    d->edFrom->setValue(AFromYear);
    d->cbxFrom->setCurrentIndex(AFromMonth - 1);
    d->edTo->setValue(AToYear);
    d->cbxTo->setCurrentIndex(AToMonth - 1);
}
} // namespace

class TestSchBatch : public QObject, public TDbFixture {
    Q_OBJECT

    QString scalar(const QString& sql) { return UF_Scalar(dm->dbMain, sql); }
    // "date=cont|colour" of every day schedule, in date order.
    QString rows() {
        // Line breaks inside cont become '/', so the text 기存, CRLF, 회의, CRLF in blue reads
        // 2013-05-06=기존/회의/|16711680.
        return scalar(QStringLiteral(
            "SELECT group_concat(r, ' ; ') FROM (SELECT sch_date || '=' || "
            "replace(cont, char(13, 10), '/') || '|' || bg_color AS r FROM pims_sch ORDER BY "
            "sch_date)"));
    }
    QString dates() {
        return scalar(QStringLiteral("SELECT group_concat(sch_date, ',') FROM (SELECT sch_date "
                                     "FROM pims_sch ORDER BY sch_date)"));
    }
    // The pims_env row with gbn 0 and base_code 0; registerDays and refusedApply compare it before
    // and after a run to see whether anything was written.
    QString stamp() {
        return scalar(
            QStringLiteral("SELECT s_value FROM pims_env WHERE gbn = 0 AND base_code = 0"));
    }
    // Writes a day straight into pims_sch, bypassing the dialog, so a run has existing text to
    // work on.
    void put(const QString& date, const QString& cont, int color) {
        dm->dbMain.ExecSQL(QStringLiteral("INSERT INTO pims_sch (sch_date, cont, bg_color) VALUES "
                                          "('%1', '%2', %3)")
                               .arg(date, cont)
                               .arg(color));
    }

    // Shows the dialog in the given mode, lets ADriver work it, returns r_OK.
    bool run(bool isReg, TScriptedUi& ui, std::function<void(TdlgSchBatch*)> ADriver) {
        // The onModal callback runs while the dialog is modal: the driver works it, a dialog still
        // open afterwards is rejected so UF_ExecModal returns, and its result becomes the modal
        // outcome. r_OK is read only after the dialog has closed.
        TdlgSchBatch dlg;
        dlg.d_IsReg = isReg;
        ui.onModal([&](QDialog*) {
            ADriver(&dlg);
            if (dlg.isVisible()) dlg.reject();
            return dlg.result();
        });
        UF_ExecModal(&dlg);
        return dlg.r_OK;
    }

private slots:
    void init() {
        UP_OpenDb();
        UP_SetNow(kNow);
        dm->dbMain.ExecSQL(QStringLiteral("DELETE FROM pims_sch"));
    }
    void cleanup() { UP_CloseDb(); }

    void shownAsToday() {
        TScriptedUi ui;
        run(true, ui, [&](TdlgSchBatch* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("일정 일괄 등록"));
            QCOMPARE(d->cbxType->currentText(), QStringLiteral("월별"));
            QVERIFY(d->pnMonth->isVisible() && !d->pnDate->isVisible());
            QCOMPARE(d->edFrom->value(), 2026);
            QCOMPARE(d->cbxTo->currentText(), QStringLiteral("5월"));
            QCOMPARE(d->dteFrom->date(), kNow.date());
            // Eight entries in the weekday list, with Monday at index 2; the other tests pick
            // Monday by that index.
            QCOMPARE(d->cbxValue->count(), 8);
            QCOMPARE(d->cbxValue->itemText(2), QStringLiteral("월요일"));
            // by day of month: 1..31, in the place of the week list
            d->cbxSet->setCurrentIndex(1);
            QVERIFY(!d->cbxTerm->isVisible());
            QCOMPARE(d->cbxValue->count(), 32);
            QCOMPARE(d->cbxValue->itemText(31), QStringLiteral("31일"));
            QCOMPARE(d->cbxValue->pos(), d->cbxTerm->pos());
            QCOMPARE(d->cbxValue->currentIndex(), 0);
            d->cbxType->setCurrentIndex(0);
            QVERIFY(d->pnDate->isVisible() && !d->pnMonth->isVisible());
            QVERIFY(d->cbxOverwrite->isVisible() && d->itmChgBG->isVisible());
        });
    }

    // set 0 picks a weekday and set 1 a day of the month; value indexes cbxValue. As the rows
    // show, term 1 with Monday selects no day of May 2013 and term 2 only the 6th; in the last row
    // months without a 31st are skipped, leaving May, July, August, October and December.
    void registerDays_data() {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("term");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("toMonth");
        QTest::addColumn<QString>("expected");
        QTest::newRow("every Monday of May 2013")
            << 0 << 0 << 2 << 5 << "2013-05-06,2013-05-13,2013-05-20,2013-05-27";
        QTest::newRow("첫째 Monday selects nothing") << 0 << 1 << 2 << 5 << "";
        QTest::newRow("둘째 Monday") << 0 << 2 << 2 << 5 << "2013-05-06";
        QTest::newRow("day 31 over the year from May")
            << 1 << 0 << 31 << 12 << "2013-05-31,2013-07-31,2013-08-31,2013-10-31,2013-12-31";
    }
    void registerDays() {
        QFETCH(int, set);
        QFETCH(int, term);
        QFETCH(int, value);
        QFETCH(int, toMonth);
        QFETCH(QString, expected);
        const QString before = stamp();
        TScriptedUi ui;
        ui.answerYes();
        const bool ok = run(true, ui, [&](TdlgSchBatch* d) {
            months(d, 2013, 5, 2013, toMonth);
            d->cbxSet->setCurrentIndex(set);
            d->cbxTerm->setCurrentIndex(term);
            d->cbxValue->setCurrentIndex(value);
            d->memCont->setPlainText(QStringLiteral("회의"));
            QTest::mouseClick(d->btnOK, Qt::LeftButton);
            QVERIFY(!d->isVisible()); // a confirmed run closes the dialog
        });
        QVERIFY(ok);
        QCOMPARE(ui.texts(TUiRequest::YesNo), QStringList{kAskReg});
        QCOMPARE(dates(), expected);
        // A run that selects no day writes nothing, so stamp and content are checked only when a
        // date was expected; untouched colour settings store the text with a trailing CRLF and
        // white.
        if (!expected.isEmpty()) {
            QVERIFY(stamp() != before);
            QCOMPARE(scalar("SELECT cont || '|' || bg_color FROM pims_sch LIMIT 1"),
                     QStringLiteral("회의\r\n|%1").arg(kWhite));
        }
    }

    // A new day always takes the memo's colour; an existing one only when asked to.
    void colours_data() {
        QTest::addColumn<int>("overwrite");
        QTest::addColumn<int>("colour");
        QTest::addColumn<QString>("expected");
        QTest::newRow("append, keep colours")
            << 0 << 0
            << QStringLiteral("2013-05-06=기존/회의/|%1 ; 2013-05-13=회의/|%2")
                   .arg(kBlue)
                   .arg(kRed);
        QTest::newRow("replace, new colours")
            << 1 << 1 << QStringLiteral("2013-05-06=회의/|%1 ; 2013-05-13=회의/|%1").arg(kRed);
    }
    void colours() {
        QFETCH(int, overwrite);
        QFETCH(int, colour);
        QFETCH(QString, expected);
        put("2013-05-06", "기존", kBlue);
        TScriptedUi ui;
        ui.answerYes();
        QVERIFY(run(true, ui, [&](TdlgSchBatch* d) {
            d->cbxType->setCurrentIndex(0);
            d->dteFrom->setDate(QDate(2013, 5, 6));
            d->dteTo->setDate(QDate(2013, 5, 13));
            d->cbxValue->setCurrentIndex(2);
            d->cbxOverwrite->setCurrentIndex(overwrite);
            d->cbxColor->setCurrentIndex(colour);
            d->memCont->setPlainText(QStringLiteral("회의"));
            // the memo's colour comes from the picker of its popup menu
            ui.onModal([](QDialog* picker) {
                auto* p = static_cast<TdlgGetColor*>(picker);
                p->cbxColor->SetColorValue(kRed);
                p->btnOKClick();
                return p->result();
            });
            d->itmChgBG->trigger();
            QCOMPARE(UF_ColorToInt(d->MemoColor()), kRed);
            d->btnOKClick();
        }));
        QCOMPARE(rows(), expected);
    }

    void deleteText() {
        put("2013-05-06", "회의\r\n", kBlue);
        put("2013-05-13", "주간회의\r\n점심", kWhite);
        put("2013-05-14", "회의", kWhite); // a Tuesday: not selected
        put("2013-05-20", "점심", kRed);
        TScriptedUi ui;
        ui.answerYes();
        QVERIFY(run(false, ui, [&](TdlgSchBatch* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("일정 일괄 삭제"));
            QCOMPARE(d->btnOK->text(), QStringLiteral("일괄삭제(&O)"));
            QVERIFY(!d->cbxOverwrite->isVisible() && !d->cbxColor->isVisible());
            QVERIFY(!d->itmChgBG->isVisible());
            // In delete mode the schedule group is laid out at 141 pixels high, with the overwrite
            // and colour controls hidden.
            QCOMPARE(d->gxSchedule->height(), 141);
            months(d, 2013, 5, 2013, 5);
            d->cbxValue->setCurrentIndex(2);
            d->memCont->setPlainText(QStringLiteral("회의\n"));
            d->btnOKClick();
        }));
        QCOMPARE(ui.texts(TUiRequest::YesNo), QStringList{kAskDel});
        // Only Mondays change: 2013-05-06 held just 회의 and a CRLF, ends empty and is gone;
        // 2013-05-13 loses 회의 from inside 주간회의 but keeps its line break and 점심; the Tuesday and
        // the Monday without the text stay, and no colour changes.
        QCOMPARE(rows(), QStringLiteral("2013-05-13=주간/점심|%1 ; 2013-05-14=회의|%1 ; "
                                        "2013-05-20=점심|%2")
                             .arg(kWhite)
                             .arg(kRed));
    }

    // An empty memo asks nothing; No keeps the dialog; neither changes anything.
    void nothingAsked() {
        put("2013-05-06", "기존", kBlue);
        const QString before = rows();
        TScriptedUi ui;
        ui.answerNo();
        QVERIFY(!run(true, ui, [&](TdlgSchBatch* d) {
            months(d, 2013, 5, 2013, 5);
            // Text of only spaces and line breaks counts as empty: no question is asked and the
            // dialog stays open.
            d->memCont->setPlainText(QStringLiteral("  \n "));
            d->btnOKClick();
            QVERIFY(ui.texts(TUiRequest::YesNo).isEmpty());
            d->memCont->setPlainText(QStringLiteral("회의"));
            // With text present the question is asked; the queued No keeps the dialog open and
            // nothing is written.
            d->btnOKClick();
            QCOMPARE(ui.texts(TUiRequest::YesNo), QStringList{kAskReg});
            QVERIFY(d->isVisible());
        }));
        QCOMPARE(rows(), before);
    }

    // A refused run changes nothing, says why and keeps the text for another try.
    void refusedApply() {
        put("2013-05-06", "기존", kBlue);
        const QString before = rows();
        const QString stampBefore = stamp();
        // The trigger aborts every insert into pims_sch, so the register run fails inside the
        // database.
        dm->dbMain.ExecSQL(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON pims_sch BEGIN "
                                          "SELECT RAISE(ABORT, 'refused'); END"));
        // The queued answers are used in turn: Yes to the first confirmation, No to the question
        // Esc raises, Yes to the confirmation after the trigger is dropped.
        TScriptedUi ui;
        ui.answerYes();
        ui.answerNo(); // leave without the text?
        ui.answerYes();
        ui.expectError(QStringLiteral("refused"));
        QVERIFY(run(true, ui, [&](TdlgSchBatch* d) {
            months(d, 2013, 5, 2013, 5);
            d->cbxValue->setCurrentIndex(2);
            d->memCont->setPlainText(QStringLiteral("회의"));
            d->btnOKClick();
            QCOMPARE(ui.texts(TUiRequest::Error),
                     QStringList{QStringLiteral("처리도중 오류가 발생하였습니다!")});
            QVERIFY(ui.shown.last().detail.contains(QStringLiteral("refused")));
            QVERIFY(d->isVisible());
            QVERIFY(!d->r_OK);
            QCOMPARE(d->memCont->toPlainText(), QStringLiteral("회의"));
            QCOMPARE(rows(), before);
            QCOMPARE(stamp(), stampBefore);
            // No open transaction, with rows and stamp unchanged, shows the failed run was undone
            // as a whole.
            QVERIFY(!dm->dbMain.InTransaction());
            // Esc asks before the unapplied text goes; No stays
            QTest::keyClick(d->memCont, Qt::Key_Escape);
            QCOMPARE(ui.texts(TUiRequest::YesNo).last(), C_CloseUnsavedText);
            QVERIFY(d->isVisible());
            QCOMPARE(d->memCont->toPlainText(), QStringLiteral("회의"));
            // once the database takes it, the same run goes through
            dm->dbMain.ExecSQL(QStringLiteral("DROP TRIGGER refuse"));
            d->btnOKClick();
            QVERIFY(!d->isVisible());
        }));
        QCOMPARE(dates(), QStringLiteral("2013-05-06,2013-05-13,2013-05-20,2013-05-27"));
        // The existing day gains a CRLF before the appended text: 기존 becomes 기존, CRLF, 회의, CRLF.
        QCOMPARE(scalar("SELECT cont FROM pims_sch WHERE sch_date = '2013-05-06'"),
                 QStringLiteral("기존\r\n회의\r\n"));
    }
};

// The moc include is needed because the Q_OBJECT test class is declared in this .cpp file.
QTEST_MAIN(TestSchBatch)
#include "test_schbatch.moc"
