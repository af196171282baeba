#include "core/BaseDlg.h"
#include "core/MainDM.h"
#include "core/grid/DBGrid.h"
#include "core/lib/Clock.h"
#include "core/lib/Cp949.h"
#include "core/lib/IniFile.h"
#include "modules/acnt/AcntBook.h"
#include "modules/acnt/AcntFrm.h"
#include "modules/acnt/AcntPrtDlg.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

// The cash book page driven as the user does: what it shows, and every way
// out of it while the database refuses the save.
class TestAcntFrm : public QObject, public TDbFixture {
    Q_OBJECT
    const QDate today{2024, 5, 15};

    void sql(const QString& s) { QVERIFY(dm->dbMain.ExecSQL(s) >= 0); }
    QString scalar(const QString& s) { return UF_Scalar(dm->dbMain, s); }
    void fixture() {
        sql("INSERT INTO pims_acnt VALUES (1, 1, '2024-04-20', 1, '월급', 1000, 0, 1000)");
        sql("INSERT INTO pims_acnt VALUES (1, 2, '2024-05-02', 3, '점심', 0, 100, 900)");
        sql("INSERT INTO pims_acnt VALUES (1, 3, '2024-05-10', 2, '용돈', 500, 0, 1400)");
        sql("INSERT INTO pims_acnt VALUES (1, 4, '2024-06-03', 3, '저녁', 0, 50, 1350)");
        sql("INSERT INTO pims_acnt VALUES (2, 1, '2024-05-05', 3, '통장', 7, 0, 7)");
        sql("INSERT INTO pims_memo VALUES (1, '2024-05-10', '용돈 받은 날')");
        sql("UPDATE pims_env SET i_value = 4 WHERE gbn = 11 AND base_code = 1");
    }
    // The page on account 1 ("현금"), May 2024.
    TfrmAcnt* page() {
        TIniFile(UF_UserIniPath()).WriteInteger("TfrmAcnt", "Group", 1);
        auto* f = new TfrmAcnt(dm.get());
        f->resize(1000, 600);
        f->show();
        f->dteFrom->setDate({2024, 5, 1});
        f->dteTo->setDate({2024, 5, 31});
        f->UP_Refresh();
        return f;
    }
    // A new row of 10 on the 15th, pending, then a save the database refuses.
    void pendingRefused(TfrmAcnt* f) {
        f->btnNewClick();
        f->u_Book->qrAcnt->FieldByName("i_amt").SetValue(10.0);
        f->u_Book->qrAcnt->Post();
        f->memMemo->setPlainText("새 메모");
        sql("CREATE TRIGGER refuse BEFORE INSERT ON pims_acnt BEGIN SELECT "
            "RAISE(ABORT,'refused'); END");
    }

private slots:
    void init() {
        UP_OpenDb();
        UP_SetNow(QDateTime(today, QTime(10, 0)));
    }
    void cleanup() { UP_CloseDb(); }

    // The rows of the period with their balances, the prior balance as the
    // empty text, the memo of the focused day, accounts in use by name.
    void showsPeriod() {
        fixture();
        TScriptedUi ui;
        QPointer<TfrmAcnt> f = page();
        QCOMPARE(f->cbxGrp->currentText(), QString("현금"));
        QCOMPARE(f->cbxGrp->count(), 3);
        QCOMPARE(f->cxgAcnt->model()->rowCount(), 2);
        QCOMPARE(f->cxgAcnt->EmptyText, QString("이전잔액: 1,000 원"));
        QCOMPARE(f->cxgAcnt->CellText(1, 5), QString("1,400"));
        QCOMPARE(f->memMemo->toPlainText(), QString());
        f->u_Book->qrAcnt->MoveTo(1);
        QCOMPARE(f->memMemo->toPlainText(), QString("용돈 받은 날"));
        f->cbxGrp->setCurrentIndex(
            static_cast<int>(f->u_GrpLst.indexOf("2"))); // saves (nothing) and reloads
        QCOMPARE(f->cxgAcnt->model()->rowCount(), 1);
        QCOMPARE(f->cxgAcnt->EmptyText, QString("이전잔액: 0 원"));
        f->close();
        QCOMPARE(TIniFile(UF_UserIniPath()).ReadInteger("TfrmAcnt", "Group", 0), 2);
    }

    // Every way out saves first; when the database refuses, the error is
    // shown and the page stays with its rows, memo, account and period.
    void waysOut_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("F5") << "F5";
        QTest::newRow("group change") << "group";
        QTest::newRow("period change") << "period";
        QTest::newRow("close, stay") << "close-stay";
        QTest::newRow("close, drop") << "close-drop";
    }
    void waysOut() {
        QFETCH(QString, way);
        fixture();
        TScriptedUi ui;
        QPointer<TfrmAcnt> f = page();
        pendingRefused(f);
        if (way == "F5") {
            QTest::keyClick(f->cxgAcnt, Qt::Key_F5);
        } else if (way == "group") {
            f->cbxGrp->setCurrentIndex(static_cast<int>(f->u_GrpLst.indexOf("2")));
        } else if (way == "period") {
            f->dteFrom->setDate({2024, 4, 1});
            emit f->dteFrom->editingFinished();
        } else {
            if (way == "close-stay")
                ui.answerNo();
            else
                ui.answerYes();
            f->close();
        }
        QCOMPARE(ui.texts(TUiRequest::Error), QStringList{"처리도중 오류가 발생하였습니다!"});
        QCOMPARE(scalar("SELECT COUNT(*) FROM pims_memo"), "1");
        if (way == "close-drop") {
            QTRY_VERIFY(f.isNull());
            QCOMPARE(scalar("SELECT COUNT(*) FROM pims_acnt"), "5");
            return;
        }
        QVERIFY(f->isVisible());
        QCOMPARE(f->cbxGrp->currentText(), QString("현금"));
        QCOMPARE(f->dteFrom->date(), QDate(2024, 5, 1));
        QCOMPARE(f->cxgAcnt->model()->rowCount(), 3);
        QCOMPARE(f->memMemo->toPlainText(), QString("새 메모"));
        QVERIFY(f->u_Book->UF_Pending());
        // once the database takes it again, the same save writes all of it
        sql("DROP TRIGGER refuse");
        QTest::keyClick(f->cxgAcnt, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(ui.texts(TUiRequest::Info), QStringList{"저장 되었습니다!"});
        QCOMPARE(scalar("SELECT r_amt FROM pims_acnt WHERE grp = 1 AND seq = 5"), "1410");
        QCOMPARE(scalar("SELECT r_amt FROM pims_acnt WHERE grp = 1 AND seq = 4"), "1360");
        QCOMPARE(scalar("SELECT cont FROM pims_memo WHERE reg_date = '2024-05-15'"), "새 메모");
        delete f.data();
    }

    // Without an account in use the page still opens, empty, and says
    // where accounts are added.
    void noAccount() {
        sql("UPDATE pims_env SET use_yn = '0' WHERE gbn = 11");
        TScriptedUi ui;
        QPointer<TfrmAcnt> f = page();
        QCOMPARE(f->cbxGrp->count(), 0);
        QCOMPARE(f->cxgAcnt->model()->rowCount(), 0);
        QCOMPARE(f->cxgAcnt->EmptyText, QString("이전잔액: 0 원"));
        QVERIFY(f->memMemo->isReadOnly());
        const QStringList infos = ui.texts(TUiRequest::Info);
        QVERIFY(!infos.isEmpty());
        QVERIFY(infos.last().contains("종류 관리"));
        f->btnNewClick(); // nothing to add a row to
        QVERIFY(f->UF_SaveData(false));
        delete f.data();
    }

    // Down on the last row appends nothing; Ctrl+N does.
    void newRowKeys() {
        fixture();
        TScriptedUi ui;
        QPointer<TfrmAcnt> f = page();
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f));
        f->cxgAcnt->setFocus();
        QCOMPARE(QApplication::focusWidget(), f->cxgAcnt);
        f->cxgAcnt->FocusCell(1, 0);
        QTest::keyClick(f->cxgAcnt, Qt::Key_Down);
        QCOMPARE(f->u_Book->qrAcnt->RecordCount(), 2);
        QTest::keyClick(f->cxgAcnt, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(f->u_Book->qrAcnt->RecordCount(), 3);
        QCOMPARE(f->u_Book->qrAcnt->State(), TQuery::dsInsert);
        delete f.data();
    }

    // The export writes the rows of the period with every field.
    void exportText() {
        fixture();
        TScriptedUi ui;
        QPointer<TfrmAcnt> f = page();
        const QString file = inst->file("acnt.txt");
        ui.chooseSaveFile(file);
        f->UP_Export();
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QStringList lines =
            Cp949::decode(in.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0],
                 QString("grp\tseq\t일 자\tgbn\t내 용\t수 입\t지 출\t잔 액\t분 류\t이전잔액"));
        QVERIFY(lines[2].startsWith("\"1\"\t\"3\"\t\"2024-05-10\""));
        QVERIFY(lines[2].endsWith("\"1000\""));
        delete f.data();
    }

    // A date outside the period, typed in the grid's date editor, is
    // refused with the period in the message; the row keeps its date.
    void dateOutsidePeriod() {
        fixture();
        TScriptedUi ui;
        QPointer<TfrmAcnt> f = page();
        TDBGrid* g = f->cxgAcnt;
        g->setFocus();
        g->FocusCell(1, 0);
        QTest::keyClick(g, Qt::Key_F2);
        QDateEdit* ed = nullptr;
        for (QDateEdit* w : g->viewport()->findChildren<QDateEdit*>())
            if (w->isVisible()) ed = w;
        QVERIFY(ed);
        ed->setDate({2024, 6, 1});
        QTest::keyClick(ed, Qt::Key_Return);
        QCoreApplication::processEvents(); // the editor commits
        QCoreApplication::processEvents(); // the refusal is reported once it closed
        QCOMPARE(ui.texts(TUiRequest::Error).join('|'),
                 QString("일자는 \"2024-05-01\" ~ \"2024-05-31\" 사이의 값이어야합니다!"));
        QCOMPARE(f->u_Book->qrAcnt->RowValue(1, 2).toDate(), QDate(2024, 5, 10));
        QVERIFY(!f->u_Book->UF_Pending());
        delete f.data();
    }

    // The category column's button picks a category for the row.
    void pickCategory() {
        fixture();
        TScriptedUi ui;
        QPointer<TfrmAcnt> f = page();
        QString title;
        ui.onModal([&](QDialog* d) {
            auto* dlg = static_cast<TdlgBase*>(d);
            title = dlg->windowTitle();
            TDBGrid* g = dlg->cxgBase;
            for (int r = 0; r < g->model()->rowCount(); ++r)
                if (g->model()->index(r, dlg->colName).data().toString() == "교육")
                    g->FocusCell(r, dlg->colName);
            QTest::keyClick(g, Qt::Key_Return);
            return dlg->result();
        });
        const int col = f->cxgAcnt->ColumnIndex("gbn_nm");
        f->cxgAcnt->Column(col).OnButtonClick(0);
        QCOMPARE(title, QString("금전출납부 분류"));
        QCOMPARE(f->cxgAcnt->CellText(0, col), QString("교육"));
        QCOMPARE(f->u_Book->qrAcnt->RowValue(0, 3).toInt(), 9);
        QVERIFY(f->UF_SaveData(false));
        QCOMPARE(scalar("SELECT gbn FROM pims_acnt WHERE grp = 1 AND seq = 2"), "9");
        delete f.data();
    }

    // The print dialog offers the page's account and period; its results.
    void printConditions() {
        fixture();
        sql("UPDATE pims_env SET use_yn = '0' WHERE gbn = 11 AND base_code = 2");
        TScriptedUi ui;
        TdlgAcntPrt dlg(dm.get());
        dlg.d_Grp = 3;
        dlg.show();
        QCOMPARE(dlg.cbxGrp->count(), 3); // retired accounts too
        QCOMPARE(dlg.cbxGrp->currentText(), QString("신용카드"));
        QCOMPARE(dlg.cbxGbn->itemText(0), QString("전체"));
        dlg.btnOKClick();
        QVERIFY(dlg.r_OK);
        QCOMPARE(dlg.r_Grp, 3);
        QCOMPARE(dlg.r_Gbn, -1);
        TdlgAcntPrt dlg2(dm.get());
        dlg2.show();
        dlg2.cbxGbn->setCurrentIndex(3);
        dlg2.edCont->setText("점심");
        dlg2.btnOKClick();
        QCOMPARE(dlg2.r_Gbn, 3);
        QCOMPARE(dlg2.r_Cont, QString("점심"));
    }
};

QTEST_MAIN(TestAcntFrm)
#include "test_acntfrm.moc"
