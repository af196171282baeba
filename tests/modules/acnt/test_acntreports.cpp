/*
 * Drives the cash book's detail print and its statistics dialog over a small seeded database, and
 * checks what they lay out or show. init opens a fresh database for each test and fixes the clock.
 * fixture seeds two accounts and two memo days. print runs the detail report for account 1 over
 * May 2024, with an optional category and text filter, and hands back the laid pages whose band
 * texts the tests compare. The statistics tests use the dialog as the user does: set the period,
 * view, group, then export through a scripted save-file answer.
 */
#include "core/MainDM.h"
#include "core/grid/DBGrid.h"
#include "core/grid/GridExport.h"
#include "core/grid/GridFormat.h"
#include "core/grid/GroupModel.h"
#include "core/lib/Clock.h"
#include "modules/acnt/AcntDlg.h"
#include "reports/QrptAcnt.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QTest>

// The detail print and the statistics grid of the cash book.
class TestAcntReports : public QObject, public TDbFixture {
    Q_OBJECT

    void sql(const QString& s) { QVERIFY(dm->dbMain.ExecSQL(s) >= 0); }
    // Account 1 carries a running balance from row to row: 1000, then 900, 895.5 and 1395.5. Its
    // April row lies before the printed period. Account 2 has one May row that the account 1 print
    // must not show.
    void fixture() {
        sql("INSERT INTO pims_acnt VALUES (1, 1, '2024-04-20', 1, '월급', 1000, 0, 1000)");
        sql("INSERT INTO pims_acnt VALUES (1, 2, '2024-05-02', 3, '점심', 0, 100, 900)");
        // The doubled quote stores it's 커피, so the text filter can be tried with a quote in it.
        sql("INSERT INTO pims_acnt VALUES (1, 3, '2024-05-02', 3, 'it''s 커피', 0, 4.5, 895.5)");
        sql("INSERT INTO pims_acnt VALUES (1, 4, '2024-05-10', 2, '용돈', 500, 0, 1395.5)");
        sql("INSERT INTO pims_acnt VALUES (2, 1, '2024-05-05', 3, '통장', 7, 0, 7)");
        sql("INSERT INTO pims_memo VALUES (1, '2024-05-10', '용돈 받은 날\n둘째 줄')");
        // The 2nd gets a memo row whose text is NULL, so a day with a memo row but no text can be
        // told from the 10th, which has two lines.
        sql("INSERT INTO pims_memo VALUES (1, '2024-05-02', NULL)");
    }
    // When UF_Prepare yields nothing, a default-constructed report is returned, so callers can
    // still read its pages.
    TLaidReport print(int gbn, const QString& cont = QString()) {
        TqrptAcnt rpt(dm.get());
        rpt.d_GrpName = "현금";
        rpt.d_Grp = 1;
        rpt.d_Gbn = gbn;
        rpt.d_SDate = {2024, 5, 1};
        rpt.d_EDate = {2024, 5, 31};
        rpt.d_Cont = cont;
        auto laid = rpt.UF_Prepare();
        return laid ? *laid : TLaidReport();
    }

private slots:
    void init() {
        UP_OpenDb();
        UP_SetNow(QDateTime({2024, 5, 31}, QTime(10, 0)));
    }
    void cleanup() { UP_CloseDb(); }

    // Day groups with their rows and totals, the memo only under a day that
    // has one, the grand totals with the last balance.
    void detailLayout() {
        fixture();
        // -1 applies no category filter, so only the three May rows of account 1 are expected.
        const TLaidReport r = print(-1);
        QCOMPARE(r.Title, QString("금전출납부 상세내역 (현금)"));
        QCOMPARE(r.Pages.size(), 1);
        const TLaidPage& p = r.Pages[0];
        QVERIFY(p.Texts(TBandKind::PageHeader).contains("금전출납부 상세내역 (현금)"));
        QVERIFY(p.Texts(TBandKind::PageHeader).contains("잔 액"));
        QCOMPARE(p.Texts(TBandKind::GroupHeader), (QStringList{"2024-05-02", "2024-05-10"}));
        // Row amounts are shown rounded to whole numbers: 4.5 prints as 5, 895.5 as 896 and 1395.5
        // as 1,396.
        QCOMPARE(p.Texts(TBandKind::Detail),
                 (QStringList{"식비", "점심", "0", "100", "900", "식비", "it's 커피", "0", "5",
                              "896", "부수입", "용돈", "500", "0", "1,396"}));
        // The day totals keep the fraction: 100 + 4.5 = 104.5. Only the 10th's memo appears, one
        // text per line; the NULL memo of the 2nd adds nothing under its day.
        QCOMPARE(
            p.Texts(TBandKind::GroupFooter),
            (QStringList{"일  계", "0", "104.5", "일  계", "500", "0", "용돈 받은 날", "둘째 줄"}));
        // The grand totals are 500 in and 104.5 out, and the balance is that of the last row,
        // 1395.5, shown as 1,396.
        QCOMPARE(p.Texts(TBandKind::Summary), (QStringList{"총  계", "500", "104.5", "1,396"}));
    }

    // A category filter leaves the balances out; a text filter alone keeps
    // them, and a quote in it is matched as typed.
    void filters() {
        fixture();
        // With a category filter each row drops its balance, leaving four texts per row, and the
        // summary drops it too. Pages.value(0) gives an empty page if nothing was laid out.
        const TLaidPage byGbn = print(3).Pages.value(0);
        QCOMPARE(byGbn.Texts(TBandKind::Detail),
                 (QStringList{"식비", "점심", "0", "100", "식비", "it's 커피", "0", "5"}));
        QCOMPARE(byGbn.Texts(TBandKind::Summary), (QStringList{"총  계", "0", "104.5"}));
        // The typed text it's must match the row stored with the quote, and the balance column
        // stays.
        const TLaidPage byText = print(-1, "it's").Pages.value(0);
        QCOMPARE(byText.Texts(TBandKind::Detail),
                 (QStringList{"식비", "it's 커피", "0", "5", "896"}));
        // A text that matches no row leaves the report with no pages at all.
        QVERIFY(print(-1, "없는 내용").Pages.isEmpty());
    }

    // The statistics over every account, its conditions bound as typed, and
    // grouping by year and month giving monthly totals.
    void statistics() {
        fixture();
        // A June row for account 2 makes a third month.
        sql("INSERT INTO pims_acnt VALUES (2, 2, '2024-06-01', 1, '6월', 30, 2, 35)");
        TScriptedUi ui;
        TdlgAcnt dlg(dm.get());
        dlg.show();
        QCOMPARE(dlg.qrAcnt->Active(), false); // nothing until asked
        QCOMPARE(dlg.cbxGrp->itemText(0), QString("전체"));
        dlg.dteFrom->setDate({2024, 1, 1});
        dlg.dteTo->setDate({2024, 12, 31});
        dlg.btnViewClick();
        // Over all of 2024 and both accounts there are four rows of account 1 and two of account
        // 2.
        QCOMPARE(dlg.qrAcnt->RecordCount(), 6);
        TDBGrid* g = dlg.cxgAcnt;
        const int cYear = g->ColumnIndex("yyyy"), cMonth = g->ColumnIndex("mm"),
                  cIn = g->ColumnIndex("i_amt"), cOut = g->ColumnIndex("o_amt"),
                  cCont = g->ColumnIndex("cont");
        g->GroupBy({cYear, cMonth});
        TGroupModel* m = g->Groups();
        QStringList months;
        // Level 1 lines are the months under their year. Each is rendered as title, row count,
        // income and outgoings; May has four rows, with income 500 + 7 = 507 and outgoings 100 +
        // 4.5 = 104.5.
        for (int line = 0; line < m->rowCount(); ++line)
            if (m->GroupLevel(line) == 1)
                months << QStringLiteral("%1 %2/%3/%4")
                              .arg(m->GroupTitle(line))
                              .arg(m->GroupSummary(line, cCont).toInt())
                              .arg(m->GroupSummary(line, cIn).toDouble())
                              .arg(m->GroupSummary(line, cOut).toDouble());
        QCOMPARE(months, (QStringList{"월 : 4 1/1000/0", "월 : 5 4/507/104.5", "월 : 6 1/30/2"}));
        // The footer sums every row whatever the grouping: 1000 + 507 + 30 = 1537 income over six
        // rows.
        QCOMPARE(g->FooterValue(cIn).toDouble(), 1537.0);
        QCOMPARE(g->FooterValue(cCont).toInt(), 6);
        // conditions: one account, one category, a text with a quote
        dlg.cbxGrp->setCurrentIndex(static_cast<int>(dlg.u_GrpLst.indexOf("1")));
        dlg.cbxGbn->setCurrentIndex(static_cast<int>(dlg.u_GbnLst.indexOf("3")));
        dlg.edCont->setText("it's");
        // F5 reruns the query with the three conditions, and only seq 3 of account 1 is left.
        QTest::keyClick(&dlg, Qt::Key_F5);
        QCOMPARE(dlg.qrAcnt->RecordCount(), 1);
        QCOMPARE(dlg.qrAcnt->FieldByName("seq").AsInteger(), 3);
        // collapsed, then written as it stands
        dlg.edCont->clear();
        dlg.cbxGbn->setCurrentIndex(0);
        dlg.btnViewClick();
        g->CollapseAll();
        const QString file = inst->file("stat.xlsx");
        ui.chooseSaveFile(file);
        QCOMPARE(dlg.UP_ExportExcel(), file);
        QFile x(file);
        QVERIFY(x.open(QIODevice::ReadOnly));
        // An .xlsx file is a zip archive, so it begins with the bytes PK.
        QVERIFY(x.read(2) == "PK");
    }

    // Amounts in the Korean currency format, on screen and in the export
    // (numbers with that format, sums as plain numbers).
    void statisticsCurrency() {
        fixture();
        // A negative outgoing of -1234567 shows how the sign and the thousands separators come
        // out.
        sql("INSERT INTO pims_acnt VALUES (2, 2, '2024-05-20', 1, '환불', 0, -1234567, 0)");
        TScriptedUi ui;
        TdlgAcnt dlg(dm.get());
        dlg.show();
        dlg.dteFrom->setDate({2024, 5, 1});
        dlg.dteTo->setDate({2024, 5, 31});
        dlg.btnViewClick();
        TDBGrid* g = dlg.cxgAcnt;
        const int cIn = g->ColumnIndex("i_amt"), cOut = g->ColumnIndex("o_amt");
        const QString won = QStringLiteral("₩");
        QCOMPARE(UF_KoreanCurrencyFormat(), '"' + won + QStringLiteral("\"#,##0"));
        QStringList in, out;
        for (int r = 0; r < dlg.qrAcnt->RecordCount(); ++r) {
            in << g->model()->index(r, cIn).data().toString();
            out << g->CellText(r, cOut);
        }
        // The expected order puts the rows of account 1 first and then those of account 2, each in
        // seq order, not by date.
        QCOMPARE(in, (QStringList{"₩0", "₩0", "₩500", "₩7", "₩0"}));
        // 4.5 is built with UF_FormatFloat, so the test follows its rounding instead of fixing it.
        // The negative amount puts the minus sign before the won sign.
        QCOMPARE(out, (QStringList{"₩100", won + UF_FormatFloat("#,##0", 4.5), "₩0", "₩0",
                                   "-₩1,234,567"}));
        const QVector<TGridLine> lines = UF_GridLines(g);
        const TGridLine& first = lines.at(1);
        const int iIn = static_cast<int>(lines.at(0).Texts.indexOf("수 입"));
        QCOMPARE(first.Texts.at(iIn), QStringLiteral("₩0"));
        QCOMPARE(first.Formats.at(iIn), UF_KoreanCurrencyFormat());
        // Each cell carries its text, its number format and its raw number, so the spreadsheet can
        // hold a numeric cell with the won format.
        QCOMPARE(first.Values.at(iIn).toDouble(), 0.0);
        QCOMPARE(lines.last().Kind, TGridLine::Footer);
        // The footer sum is written as a plain number, 500 + 7 = 507, without the won sign.
        QCOMPARE(lines.last().Texts.at(iIn), QStringLiteral("507"));
        // the spreadsheet holds the format
        const QString file = inst->file("won.xlsx");
        ui.chooseSaveFile(file);
        QCOMPARE(dlg.UP_ExportExcel(), file);
        QVERIFY(QFile::exists(file));
    }
};

QTEST_MAIN(TestAcntReports)
#include "test_acntreports.moc"
