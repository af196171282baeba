// The query layer against the real encrypted database of a temporary installation.
#include "core/AppInit.h"
#include "core/db/Database.h"
#include "core/db/Query.h"
#include "core/db/QueryModel.h"
#include "tests/common/TestEnv.h"

#include <QLocale>
#include <QTest>
#include <memory>

namespace {

// The code-table statements of the code editor, over group 50.
void codeTable(TQuery& AQuery) {
    // The select reads group 50 only, and the updates find a row by the key it was read with (the
    // Old_ parameters), so a row whose base_code was changed is still found under its stored code.
    // The update writes only gbn, base_code and s_value.
    AQuery.SQL = QStringList{"SELECT gbn, base_code, s_value, i_value, b_value, use_yn",
                             "FROM pims_env WHERE gbn = 50 ORDER BY base_code"};
    AQuery.InsertSQL =
        QStringList{"INSERT INTO pims_env (gbn, base_code, s_value, i_value, b_value, use_yn)",
                    "VALUES (:gbn, :base_code, :s_value, :i_value, :b_value, :use_yn)"};
    AQuery.UpdateSQL =
        QStringList{"UPDATE pims_env SET gbn = :gbn, base_code = :base_code, s_value = :s_value",
                    "WHERE gbn = :Old_gbn AND base_code = :Old_base_code"};
    AQuery.DeleteSQL =
        QStringList{"DELETE FROM pims_env WHERE gbn = :Old_gbn AND base_code = :Old_base_code"};
}

} // namespace

// Each test gets a fresh installation and an open database from init and drops both in cleanup, so
// rows inserted by one test never reach the next.
class TestQuery : public QObject {
    Q_OBJECT
    std::unique_ptr<TTestInstall> inst;
    // Declared after inst, so it is destroyed first. cleanup also releases it first, before the
    // installation it was opened from.
    std::unique_ptr<TDatabase> db;

    // Returns the first value of a statement as text. The tests therefore compare counts and
    // concatenations as strings, such as a count compared with "0".
    QString scalar(const QString& ASQL) { return UF_Scalar(*db, ASQL); }

private slots:
    void init() {
        inst = std::make_unique<TTestInstall>();
        db = std::make_unique<TDatabase>();
        // Opens the data file of the new installation with the key from UF_DbKey. The tables
        // pims_env, pims_sch and pims_diary used below come from this file.
        db->Open(inst->file("data/Larkspur8.db"), UF_DbKey());
    }
    void cleanup() {
        // The database is released before the installation it was opened from.
        db.reset();
        inst.reset();
    }

    void fieldTypesFromDeclarations() {
        // The test expects each declared type to map to a field type and a size. VARCHAR(40) and
        // CHAR (8) give String with the length in parentheses, even with a blank before the
        // parenthesis. DECIMAL(10,2) gives Float of size 10. TEXT gives Memo, NUMERIC gives Float,
        // INTEGER gives Integer, DATETIME gives DateTime and BLOB gives Blob, each with size 0.
        // VARCHAR( 5), with a blank inside the parenthesis, is expected to give size 0.
        db->ExecSQL("CREATE TABLE t_decl (a VARCHAR(40), b CHAR (8), c DECIMAL(10,2), d TEXT, "
                    "e NUMERIC, f INTEGER, g DATETIME, h BLOB, i VARCHAR( 5))");
        TQuery q(db.get());
        q.SQL = QStringList{"SELECT a, b, c, d, e, f, g, h, i FROM t_decl"};
        // The table is empty, so the field definitions can come only from the declared types, not
        // from stored values.
        q.Open();
        const struct {
            const char* Name;
            TFieldType Type;
            int Size;
        } want[] = {{"a", TFieldType::String, 40},  {"b", TFieldType::String, 8},
                    {"c", TFieldType::Float, 10},   {"d", TFieldType::Memo, 0},
                    {"e", TFieldType::Float, 0},    {"f", TFieldType::Integer, 0},
                    {"g", TFieldType::DateTime, 0}, {"h", TFieldType::Blob, 0},
                    {"i", TFieldType::String, 0}};
        for (const auto& w : want) {
            QCOMPARE(q.FieldByName(w.Name).Def().DataType, w.Type);
            QCOMPARE(q.FieldByName(w.Name).Def().Size, w.Size);
        }
    }

    // Each row names one way to load the query again. The labels, the tag and the visibility set
    // after the first open are expected to survive every one of them.
    void fieldSettingsSurviveReopen_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("close, then open") << "close";
        QTest::newRow("refresh") << "refresh";
        QTest::newRow("open while open") << "open";
        QTest::newRow("after a failed open") << "failed";
    }
    // The settings are made on the field definitions of the open query, and the checks come after
    // the reload that the data row names.
    void fieldSettingsSurviveReopen() {
        QFETCH(QString, how);
        TQuery q(db.get());
        q.SQL = QStringList{"SELECT reg_date, ttl, cont, passwd FROM pims_diary"};
        q.Open();
        q.FieldByName("reg_date").Def().DisplayLabel = QStringLiteral("날짜");
        q.FieldByName("ttl").Def().DisplayLabel = QStringLiteral("제목");
        q.FieldByName("passwd").Def().Tag = 1;
        q.FieldByName("passwd").Def().Visible = false;
        if (how == "close") {
            q.Close();
            q.Open();
        } else if (how == "refresh") {
            q.Refresh();
        } else if (how == "open") {
            // Open is called on a query that is already open.
            q.Open();
        } else {
            // The failed case uses a select with an unknown column, which throws while the query
            // is closed. The settings from the first open must outlast that failure and be there
            // again once the good SQL is restored and opened.
            const QStringList good = q.SQL;
            q.Close();
            q.SQL = QStringList{"SELECT reg_date, no_such_column FROM pims_diary"};
            QVERIFY_THROWS_EXCEPTION(EDbError, q.Open());
            q.SQL = good;
            q.Open();
        }
        QCOMPARE(q.FieldByName("reg_date").Def().DisplayLabel, QStringLiteral("날짜"));
        QCOMPARE(q.FieldByName("ttl").Def().DisplayLabel, QStringLiteral("제목"));
        // A field whose label was never set shows its column name, and an untouched field stays
        // visible.
        QCOMPARE(q.FieldByName("cont").Def().DisplayLabel, QStringLiteral("cont"));
        QCOMPARE(q.FieldByName("passwd").Def().Tag, 1);
        QVERIFY(!q.FieldByName("passwd").Def().Visible);
        QVERIFY(q.FieldByName("cont").Def().Visible);
    }

    void calcFieldsFollowTheRow() {
        // The first row's cont has one line feed between 'a' and 'b', so it counts two lines. The
        // second row's cont is NULL.
        db->ExecSQL("INSERT INTO pims_sch (sch_date, cont) VALUES ('2026-05-01', 'a' || "
                    "char(10) || 'b'), ('2026-05-02', NULL)");
        TQuery q(db.get());
        q.SQL = QStringList{"SELECT sch_date, cont FROM pims_sch ORDER BY sch_date"};
        q.InsertSQL =
            QStringList{"INSERT INTO pims_sch (sch_date, cont) VALUES (:sch_date, :cont)"};
        q.UpdateSQL =
            QStringList{"UPDATE pims_sch SET cont = :cont WHERE sch_date = :Old_sch_date"};
        // Calculated fields are declared before Open. The display label is optional, and the test
        // checks that it reaches the field's definition.
        q.AddCalcField("lines", TFieldType::Integer, QStringLiteral("줄 수"));
        q.AddCalcField("weekday", TFieldType::String);
        // The handler reads data fields through TCalcRow and writes the calculated ones. For
        // example, 'a\nb' has one line feed, so lines = 1 + 1 = 2. A NULL cont converts to an
        // empty string and gives 0. QLocale::c() keeps the day name in English whatever the system
        // locale is.
        q.OnCalcFields = [](TCalcRow& r) {
            const QString cont = r.Value("cont").toString();
            r.SetValue("lines", cont.isEmpty() ? 0 : cont.count(u'\n') + 1);
            const QDate d = r.Value("sch_date").toDate();
            r.SetValue("weekday", d.isValid() ? QLocale::c().dayName(d.dayOfWeek()) : QString());
        };
        q.Open();
        // Four fields: the two selected columns and the two calculated ones.
        QCOMPARE(q.FieldCount(), 4);
        QVERIFY(q.FieldByName("lines").Def().Calculated);
        QCOMPARE(q.FieldByName("lines").Def().DisplayLabel, QStringLiteral("줄 수"));
        QCOMPARE(q.FieldByName("lines").Def().DataType, TFieldType::Integer);
        QCOMPARE(q.FieldByName("lines").AsInteger(), 2);
        // 2026-05-01 is a Friday.
        QCOMPARE(q.FieldByName("weekday").AsString(), QStringLiteral("Friday"));
        // RowValue reads a row that is not current, which shows that the second row was calculated
        // as well. Its NULL cont gives 0.
        QCOMPARE(q.RowValue(1, q.FieldIndex("lines")).toInt(), 0);

        // while a field of the row is being edited, and once posted
        q.FieldByName("cont").SetValue("x\ny\nz");
        // The value is recalculated while the row is still being edited, before Post. 'x\ny\nz'
        // has two line feeds, so 2 + 1 = 3.
        QCOMPARE(q.FieldByName("lines").AsInteger(), 3);
        q.Post();
        QCOMPARE(q.RowValue(0, q.FieldIndex("lines")).toInt(), 3);
        q.FieldByName("cont").SetValue("one line");
        // Cancel drops the unposted 'one line' edit, and the calculated value goes back to the 3
        // of the posted text.
        q.Cancel();
        QCOMPARE(q.FieldByName("lines").AsInteger(), 3);

        // a new row starts with its calculated values, too
        q.Append();
        // An appended row is calculated as soon as it is created. Its cont is empty, so it counts
        // 0 lines.
        QCOMPARE(q.FieldByName("lines").AsInteger(), 0);
        q.FieldByName("sch_date").SetValue(QDate(2026, 5, 4));
        // Setting the date recalculates the weekday at once. 2026-05-04 is a Monday.
        QCOMPARE(q.FieldByName("weekday").AsString(), QStringLiteral("Monday"));
        q.Post();

        // The cached changes are written inside a transaction that the test owns. CommitUpdates
        // comes only after the database commit.
        db->StartTransaction();
        q.ApplyUpdates();
        db->Commit();
        q.CommitUpdates();
        // The appended row was posted without a cont, so it is stored as NULL and printed here as
        // '-'. The calculated fields are not columns of pims_sch and appear in no statement.
        QCOMPARE(scalar("SELECT group_concat(sch_date || '=' || ifnull(cont, '-'), ',') FROM "
                        "(SELECT * FROM pims_sch ORDER BY sch_date)"),
                 QStringLiteral("2026-05-01=x\ny\nz,2026-05-02=-,2026-05-04=-"));

        // the declaration stays for the next open
        q.Refresh();
        // Refresh keeps the declared calculated fields. The last row by date is the appended one,
        // which is calculated again as a Monday.
        QCOMPARE(q.FieldCount(), 4);
        q.Last();
        QCOMPARE(q.FieldByName("weekday").AsString(), QStringLiteral("Monday"));
    }

    void calcFieldsAreReadOnly() {
        db->ExecSQL("INSERT INTO pims_sch (sch_date, cont) VALUES ('2026-05-01', 'a')");
        TQuery q(db.get());
        q.SQL = QStringList{"SELECT sch_date, cont FROM pims_sch"};
        q.AddCalcField("shown", TFieldType::String);
        q.OnCalcFields = [](TCalcRow& r) { r.SetValue("shown", r.Value("cont")); };
        q.Open();
        // Writing a calculated field throws, but by then the query has already switched to edit
        // mode. Cancel then leaves nothing pending.
        QVERIFY_THROWS_EXCEPTION(EDbError, q.FieldByName("shown").SetValue("typed"));
        QCOMPARE(q.State(), TQuery::dsEdit); // the write put it into edit mode; nothing changed
        q.Cancel();
        QVERIFY(!q.UpdatesPending());

        // The item model follows the query. A calculated column is not editable and its setData
        // returns false, while a data column is editable. With no label declared, the header is
        // the field name.
        TQueryModel model(&q);
        const int shown = q.FieldIndex("shown");
        QVERIFY(!(model.flags(model.index(0, shown)) & Qt::ItemIsEditable));
        QVERIFY(model.flags(model.index(0, q.FieldIndex("cont"))) & Qt::ItemIsEditable);
        QVERIFY(!model.setData(model.index(0, shown), "typed", Qt::EditRole));
        QCOMPARE(model.headerData(shown, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("shown"));

        // the handler may set only calculated fields
        q.OnCalcFields = [](TCalcRow& r) { r.SetValue("cont", "changed"); };
        // Refresh runs the new handler over the rows, and its write to the data column cont makes
        // Refresh throw.
        QVERIFY_THROWS_EXCEPTION(EDbError, q.Refresh());
    }

    void calcFieldsAreNeverWritten() {
        db->ExecSQL("INSERT INTO pims_sch (sch_date, cont) VALUES ('2026-05-01', 'a')");
        TQuery q(db.get());
        q.SQL = QStringList{"SELECT sch_date, cont, bg_color FROM pims_sch"};
        // A parameter named like the calculated field comes from the parameters.
        q.UpdateSQL = QStringList{"UPDATE pims_sch SET cont = :cont, bg_color = :colour",
                                  "WHERE sch_date = :Old_sch_date"};
        // The :colour parameter of UpdateSQL is filled from the query's parameters, not from the
        // calculated field of the same name, so bg_color is expected to become 255.
        q.SetParam("colour", 255);
        int calls = 0;
        q.AddCalcField("colour", TFieldType::Integer);
        // Each call stores a new number, so the calculated value differs every time the row is
        // calculated.
        q.OnCalcFields = [&calls](TCalcRow& r) { r.SetValue("colour", ++calls); };
        q.Open();

        // A calculated value that differs on each call is no change of the row.
        q.Edit();
        // This Post follows an Edit that changed no column. The calculated value still differs
        // between the two calculations, yet the row stays unmodified and nothing is cached.
        q.Post();
        QVERIFY(!q.UpdatesPending());
        QCOMPARE(q.RowStatus(0), TQuery::rsUnmodified);

        q.FieldByName("cont").SetValue("b");
        q.Post();
        db->StartTransaction();
        q.ApplyUpdates();
        db->Commit();
        // The result is cont 'b' followed directly by the bg_color 255.
        QCOMPARE(scalar("SELECT cont || bg_color FROM pims_sch"), QStringLiteral("b255"));
    }

    void calcFieldDeclarationErrors() {
        TQuery q(db.get());
        q.SQL = QStringList{"SELECT sch_date, cont FROM pims_sch"};
        q.AddCalcField("Cont", TFieldType::String); // a column of the query already
        // 'Cont' differs from the column cont only in case, and Open is expected to reject it,
        // leaving the query closed.
        QVERIFY_THROWS_EXCEPTION(EDbError, q.Open());
        QVERIFY(!q.Active());
        // After the failed open, declaring 'cont' is refused at the call itself, not later at
        // Open.
        QVERIFY_THROWS_EXCEPTION(EDbError, q.AddCalcField("cont", TFieldType::String));

        TQuery open(db.get());
        open.SQL = q.SQL;
        open.Open();
        // On a query that is already open, declaring a calculated field throws.
        QVERIFY_THROWS_EXCEPTION(EDbError, open.AddCalcField("late", TFieldType::String));
    }

    // Steps: "14>15" renumbers code 14, "-14" deletes it, "+14" adds code 14
    // named "새"; all cached, then applied in one transaction.
    void cachedChangesInOrderMade_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("expected");
        // Applying 13>14 before 14>15 would meet the stored 14 while it still exists. This row
        // therefore needs the changes applied in the order they were made.
        QTest::newRow("renumber upward") << QStringList{"14>15", "13>14"} << "14=열셋,15=열넷";
        QTest::newRow("swap through a spare code")
            << QStringList{"13>99", "14>13", "99>14"} << "13=열넷,14=열셋";
        // The second step edits the row that was already renumbered. The table must end with 16
        // and no 15.
        QTest::newRow("one row edited twice in a row")
            << QStringList{"14>15", "15>16"} << "13=열셋,16=열넷";
        QTest::newRow("delete, then reuse the code") << QStringList{"-14", "13>14"} << "14=열셋";
        QTest::newRow("renumber, then add the freed code")
            << QStringList{"14>15", "+14"} << "13=열셋,14=새,15=열넷";
        // The new row's later renumbering reaches the table as the insert of 21, so 20 never
        // appears.
        QTest::newRow("new row renumbered after other edits")
            << QStringList{"+20", "13>12", "20>21"} << "12=열셋,14=열넷,21=새";
        // A row appended and then deleted before applying leaves no trace in the table.
        QTest::newRow("new row deleted") << QStringList{"+20", "13>12", "-20"} << "12=열셋,14=열넷";
    }
    // Every step is cached on the one open query, and nothing is written until ApplyUpdates. The
    // expected results show that the steps are replayed in the order made. For example, in the
    // swap, 13>99 frees 13, 14>13 takes it and frees 14, and 99>14 fills 14, so the two names
    // trade places.
    void cachedChangesInOrderMade() {
        QFETCH(QStringList, steps);
        QFETCH(QString, expected);
        db->ExecSQL("INSERT INTO pims_env (gbn, base_code, s_value, i_value, b_value, use_yn) "
                    "VALUES (50, 13, '열셋', 0, '0', '1'), (50, 14, '열넷', 0, '0', '1')");
        TQuery q(db.get());
        codeTable(q);
        q.Open();
        for (const QString& step : steps) {
            if (step.startsWith('-')) {
                // Locate searches the cached values, so after 14>15 that row is found as 15, not
                // 14.
                QVERIFY(q.Locate("base_code", step.mid(1).toInt()));
                q.Delete();
            } else if (step.startsWith('+')) {
                q.Append();
                q.FieldByName("gbn").SetValue(50);
                q.FieldByName("base_code").SetValue(step.mid(1).toInt());
                q.FieldByName("s_value").SetValue(QStringLiteral("새"));
                q.FieldByName("i_value").SetValue(0);
                q.FieldByName("b_value").SetValue("0");
                q.FieldByName("use_yn").SetValue("1");
                q.Post();
            } else {
                // A step 'a>b' finds code a, sets its base_code to b and posts.
                const QStringList codes = step.split('>');
                QVERIFY(q.Locate("base_code", codes[0].toInt()));
                q.FieldByName("base_code").SetValue(codes[1].toInt());
                q.Post();
            }
        }
        // If the apply fails, the transaction is rolled back before QFAIL ends the test, so the
        // connection is not left inside a transaction for cleanup.
        db->StartTransaction();
        try {
            q.ApplyUpdates();
        } catch (const EDbError& e) {
            db->Rollback();
            QFAIL(qPrintable(e.Message));
        }
        db->Commit();
        // CommitUpdates after the database commit clears the cache, which the next check confirms.
        q.CommitUpdates();
        QVERIFY(!q.UpdatesPending());
        QCOMPARE(scalar("SELECT group_concat(base_code || '=' || s_value, ',') FROM "
                        "(SELECT * FROM pims_env WHERE gbn = 50 ORDER BY base_code)"),
                 expected);
    }

    // Insert puts the new row before the current one; cancelling takes it away again.
    void insertBeforeCurrentRow() {
        db->ExecSQL("INSERT INTO pims_env (gbn, base_code, s_value, i_value, b_value, use_yn) "
                    "VALUES (50, 1, '하나', 0, '0', '1'), (50, 3, '셋', 0, '0', '1')");
        TQuery q(db.get());
        codeTable(q);
        q.Open();
        QVERIFY(q.Locate("base_code", 3));
        // Row positions count from 0. The row of code 3 is at 1, and Insert places the new row
        // there, pushing code 3 to 2.
        q.Insert();
        QCOMPARE(q.RecNo(), 1);
        QCOMPARE(q.State(), TQuery::dsInsert);
        q.Cancel();
        // Cancelling an insert removes the new row instead of keeping an empty one.
        QCOMPARE(q.RecordCount(), 2);
        q.Insert();
        for (auto [f, v] : {std::pair{"gbn", QVariant(50)},
                            {"base_code", 2},
                            {"s_value", "둘"},
                            {"i_value", 0},
                            {"b_value", "0"},
                            {"use_yn", "1"}})
            q.FieldByName(f).SetValue(v);
        q.Post();
        QStringList order;
        // Walking from First shows the posted row sits between the two stored ones in the cache,
        // before anything is applied.
        for (q.First(); !q.Eof(); q.Next())
            order << q.FieldByName("s_value").AsString();
        QCOMPARE(order, (QStringList{"하나", "둘", "셋"}));
        db->StartTransaction();
        q.ApplyUpdates();
        db->Commit();
        q.CommitUpdates();
        QCOMPARE(scalar("SELECT s_value FROM pims_env WHERE gbn = 50 AND base_code = 2"),
                 QStringLiteral("둘"));
    }

    // Rows read later join the query without touching the row being edited,
    // the cached changes or the rows already there.
    void fetchMoreKeepsEditsAndChanges() {
        db->ExecSQL("INSERT INTO pims_env (gbn, base_code, s_value, i_value, b_value, use_yn) "
                    "VALUES (50, 1, '하나', 0, '0', '1'), (50, 2, '둘', 0, '0', '1'), "
                    "(51, 3, '셋', 0, '0', '1'), (51, 4, '넷', 0, '0', '1')");
        TQuery q(db.get());
        codeTable(q);
        q.Open();
        // Code 2 is deleted. Code 1 is then left in edit mode with an unposted change, to be kept
        // across the fetch.
        QVERIFY(q.Locate("base_code", 2));
        q.Delete();
        QVERIFY(q.Locate("base_code", 1));
        q.FieldByName("s_value").SetValue(QStringLiteral("일"));
        const QStringList more{"SELECT gbn, base_code, s_value, i_value, b_value, use_yn",
                               "FROM pims_env WHERE gbn = :g ORDER BY base_code"};
        // FetchMore takes its parameters from the query's own, so here :g is 51.
        q.SetParam("g", 51);
        // The filter gets each fetched row's values in column order, and a row for which it
        // returns false is skipped. Codes 3 and 4 are read, only 3 passes, so 1 row joins.
        QCOMPARE(q.FetchMore(more,
                             [](const QVector<QVariant>& AValues) {
                                 return AValues[1].toInt() != 4; // already there, say
                             }),
                 1);
        // The row being edited stays current and in edit mode. RecordCount is 2: the two original
        // rows, minus the deleted 2, plus the fetched 3.
        QCOMPARE(q.State(), TQuery::dsEdit);
        QCOMPARE(q.FieldByName("base_code").AsInteger(), 1);
        QCOMPARE(q.RecordCount(), 2);
        q.Post();
        QVERIFY(q.Locate("base_code", 3));
        q.FieldByName("s_value").SetValue(QStringLiteral("삼"));
        q.Post();
        // other columns than the query's are refused
        QVERIFY_THROWS_EXCEPTION(EDbError, q.FetchMore({"SELECT gbn FROM pims_env"}));
        db->StartTransaction();
        q.ApplyUpdates();
        db->Commit();
        q.CommitUpdates();
        // Code 2 was deleted, 1 and 3 were renamed, and 4 was never fetched, so it keeps its
        // stored name.
        QCOMPARE(scalar("SELECT group_concat(base_code || '=' || s_value, ',') FROM "
                        "(SELECT * FROM pims_env WHERE gbn IN (50, 51) ORDER BY base_code)"),
                 QStringLiteral("1=일,3=삼,4=넷"));
    }

    void moreThanOneStatementIsRefused_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("refused");
        // The update changes exactly one existing row, so ExecSQL is expected to report 1 when it
        // runs.
        const QString stamp = "UPDATE pims_env SET s_value = 'x' WHERE gbn = 0 AND base_code = 0";
        // Any text after the first semicolon other than blanks or comments counts as a second
        // statement, even plain garbage.
        QTest::newRow("two statements") << stamp + "; DELETE FROM pims_env" << true;
        QTest::newRow("two, no blank") << stamp + ";SELECT 1" << true;
        QTest::newRow("text after the statement") << stamp + "; garbage" << true;
        QTest::newRow("one, with semicolon") << stamp + ";" << false;
        QTest::newRow("one, blanks after") << stamp + ";\r\n  \n" << false;
        QTest::newRow("one, comment after") << stamp + "; -- the stamp" << false;
        QTest::newRow("one, block comment after") << stamp + " /* stamp */ ;" << false;
    }
    void moreThanOneStatementIsRefused() {
        QFETCH(QString, sql);
        QFETCH(bool, refused);
        const QString rows = scalar("SELECT COUNT(*) FROM pims_env");
        TQuery q(db.get());
        // The SQL is held as a list of lines, so a newline in the text spreads the statement over
        // several entries.
        q.SQL = sql.split('\n');
        if (refused) {
            // Both ExecSQL and Open refuse the text, and not even the first statement runs:
            // s_value never becomes 'x'.
            QVERIFY_THROWS_EXCEPTION(EDbError, q.ExecSQL());
            QVERIFY_THROWS_EXCEPTION(EDbError, q.Open());
            QVERIFY(scalar("SELECT s_value FROM pims_env WHERE gbn = 0 AND base_code = 0") != "x");
        } else {
            QCOMPARE(q.ExecSQL(), 1);
            QCOMPARE(scalar("SELECT s_value FROM pims_env WHERE gbn = 0 AND base_code = 0"),
                     QStringLiteral("x"));
        }
        // The row count is the same in every case, so the DELETE of the first data row never ran.
        QCOMPARE(scalar("SELECT COUNT(*) FROM pims_env"), rows);
    }
};

QTEST_GUILESS_MAIN(TestQuery)
#include "test_query.moc"
