#include "core/MainDM.h"
#include "core/grid/ColorBox.h"
#include "core/grid/DBGrid.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {
QLineEdit* cellEditor(TDBGrid* AGrid) {
    for (QLineEdit* w : AGrid->viewport()->findChildren<QLineEdit*>())
        if (w->isVisible()) return w;
    return nullptr;
}
} // namespace

class TestGrid : public QObject, public TDbFixture {
    Q_OBJECT
    std::unique_ptr<TQuery> q;
    std::unique_ptr<TDBGrid> grid;
    int colUse = 0, colCode = 0, colName = 0, colValue = 0;

    // F2 in a cell, the text as typed keys, Enter.
    void typeInto(int ARow, int ACol, const QString& AText) {
        grid->FocusCell(ARow, ACol);
        QTest::keyClick(grid.get(), Qt::Key_F2);
        QLineEdit* ed = cellEditor(grid.get());
        QVERIFY(ed);
        ed->selectAll();
        QTest::keyClick(ed, Qt::Key_Backspace);
        for (const QChar c : AText)
            QTest::sendKeyEvent(QTest::Click, ed, Qt::Key_unknown, QString(c), {});
        QTest::keyClick(ed, Qt::Key_Return);
        QCoreApplication::processEvents(); // the editor commits after the key
        QVERIFY(!grid->Editing());
    }
    QVariant value(int ARow, int ACol) {
        return grid->model()->index(ARow, ACol).data(Qt::EditRole);
    }

private slots:
    void init() {
        UP_OpenDb();
        q = std::make_unique<TQuery>(&dm->dbMain);
        q->SQL =
            QStringList{"SELECT base_code, s_value, i_value, use_yn FROM pims_env WHERE gbn = :gbn "
                        "ORDER BY base_code"};
        q->SetParam("gbn", 11);
        grid = std::make_unique<TDBGrid>();
        grid->SetStyles(&dm->styCont, &dm->stySelected, &dm->styTitle);
        grid->SetDataSet(q.get());
        TGridColumn c;
        c.FieldName = "use_yn";
        c.Editor = TEditorKind::CheckBox;
        colUse = grid->AddColumn(c);
        c = TGridColumn();
        c.FieldName = "base_code";
        c.Editor = TEditorKind::Number;
        c.MinValue = 1;
        c.MaxValue = 9999;
        colCode = grid->AddColumn(c);
        c = TGridColumn();
        c.FieldName = "s_value";
        c.Width = 180;
        colName = grid->AddColumn(c);
        c = TGridColumn();
        c.FieldName = "i_value";
        c.Editor = TEditorKind::Number;
        colValue = grid->AddColumn(c);
        grid->resize(420, 200);
        grid->show();
        grid->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(grid.get()));
        q->Open();
    }
    void cleanup() {
        grid.reset();
        q.reset();
        UP_CloseDb();
    }

    // Down on the last row appends, unless the query's BeforeInsert refuses
    // (as the windows do while Down is held).
    void downOnLastRow_data() {
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<int>("rows");
        QTest::newRow("appends") << false << 4;
        QTest::newRow("refused") << true << 3;
    }
    void downOnLastRow() {
        QFETCH(bool, refuse);
        QFETCH(int, rows);
        q->BeforeInsert = [&](TQuery&) { return !refuse; };
        grid->FocusCell(2, colName);
        QTest::keyClick(grid.get(), Qt::Key_Down);
        QCOMPARE(grid->model()->rowCount(), rows);
        QCOMPARE(q->State(), refuse ? TQuery::dsBrowse : TQuery::dsInsert);
        QCOMPARE(grid->currentIndex().row(), rows - 1);
    }

    // What typing into a number cell leaves in the field.
    void numberCell_data() {
        QTest::addColumn<bool>("ranged");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("result");
        QTest::newRow("in range") << true << "12" << QVariant(12);
        QTest::newRow("below the range") << true << "0" << QVariant(1);
        QTest::newRow("fifth digit not taken") << true << "10000" << QVariant(1000);
        QTest::newRow("emptied, ranged") << true << "" << QVariant(1);
        QTest::newRow("letters not taken") << true << "abc" << QVariant(1);
        QTest::newRow("emptied, no range") << false << "" << QVariant();
        QTest::newRow("negative, no range") << false << "-5" << QVariant(-5);
    }
    void numberCell() {
        QFETCH(bool, ranged);
        QFETCH(QString, typed);
        QFETCH(QVariant, result);
        const int col = ranged ? colCode : colValue;
        typeInto(0, col, typed);
        const QVariant v = value(0, col);
        QCOMPARE(v.isNull(), result.isNull());
        if (!result.isNull()) QCOMPARE(v.toLongLong(), result.toLongLong());
    }

    // A text cell holds at most the field's declared length; emptied it is null.
    void textCell() {
        typeInto(0, colName, QString(120, u'가'));
        QCOMPARE(value(0, colName).toString(), QString(100, u'가'));
        typeInto(0, colName, QString());
        QVERIFY(value(0, colName).isNull());
        QCOMPARE(q->RowStatus(0), TQuery::rsModified);
    }

    // Click or Space toggles a check cell and posts it at once.
    void checkCell() {
        const QRect r = grid->visualRect(grid->model()->index(1, colUse));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(value(1, colUse).toString(), QStringLiteral("0"));
        QCOMPARE(q->State(), TQuery::dsBrowse);
        QCOMPARE(q->RowStatus(1), TQuery::rsModified);
        QTest::keyClick(grid.get(), Qt::Key_Space);
        QCOMPARE(value(1, colUse).toString(), QStringLiteral("1"));
    }

    // Enter moves to the next cell (on to the next row's first cell), or,
    // where Enter does not move, is reported for the window to act on.
    void enterKey() {
        QSignalSpy entered(grid.get(), &TDBGrid::EnterPressed);
        grid->FocusCell(0, colName);
        QTest::keyClick(grid.get(), Qt::Key_Return);
        QCOMPARE(grid->currentIndex(), grid->model()->index(0, colValue));
        typeInto(0, colValue, "7"); // Enter in an editor posts and moves on
        QCOMPARE(grid->currentIndex(), grid->model()->index(1, colUse));
        QCOMPARE(entered.count(), 0);
        grid->GoToNextCellOnEnter = false;
        QTest::keyClick(grid.get(), Qt::Key_Return);
        QCOMPARE(grid->currentIndex(), grid->model()->index(1, colUse));
        QCOMPARE(entered.count(), 1);
    }

    // A colour cell: the shared colour delegate with the column's own colours
    // first; a choice is posted at once and the editor closes; the cell
    // shows the value in hexadecimal.
    void colorCell() {
        grid->Column(colValue).Editor = TEditorKind::Color;
        grid->Column(colValue).CustomColors = {255};
        grid->UP_ApplyColumns();
        grid->FocusCell(0, colValue);
        QTest::keyClick(grid.get(), Qt::Key_F2);
        auto* box = grid->viewport()->findChild<TColorBox*>();
        QVERIFY(box);
        QVERIFY(grid->Editing());
        QCOMPARE(box->itemData(0).toInt(), 255);
        box->showPopup();
        QAbstractItemView* v = box->view();
        v->setCurrentIndex(v->model()->index(0, 0));
        QTest::keyClick(v, Qt::Key_Return);
        QCoreApplication::processEvents();
        QVERIFY(!grid->Editing());
        QCOMPARE(value(0, colValue).toInt(), 255);
        QCOMPARE(q->State(), TQuery::dsBrowse);
        QCOMPARE(q->RowStatus(0), TQuery::rsModified);
        QCOMPARE(grid->model()->index(0, colValue).data().toString(), QStringLiteral("#FF0000"));
    }

    // The empty text is painted only while there are no rows.
    void emptyText_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("painted");
        QTest::newRow("no rows") << "gbn = 99" << true;
        QTest::newRow("rows") << "gbn = 11" << false;
    }
    void emptyText() {
        QFETCH(QString, where);
        QFETCH(bool, painted);
        grid->EmptyText = QStringLiteral("<표시할 자료가 없습니다!>");
        q->SQL =
            QStringList{"SELECT base_code, s_value, i_value, use_yn FROM pims_env WHERE " + where};
        q->Open();
        // the band below the rows, where no cell is painted
        const int top = grid->model()->rowCount() * 22 + 1;
        const QImage img = grid->viewport()->grab().toImage();
        int ink = 0;
        for (int y = top; y < top + 30 && y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y) != dm->styCont.Color) ++ink;
        QCOMPARE(ink > 0, painted);
    }
};

QTEST_MAIN(TestGrid)
#include "test_grid.moc"
