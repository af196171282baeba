/*
 * Exercises the main data module: the global strings it fills, and the settings table pims_env
 * with its change stamp in row gbn 0, base_code 0. It also covers number counters, refusal of
 * damaged database files, the fixed encryption parameters, behaviour inside a caller's
 * transaction, combo box filling, the query layer with cached updates and filters, and export to
 * tab-separated text. The fixture's init opens the database and creates dm, and cleanup closes it.
 * Tests that need another database reset dm first and build a new TdmMain themselves. A
 * TScriptedUi in most tests records any message the module shows.
 */
#include "core/AppInit.h"
#include "core/BaseCodes.h"
#include "core/MainDM.h"
#include "core/lib/Clock.h"
#include "core/lib/Cp949.h"
#include "core/lib/LarkLib.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"

#include <QComboBox>
#include <QFile>
#include <QTest>
#include <memory>
#include <sqlite3.h>

namespace {

// Process-wide defaults of the encryption library, set for one test and put
// back after it.
class TCipherDefaults {
public:
    TCipherDefaults(int APageSize, bool AHmac, int AKdfIter) {
        set(QStringLiteral("PRAGMA cipher_default_page_size = %1; "
                           "PRAGMA cipher_default_use_hmac = %2; "
                           "PRAGMA cipher_default_kdf_iter = %3;")
                .arg(APageSize)
                .arg(AHmac ? "ON" : "OFF")
                .arg(AKdfIter));
    }
    // Restores a page size of 1024, HMAC on and 64000 iterations, so the changed defaults do not
    // carry into the next test.
    ~TCipherDefaults() {
        set("PRAGMA cipher_default_page_size = 1024; PRAGMA cipher_default_use_hmac = ON; "
            "PRAGMA cipher_default_kdf_iter = 64000;");
    }

private:
    static void set(const QString& ASQL) {
        sqlite3* db = nullptr;
        sqlite3_open(":memory:", &db);
        sqlite3_exec(db, ASQL.toUtf8().constData(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
};

} // namespace

class TestMainDM : public QObject, public TDbFixture {
    Q_OBJECT

    QString stamp() {
        // Row gbn 0, base_code 0 holds the time of the last change, and every setting write
        // updates it.
        return scalar("SELECT s_value FROM pims_env WHERE gbn = 0 AND base_code = 0");
    }
    QString scalar(const QString& sql) { return UF_Scalar(dm->dbMain, sql); }

private slots:
    void init() { UP_OpenDb(); }
    void cleanup() { UP_CloseDb(); }

    void globalsAreFilled() {
        // G_Edition must be 8 bytes in the code page. Both paths end in a slash under the instance
        // folder.
        QCOMPARE(G_AppTitle, QStringLiteral("Larkspur Diary 8.0"));
        QCOMPARE(Cp949::encode(G_Edition).size(), 8);
        QCOMPARE(G_AppPath, inst->path());
        QCOMPARE(G_ImgPath, inst->path() + "data/img/");
    }

    void settingsReadAndWrite() {
        TScriptedUi ui;
        // A missing setting reads as an empty string and shows no message.
        QCOMPARE(dm->UF_GetBaseValue(nullptr, true, 1), QString()); // absent row, no message
        // UP_SetNow fixes the clock so the stamp is predictable: 9:05:07 and 12 ms is written as
        // 09:05:07.012.
        UP_SetNow(QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7, 12)));
        QVERIFY(dm->UF_ChgBaseValue(nullptr, QStringLiteral("it's"), 2)); // insert
        QCOMPARE(stamp(), QStringLiteral("2026-03-01 09:05:07.012"));
        // An inserted setting gets i_value 0, b_value 1 and use_yn 1, which concatenate here to
        // 011.
        QCOMPARE(
            scalar("SELECT i_value || b_value || use_yn FROM pims_env WHERE gbn=0 AND base_code=2"),
            QStringLiteral("011"));
        UP_SetNow(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
        // Quotes come back unchanged. The second write to code 2 updates the existing row instead
        // of adding one, and moves the stamp.
        QVERIFY(dm->UF_ChgBaseValue(nullptr, QStringLiteral("x'y''z"), 2)); // update
        QCOMPARE(dm->UF_GetBaseValue(nullptr, false, 2), QStringLiteral("x'y''z"));
        QCOMPARE(stamp(), QStringLiteral("2026-03-02 10:00:00.000"));
        // Passing true makes UF_GetBaseValue decode the stored hex back to the text.
        QVERIFY(dm->UF_ChgBaseValue(nullptr, UF_EncodeSecret(QStringLiteral("암호1")), 1));
        QCOMPARE(dm->UF_GetBaseValue(nullptr, true, 1), QStringLiteral("암호1"));
        QVERIFY(dm->UF_ChgBaseValue(nullptr, QString(), 1)); // empty clears
        QCOMPARE(dm->UF_GetBaseValue(nullptr, true, 1), QString());
        QVERIFY(ui.shown.isEmpty());
    }

    void damagedSecretIsReportedNotSkipped() {
        TScriptedUi ui;
        // "XYZ!" is not hex, so decoding fails. UF_TryGetBaseValue then returns no value and shows
        // the general error instead of passing back an empty string.
        QVERIFY(dm->UF_ChgBaseValue(nullptr, QStringLiteral("XYZ!"), 1));
        QVERIFY(!dm->UF_TryGetBaseValue(nullptr, true, 1).has_value());
        QCOMPARE(ui.texts(TUiRequest::Error),
                 QStringList{QStringLiteral("처리 도중 오류가 발생하였습니다!")});
    }

    void getMax() {
        TScriptedUi ui;
        // The first call creates the counter row and returns 1, and each later call returns the
        // next number.
        QCOMPARE(dm->UF_GetMax(nullptr, 21, 1), 1);
        QCOMPARE(scalar("SELECT s_value || i_value || b_value || use_yn FROM pims_env WHERE gbn=21 "
                        "AND base_code=1"),
                 QStringLiteral("-101"));
        QCOMPARE(dm->UF_GetMax(nullptr, 21, 1), 2);
        // When the row already exists with i_value 0, the first number is still 1.
        QCOMPARE(dm->UF_GetMax(nullptr, 11, 2), 1); // existing code with i_value 0
        QCOMPARE(dm->UF_GetMax(nullptr, 11, 2), 2);
        QVERIFY(ui.shown.isEmpty());
    }

    void unusableDatabaseIsRefused_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("cause");
        // A zero-byte file and a keyed file with no tables are refused with the same cause.
        QTest::newRow("zero bytes") << "zero"
                                    << "no tables";
        QTest::newRow("no tables") << "empty"
                                   << "no tables";
        QTest::newRow("settings table missing") << "drop"
                                                << "table pims_env is missing";
        QTest::newRow("change stamp row missing") << "row"
                                                  << "gbn = 0 AND base_code = 0";
    }
    void unusableDatabaseIsRefused() {
        QFETCH(QString, damage);
        QFETCH(QString, cause);
        // Destroying dm closes the file so it can be replaced or altered.
        dm.reset();
        const QString file = inst->file("data/Larkspur8.db");
        if (damage == "zero" || damage == "empty") {
            QVERIFY(QFile::remove(file));
            if (damage == "zero") {
                QFile f(file);
                QVERIFY(f.open(QIODevice::WriteOnly));
            } else {
                TDatabase db;
                // The file is created with the program's key, so it opens but holds no tables.
                db.Create(file, UF_DbKey());
            }
        } else {
            TDatabase db;
            db.Open(file, UF_DbKey());
            db.ExecSQL(damage == "drop" ? "DROP TABLE pims_env"
                                        : "DELETE FROM pims_env WHERE gbn = 0 AND base_code = 0");
        }
        try {
            dm = std::make_unique<TdmMain>();
            QFAIL("the data module opened a database that is not set up");
        } catch (const EDbError& e) {
            // The error names the file first, then the cause.
            QVERIFY2(e.Message.startsWith(file + ": "), qPrintable(e.Message));
            QVERIFY2(e.Message.contains(cause), qPrintable(e.Message));
        }
    }

    // Every parameter of the encryption is the program's own, not the library's.
    void opensWhenLibraryDefaultsChange() {
        dm.reset();
        // These defaults differ from the program's own: page size 4096, HMAC off and 1000
        // iterations.
        TCipherDefaults other(4096, false, 1000);
        try {
            dm = std::make_unique<TdmMain>();
        } catch (const EDbError& e) {
            QFAIL(qPrintable(e.Message));
        }
        QCOMPARE(scalar("SELECT COUNT(*) FROM pims_env WHERE gbn = 0"), QStringLiteral("1"));
        // The module sets each parameter itself, so page size 1024, HMAC on, 256 iterations and
        // AES-128-CBC hold whatever the process defaults are.
        QCOMPARE(scalar("PRAGMA cipher_page_size"), QStringLiteral("1024"));
        QCOMPARE(scalar("PRAGMA cipher_use_hmac"), QStringLiteral("1"));
        QCOMPARE(scalar("PRAGMA kdf_iter"), QStringLiteral("256"));
        QCOMPARE(scalar("PRAGMA cipher"), QStringLiteral("AES-128-CBC"));
    }

    // A file keyed as the first versions did: the cipher and the key
    // derivation set, everything else left to the library.
    void opensFileOfEarlierVersion() {
        dm.reset();
        const QString file = inst->file("data/Larkspur8.db");
        QVERIFY(QFile::remove(file));
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
        const QByteArray key = UF_DbKey().toUtf8();
        // The raw connection is keyed with the same key the module uses, before any statement
        // touches the file.
        sqlite3_key(db, key.constData(), int(key.size()));
        // Only cipher and kdf_iter are set here. Page size and HMAC come from the library's
        // defaults at that moment.
        QCOMPARE(sqlite3_exec(db,
                              "PRAGMA cipher = 'aes-128-cbc'; PRAGMA kdf_iter = 256;"
                              "CREATE TABLE pims_env ( gbn INTEGER, base_code INTEGER, "
                              "s_value VARCHAR(100), i_value INTEGER, b_value VARCHAR(1), "
                              "use_yn VARCHAR(1) );"
                              "INSERT INTO pims_env VALUES (0, 0, 'then', 0, '1', '1');",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
        dm = std::make_unique<TdmMain>();
        // The module opens this file and reads its stamp unchanged.
        QCOMPARE(stamp(), QStringLiteral("then"));
    }

    // A caller's transaction stays the caller's: neither committed nor
    // rolled back by the operation, whose failure is still reported.
    void operationInsideCallersTransaction_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<bool>("fails");
        QTest::newRow("statement") << "exec" << false;
        QTest::newRow("failing statement") << "exec" << true;
        QTest::newRow("setting") << "setting" << false;
        QTest::newRow("failing setting") << "setting" << true;
    }
    void operationInsideCallersTransaction() {
        QFETCH(QString, op);
        QFETCH(bool, fails);
        TScriptedUi ui;
        // The trigger refuses only the insert of setting 9, so UF_ChgBaseValue fails on code 9 and
        // succeeds on code 2.
        dm->dbMain.ExecSQL("CREATE TRIGGER refuse_9 BEFORE INSERT ON pims_env "
                           "WHEN NEW.gbn = 0 AND NEW.base_code = 9 "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        dm->dbMain.StartTransaction();
        // This is a change of the caller's own, which must survive both the operation's success
        // and its failure.
        dm->dbMain.ExecSQL("INSERT INTO pims_sch (sch_date, cont) VALUES ('2026-05-01', 'mine')");
        bool done;
        if (op == "exec")
            done = dm->UF_ExecSQL(nullptr, fails ? "UPDATE no_such_table SET x = 1"
                                                 : "UPDATE pims_env SET i_value = 7 WHERE gbn = 0 "
                                                   "AND base_code = 0") == 1;
        else
            done = dm->UF_ChgBaseValue(nullptr, "v", fails ? 9 : 2);
        QCOMPARE(done, !fails);
        // Still being in a transaction shows that the operation neither committed nor rolled back.
        QVERIFY(dm->dbMain.InTransaction());
        QCOMPARE(scalar("SELECT cont FROM pims_sch"), QStringLiteral("mine"));
        QCOMPARE(ui.texts(TUiRequest::Error),
                 fails ? QStringList{QStringLiteral("처리 도중 오류가 발생하였습니다!")}
                       : QStringList());
        // Rolling back removes the caller's row and the operation's change together. That proves
        // neither was committed.
        dm->dbMain.Rollback();
        QCOMPARE(scalar("SELECT COUNT(*) FROM pims_sch"), QStringLiteral("0"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM pims_env WHERE gbn = 0 AND (base_code = 2 OR "
                        "i_value = 7)"),
                 QStringLiteral("0"));
    }

    void execSqlReportsErrors() {
        TScriptedUi ui;
        // An update matching no row returns 0 without a message. A failing one also returns 0 but
        // shows one error, whose detail holds CR LF and the database's message. Only the message
        // tells the two apart.
        QCOMPARE(dm->UF_ExecSQL(nullptr, "UPDATE pims_sch SET cont = 'a'"), 0);
        QCOMPARE(dm->UF_ExecSQL(nullptr, "UPDATE no_such_table SET x = 1"), 0);
        QCOMPARE(ui.shown.size(), 1);
        QVERIFY(ui.shown[0].detail.contains("\r\nno such table: no_such_table"));
        // No transaction is left open after the failure.
        QVERIFY(!dm->dbMain.InTransaction());
    }

    void setCbx() {
        TScriptedUi ui;
        QComboBox cbx;
        QStringList codes;
        // Group 99 has no rows. With the all flag set, the list holds only the catch-all entry,
        // code 0.
        UP_SetCBX(*dm, &cbx, codes, 99, true, 1, "1");
        QCOMPARE(codes, QStringList{"0"});
        QCOMPARE(cbx.count(), 1);
        QCOMPARE(cbx.currentText(), QStringLiteral("전체"));
        dm->UF_ExecSQL(nullptr,
                       "UPDATE pims_env SET use_yn = '0' WHERE gbn = 11 AND base_code = 2");
        // Code 2 is now disabled, so filtering on use_yn 1 leaves codes 3 and 1. Ordering argument
        // 2 sorts them by name, and the tag property then reads 0.
        UP_SetCBX(*dm, &cbx, codes, 11, false, 2, "1");
        QCOMPARE(codes, (QStringList{"3", "1"})); // by name: 신용카드, 현금
        QCOMPARE(cbx.itemText(0), QStringLiteral("신용카드"));
        QCOMPARE(cbx.property("tag").toInt(), 0);
        // The % filter takes disabled codes too. With ordering argument 1, they come by code after
        // the catch-all 0.
        UP_SetCBX(*dm, &cbx, codes, 11, true, 1, "%");
        QCOMPARE(codes, (QStringList{"0", "1", "2", "3"}));
    }

    void cachedUpdates() {
        TScriptedUi ui;
        TQuery q(&dm->dbMain);
        // The Old_ parameters carry each row's key as it was loaded, so an update or delete finds
        // the row even after its key has changed.
        q.SQL =
            QStringList{"SELECT gbn, base_code, s_value, i_value, b_value, use_yn", "FROM pims_env",
                        "WHERE gbn = :gbn", "AND use_yn LIKE :use_yn", "ORDER BY gbn, base_code"};
        q.InsertSQL = QStringList{"INSERT INTO pims_env",
                                  "(gbn, base_code, s_value, i_value, b_value, use_yn)", "VALUES",
                                  "(:gbn, :base_code, :s_value, :i_value, :b_value, :use_yn)"};
        q.UpdateSQL =
            QStringList{"UPDATE pims_env", "SET",
                        "gbn = :gbn, base_code = :base_code, s_value = :s_value, i_value = "
                        ":i_value, b_value = :b_value, use_yn = :use_yn",
                        "WHERE", "gbn = :Old_gbn AND base_code = :Old_base_code"};
        q.DeleteSQL = QStringList{"DELETE FROM pims_env", "WHERE",
                                  "gbn = :Old_gbn AND base_code = :Old_base_code"};
        q.SetParam("gbn", 11);
        q.SetParam("use_yn", "%");
        q.Open();
        // Group 11 starts with codes 1, 2 and 3.
        QCOMPARE(q.RecordCount(), 3);
        q.First();
        q.FieldByName("base_code").SetValue(7); // renumber through :Old_
        q.FieldByName("s_value").SetValue("지갑");
        q.Post();
        // The second row, code 2, is deleted.
        q.Next();
        q.Delete();
        // The appended row reuses code 3, which already exists.
        q.Append();
        for (auto [f, v] : {std::pair{"gbn", QVariant(11)},
                            {"base_code", 3},
                            {"s_value", "중복"},
                            {"i_value", 0},
                            {"b_value", "0"},
                            {"use_yn", "1"}})
            q.FieldByName(f).SetValue(v);
        q.Post();
        QVERIFY(q.UpdatesPending());

        // code 3 exists: the apply fails, nothing reaches the file, all stays pending
        dm->dbMain.StartTransaction();
        // The duplicate makes ApplyUpdates throw. Rolling back undoes whatever part of the batch
        // had reached the file, and the cache keeps every change pending for another try.
        QVERIFY_THROWS_EXCEPTION(EDbError, q.ApplyUpdates());
        dm->dbMain.Rollback();
        QVERIFY(q.UpdatesPending());
        QCOMPARE(scalar("SELECT COUNT(*) FROM pims_env WHERE gbn = 11"), QStringLiteral("3"));
        QCOMPARE(scalar("SELECT s_value FROM pims_env WHERE gbn = 11 AND base_code = 1"),
                 QStringLiteral("현금"));

        // Renumbering the appended row to 4 removes the clash.
        q.Last();
        q.FieldByName("base_code").SetValue(4);
        q.Post();
        dm->dbMain.StartTransaction();
        // The changes are applied inside a transaction and the database is committed. Only after
        // that does CommitUpdates clear the cache, once the rows are stored.
        q.ApplyUpdates();
        dm->dbMain.Commit();
        q.CommitUpdates();
        QVERIFY(!q.UpdatesPending());
        // The result: code 1 became 7 with its new name, code 2 is gone, code 3 is untouched, and
        // 4 is the appended row.
        QCOMPARE(scalar("SELECT group_concat(base_code || s_value, ',') FROM "
                        "(SELECT * FROM pims_env WHERE gbn = 11 ORDER BY base_code)"),
                 QStringLiteral("3신용카드,4중복,7지갑"));
    }

    void queryLayer() {
        TScriptedUi ui;
        TQuery q(&dm->dbMain);
        q.SQL = QStringList{"SELECT sch_date, cont, bg_color FROM pims_sch WHERE sch_date BETWEEN "
                            ":a AND :b ORDER BY sch_date"};
        q.InsertSQL = QStringList{
            "INSERT INTO pims_sch (sch_date, cont, bg_color) VALUES (:sch_date, :cont, :bg_color)"};
        q.DeleteSQL = QStringList{"DELETE FROM pims_sch WHERE sch_date = :Old_sch_date"};
        q.SetParam("a", QDate(2026, 1, 1));
        q.SetParam("b", QDate(2026, 12, 31));
        q.Open();
        QVERIFY(q.IsEmpty());
        // Column types are known even though the result is empty: sch_date is Date and cont is
        // Memo.
        QCOMPARE(q.FieldDef(0).DataType, TFieldType::Date);
        QCOMPARE(q.FieldDef(1).DataType, TFieldType::Memo);
        for (int d = 1; d <= 3; ++d) {
            q.Append();
            q.FieldByName("sch_date").SetValue(QDate(2026, 5, d));
            q.FieldByName("cont").SetValue(QStringLiteral("일정 %1").arg(d));
            q.Post();
        }
        // a row still being inserted is only dropped by Delete
        q.Append();
        q.Delete();
        QCOMPARE(q.RecordCount(), 3);
        // No transaction is opened here. The three appended rows are applied and the cache is
        // cleared.
        q.ApplyUpdates();
        q.CommitUpdates();
        QCOMPARE(scalar("SELECT group_concat(sch_date) FROM pims_sch"),
                 QStringLiteral("2026-05-01,2026-05-02,2026-05-03"));

        q.Open();
        // The filter receives a raw row index and reads through RawValue. While filtering is on,
        // RecordCount and the current row follow only the rows that pass.
        q.Filter = [](const TQuery& qq, int raw) {
            return qq.RawValue(raw, "cont").toString().endsWith('2');
        };
        q.SetFiltered(true);
        QCOMPARE(q.RecordCount(), 1);
        QCOMPARE(q.FieldByName("sch_date").AsDate(), QDate(2026, 5, 2));
        q.SetFiltered(false);
        QCOMPARE(q.RecordCount(), 3);

        // refused append, cancelled changes
        q.BeforeInsert = [](TQuery&) { return false; };
        q.Append();
        QCOMPARE(q.RecordCount(), 3);
        q.First();
        q.Delete();
        q.FieldByName("cont").SetValue("changed");
        q.Post();
        // CancelUpdates undoes both the delete and the later edit, leaving three rows with the
        // first one's text as loaded.
        q.CancelUpdates();
        QCOMPARE(q.RecordCount(), 3);
        q.First();
        QCOMPARE(q.FieldByName("cont").AsString(), QStringLiteral("일정 1"));
        QVERIFY(!q.UpdatesPending());
    }

    void exportToText() {
        TScriptedUi ui;
        dm->UF_ExecSQL(nullptr, "INSERT INTO pims_diary (reg_date, ttl, cont) VALUES "
                                "('2026-05-01', '봄 \"소풍\"', 'line1' || char(13,10) || 'line2')");
        dm->UF_ExecSQL(
            nullptr,
            "INSERT INTO pims_diary (reg_date, ttl, cont) VALUES ('2026-05-02', NULL, '')");
        dm->UF_ExecSQL(nullptr, "INSERT INTO pims_wrk (seq, s_dt) VALUES (1, '2026-05-01 14:05')");
        TQuery q(&dm->dbMain);
        // passwd is tagged 1 below and left out of the file. A column without a label uses its
        // field name, as cont shows.
        q.SQL = QStringList{"SELECT reg_date, ttl, cont, passwd FROM pims_diary ORDER BY reg_date"};
        q.Open();
        q.FieldDef(0).DisplayLabel = QStringLiteral("날짜");
        q.FieldDef(1).DisplayLabel = QStringLiteral("제목");
        q.FieldDef(3).Tag = 1; // left out
        q.Last();
        const QString out = inst->file("diary.txt");
        ui.chooseSaveFile(out);
        dm->UP_ExportToText(nullptr, &q, "diary");
        QCOMPARE(ui.texts(TUiRequest::Info),
                 QStringList{QStringLiteral("자료변환이 완료되었습니다!")});
        QCOMPARE(q.RecNo(), 1); // position kept
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Each value is quoted, with inner quotes doubled. A CR LF inside a value becomes LF, and
        // NULL and empty both give "". Rows end in CR LF, and the whole file is in the code page.
        const QByteArray expected =
            Cp949::encode(QStringLiteral("날짜\t제목\tcont\r\n"
                                         "\"2026-05-01\"\t\"봄 \"\"소풍\"\"\"\t\"line1\nline2\"\r\n"
                                         "\"2026-05-02\"\t\"\"\t\"\"\r\n"));
        QCOMPARE(f.readAll(), expected);
        f.close();

        // an existing file is replaced only when the user agrees
        ui.chooseSaveFile(out);
        // Answering no keeps the old file, so no second completion message appears.
        ui.answerNo();
        dm->UP_ExportToText(nullptr, &q, "diary");
        QCOMPARE(ui.texts(TUiRequest::YesNo).last(),
                 QStringLiteral("\"diary\" 파일이 존재합니다.\r\n기존 파일을 삭제하시겠습니까?"));
        QCOMPARE(ui.texts(TUiRequest::Info).size(), 1);

        // time values: the marker, then the 24-hour clock
        TQuery w(&dm->dbMain);
        w.SQL = QStringList{"SELECT s_dt FROM pims_wrk"};
        w.Open();
        // Forcing the type to DateTime makes the value export as the date, then the AM or PM
        // marker, then the 24-hour time.
        w.FieldDef(0).DataType = TFieldType::DateTime;
        QCOMPARE(UF_ExportValue(w.Fields(0)), QStringLiteral("\"2026-05-01 PM 14:05\""));

        // the headings are the window's labels after a refresh, too
        q.Refresh();
        QFile::remove(out);
        ui.chooseSaveFile(out);
        dm->UP_ExportToText(nullptr, &q, "diary");
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readLine(), Cp949::encode(QStringLiteral("날짜\t제목\tcont\r\n")));
        f.close();

        // empty or closed: nothing at all
        TQuery empty(&dm->dbMain);
        // A query never opened produces no dialog at all: no save prompt and no message.
        dm->UP_ExportToText(nullptr, &empty, "none");
        QCOMPARE(ui.pending(), 0);
        QVERIFY(ui.unexpected.isEmpty());
    }
};

QTEST_MAIN(TestMainDM)
#include "test_maindm.moc"
