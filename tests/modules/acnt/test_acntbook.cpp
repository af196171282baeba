#include "core/MainDM.h"
#include "core/lib/Clock.h"
#include "modules/acnt/AcntBook.h"
#include "tests/common/TestEnv.h"

#include <QTest>
#include <memory>

// The cash book's data without its window: balances, new rows, the date
// rule, memos and the save.
class TestAcntBook : public QObject, public TDbFixture {
    Q_OBJECT
    std::unique_ptr<TAcntBook> book;
    const QDate today{2024, 5, 15};

    void sql(const QString& s) { QVERIFY(dm->dbMain.ExecSQL(s) >= 0); }
    QString scalar(const QString& s) { return UF_Scalar(dm->dbMain, s); }
    void row(int grp, int seq, const QString& date, double in, double out, double bal) {
        sql(QStringLiteral("INSERT INTO pims_acnt (grp, seq, reg_date, gbn, cont, i_amt, o_amt, "
                           "r_amt) VALUES (%1, %2, '%3', 3, 'r%2', %4, %5, %6)")
                .arg(grp)
                .arg(seq)
                .arg(date)
                .arg(in)
                .arg(out)
                .arg(bal));
    }
    // Account 1: a balance of 1000 before May, rows in May and June.
    void fixture() {
        row(1, 1, "2024-04-20", 1000, 0, 1000);
        row(1, 2, "2024-05-02", 0, 100, 900);
        row(1, 3, "2024-05-10", 500, 0, 1400);
        row(1, 4, "2024-05-20", 0, 200, 1200);
        row(1, 5, "2024-06-03", 0, 50, 1150); // after the to-date
        row(2, 1, "2024-05-05", 7, 0, 7);     // another account
        sql("UPDATE pims_env SET i_value = 5 WHERE gbn = 11 AND base_code = 1");
    }
    // Balances of the loaded rows by seq, hidden rows included.
    QString balances() {
        book->qrAcnt->SetFiltered(false);
        QStringList out;
        const int fs = book->qrAcnt->FieldIndex("seq"), fb = book->qrAcnt->FieldIndex("r_amt");
        for (int i = 0; i < book->qrAcnt->RecordCount(); ++i)
            out << QStringLiteral("%1:%2")
                       .arg(book->qrAcnt->RowValue(i, fs).toInt())
                       .arg(book->qrAcnt->RowValue(i, fb).toDouble());
        book->qrAcnt->SetFiltered(true);
        out.sort();
        return out.join(' ');
    }
    QString stored(int grp) {
        return scalar(QStringLiteral("SELECT group_concat(seq || ':' || r_amt, ' ') FROM (SELECT "
                                     "seq, r_amt FROM pims_acnt WHERE grp = %1 ORDER BY seq)")
                          .arg(grp))
            .replace(".0", "");
    }
    bool locate(int seq) { return book->qrAcnt->Locate("seq", seq); }
    void setAmount(int seq, const char* field, double v) {
        QVERIFY(locate(seq));
        book->qrAcnt->FieldByName(field).SetValue(v);
        book->qrAcnt->Post();
    }
    TAcntBook::TSave save() {
        QString err;
        return book->UF_Save(err);
    }
    void open(int grp = 1) { book->UP_Open(grp, {2024, 5, 1}, {2024, 5, 31}); }

private slots:
    void init() {
        UP_OpenDb();
        UP_SetNow(QDateTime(today, QTime(10, 0)));
        book = std::make_unique<TAcntBook>(dm.get(), nullptr);
    }
    void cleanup() {
        book.reset();
        UP_CloseDb();
    }

    // The balance before the from-date: the last row before it by date and
    // seq, 0 for an account without earlier rows.
    void prevBalance_data() {
        QTest::addColumn<int>("grp");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<double>("expected");
        QTest::newRow("mid-account") << 1 << QDate(2024, 5, 11) << 1400.0;
        QTest::newRow("same day, higher seq wins") << 1 << QDate(2024, 5, 3) << 950.0;
        QTest::newRow("before the first row") << 1 << QDate(2024, 1, 1) << 0.0;
        QTest::newRow("new account") << 3 << QDate(2024, 5, 1) << 0.0;
    }
    void prevBalance() {
        QFETCH(int, grp);
        QFETCH(QDate, from);
        QFETCH(double, expected);
        fixture();
        row(1, 9, "2024-05-02", 50, 0, 950); // same day as seq 2, later seq
        QCOMPARE(TAcntBook::UF_PrevBalance(dm.get(), grp, from), expected);
        book->UP_Open(grp, from, from.addMonths(1));
        QCOMPARE(book->u_RAmt, expected);
        QCOMPARE(book->qrAcnt->FieldByName("f_amt").Value().toDouble(),
                 book->qrAcnt->IsEmpty() ? 0.0 : expected);
    }

    // An edit in the middle rewrites that row and every later one, the
    // hidden row after the to-date included, and the save writes them all.
    void editMiddle() {
        fixture();
        open();
        QCOMPARE(book->qrAcnt->RecordCount(), 3); // June's row is hidden
        setAmount(3, "i_amt", 800);
        QCOMPARE(balances(), QString("2:900 3:1700 4:1500 5:1450"));
        QCOMPARE(save(), TAcntBook::TSave::Saved);
        QCOMPARE(stored(1), QString("1:1000 2:900 3:1700 4:1500 5:1450"));
        QCOMPARE(stored(2), QString("1:7"));
        // deleting a row rebalances the rest
        QVERIFY(locate(2));
        book->qrAcnt->Delete();
        QCOMPARE(balances(), QString("3:1800 4:1600 5:1550"));
        QCOMPARE(save(), TAcntBook::TSave::Saved);
        QCOMPARE(stored(1), QString("1:1000 3:1800 4:1600 5:1550"));
    }

    // Rows of one day are balanced in seq order, whatever order they were
    // loaded or typed in.
    void sameDayBySeq() {
        fixture();
        open();
        book->qrAcnt->Append(); // seq 6, today (15th)
        book->qrAcnt->FieldByName("o_amt").SetValue(30.0);
        book->qrAcnt->Post();
        book->qrAcnt->Append(); // seq 7
        book->qrAcnt->FieldByName("reg_date").SetValue(QDate(2024, 5, 10));
        book->qrAcnt->FieldByName("i_amt").SetValue(5.0);
        book->qrAcnt->Post();
        QCOMPARE(book->qrAcnt->RecNo(), 2); // moved up to its day, still current
        QCOMPARE(balances(), QString("2:900 3:1400 4:1175 5:1125 6:1375 7:1405"));
        // posted rows take their place by date and seq, the current row with them
        QStringList order;
        for (int i = 0; i < book->qrAcnt->RecordCount(); ++i)
            order << book->qrAcnt->RowValue(i, 1).toString();
        QCOMPARE(order, (QStringList{"2", "3", "7", "6", "4"}));

        setAmount(3, "i_amt", 400); // 3 comes before 7 on the 10th
        QCOMPARE(balances(), QString("2:900 3:1300 4:1075 5:1025 6:1275 7:1305"));
    }

    // A new row: the next serial of its account, today inside the period or
    // else the to-date, zero amounts; none while Down is held.
    void newRow_data() {
        QTest::addColumn<QDate>("now");
        QTest::addColumn<QDate>("date");
        QTest::newRow("today inside") << QDate(2024, 5, 15) << QDate(2024, 5, 15);
        QTest::newRow("first day") << QDate(2024, 5, 1) << QDate(2024, 5, 1);
        QTest::newRow("after the period") << QDate(2024, 7, 1) << QDate(2024, 5, 31);
        QTest::newRow("before the period") << QDate(2024, 4, 1) << QDate(2024, 5, 31);
    }
    void newRow() {
        QFETCH(QDate, now);
        QFETCH(QDate, date);
        fixture();
        UP_SetNow(QDateTime(now, QTime(10, 0)));
        open();
        bool down = true;
        book->DownHeld = [&down] { return down; };
        book->qrAcnt->Append();
        QCOMPARE(book->qrAcnt->State(), TQuery::dsBrowse);
        QCOMPARE(book->qrAcnt->RecordCount(), 3);
        down = false;
        book->qrAcnt->Append();
        QCOMPARE(book->qrAcnt->State(), TQuery::dsInsert);
        QCOMPARE(book->qrAcnt->FieldByName("grp").AsInteger(), 1);
        QCOMPARE(book->qrAcnt->FieldByName("seq").AsInteger(), 6);
        QCOMPARE(book->qrAcnt->FieldByName("reg_date").AsDate(), date);
        QCOMPARE(book->qrAcnt->FieldByName("i_amt").Value().toDouble(), 0.0);
        QCOMPARE(scalar("SELECT i_value FROM pims_env WHERE gbn = 11 AND base_code = 1"), "6");
        // a cancelled new row keeps its serial used
        book->qrAcnt->Cancel();
        book->qrAcnt->Append();
    }

    // The date of a row must lie inside the period; a refused date keeps the
    // row as it was.
    void dateCheck_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("ok");
        QTest::newRow("first day") << QDate(2024, 5, 1) << true;
        QTest::newRow("last day") << QDate(2024, 5, 31) << true;
        QTest::newRow("day before") << QDate(2024, 4, 30) << false;
        QTest::newRow("day after") << QDate(2024, 6, 1) << false;
    }
    void dateCheck() {
        QFETCH(QDate, date);
        QFETCH(bool, ok);
        fixture();
        open();
        const QString msg =
            QStringLiteral("일자는 \"2024-05-01\" ~ \"2024-05-31\" 사이의 값이어야합니다!");
        QCOMPARE(book->UF_CheckDate(date), ok ? QString() : msg);
        QVERIFY(locate(3));
        book->qrAcnt->FieldByName("reg_date").SetValue(date);
        try {
            book->qrAcnt->Post();
            QVERIFY(ok);
        } catch (const EDbError& e) {
            QVERIFY(!ok);
            QCOMPARE(e.Message, msg);
            book->qrAcnt->Cancel();
        }
        QCOMPARE(book->qrAcnt->FieldByName("reg_date").AsDate(), ok ? date : QDate(2024, 5, 10));
    }

    // The memo follows the focused row's day; a new memo is written, an
    // emptied one deleted, a new one left empty never written.
    void memos() {
        fixture();
        sql("INSERT INTO pims_memo (grp, reg_date, cont) VALUES (1, '2024-05-10', '장보기')");
        sql("INSERT INTO pims_memo (grp, reg_date, cont) VALUES (2, '2024-05-02', 'other')");
        open();
        QCOMPARE(book->u_MemoDate, QDate(2024, 5, 2));
        QCOMPARE(book->UF_MemoText(), QString());
        book->UP_MemoTyped("월초 메모");
        QVERIFY(locate(3)); // moving on posts the memo of the 2nd
        QCOMPARE(book->u_MemoDate, QDate(2024, 5, 10));
        QCOMPARE(book->UF_MemoText(), QString("장보기"));
        book->UP_MemoTyped(QString()); // emptied
        QVERIFY(locate(4));
        book->UP_MemoTyped("x");
        book->UP_MemoTyped(QString()); // new, left empty
        QVERIFY(locate(2));
        QCOMPARE(book->UF_MemoText(), QString("월초 메모"));
        QCOMPARE(save(), TAcntBook::TSave::Saved);
        QCOMPARE(
            scalar(
                "SELECT group_concat(grp || reg_date || cont, ',') FROM (SELECT * FROM pims_memo "
                "ORDER BY grp)"),
            QString("12024-05-02월초 메모,22024-05-02other"));
    }

    // One transaction, memos first: when the rows are refused, the memo is
    // not written either, and everything stays pending for the next save.
    void failingSave_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("duplicate key") << "dup";
        QTest::newRow("refusing trigger") << "trigger";
        QTest::newRow("refused change stamp") << "stamp";
    }
    void failingSave() {
        QFETCH(QString, fault);
        fixture();
        open();
        book->UP_MemoTyped("메모");
        setAmount(2, "o_amt", 300);
        book->qrAcnt->Append(); // seq 6
        book->qrAcnt->FieldByName("i_amt").SetValue(10.0);
        book->qrAcnt->Post();
        QVERIFY(locate(4));
        book->qrAcnt->Delete();
        const QString before = balances();
        if (fault == "dup")
            row(1, 6, "2023-01-01", 0, 0, 0); // takes the new row's key
        else
            sql(QString("CREATE TRIGGER refuse BEFORE UPDATE ON %1 BEGIN SELECT "
                        "RAISE(ABORT,'refused'); END")
                    .arg(fault == "stamp" ? "pims_env" : "pims_acnt"));
        QString err;
        QCOMPARE(book->UF_Save(err), TAcntBook::TSave::Failed);
        QVERIFY(!err.isEmpty());
        QCOMPARE(scalar("SELECT COUNT(*) FROM pims_memo"), "0");
        QCOMPARE(scalar("SELECT r_amt FROM pims_acnt WHERE grp = 1 AND seq = 5"), "1150");
        QVERIFY(book->UF_Pending());
        QCOMPARE(balances(), before);
        if (fault == "dup")
            sql("DELETE FROM pims_acnt WHERE grp = 1 AND seq = 6");
        else
            sql("DROP TRIGGER refuse");
        QCOMPARE(book->UF_Save(err), TAcntBook::TSave::Saved);
        QCOMPARE(stored(1), QString("1:1000 2:700 3:1200 5:1160 6:1210"));
        QCOMPARE(scalar("SELECT cont FROM pims_memo WHERE grp = 1"), "메모");
        QVERIFY(!book->UF_Pending());
    }
};

QTEST_MAIN(TestAcntBook)
#include "test_acntbook.moc"
