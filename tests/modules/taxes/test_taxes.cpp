/*
 * Drives the taxes form against a fresh database for each test, with the clock fixed at 2024-03-15
 * 10:00 and five bills inserted by bills(). Each test builds the form through page(), then checks
 * several things: the query rows and SQL clauses, the grid footers and grouping, saves and deletes
 * answered through TScriptedUi, and the two printed reports. The helpers in the anonymous
 * namespace lay out a report and collect its column texts. cleanup() deletes the form before the
 * database is closed, so no form outlives its connection.
 */
#include "core/MainDM.h"
#include "core/grid/DBGrid.h"
#include "core/grid/GroupModel.h"
#include "core/lib/Clock.h"
#include "core/lib/LarkLib.h"
#include "modules/taxes/TaxesCalc.h"
#include "modules/taxes/TaxesFrm.h"
#include "reports/QrptTaxes.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

namespace {
// UF_Prepare gives no layout when it is cancelled; qFatal then stops the whole run, because every
// caller reads the layout at once.
TLaidReport prepare(TPrintReport& AReport) {
    const std::optional<TLaidReport> laid = AReport.UF_Prepare();
    if (!laid) qFatal("layout cancelled");
    return *laid;
}
// Walks every page in order and keeps only text items with a column index of zero or more, so the
// list holds the texts placed in report columns, in layout order.
QStringList bodyTexts(const TLaidReport& AReport) {
    QStringList out;
    for (const TLaidPage& page : AReport.Pages)
        for (const TLaidItem& i : page.Items)
            if (i.Kind == TReportItem::Text && i.Column >= 0) out << i.Text;
    return out;
}
} // namespace

// QObject supplies the test slots and TDbFixture supplies dm and the database and clock helpers; f
// is a QPointer, so it becomes null if the form deletes itself.
class TestTaxes : public QObject, public TDbFixture {
    Q_OBJECT
    QPointer<TfrmTaxes> f;

    // A failing QVERIFY here returns only from this helper, so the calling test goes on but is
    // marked failed.
    void sql(const QString& s) { QVERIFY(dm->dbMain.ExecSQL(s) >= 0); }
    QString scalar(const QString& s) { return UF_Scalar(dm->dbMain, s); }
    // Bills of March 2024: three paid in March (one with an empty interest),
    // one never paid, one paid in April for March's use.
    void bills() {
        // Columns by position: seq, pay date, kind code, title, use date, amount, interest, fee,
        // remark; bill 1 totals 50,000 + 0 + 500 = 50,500.
        sql("INSERT INTO pims_tax VALUES (1, '2024-03-05', 1, '전기 2월', '2024-02-01', 50000, 0, "
            "500, '자동이체')");
        // Bill 2 totals 20,000 - 1,000 + 0 = 19,000.
        sql("INSERT INTO pims_tax VALUES (2, '2024-03-05', 2, '수도 2월', '2024-02-01', 20000, "
            "-1000, 0, '')");
        // Bill 3's NULL interest makes its total 0, which is why the payment view totals 69,500
        // and not 109,500.
        sql("INSERT INTO pims_tax VALUES (3, '2024-03-20', 1, '전기 3월', '2024-03-01', 40000, "
            "NULL, 0, NULL)");
        sql("INSERT INTO pims_tax VALUES (4, NULL, 3, '가스 3월', '2024-03-01', 30000, 0, 0, "
            "NULL)");
        sql("INSERT INTO pims_tax VALUES (5, '2024-04-02', 2, '수도 3월', '2024-03-01', 10000, 0, "
            "0, NULL)");
        // The key counter row is seeded at 5, the largest seq above; refusedSaveKeepsCache reads
        // it back as the new row's seq.
        sql("INSERT OR REPLACE INTO pims_env (gbn, base_code, s_value, i_value, b_value, use_yn) "
            "VALUES (21, 3, '-', 5, '0', '1')");
    }
    TfrmTaxes* page() {
        f = new TfrmTaxes(dm.get());
        f->resize(1000, 600);
        f->show();
        return f;
    }
    // The footer text carries thousands separators, e.g. "110,000".
    QString footer(const char* AField) {
        return f->cxgTaxes->FooterText(f->cxgTaxes->ColumnIndex(QLatin1String(AField)));
    }
    // The trigger aborts every insert into pims_tax while reads still work, so only saves of new
    // rows fail.
    void refuseInserts() {
        sql("CREATE TRIGGER refuse BEFORE INSERT ON pims_tax BEGIN SELECT RAISE(ABORT, "
            "'refused'); END");
    }

private slots:
    void initTestCase() { UP_InitFonts(); }
    void init() {
        UP_OpenDb();
        // The clock is set before the form exists; the default period (March 2024) and a new row's
        // use date (2024-03-15) both come from it.
        UP_SetNow(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
        bills();
    }
    void cleanup() {
        if (f) {
            f->setAttribute(Qt::WA_DeleteOnClose, false);
            delete f;
        }
        UP_CloseDb();
    }

    // Any NULL operand gives 0; "all" traces 10,000 - 500 + 300 = 9,800.
    void totalPaid_data() {
        QTest::addColumn<QVariant>("amt");
        QTest::addColumn<QVariant>("interest");
        QTest::addColumn<QVariant>("fee");
        QTest::addColumn<double>("total");
        const QVariant null;
        QTest::newRow("all") << QVariant(10000.0) << QVariant(-500.0) << QVariant(300.0) << 9800.0;
        QTest::newRow("no amount") << null << QVariant(100.0) << QVariant(1.0) << 0.0;
        QTest::newRow("no interest") << QVariant(10000.0) << null << QVariant(300.0) << 0.0;
        QTest::newRow("no fee") << QVariant(10000.0) << QVariant(0.0) << null << 0.0;
        QTest::newRow("zeros") << QVariant(0.0) << QVariant(0.0) << QVariant(0.0) << 0.0;
    }
    void totalPaid() {
        QFETCH(QVariant, amt);
        QFETCH(QVariant, interest);
        QFETCH(QVariant, fee);
        QFETCH(double, total);
        QCOMPARE(UF_TaxTotal(amt, interest, fee), total);
    }

    // The first show lists this month by payment day; the footer counts the
    // rows and sums the four amounts, the total counting 0 for the row with
    // an empty interest. The use view lists by month of use instead.
    void viewsAndSums_data() {
        QTest::addColumn<int>("view");
        QTest::addColumn<QList<int>>("seqs");
        QTest::addColumn<QStringList>("foot"); // count, amt, interest, fee, total
        QTest::addColumn<QStringList>("groups");
        // Payment view: bills 1 and 2 share 2024-03-05 and bill 3 follows. The kind code 1 group
        // holds bills 1 and 3: 50,000 + 40,000 = 90,000 and 50,500 + 0. Bill 2 alone makes the
        // other group.
        QTest::newRow("payment") << 0 << QList<int>{1, 2, 3}
                                 << QStringList{"3", "110,000", "-1,000", "500", "69,500"}
                                 << QStringList{"전기요금:2:90000:50500", "수도요금:1:20000:19000"};
        // Use view: bills 3, 4 and 5 share the March use date, and the unpaid bill sorts before
        // the paid ones. Amounts 40,000 + 30,000 + 10,000 = 80,000; totals 0 + 30,000 + 10,000 =
        // 40,000.
        QTest::newRow("use") << 1 << QList<int>{4, 3, 5} // not paid: first
                             << QStringList{"3", "80,000", "0", "0", "40,000"}
                             << QStringList{"도시가스:1:30000:30000", "전기요금:1:40000:0",
                                            "수도요금:1:10000:10000"};
    }
    void viewsAndSums() {
        QFETCH(int, view);
        QFETCH(QList<int>, seqs);
        QFETCH(QStringList, foot);
        QFETCH(QStringList, groups);
        TScriptedUi ui;
        page();
        QCOMPARE(f->dteFrom->date(), QDate(2024, 3, 1));
        QCOMPARE(f->dteTo->date(), QDate(2024, 3, 31));
        // Changing the view re-runs the query before the rows are read below.
        f->cbxType->setCurrentIndex(view);
        QList<int> got;
        for (int i = 0; i < f->qrTaxes->RecordCount(); ++i)
            got << f->qrTaxes->RowValue(i, f->qrTaxes->FieldIndex("seq")).toInt();
        QCOMPARE(got, seqs);
        // Slot 5 of the query's SQL holds the ORDER BY clause, and the view flips which date sorts
        // first.
        QCOMPARE(f->qrTaxes->SQL[5], view ? QStringLiteral("ORDER BY a.use_date, a.pay_date")
                                          : QStringLiteral("ORDER BY a.pay_date, a.use_date"));
        // foot.mid(1) skips the row count, which the pay date column's footer shows.
        QCOMPARE((QStringList{footer("amt"), footer("interest"), footer("fee"), footer("tot_amt")}),
                 foot.mid(1));
        // the row count, the unpaid bill included
        QCOMPARE(footer("pay_date"), foot.first());
        // grouped by kind: each group sums its amounts and totals
        TDBGrid* g = f->cxgTaxes;
        g->GroupBy({g->ColumnIndex("gbn_nm")});
        TGroupModel* m = g->Groups();
        QStringList got2;
        int rows = 0;
        // The model lists each group line before its rows. Each group's "#" is filled with its row
        // count when the next group line arrives, and the last one after the loop. Two rows under
        // kind 1 give "전기요금:2:90000:50500".
        for (int line = 0; line < m->rowCount(); ++line) {
            if (!m->IsGroupLine(line)) {
                ++rows;
                continue;
            }
            if (!got2.isEmpty()) got2.last().replace(QStringLiteral("#"), QString::number(rows));
            rows = 0;
            // The kind name is the part of the group title after " : ".
            got2 << QStringLiteral("%1:#:%2:%3")
                        .arg(m->GroupTitle(line).section(QStringLiteral(" : "), 1))
                        .arg(m->GroupSummary(line, g->ColumnIndex("amt")).toDouble())
                        .arg(m->GroupSummary(line, g->ColumnIndex("tot_amt")).toDouble());
        }
        got2.last().replace(QStringLiteral("#"), QString::number(rows));
        // Both lists are sorted because the order of the groups is not checked.
        std::sort(got2.begin(), got2.end());
        std::sort(groups.begin(), groups.end());
        QCOMPARE(got2, groups);
        QCOMPARE(footer("tot_amt"), foot.last()); // the footer is unchanged by the grouping
    }

    // A kind narrows the list with line 4; "전체" removes the line again.
    void kindFilter() {
        TScriptedUi ui;
        page();
        // u_GbnLst holds the kind codes in combo order, and index 0 is the all-kinds entry, so
        // code "1" must sit above 0.
        const int power = static_cast<int>(f->u_GbnLst.indexOf(QStringLiteral("1")));
        QVERIFY(power > 0);
        QCOMPARE(f->cbxGbn->itemText(0), QStringLiteral("전체"));
        f->cbxGbn->setCurrentIndex(power);
        // Slot 4 holds the kind condition; code 1 in the payment view leaves bills 1 and 3.
        QCOMPARE(f->qrTaxes->SQL[4], QStringLiteral("AND a.gbn = 1"));
        QCOMPARE(f->qrTaxes->RecordCount(), 2);
        QCOMPARE(footer("amt"), QStringLiteral("90,000"));
        f->cbxGbn->setCurrentIndex(0);
        QVERIFY(f->qrTaxes->SQL[4].isEmpty());
        QCOMPARE(f->qrTaxes->RecordCount(), 3);
    }

    // A new row takes its defaults; a save the database refuses keeps it
    // and the typed remark pending through save, refresh and close, until
    // the save succeeds.
    void refusedSaveKeepsCache() {
        TScriptedUi ui;
        page();
        // The trigger comes after the first load, so the form opens normally and only the save is
        // refused.
        refuseInserts();
        f->btnNewClick();
        QCOMPARE(f->qrTaxes->State(), TQuery::dsInsert);
        const int seq = f->qrTaxes->FieldByName("seq").AsInteger();
        // After the new row is made, the counter equals the new row's seq.
        QCOMPARE(scalar("SELECT i_value FROM pims_env WHERE gbn = 21 AND base_code = 3"),
                 QString::number(seq)); // the bills' key counter
        QCOMPARE(f->qrTaxes->FieldByName("cont").AsString(), QStringLiteral("-"));
        QCOMPARE(f->qrTaxes->FieldByName("use_date").AsDate(), QDate(2024, 3, 15));
        QVERIFY(f->qrTaxes->FieldByName("pay_date").IsNull());
        f->qrTaxes->FieldByName("pay_date").SetValue(QDate(2024, 3, 25));
        f->qrTaxes->FieldByName("amt").SetValue(1234.0);
        // The memo gets focus first, as when a user types there; the remark must still reach the
        // record at the next save.
        f->memRemark->setFocus();
        f->memRemark->setPlainText(QStringLiteral("영수증 보관"));
        f->btnSaveClick();
        QCOMPARE(ui.texts(TUiRequest::Error), QStringList{C_SaveErrText});
        QVERIFY(f->qrTaxes->UpdatesPending());
        // F5 runs the save again, which fails a second time; the list still holds 3 bills plus the
        // pending row.
        QTest::keyClick(f->cxgTaxes, Qt::Key_F5); // refresh saves first, and keeps the rows
        QCOMPARE(ui.texts(TUiRequest::Error).size(), 2);
        QCOMPARE(f->qrTaxes->RecordCount(), 4);
        // Answering No to the unsaved-changes question makes close() return false and leaves the
        // form shown.
        ui.answerNo(); // do not close without saving
        QVERIFY(!f->close());
        QVERIFY(f->isVisible());
        QCOMPARE(ui.texts(TUiRequest::YesNo), QStringList{C_CloseUnsavedText});
        sql("DROP TRIGGER refuse");
        f->btnSaveClick();
        QCOMPARE(ui.texts(TUiRequest::Info), QStringList{QStringLiteral("저장 되었습니다!")});
        // SQLite stores the amount as a real, hence "1234.0".
        QCOMPARE(scalar(QStringLiteral("SELECT remark || '/' || amt || '/' || pay_date FROM "
                                       "pims_tax WHERE seq = %1")
                            .arg(seq)),
                 QStringLiteral("영수증 보관/1234.0/2024-03-25"));
        QVERIFY(!f->qrTaxes->UpdatesPending());
    }

    // Deleting asks first; No keeps the row, Yes removes it at the save.
    void deleteAsks() {
        TScriptedUi ui;
        page();
        ui.answerNo();
        f->btnDelClick();
        // The No answer leaves all three payment-view rows.
        QCOMPARE(f->qrTaxes->RecordCount(), 3);
        ui.answerYes();
        f->btnDelClick();
        QCOMPARE(f->qrTaxes->RecordCount(), 2);
        QCOMPARE(ui.texts(TUiRequest::YesNo).last(),
                 QStringLiteral("선택된 내용을 삭제하시겠습니까?"));
        QVERIFY(f->close());
        // Five bills became four, so closing wrote the pending delete without a further question.
        QCOMPARE(scalar("SELECT COUNT(*) FROM pims_tax"), QStringLiteral("4"));
    }

    // The per-kind print makes one group per kind even though the bills
    // alternate by date, each with its subtotal, and a grand total.
    void kindPrint() {
        TScriptedUi ui;
        page();
        TqrptTaxes1 r(dm.get());
        // The report is filled from the form's current view, payment dates in March.
        f->UP_PrepareKinds(r);
        const QStringList t = bodyTexts(prepare(r));
        QCOMPARE(t.count(QStringLiteral("전기요금")), 1);
        QCOMPARE(t.count(QStringLiteral("수도요금")), 1);
        QCOMPARE(t.count(QStringLiteral("소 계")), 2);
        const qsizetype power = t.indexOf(QStringLiteral("전기요금"));
        // The first subtotal after the kind 1 heading is followed by its amount, interest, fee and
        // total: bills 1 and 3 give 90,000, 0, 500, 50,500.
        const qsizetype sub = t.indexOf(QStringLiteral("소 계"), power);
        QCOMPARE(t.mid(sub + 1, 4), (QStringList{"90,000", "0", "500", "50,500"}));
        const qsizetype total = t.indexOf(QStringLiteral("총 계"));
        // The grand total matches the payment view's footer sums.
        QCOMPARE(t.mid(total + 1, 4), (QStringList{"110,000", "-1,000", "500", "69,500"}));
    }

    // The detail print groups by the view's date with a day total; the
    // remark line appears only under the bill that has a remark.
    void detailPrint_data() {
        QTest::addColumn<int>("view");
        QTest::addColumn<QString>("firstGroup");
        QTest::addColumn<QString>("heading");
        // The heading expected on the first page depends on the view.
        QTest::newRow("payment") << 0 << "2024-03-05"
                                 << "사용일자";
        QTest::newRow("use") << 1 << "2024-03-01"
                             << "지불일자";
    }
    void detailPrint() {
        QFETCH(int, view);
        QFETCH(QString, firstGroup);
        QFETCH(QString, heading);
        TScriptedUi ui;
        page();
        f->cbxType->setCurrentIndex(view);
        TqrptTaxes0 r(dm.get());
        f->UP_PrepareDetail(r);
        const TLaidReport laid = prepare(r);
        QVERIFY(laid.Pages.first().Texts().contains(heading));
        const QStringList t = bodyTexts(laid);
        QCOMPARE(t.first(), firstGroup);
        // The only remark belongs to bill 1, which was used in February, so only the payment view
        // lists it.
        QCOMPARE(t.count(QStringLiteral("자동이체")), view == 0 ? 1 : 0);
        if (view == 0) {
            // the remark follows its bill's line, and the next bill follows directly
            const qsizetype remark = t.indexOf(QStringLiteral("자동이체"));
            // The kind name opens the bill's line seven texts before the remark, and bill 2's line
            // starts right after the remark.
            QCOMPARE(t.at(remark - 7), QStringLiteral("전기요금"));
            QCOMPARE(t.at(remark + 1), QStringLiteral("수도요금"));
        }
        // The payment view has two pay days (03-05 and 03-20); the use view has one use date
        // (03-01).
        QCOMPARE(t.count(QStringLiteral("일 계")), view == 0 ? 2 : 1);
        QCOMPARE(t.count(QStringLiteral("총 계")), 1);
    }

    // Both prints ask first; No previews nothing, Yes opens the preview.
    void printsAsk() {
        TScriptedUi ui;
        page();
        ui.answerNo();
        f->UP_PrintDetail();
        ui.answerYes();
        bool previewed = false;
        // The preview dialog is caught here and closed with result 0.
        ui.onModal([&previewed](QDialog*) {
            previewed = true;
            return 0;
        });
        f->UP_PrintKinds();
        QVERIFY(previewed);
        QCOMPARE(ui.texts(TUiRequest::YesNo),
                 (QStringList{QStringLiteral("상세내역을 미리보기 하시겠습니까?"),
                              QStringLiteral("분류별 통계를 미리보기 하시겠습니까?")}));
    }
};

// QTEST_MAIN supplies main() for the suite; the moc include is needed because Q_OBJECT sits in
// this .cpp file.
QTEST_MAIN(TestTaxes)
#include "test_taxes.moc"
