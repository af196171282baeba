/*
 * Drives a TDBGrid over four cash-book rows in pims_acnt with Qt Test and checks its cell editors,
 * column looks, key movement and header filters, plus the pure helpers UF_FormatFloat and
 * UF_CalcExpr in data-driven cases. Before each test, init opens the database, inserts the rows
 * and builds a query sorted by reg_date. It then adds the columns in view order and keeps the
 * shown indexes in fields that the tests use to address cells. The helpers typeCalc and typeDate
 * share one sequence: focus a cell, press F2, find the open editor among the viewport's visible
 * children, change it, press Enter, and require that editing has ended. cleanup drops the grid,
 * then the query, then closes the database.
 */
#include "core/MainDM.h"
#include "core/grid/DBGrid.h"
#include "core/grid/EditorsEx.h"
#include "core/grid/GridFormat.h"
#include "core/grid/GridHeader.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <memory>

// The date, calculator and ellipsis columns, column looks, Tab and Enter
// movement and the header filters, over cash-book rows.
class TestGridEditors : public QObject, public TDbFixture {
    Q_OBJECT
    std::unique_ptr<TQuery> q;
    // Its data set is q, so cleanup resets it first and the grid never outlives the query it
    // reads.
    std::unique_ptr<TDBGrid> grid;
    // Indexes returned by AddColumn. The hidden seq column's index is not kept; tabKey only checks
    // that it is skipped.
    int colDate = 0, colGbn = 0, colCont = 0, colIn = 0, colOut = 0, colBal = 0;
    // Filled by the gbn column's OnButtonClick and cleared at the end of init, so each test starts
    // empty.
    QList<int> clicked; // rows whose ellipsis button was pressed

    // Returns the first visible widget of type T anywhere under the viewport, or nullptr when no
    // such editor is open; callers QVERIFY the result.
    template <class T> T* cellEditor() {
        for (T* w : grid->viewport()->findChildren<T*>())
            if (w->isVisible()) return w;
        return nullptr;
    }
    // EditRole gives the stored field value, such as 1250.0, while data() with no role gives the
    // shown text, such as "1,250".
    QVariant value(int ARow, int ACol) {
        return grid->model()->index(ARow, ACol).data(Qt::EditRole);
    }
    // F2 in a calculator cell, the text as typed keys, Enter.
    void typeCalc(int ARow, const QString& AText) {
        grid->FocusCell(ARow, colIn);
        QTest::keyClick(grid.get(), Qt::Key_F2);
        auto* ed = cellEditor<QLineEdit>();
        QVERIFY(ed);
        // Selecting all and erasing first makes the typed text replace the old value; with empty
        // AText the cell is left empty.
        ed->selectAll();
        QTest::keyClick(ed, Qt::Key_Backspace);
        // Each character is sent as its own key event carrying that text, so signs such as × and ÷
        // reach the editor as typing.
        for (const QChar c : AText)
            QTest::sendKeyEvent(QTest::Click, ed, Qt::Key_unknown, QString(c), {});
        QTest::keyClick(ed, Qt::Key_Return);
        // Lets the commit that Enter starts finish before Editing() is checked.
        QCoreApplication::processEvents();
        QVERIFY(!grid->Editing());
    }
    void typeDate(int ARow, const QDate& ADate) {
        grid->FocusCell(ARow, colDate);
        QTest::keyClick(grid.get(), Qt::Key_F2);
        auto* ed = cellEditor<QDateEdit>();
        QVERIFY(ed);
        // The date is set directly on the QDateEdit, not typed digit by digit.
        ed->setDate(ADate);
        QTest::keyClick(ed, Qt::Key_Return);
        QCoreApplication::processEvents(); // the editor commits
        QCoreApplication::processEvents(); // a refusal is reported after it closed
        QVERIFY(!grid->Editing());
    }

private slots:
    void init() {
        UP_OpenDb();
        // Values after grp: seq, reg_date, gbn, cont, i_amt, o_amt. Row 2 has a NULL gbn and row 3
        // an empty cont, which the blank filters rely on; the dates keep insertion order under
        // ORDER BY reg_date.
        const char* rows[] = {
            "1, '2025-01-05', 3, '가', 1000, 0",
            "2, '2025-02-10', NULL, '나', 0, 500",
            "3, '2025-03-15', 3, '', 200, 0",
            "4, '2025-04-20', 5, '가', 0, 0",
        };
        for (const char* r : rows)
            dm->dbMain.ExecSQL(QStringLiteral("INSERT INTO pims_acnt (grp, seq, reg_date, gbn, "
                                              "cont, i_amt, o_amt) VALUES (1, %1)")
                                   .arg(QString::fromUtf8(r)));
        q = std::make_unique<TQuery>(&dm->dbMain);
        q->SQL = QStringList{"SELECT grp, seq, reg_date, gbn, cont, i_amt, o_amt, r_amt "
                             "FROM pims_acnt ORDER BY reg_date"};
        grid = std::make_unique<TDBGrid>();
        grid->SetStyles(&dm->styCont, &dm->stySelected, &dm->styTitle);
        grid->SetColumnStyles(&dm->styDisabled, &dm->styPopup);
        grid->ErrorTitle = QStringLiteral("금전출납부");
        grid->SetDataSet(q.get());
        TGridColumn c;
        c.FieldName = "reg_date";
        c.Editor = TEditorKind::Date;
        c.Width = 86;
        c.Alignment = Qt::AlignCenter;
        // An empty string accepts the value; any other text refuses it and becomes the error
        // message. For example, 2026-02-10 has year 2026 and is refused, while 2025-02-11 is
        // accepted.
        c.OnValidate = [](const QVariant& v) {
            const QDate d = v.toDate();
            return d.year() == 2025 ? QString()
                                    : QStringLiteral("일자는 \"2025-01-01\" ~ \"2025-12-31\" "
                                                     "사이의 값이어야합니다!");
        };
        colDate = grid->AddColumn(c);
        c = TGridColumn();
        c.FieldName = "gbn";
        c.Editor = TEditorKind::Ellipsis;
        c.Width = 100;
        // Gets the focused row's record number, stores 9 in gbn and posts, so ellipsisCell can see
        // both the call and its effect.
        c.OnButtonClick = [this](int ARecNo) {
            clicked << ARecNo;
            q->FieldByName("gbn").SetValue(9);
            q->Post();
        };
        colGbn = grid->AddColumn(c);
        c = TGridColumn();
        c.FieldName = "cont";
        c.Width = 120;
        colCont = grid->AddColumn(c);
        c = TGridColumn();
        c.FieldName = "seq";
        // Placed between cont and i_amt so Tab from cont has a hidden column to skip.
        c.Visible = false;
        grid->AddColumn(c);
        c = TGridColumn();
        c.FieldName = "i_amt";
        c.Editor = TEditorKind::Calc;
        c.DisplayFormat = QStringLiteral("#,##0.##");
        c.Alignment = Qt::AlignRight | Qt::AlignVCenter;
        c.TextColor = Qt::blue;
        // No header filter button for this column, as headerFilterMenu checks.
        c.Filtering = false;
        colIn = grid->AddColumn(c);
        // c is not reset, so o_amt inherits the calculator editor, format, alignment and Filtering
        // setting; only the colour changes.
        c.FieldName = "o_amt";
        c.TextColor = Qt::red;
        colOut = grid->AddColumn(c);
        c = TGridColumn();
        c.FieldName = "r_amt";
        c.ReadOnly = true;
        colBal = grid->AddColumn(c);
        grid->resize(700, 300);
        grid->show();
        grid->activateWindow();
        // Key clicks go to the active window, so the tests wait for the grid to be active first.
        QVERIFY(QTest::qWaitForWindowActive(grid.get()));
        // Opened only after all columns exist.
        q->Open();
        clicked.clear();
    }
    void cleanup() {
        grid.reset();
        q.reset();
        UP_CloseDb();
    }

    void formatFloat_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // '#' digits are optional and '0' digits are always written. Text in double quotes is
        // copied as written, before or after the number.
        QTest::newRow("grouped, decimals") << "#,##0.##" << 1234567.891 << "1,234,567.89";
        QTest::newRow("whole, no dot") << "#,##0.##" << 1000.0 << "1,000";
        QTest::newRow("one decimal") << "#,##0.##" << 2500.5 << "2,500.5";
        QTest::newRow("rounded away") << "#,##0" << 1234.7 << "1,235";
        QTest::newRow("negative") << "#,##0" << -1234567.0 << "-1,234,567";
        // -0.001 rounds to zero and is written without a minus sign.
        QTest::newRow("no negative zero") << "#,##0.##" << -0.001 << "0";
        QTest::newRow("fixed decimals") << "0.00" << 3.5 << "3.50";
        QTest::newRow("below a thousand") << "#,##0" << 999.0 << "999";
        QTest::newRow("currency sign") << "\"₩\"#,##0" << 26000.0 << "₩26,000";
        // The minus sign goes before the quoted currency text.
        QTest::newRow("currency, negative") << "\"₩\"#,##0" << -1500.0 << "-₩1,500";
        QTest::newRow("unit after") << "#,##0\" 원\"" << 1500.0 << "1,500 원";
    }
    void formatFloat() {
        QFETCH(QString, format);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(UF_FormatFloat(format, value), text);
    }

    void calcExpr_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("result");
        QTest::newRow("precedence") << "1+2*3" << true << 7.0;
        QTest::newRow("parentheses") << "(1+2)*3" << true << 9.0;
        QTest::newRow("division sign") << "10÷4" << true << 2.5;
        QTest::newRow("multiplication sign") << "3×4" << true << 12.0;
        QTest::newRow("leading minus") << "-5+2" << true << -3.0;
        // 2 minus negative 3 gives 5.
        QTest::newRow("minus of a minus") << "2--3" << true << 5.0;
        QTest::newRow("thousands separators") << "1,000 + 500" << true << 1500.0;
        QTest::newRow("decimals") << "0.5*3" << true << 1.5;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("division by zero") << "1/0" << false << 0.0;
        QTest::newRow("dangling operator") << "1+" << false << 0.0;
        QTest::newRow("unclosed") << "(1+2" << false << 0.0;
        QTest::newRow("two dots") << "1.5.2" << false << 0.0;
        QTest::newRow("letters") << "12a" << false << 0.0;
    }
    void calcExpr() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, result);
        // Preset to -1 so a success must write the result; on failure v is not compared.
        double v = -1;
        QCOMPARE(UF_CalcExpr(text, v), ok);
        if (ok) QCOMPARE(v, result);
    }

    // What typing into a calculator cell leaves in the field and shows.
    void calcCell_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("result");
        QTest::addColumn<QString>("shown");
        QTest::newRow("sum") << "1000+250" << QVariant(1250.0) << "1,250";
        QTest::newRow("times key") << "12×3" << QVariant(36.0) << "36";
        // QCOMPARE on doubles is fuzzy, so 0.1+0.2 matches 0.3.
        QTest::newRow("decimals") << "0.1+0.2" << QVariant(0.3) << "0.3";
        // A refused expression leaves row 0's earlier i_amt of 1000 in place.
        QTest::newRow("bad expression keeps the value") << "5*/2" << QVariant(1000.0) << "1,000";
        QTest::newRow("division by zero keeps the value") << "1/0" << QVariant(1000.0) << "1,000";
        // An emptied cell stores null and shows nothing.
        QTest::newRow("emptied") << "" << QVariant() << "";
    }
    void calcCell() {
        QFETCH(QString, typed);
        QFETCH(QVariant, result);
        QFETCH(QString, shown);
        typeCalc(0, typed);
        const QVariant v = value(0, colIn);
        QCOMPARE(v.isNull(), result.isNull());
        if (!result.isNull()) QCOMPARE(v.toDouble(), result.toDouble());
        QCOMPARE(grid->model()->index(0, colIn).data().toString(), shown);
        // Enter commits and moves right to o_amt, not down.
        QCOMPARE(grid->currentIndex().column(), colOut); // Enter moved on
    }

    // A date the column's check refuses keeps the old value and reports the
    // check's message once; an accepted one is set.
    void dateCell() {
        TScriptedUi ui;
        ui.expectError(
            QStringLiteral("일자는 \"2025-01-01\" ~ \"2025-12-31\" 사이의 값이어야합니다!"));
        // Row 1 holds 2025-02-10; a year of 2026 fails the column's check.
        typeDate(1, QDate(2026, 2, 10));
        QCOMPARE(value(1, colDate).toDate(), QDate(2025, 2, 10));
        QCOMPARE(ui.texts(TUiRequest::Error),
                 QStringList{"일자는 \"2025-01-01\" ~ \"2025-12-31\" 사이의 값이어야합니다!"});
        // The error carries the grid's ErrorTitle as its caption.
        QCOMPARE(ui.shown.last().caption, QStringLiteral("금전출납부"));
        // The refusal leaves the row untouched, not merely restored.
        QCOMPARE(q->RowStatus(1), TQuery::rsUnmodified);
        typeDate(1, QDate(2025, 2, 11));
        QCOMPARE(value(1, colDate).toDate(), QDate(2025, 2, 11));
        QCOMPARE(q->RowStatus(1), TQuery::rsModified);
        QCOMPARE(grid->model()->index(1, colDate).data().toString(), QStringLiteral("2025-02-11"));
        // The accepted date added no second error.
        QCOMPARE(ui.texts(TUiRequest::Error).size(), 1);
    }

    // A refused date on a new row keeps the row (and what was typed in it).
    void dateCellOnNewRow() {
        TScriptedUi ui;
        ui.expectError(QStringLiteral("사이의 값이어야합니다!"));
        grid->FocusCell(3, colCont);
        // Down from the last row (index 3) appends a row in insert state, with focus on the first
        // shown column.
        QTest::keyClick(grid.get(), Qt::Key_Down);
        QCOMPARE(q->State(), TQuery::dsInsert);
        QCOMPARE(grid->currentIndex(), grid->model()->index(4, colDate)); // first cell
        typeDate(4, QDate(2030, 1, 1));
        QCOMPARE(ui.texts(TUiRequest::Error).size(), 1);
        // The new row stays after the refusal, so there are still five rows and its date is null.
        QCOMPARE(grid->model()->rowCount(), 5);
        QVERIFY(value(4, colDate).isNull());
    }

    // Tab moves cell to cell over the shown columns and on to the next row;
    // in an open editor it posts and moves on.
    void tabKey() {
        grid->FocusCell(0, colCont);
        QTest::keyClick(grid.get(), Qt::Key_Tab);
        QCOMPARE(grid->currentIndex().column(), colIn); // the hidden seq skipped
        // i_amt, then o_amt, then the read-only r_amt: Tab also stops on read-only cells.
        QTest::keyClick(grid.get(), Qt::Key_Tab);
        QTest::keyClick(grid.get(), Qt::Key_Tab);
        QCOMPARE(grid->currentIndex().column(), colBal);
        QTest::keyClick(grid.get(), Qt::Key_Tab);
        // Tab after the last column wraps to the first column of the next row.
        QCOMPARE(grid->currentIndex(), grid->model()->index(1, colDate));
        grid->FocusCell(1, colCont);
        QTest::keyClick(grid.get(), Qt::Key_F2);
        auto* ed = cellEditor<QLineEdit>();
        QVERIFY(ed);
        ed->setText(QStringLiteral("다"));
        // Tab in an open editor posts the text before moving.
        QTest::keyClick(ed, Qt::Key_Tab);
        QCoreApplication::processEvents();
        QCOMPARE(value(1, colCont).toString(), QStringLiteral("다"));
        QCOMPARE(grid->currentIndex().column(), colIn);
    }

    // The ellipsis button: typing opens no editor; the button, F2 and
    // Alt+Down call the column's function for the focused row.
    void ellipsisCell() {
        grid->FocusCell(2, colGbn);
        // A letter key on an ellipsis cell opens no editor and calls nothing.
        QTest::keyClick(grid.get(), Qt::Key_A);
        QVERIFY(!grid->Editing());
        QVERIFY(clicked.isEmpty());
        const QRect cell = grid->visualRect(grid->model()->index(2, colGbn));
        // Clicks the centre of the button area that TEllipsisDelegate::ButtonRect derives from the
        // cell rectangle.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          TEllipsisDelegate::ButtonRect(cell).center());
        QCOMPARE(clicked, QList<int>{2});
        QCOMPARE(value(2, colGbn).toInt(), 9);
        QTest::keyClick(grid.get(), Qt::Key_F2);
        QTest::keyClick(grid.get(), Qt::Key_Down, Qt::AltModifier);
        // F2 and Alt+Down each call the function once more for row 2.
        QCOMPARE(clicked, (QList<int>{2, 2, 2}));
        // not in the text part of the cell
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.topLeft() + QPoint(5, 5));
        QCOMPARE(clicked.size(), 3);
    }

    // Read-only columns are grey and cannot be edited; ellipsis columns are
    // light yellow; amounts in their own colours.
    void columnLooks() {
        // Read-only columns get the disabled style, ellipsis columns the popup style, and other
        // columns the base cell style.
        QCOMPARE(grid->CellStyle(colBal), &dm->styDisabled);
        QCOMPARE(grid->CellStyle(colGbn), &dm->styPopup);
        QCOMPARE(grid->CellStyle(colCont), &dm->styCont);
        QVERIFY(!(grid->model()->flags(grid->model()->index(0, colBal)) & Qt::ItemIsEditable));
        QCOMPARE(grid->model()->index(0, colIn).data(Qt::ForegroundRole).value<QColor>(),
                 QColor(Qt::blue));
        QCOMPARE(grid->model()->index(0, colOut).data(Qt::ForegroundRole).value<QColor>(),
                 QColor(Qt::red));
        grid->FocusCell(0, colBal);
        QTest::keyClick(grid.get(), Qt::Key_F2);
        QVERIFY(!grid->Editing());
        // painted: the read-only cell in the disabled colour
        grid->FocusCell(0, colCont);
        // Row 1 is sampled below, so the focused row 0 is not the one read.
        const QImage img = grid->viewport()->grab().toImage();
        const QRect r = grid->visualRect(grid->model()->index(1, colBal));
        QCOMPARE(img.pixelColor(r.center()), dm->styDisabled.Color);
        const QRect y = grid->visualRect(grid->model()->index(1, colGbn));
        // Sampled two pixels in from the cell's left edge, not at its centre.
        QCOMPARE(img.pixelColor(y.left() + 2, y.center().y()), dm->styPopup.Color);
    }

    // Header filters: the values offered, combining with the query's own
    // filter, blanks, and switching the query's filter off shows every row.
    void headerFilter() {
        grid->SetHeaderFilters(true);
        // Distinct non-blank cont values; row 2's empty cont is not offered here.
        QCOMPARE(grid->FilterValues(colCont), (QStringList{"가", "나"}));
        grid->SetColumnFilter(colCont, {TColumnFilter::Value, QStringLiteral("가")});
        // "가" matches rows 0 and 3.
        QCOMPARE(q->RecordCount(), 2);
        // the window's own filter on top
        q->Filter = [](const TQuery& AQ, int ARaw) {
            return AQ.RawValue(ARaw, "reg_date").toDate() < QDate(2025, 3, 1);
        };
        q->SetFiltered(true);
        QCOMPARE(q->RecordCount(), 1);
        // values offered for a column: what the other filters let through
        QCOMPARE(grid->FilterValues(colGbn), QStringList{"3"});
        q->SetFiltered(false); // e.g. to recompute over every loaded row
        // Switching the query's filter off also lifts the column filter, so all four rows show.
        QCOMPARE(q->RecordCount(), 4);
        q->SetFiltered(true);
        QCOMPARE(q->RecordCount(), 1);
        q->Filter = {};
        grid->SetColumnFilter(colCont, {TColumnFilter::Blank, {}});
        QCOMPARE(q->RecordCount(), 1);
        QCOMPARE(grid->CellText(0, colCont), QString());
        grid->SetColumnFilter(colCont, {TColumnFilter::NonBlank, {}});
        // NonBlank keeps the three rows with text.
        QCOMPARE(q->RecordCount(), 3);
        grid->ClearFilters();
        QCOMPARE(q->RecordCount(), 4);
    }

    // A filter set while a cell is being edited posts the typed text first.
    void filterWhileEditing() {
        grid->SetHeaderFilters(true);
        grid->FocusCell(1, colCont);
        QTest::keyClick(grid.get(), Qt::Key_F2);
        auto* ed = cellEditor<QLineEdit>();
        QVERIFY(ed);
        // Row 1's cont changes from "나" to "가" in the editor only.
        ed->setText(QStringLiteral("가"));
        grid->SetColumnFilter(colCont, {TColumnFilter::Value, QStringLiteral("가")});
        QVERIFY(!grid->Editing());
        // Rows 0, 1 and 3 now match "가", so the typed text was posted before filtering.
        QCOMPARE(q->RecordCount(), 3);
        QCOMPARE(q->RowStatus(1), TQuery::rsModified);
    }

    // The header's button opens the value menu; choosing an entry filters.
    void headerFilterMenu() {
        grid->SetHeaderFilters(true);
        auto* header = static_cast<TGridHeader*>(grid->horizontalHeader());
        QVERIFY(header->FilterButtonRect(colIn).isEmpty()); // "no filtering"
        const QRect b = header->FilterButtonRect(colCont);
        QVERIFY(!b.isEmpty());
        // The click opens a QMenu that is a child of the grid.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, b.center());
        auto* menu = grid->findChild<QMenu*>();
        QVERIFY(menu);
        QStringList texts;
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) texts << a->text();
        // Fixed entries for all, blank and non-blank come before the column's values.
        QCOMPARE(texts, (QStringList{"(전체)", "(공백)", "(공백 아님)", "가", "나"}));
        const QPoint mid = b.center();
        // The pixel just above the button centre is grey while the column has no filter; after a
        // choice it turns blue.
        QCOMPARE(header->viewport()->grab().toImage().pixelColor(mid.x(), mid.y() - 1),
                 QColor(0x80, 0x80, 0x80));
        // actions() also counts separators, so index 4 is the fourth text entry.
        menu->actions().at(4)->trigger(); // "가"
        QCOMPARE(q->RecordCount(), 2);
        // a column with a filter shows it in its button
        QCOMPARE(header->viewport()->grab().toImage().pixelColor(mid.x(), mid.y() - 1),
                 QColor(0x1E, 0x5A, 0xC8));
        QCOMPARE(grid->ColumnFilter(colCont).Text, QStringLiteral("가"));
        menu->close();
    }
};

// QTEST_MAIN builds the application and runs each private slot, with init before and cleanup after
// every test function.
QTEST_MAIN(TestGridEditors)
#include "test_grideditors.moc"
