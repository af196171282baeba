/*
 * Tests the saving of cached query changes, through three layers. TTransaction either begins its
 * own transaction or joins an open one. UF_SaveCached applies several queries and then a stamp
 * update. The window-level saves report a failure in one error box. Refusals come from SQLite
 * triggers that RAISE on the stamp row or on inserts, and TScriptedUi answers the dialogs with a
 * preset code and records each one shown. Each test checks both what reached the file and that
 * every query's changes stay pending after a failure, so that a later save can store them.
 */
#include "core/AppInit.h"
#include "core/ErrorReport.h"
#include "core/MainDM.h"
#include "core/WindowSave.h"
#include "core/db/CachedSave.h"
#include "core/db/Transaction.h"
#include "core/lib/LarkLib.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"

#include <QTest>
#include <memory>

namespace {

// Aborts any update of the pims_env row with gbn 0 and base_code 0, the row stampValue reads. A
// save that reaches its stamp step then fails with 'stamp refused'.
const char* const kRefuseStamp = "CREATE TRIGGER refuse_stamp BEFORE UPDATE ON pims_env "
                                 "WHEN OLD.gbn = 0 AND OLD.base_code = 0 "
                                 "BEGIN SELECT RAISE(ABORT, 'stamp refused'); END";

// Two queries of one window: the schedule of days and the month notes.
struct TTwoQueries {
    // Both queries open at construction. ym gets only a select and an insert statement, which is
    // all that these tests use of it.
    explicit TTwoQueries(TDatabase* ADb) : sch(ADb), ym(ADb) {
        sch.SQL = {"SELECT sch_date, cont, bg_color FROM pims_sch ORDER BY sch_date"};
        sch.InsertSQL = {"INSERT INTO pims_sch (sch_date, cont, bg_color) "
                         "VALUES (:sch_date, :cont, :bg_color)"};
        sch.UpdateSQL = {"UPDATE pims_sch SET cont = :cont WHERE sch_date = :Old_sch_date"};
        sch.DeleteSQL = {"DELETE FROM pims_sch WHERE sch_date = :Old_sch_date"};
        ym.SQL = {"SELECT ym, cont FROM pims_schym ORDER BY ym"};
        ym.InsertSQL = {"INSERT INTO pims_schym (ym, cont) VALUES (:ym, :cont)"};
        sch.Open();
        ym.Open();
    }
    void addDay(const QString& ADate, const QString& AText) {
        sch.Append();
        sch.FieldByName("sch_date").SetValue(QDate::fromString(ADate, Qt::ISODate));
        sch.FieldByName("cont").SetValue(AText);
        sch.FieldByName("bg_color").SetValue(16777215);
        sch.Post();
    }
    void addMonth(const QString& AYm, const QString& AText) {
        ym.Append();
        ym.FieldByName("ym").SetValue(AYm);
        ym.FieldByName("cont").SetValue(AText);
        // left in insert mode: the save posts it
    }
    TQuery sch, ym;
};

} // namespace

// TDbFixture supplies dm and inst. init and cleanup open and close the database around every test.
class TestSave : public QObject, public TDbFixture {
    Q_OBJECT

    QString scalar(const QString& ASQL) { return UF_Scalar(dm->dbMain, ASQL); }
    TDatabase& db() { return dm->dbMain; }
    // The stamp step handed to each save. The tests show that a successful save changes the row
    // stampValue reads, and kRefuseStamp makes this step fail.
    std::function<void()> stamp() {
        return [this] { dm->UP_UpdateDateTime(nullptr); };
    }
    QString stampValue() {
        return scalar("SELECT s_value FROM pims_env WHERE gbn = 0 AND base_code = 0");
    }

private slots:
    void init() { UP_OpenDb(); }
    void cleanup() { UP_CloseDb(); }

    // Begun here: committed by Commit, rolled back when left without it.
    void transactionOfItsOwn() {
        {
            // No transaction is open yet, so this unit begins its own. Joined is false, and Commit
            // ends the transaction.
            TTransaction tx(db());
            QVERIFY(!tx.Joined());
            db().ExecSQL("INSERT INTO pims_sch (sch_date, cont) VALUES ('2026-05-01', 'kept')");
            tx.Commit();
        }
        QVERIFY(!db().InTransaction());
        try {
            TTransaction tx(db());
            db().ExecSQL("INSERT INTO pims_sch (sch_date, cont) VALUES ('2026-05-02', 'lost')");
            // This insert repeats the date 2026-05-01 and throws, so Commit is never reached.
            // Leaving the scope rolls back, which removes 'lost' as well and closes the
            // transaction.
            db().ExecSQL("INSERT INTO pims_sch (sch_date, cont) VALUES ('2026-05-01', 'dup')");
            tx.Commit();
            QFAIL("the duplicate key was taken");
        } catch (const EDbError&) {
        }
        QVERIFY(!db().InTransaction());
        QCOMPARE(scalar("SELECT group_concat(cont) FROM pims_sch"), QStringLiteral("kept"));
    }

    // Joined: the caller's transaction stays open and the caller's; a failure
    // undoes only the work of the unit, nested units included.
    void transactionJoinsTheCallers() {
        // The caller begins the transaction, so the units below only join it.
        db().StartTransaction();
        db().ExecSQL("INSERT INTO pims_sch (sch_date, cont) VALUES ('2026-05-01', 'caller')");
        {
            TTransaction outer(db());
            QVERIFY(outer.Joined());
            db().ExecSQL("INSERT INTO pims_sch (sch_date, cont) VALUES ('2026-05-02', 'outer')");
            {
                TTransaction inner(db());
                db().ExecSQL(
                    "INSERT INTO pims_sch (sch_date, cont) VALUES ('2026-05-03', 'inner')");
                // left without Commit
            }
            // The inner unit was left without Commit, which undid only its own insert. The
            // caller's row, outer's row and the transaction all remain.
            QVERIFY(db().InTransaction());
            outer.Commit();
        }
        QVERIFY(db().InTransaction());
        QCOMPARE(scalar("SELECT group_concat(cont) FROM (SELECT cont FROM pims_sch ORDER BY 1)"),
                 QStringLiteral("caller,outer"));
        {
            // A joined unit left without Commit undoes its update, so every row keeps its
            // contents.
            TTransaction failed(db());
            db().ExecSQL("UPDATE pims_sch SET cont = 'changed'");
        }
        QCOMPARE(scalar("SELECT group_concat(cont) FROM (SELECT cont FROM pims_sch ORDER BY 1)"),
                 QStringLiteral("caller,outer"));
        // The caller's rollback then removes everything, including what outer committed into it.
        db().Rollback();
        QCOMPARE(scalar("SELECT COUNT(*) FROM pims_sch"), QStringLiteral("0"));
    }

    // Every way a save can be refused: nothing reaches the file, every change
    // of every query stays pending, and the next save stores all of it.
    void refusedSaveKeepsEverything_data() {
        QTest::addColumn<QString>("trigger");
        // Four places to fail: the stamp, the first query's insert, the second query's insert, and
        // a RAISE(ROLLBACK) that ends the whole transaction from inside the trigger.
        QTest::newRow("stamp") << kRefuseStamp;
        QTest::newRow("first query") << "CREATE TRIGGER refuse BEFORE INSERT ON pims_sch "
                                        "BEGIN SELECT RAISE(ABORT, 'day refused'); END";
        QTest::newRow("second query") << "CREATE TRIGGER refuse BEFORE INSERT ON pims_schym "
                                         "BEGIN SELECT RAISE(ABORT, 'month refused'); END";
        QTest::newRow("whole transaction") << "CREATE TRIGGER refuse BEFORE INSERT ON pims_schym "
                                              "BEGIN SELECT RAISE(ROLLBACK, 'all refused'); END";
    }
    void refusedSaveKeepsEverything() {
        QFETCH(QString, trigger);
        const QString before = stampValue();
        db().ExecSQL(trigger);
        TTwoQueries w(&db());
        w.addDay("2026-05-01", "first");
        w.addDay("2026-05-02", "second");
        w.addMonth("202605", "month");
        QString error;
        // The save fails, and the error text carries the trigger's message, which contains
        // 'refused' in every row.
        QCOMPARE(UF_SaveCached(db(), {&w.sch, &w.ym}, stamp(), error), TSaveResult::Failed);
        QVERIFY(error.contains("refused"));
        // Even when RAISE(ROLLBACK) has ended the transaction itself, none is left open
        // afterwards.
        QVERIFY(!db().InTransaction());
        QCOMPARE(scalar("SELECT COUNT(*) FROM pims_sch"), QStringLiteral("0"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM pims_schym"), QStringLiteral("0"));
        QCOMPARE(stampValue(), before);
        // Both queries keep their changes, including ym's row that was left in insert mode. The
        // two appended days also stay in the query.
        QVERIFY(w.sch.UpdatesPending());
        QVERIFY(w.ym.UpdatesPending());
        QCOMPARE(w.sch.RecordCount(), 2);

        // section(' ', 2, 2) takes the third word of the CREATE TRIGGER text, which is the trigger
        // name: refuse_stamp or refuse.
        db().ExecSQL("DROP TRIGGER " + trigger.section(' ', 2, 2));
        QCOMPARE(UF_SaveCached(db(), {&w.sch, &w.ym}, stamp(), error), TSaveResult::Saved);
        QCOMPARE(scalar("SELECT group_concat(cont) FROM (SELECT cont FROM pims_sch ORDER BY 1)"),
                 QStringLiteral("first,second"));
        QCOMPARE(scalar("SELECT cont FROM pims_schym"), QStringLiteral("month"));
        QVERIFY(stampValue() != before);
        QVERIFY(!w.sch.UpdatesPending() && !w.ym.UpdatesPending());
        // With nothing left pending, a third save reports Nothing.
        QCOMPARE(UF_SaveCached(db(), {&w.sch, &w.ym}, stamp(), error), TSaveResult::Nothing);
    }

    // Changes applied in the order of the queries: a row the first deletes
    // can be inserted again by the second.
    void queriesApplyInOrder() {
        db().ExecSQL("INSERT INTO pims_sch (sch_date, cont) VALUES ('2026-05-01', 'old')");
        // Two separate pairs of queries on the same tables. a deletes the stored 2026-05-01, and b
        // adds a new row with the same date.
        TTwoQueries a(&db()), b(&db());
        a.sch.First();
        a.sch.Delete();
        b.addDay("2026-05-01", "new");
        QString error;
        // The earlier test shows that a duplicate date is refused, so b's insert succeeds only if
        // a's delete is applied first. The list order gives exactly that, and only 'new' remains.
        QCOMPARE(UF_SaveCached(db(), {&a.sch, &b.sch}, stamp(), error), TSaveResult::Saved);
        QCOMPARE(scalar("SELECT group_concat(cont) FROM pims_sch"), QStringLiteral("new"));
    }

    // A save inside a caller's transaction leaves the commit to the caller,
    // and a failed one undoes only its own part.
    void saveInsideCallersTransaction() {
        db().StartTransaction();
        db().ExecSQL("INSERT INTO pims_schw (sch_week, cont) VALUES ('202619', 'caller')");
        TTwoQueries w(&db());
        w.addDay("2026-05-01", "day");
        // The trigger is created inside the caller's transaction, after the queries were opened.
        db().ExecSQL(kRefuseStamp);
        QString error;
        // The failed save leaves the caller's transaction open and its pims_schw row in place,
        // undoing only its own insert.
        QCOMPARE(UF_SaveCached(db(), {&w.sch}, stamp(), error), TSaveResult::Failed);
        QVERIFY(db().InTransaction());
        QCOMPARE(scalar("SELECT COUNT(*) FROM pims_sch"), QStringLiteral("0"));
        QCOMPARE(scalar("SELECT cont FROM pims_schw"), QStringLiteral("caller"));
        db().ExecSQL("DROP TRIGGER refuse_stamp");
        // The retry succeeds but does not commit. The caller's Commit then stores both rows.
        QCOMPARE(UF_SaveCached(db(), {&w.sch}, stamp(), error), TSaveResult::Saved);
        QVERIFY(db().InTransaction());
        db().Commit();
        QCOMPARE(scalar("SELECT cont FROM pims_sch"), QStringLiteral("day"));
        QCOMPARE(scalar("SELECT cont FROM pims_schw"), QStringLiteral("caller"));
    }

    // Larkspur8's window save with the stamp refused: one error box, the
    // text of the window still pending, nothing in the file.
    void windowSaveWithRefusedStamp() {
        db().ExecSQL(kRefuseStamp);
        TTwoQueries w(&db());
        w.addDay("2026-05-01", "typed");
        {
            // The scripted UI answers the one expected error box with OK and records what it
            // shows.
            TScriptedUi ui;
            ui.answer(TUiRequest::Error, TScriptedUi::code(C_IdOk));
            // The data module's save reports the failure by itself. The box carries the
            // application title as caption, the save-error text, and the trigger's message as
            // detail.
            QCOMPARE(dm->UF_SaveCached(nullptr, {&w.sch}), TSaveResult::Failed);
            QCOMPARE(ui.shown.size(), 1);
            QCOMPARE(ui.shown[0].caption, G_AppTitle);
            QCOMPARE(ui.shown[0].text, QStringLiteral("처리도중 오류가 발생하였습니다!"));
            QCOMPARE(ui.shown[0].detail, QStringLiteral("stamp refused"));
        }
        QCOMPARE(scalar("SELECT COUNT(*) FROM pims_sch"), QStringLiteral("0"));
        QVERIFY(w.sch.UpdatesPending());
        // The current row still holds the typed text, so nothing the user entered is lost.
        QCOMPARE(w.sch.FieldByName("cont").AsString(), QStringLiteral("typed"));
        db().ExecSQL("DROP TRIGGER refuse_stamp");
        TScriptedUi quiet;
        QCOMPARE(dm->UF_SaveCached(nullptr, {&w.sch}), TSaveResult::Saved);
        QCOMPARE(scalar("SELECT cont FROM pims_sch"), QStringLiteral("typed"));
    }

    // The same routine over Larknote8's file, its stamp in info_env row 0.
    void notesFileWithRefusedStamp() {
        TDatabase notes;
        notes.Open(inst->file("data/Larknote8.db"), UF_DbKey());
        // In this file the stamp is the info_env row with gbn 0, and this trigger refuses any
        // update of it.
        notes.ExecSQL("CREATE TRIGGER refuse_stamp BEFORE UPDATE ON info_env WHEN OLD.gbn = 0 "
                      "BEGIN SELECT RAISE(ABORT, 'stamp refused'); END");
        TQuery list(&notes);
        list.SQL = {"SELECT seq, up_seq, ttl, ww, gbn_yn FROM info_cont ORDER BY seq"};
        list.InsertSQL = {"INSERT INTO info_cont (seq, up_seq, ttl, ww, gbn_yn) "
                          "VALUES (:seq, :up_seq, :ttl, :ww, :gbn_yn)"};
        list.Open();
        const int rows = list.RecordCount();
        list.Append();
        list.FieldByName("seq").SetValue(9001);
        list.FieldByName("up_seq").SetValue(0);
        list.FieldByName("ttl").SetValue("새 글");
        list.FieldByName("ww").SetValue("1");
        list.FieldByName("gbn_yn").SetValue("0");
        // The stamp step for this file writes a fixed time, so the successful save can be checked
        // against the exact value.
        auto noteStamp = [&notes] {
            notes.ExecSQL("UPDATE info_env SET s_value = '2026-05-01 00:00:00.000' WHERE gbn = 0");
        };
        TScriptedUi ui;
        ui.answer(TUiRequest::Error, TScriptedUi::code(C_IdOk));
        // UF_SaveWindow takes the caption, the database, the queries and the stamp step. Its
        // failure shows a single error with C_SaveErrText.
        QCOMPARE(UF_SaveWindow(nullptr, "글", notes, {&list}, noteStamp), TSaveResult::Failed);
        QCOMPARE(ui.texts(TUiRequest::Error), QStringList{C_SaveErrText});
        QCOMPARE(UF_Scalar(notes, "SELECT COUNT(*) FROM info_cont WHERE seq = 9001"),
                 QStringLiteral("0"));
        QVERIFY(list.UpdatesPending());
        // The appended row, left in insert mode, is still in the query: one row more than before.
        QCOMPARE(list.RecordCount(), rows + 1);
        notes.ExecSQL("DROP TRIGGER refuse_stamp");
        QCOMPARE(UF_SaveWindow(nullptr, "글", notes, {&list}, noteStamp), TSaveResult::Saved);
        QCOMPARE(UF_Scalar(notes, "SELECT ttl FROM info_cont WHERE seq = 9001"),
                 QStringLiteral("새 글"));
        QCOMPARE(UF_Scalar(notes, "SELECT s_value FROM info_env WHERE gbn = 0"),
                 QStringLiteral("2026-05-01 00:00:00.000"));
    }

    // A save written by statements: the same rule, the error of the kind asked.
    void statementSave() {
        db().ExecSQL(kRefuseStamp);
        auto write = [this] {
            db().ExecSQL("INSERT INTO pims_sch (sch_date, cont) VALUES ('2026-05-01', 'x')");
        };
        TScriptedUi ui;
        ui.answer(TUiRequest::Error, TScriptedUi::code(C_IdOk));
        // TFailure::Data selects the data error text. The detail then ends with the trigger's
        // message after a CR LF.
        QVERIFY(!UF_SaveWrites(nullptr, "일정", db(), write, stamp(), TFailure::Data));
        QCOMPARE(ui.texts(TUiRequest::Error), QStringList{C_DbErrText});
        QVERIFY(ui.shown[0].detail.endsWith("\r\nstamp refused"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM pims_sch"), QStringLiteral("0"));
        db().ExecSQL("DROP TRIGGER refuse_stamp");
        // Called without a failure kind, the save now succeeds and stores the row.
        QVERIFY(UF_SaveWrites(nullptr, "일정", db(), write, stamp()));
        QCOMPARE(scalar("SELECT cont FROM pims_sch"), QStringLiteral("x"));
    }

    // The one error box: two texts, the detail beside them.
    void errorBox_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("detail");
        // The two kinds differ in their text. The data kind also puts the error code before the
        // message, so code 10 gives '10\r\ndisk I/O error'.
        QTest::newRow("save") << int(TFailure::Save) << "처리도중 오류가 발생하였습니다!"
                              << "disk I/O error";
        QTest::newRow("data") << int(TFailure::Data) << "처리 도중 오류가 발생하였습니다!"
                              << "10\r\ndisk I/O error";
    }
    void errorBox() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QString, detail);
        TScriptedUi ui;
        ui.answer(TUiRequest::Error, TScriptedUi::code(C_IdOk));
        // EDbError carries a code and a message. UP_ShowError is expected to show exactly one
        // Error box with the caption it was given.
        UP_ShowError(nullptr, "제목", TFailure(kind), EDbError(10, "disk I/O error"));
        QCOMPARE(ui.shown.size(), 1);
        QCOMPARE(ui.shown[0].kind, TUiRequest::Error);
        QCOMPARE(ui.shown[0].caption, QStringLiteral("제목"));
        QCOMPARE(ui.shown[0].text, text);
        QCOMPARE(ui.shown[0].detail, detail);
    }
};

QTEST_MAIN(TestSave)
#include "test_save.moc"
