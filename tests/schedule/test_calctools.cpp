// The date calculator and the unit table, driven as the user works them.
#include "core/NumEdit.h"
#include "core/lib/Clock.h"
#include "schedule/CalcDateDlg.h"
#include "schedule/CalcTableDlg.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"

#include <QDateEdit>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <functional>

namespace {
const QDateTime kNow(QDate(2013, 5, 1), QTime(9, 0));

template <class T> void run(TScriptedUi& ui, std::function<void(T*)> ADriver) {
    T dlg;
    ui.onModal([&](QDialog*) {
        ADriver(&dlg);
        if (dlg.isVisible()) dlg.reject();
        return dlg.result();
    });
    UF_ExecModal(&dlg);
}

// Types AText into AEdit as the keyboard does and presses Enter.
void typeAndEnter(QWidget* AEdit, const QString& AText) {
    AEdit->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(AEdit)) e->selectAll();
    QTest::keyClicks(AEdit, AText);
    QTest::keyClick(AEdit, Qt::Key_Return);
}

QString labels(TdlgCalcDate* d) {
    return QStringList{d->lbDistDate->text(), d->lbWeekCnt->text(), d->lbHourCnt->text(),
                       d->lbMinCnt->text(), d->lbSecCnt->text()}
        .join(u'|');
}
} // namespace

class TestCalcTools : public QObject {
    Q_OBJECT
    std::unique_ptr<TTestInstall> inst;

private slots:
    void init() {
        inst = std::make_unique<TTestInstall>(false);
        UP_SetNow(kNow);
    }
    void cleanup() {
        UP_SetNow(QDateTime());
        inst.reset();
    }

    void calcDate() {
        TScriptedUi ui;
        run<TdlgCalcDate>(ui, [](TdlgCalcDate* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("날짜 계산"));
            QCOMPARE(d->dteTo->date(), kNow.date());
            QCOMPARE(d->dteFrom->date(), kNow.date());
            QCOMPARE(labels(d), QStringLiteral("일 |주 |시 |분 |초 "));
            // an elapsed date before the base
            d->dteTo->setFocus();
            d->dteTo->setDate(QDate(2012, 3, 15));
            QTest::keyClick(d->dteTo, Qt::Key_Return);
            QCOMPARE(d->edDay->Value(), 412.0);
            QCOMPARE(d->edDay->text(), QStringLiteral("412"));
            QCOMPARE(labels(d), QStringLiteral("1년 1개월 17일 전 |58주 6일 전 |9,888 시 |593,280 "
                                               "분 |35,596,800 초 "));
            // days typed: the elapsed date follows; letters are not taken
            typeAndEnter(d->edDay, QStringLiteral("-1x0,0"));
            QCOMPARE(d->edDay->Value(), -100.0);
            QCOMPARE(d->dteTo->date(), QDate(2013, 8, 9));
            QVERIFY(d->lbDistDate->text().endsWith(QStringLiteral("후 ")));
            QVERIFY(d->lbWeekCnt->text().endsWith(QStringLiteral("후 ")));
            QCOMPARE(d->lbHourCnt->text(), QStringLiteral("-2,400 시 "));
            // the calculator drop-down puts its result into the days
            TCalcPopup* calc = d->edDay->UF_ShowCalculator();
            calc->edExpr->setText(QStringLiteral("7*2"));
            QVERIFY(calc->UF_Apply());
            QCOMPARE(d->dteTo->date(), QDate(2013, 4, 17));
            QCOMPARE(d->lbWeekCnt->text(), QStringLiteral("2주 전 "));
            // equal dates
            d->dteTo->setFocus();
            d->dteTo->setDate(QDate(2013, 5, 1));
            QTest::keyClick(d->dteTo, Qt::Key_Return);
            QCOMPARE(labels(d), QStringLiteral("0 일 |0 주 |0 시 |0 분 |0 초 "));
            // a month end and a leap year
            d->dteFrom->setFocus();
            d->dteFrom->setDate(QDate(2013, 2, 28));
            d->dteTo->setFocus(); // leaving the base date
            d->dteTo->setDate(QDate(2012, 2, 29));
            QTest::keyClick(d->dteTo, Qt::Key_Return);
            QCOMPARE(d->edDay->Value(), 365.0);
            QCOMPARE(d->lbDistDate->text(), QStringLiteral("1년 전 "));
            QCOMPARE(d->lbWeekCnt->text(), QStringLiteral("52주 1일 전 "));
            // a sum that is none leaves the days alone
            calc = d->edDay->UF_ShowCalculator();
            calc->edExpr->setText(QStringLiteral("7/0"));
            QVERIFY(!calc->UF_Apply());
            calc->close();
            QCOMPARE(d->edDay->Value(), 365.0);
            // a count beyond every date leaves the dates, and the days are theirs again
            typeAndEnter(d->edDay, QStringLiteral("99999999999999999999999"));
            QCOMPARE(d->dteTo->date(), QDate(2012, 2, 29));
            QCOMPARE(d->edDay->Value(), 365.0);
            QCOMPARE(d->lbWeekCnt->text(), QStringLiteral("52주 1일 전 "));
            QTest::keyClick(d, Qt::Key_X, Qt::AltModifier);
            QVERIFY(!d->isVisible());
        });
    }

    void unitTable() {
        TScriptedUi ui;
        run<TdlgCalcTable>(ui, [](TdlgCalcTable* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("도량형 환산"));
            QCOMPARE(d->pgcMain->count(), 4);
            QCOMPARE(d->pgcMain->tabText(3), QStringLiteral("4. 부피"));
            QCOMPARE(d->pgcMain->currentIndex(), 0);
            QCOMPARE(QApplication::focusWidget(), d->UF_Field("edL0"));
            // 1 m; Enter leaves the field as typed and selected
            TNumEdit* m = d->UF_Field("edL1");
            typeAndEnter(m, QStringLiteral("1"));
            QCOMPARE(QApplication::focusWidget(), m);
            QCOMPARE(m->Value(), 1.0);
            QCOMPARE(m->selectedText(), m->text());
            QCOMPARE(d->UF_Field("edL0")->text(), QStringLiteral("100"));
            QVERIFY(d->UF_Field("edL3")->text().startsWith(QStringLiteral("3.2808")));
            QVERIFY(d->UF_Field("edL6")->text().startsWith(QStringLiteral("3.3000")));
            // Alt+2: the weight page, focus on its first field; 1 kg
            QTest::keyClick(m, Qt::Key_2, Qt::AltModifier);
            QCOMPARE(d->pgcMain->currentIndex(), 1);
            QCOMPARE(QApplication::focusWidget(), d->UF_Field("edW0"));
            typeAndEnter(d->UF_Field("edW1"), QStringLiteral("1"));
            QCOMPARE(d->UF_Field("edW0")->text(), QStringLiteral("1,000"));
            QVERIFY(d->UF_Field("edW5")->text().startsWith(QStringLiteral("2.2046")));
            QVERIFY(d->UF_Field("edW7")->text().startsWith(QStringLiteral("1.6684")));
            // leaving a field recomputes too: 1 평 on the area page
            QTest::keyClick(d->UF_Field("edW0"), Qt::Key_3, Qt::AltModifier);
            TNumEdit* pyeong = d->UF_Field("edA1");
            pyeong->setFocus();
            QTest::keyClicks(pyeong, QStringLiteral("1a"));
            QCOMPARE(pyeong->text(), QStringLiteral("01")); // the letter is dropped
            d->UF_Field("edA2")->setFocus();
            QVERIFY(d->UF_Field("edA4")->text().startsWith(QStringLiteral("3.3057")));
            QCOMPARE(d->UF_Field("edA0")->text(), QStringLiteral("36"));
            // the other pages kept their values
            QCOMPARE(d->UF_Field("edL0")->text(), QStringLiteral("100"));
            QCOMPARE(d->UF_Field("edW0")->text(), QStringLiteral("1,000"));
            // choosing a page with the mouse focuses its first field
            d->pgcMain->setCurrentIndex(3);
            QCOMPARE(QApplication::focusWidget(), d->UF_Field("edV0"));
            typeAndEnter(d->UF_Field("edV1"), QStringLiteral("1"));
            QCOMPARE(d->UF_Field("edV0")->text(), QStringLiteral("10"));
            QVERIFY(d->UF_Field("edV5")->text().startsWith(QStringLiteral("1.8039")));
        });
    }
};

QTEST_MAIN(TestCalcTools)
#include "test_calctools.moc"
