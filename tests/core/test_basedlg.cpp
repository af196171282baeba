/*
 * Drives the code-maintenance and code-picking dialogs through scripted keys and clicks against a
 * test database, then checks both the grid and the pims_env rows. Each slot queues answers on a
 * TScriptedUi and then calls maintain, or UF_GetBase directly, so that its lambda runs while the
 * modal dialog is open. The lambda records what it sees into locals, and these are compared only
 * after the dialog has returned. init and cleanup reopen the database around every slot, so each
 * one starts from the same seeded codes. The helpers in the anonymous namespace play the user's
 * part: typing into cells, clicking cells and closing the dialog three ways.
 */
#include "core/BaseCodes.h"
#include "core/BaseDlg.h"
#include "core/MainDM.h"
#include "core/grid/ColorBox.h"
#include "core/grid/DBGrid.h"
#include "core/grid/GridModel.h"
#include "core/lib/Clock.h"
#include "core/lib/IniFile.h"
#include "core/lib/LarkLib.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// The open cell editor of a grid.
template <class T> T* cellEditor(TDBGrid* AGrid) {
    // Searches only the viewport's children and takes the first visible one, so an editor left
    // hidden from an earlier edit is skipped; yields nullptr when no editor of type T is open.
    for (T* w : AGrid->viewport()->findChildren<T*>())
        if (w->isVisible()) return w;
    return nullptr;
}

// Types into a cell as the user does: F2, the text, Enter.
bool typeInto(TDBGrid* AGrid, int ARow, int ACol, const QString& AText) {
    // The grid needs the focus so the F2 and the keys below reach it and not another widget.
    AGrid->setFocus();
    AGrid->FocusCell(ARow, ACol);
    QTest::keyClick(AGrid, Qt::Key_F2);
    // No QLineEdit after F2 means the cell opened no text editor, and the function reports failure
    // instead of typing into nothing.
    QLineEdit* ed = cellEditor<QLineEdit>(AGrid);
    if (!ed) return false;
    // Selecting all and deleting replaces the whole old value, so the result does not depend on
    // where the cursor landed.
    ed->selectAll();
    QTest::keyClick(ed, Qt::Key_Backspace);
    // key events carrying the text (QTest::keyClicks takes ASCII only)
    for (const QChar c : AText)
        QTest::sendKeyEvent(QTest::Click, ed, Qt::Key_unknown, QString(c), {});
    QTest::keyClick(ed, Qt::Key_Return);
    QCoreApplication::processEvents(); // the editor commits after the key
    // Success means the grid left edit mode, so the value was accepted; a refused value keeps the
    // editor open and gives false.
    return !AGrid->Editing();
}

QString cell(TDBGrid* AGrid, int ARow, int ACol) {
    // EditRole gives the stored value, not its display form; for a colour cell that is the
    // integer, where DisplayRole shows text such as "#FFFFDF" (see stateColour).
    return AGrid->model()->index(ARow, ACol).data(Qt::EditRole).toString();
}

// Captions in column order with hidden columns skipped, so the list matches what the user sees in
// the header.
QStringList visibleCaptions(TDBGrid* AGrid) {
    QStringList out;
    for (int i = 0; i < AGrid->ColumnCount(); ++i)
        if (!AGrid->isColumnHidden(i))
            out << AGrid->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
    return out;
}

void clickCell(TDBGrid* AGrid, int ARow, int ACol) {
    // visualRect is in viewport coordinates, which is why the click is sent to the viewport and
    // not to the grid.
    const QRect r = AGrid->visualRect(AGrid->model()->index(ARow, ACol));
    QTest::mouseClick(AGrid->viewport(), Qt::LeftButton, {}, r.center());
}

enum class TClose { AltX, Esc, CloseBox };

// Alt+X and Esc are sent to the grid, so they reach the dialog the way they would from a focused
// cell; CloseBox calls close() directly, as the window's close button does.
void closeDialog(TdlgBase* ADlg, TClose AHow) {
    switch (AHow) {
    case TClose::AltX:
        QTest::keyClick(ADlg->cxgBase, Qt::Key_X, Qt::AltModifier);
        break;
    case TClose::Esc:
        QTest::keyClick(ADlg->cxgBase, Qt::Key_Escape);
        break;
    case TClose::CloseBox:
        ADlg->close();
        break;
    }
}

// The two texts a save can show: kSaved as an Info message, kFailed as an Error, compared against
// what TScriptedUi recorded.
const QString kSaved = QStringLiteral("저장 되었습니다!");
const QString kFailed = QStringLiteral("처리도중 오류가 발생하였습니다!");

} // namespace

// Registers TClose so it can serve as a column type in closingSaves_data.
Q_DECLARE_METATYPE(TClose)

class TestBaseDlg : public QObject, public TDbFixture {
    Q_OBJECT

    QString scalar(const QString& sql) { return UF_Scalar(dm->dbMain, sql); }
    // First field of every row, in the query's order; an empty list when nothing matches.
    QStringList column(const QString& sql) {
        TQuery q(&dm->dbMain);
        q.SQL = QStringList{sql};
        q.Open();
        QStringList out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.Fields(0).AsString();
        return out;
    }
    // Joins name, i_value, b_value and use_yn with '|', so a fresh category row reads "새
    // 항목|0|0|1".
    QString codeRow(int gbn, int code) {
        return scalar(
            QStringLiteral("SELECT s_value || '|' || i_value || '|' || b_value || '|' || use_yn "
                           "FROM pims_env WHERE gbn = %1 AND base_code = %2")
                .arg(gbn)
                .arg(code));
    }
    // Opens the maintenance dialog of a group; AWork drives it, then it is
    // closed with Alt+X unless AWork closed it.
    bool maintain(TScriptedUi& ui, int gbn, const std::function<void(TdlgBase*)>& AWork) {
        // The handler runs inside UF_SetBase while the modal dialog is open, and its return value
        // becomes the modal's result.
        ui.onModal([&](QDialog* d) {
            auto* dlg = static_cast<TdlgBase*>(d);
            AWork(dlg);
            // Alt+X is sent only if AWork left the dialog open, so tests that close it themselves
            // do not close it twice.
            if (dlg->isVisible()) closeDialog(dlg, TClose::AltX);
            return dlg->result();
        });
        // This return value is what the tests call changed: closingSaves expects it true only
        // after an edit, and deleteAsks expects false when only an unsaved row was deleted.
        return UF_SetBase(*dm, gbn, QStringLiteral("가계부 분류"));
    }

private slots:
    // Reopening before and closing after every slot lets each test start from the same seeded
    // codes, so edits and deletions in one test do not reach the next.
    void init() { UP_OpenDb(); }
    void cleanup() { UP_CloseDb(); }

    // The code proposed by "등록", the new row's other values, and that
    // closing saves it without a message.
    void newCode_data() {
        // gbn is the code group, before an optional SQL statement run first, code the number "등록"
        // should propose, and saved the expected codeRow after closing.
        QTest::addColumn<int>("gbn");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("saved");
        QTest::newRow("codes 1..3 listed")
            << 11 << QString() << 4 << QStringLiteral("새 항목|0|0|1");
        // the row count + 1 would be 3, which is taken
        QTest::newRow("a gap in the codes")
            << 11 << QStringLiteral("DELETE FROM pims_env WHERE gbn = 11 AND base_code = 2") << 4
            << QStringLiteral("새 항목|0|0|1");
        // Group 42 is emptied entirely, so the proposal starts at 1 and the grid shows its empty
        // text before the click.
        QTest::newRow("empty group") << 42 << QStringLiteral("DELETE FROM pims_env WHERE gbn = 42")
                                     << 1 << QStringLiteral("새 항목|0|0|1");
        // a new state starts white (no colour) rather than black
        QTest::newRow("task states")
            << 41 << QString() << 6 << QStringLiteral("새 항목|16777215|0|1");
    }
    void newCode() {
        QFETCH(int, gbn);
        QFETCH(QString, before);
        QFETCH(int, code);
        QFETCH(QString, saved);
        // before must touch at least one row, or the case would not set up the gap or the empty
        // group it names.
        if (!before.isEmpty()) QVERIFY(dm->UF_ExecSQL(nullptr, before) > 0);
        // Fixes the clock so the timestamp that the save writes into the gbn 0, base_code 0 row
        // can be compared exactly.
        UP_SetNow(QDateTime(QDate(2026, 5, 1), QTime(8, 0)));
        TScriptedUi ui;
        int focusedColumn = -2, rows = -1, proposed = -1;
        bool emptyTextShown = false;
        const bool changed = maintain(ui, gbn, [&](TdlgBase* dlg) {
            // Read before clicking "등록", because afterwards the grid is never empty.
            emptyTextShown = dlg->cxgBase->model()->rowCount() == 0 &&
                             dlg->cxgBase->EmptyText == QStringLiteral("<표시할 자료가 없습니다!>");
            QTest::mouseClick(dlg->btnNew, Qt::LeftButton);
            rows = dlg->cxgBase->model()->rowCount();
            focusedColumn = dlg->cxgBase->FocusedColumn();
            // The new row is the last one, so rows - 1 addresses it; the proposed code is read
            // before anything is typed.
            proposed = cell(dlg->cxgBase, rows - 1, dlg->colCode).toInt();
            QVERIFY(typeInto(dlg->cxgBase, rows - 1, dlg->colName, QStringLiteral("새 항목")));
        });
        QCOMPARE(proposed, code);
        // Only the emptied group starts with no rows, and it is the only case whose proposal is 1.
        QCOMPARE(emptyTextShown, code == 1);
        QCOMPARE(focusedColumn, 0); // the new row's first cell
        QVERIFY(changed);
        QCOMPARE(codeRow(gbn, code), saved);
        // This row holds the time set by UP_SetNow above, which shows that the save stamped the
        // clock.
        QCOMPARE(scalar("SELECT s_value FROM pims_env WHERE gbn = 0 AND base_code = 0"),
                 QStringLiteral("2026-05-01 08:00:00.000"));
        QVERIFY(ui.shown.size() == 1); // the dialog alone: saved silently
        QVERIFY(ui.unexpected.isEmpty());
    }

    // A duplicate code is refused when saving; every pending change stays in
    // the grid, and saving again after the fix writes them all.
    void duplicateCodeKeepsChanges() {
        TScriptedUi ui;
        QStringList afterFailure;
        bool pendingAfterFailure = false;
        QString dbAfterFailure;
        QStringList messagesAfterFailure;
        const bool changed = maintain(ui, 11, [&](TdlgBase* dlg) {
            TDBGrid* g = dlg->cxgBase;
            // Row 0 is renamed first, so a valid change is also pending when the save fails.
            QVERIFY(typeInto(g, 0, dlg->colName, QStringLiteral("지갑")));
            // Ctrl+N appends row 3, which then gets code 2, already used by row 1.
            QTest::keyClick(g, Qt::Key_N, Qt::ControlModifier);
            QVERIFY(typeInto(g, 3, dlg->colCode, QStringLiteral("2")));
            QVERIFY(typeInto(g, 3, dlg->colName, QStringLiteral("비상금")));
            QTest::mouseClick(dlg->btnSave, Qt::LeftButton);
            // Collected at once after the failed save: exactly kFailed and no Info.
            messagesAfterFailure = ui.texts(TUiRequest::Error) + ui.texts(TUiRequest::Info);
            pendingAfterFailure = dlg->qrMaster->UpdatesPending();
            // The database still holds the three original names, so the failed save wrote nothing,
            // not even the rename of row 0.
            dbAfterFailure =
                column("SELECT s_value FROM pims_env WHERE gbn = 11 ORDER BY base_code").join(u',');
            for (int r = 0; r < g->model()->rowCount(); ++r)
                afterFailure << cell(g, r, dlg->colCode) + u' ' + cell(g, r, dlg->colName);
            // Code 5 is free, so the Ctrl+S after it succeeds and writes both the rename and the
            // new row.
            QVERIFY(typeInto(g, 3, dlg->colCode, QStringLiteral("5")));
            QTest::keyClick(g, Qt::Key_S, Qt::ControlModifier);
            closeDialog(dlg, TClose::Esc);
        });
        QCOMPARE(messagesAfterFailure, QStringList{kFailed});
        QVERIFY(pendingAfterFailure);
        QCOMPARE(dbAfterFailure, QStringLiteral("현금,은행 통장,신용카드"));
        // The failed row keeps its duplicate code 2 in the grid, next to the original row with the
        // same code.
        QCOMPARE(afterFailure, (QStringList{"1 지갑", "2 은행 통장", "3 신용카드", "2 비상금"}));
        QVERIFY(changed);
        // The one kSaved comes from the Ctrl+S; the later Esc finds nothing pending and shows
        // nothing.
        QCOMPARE(ui.texts(TUiRequest::Info), QStringList{kSaved});
        QCOMPARE(column("SELECT base_code || ' ' || s_value FROM pims_env WHERE gbn = 11 ORDER BY "
                        "base_code"),
                 (QStringList{"1 지갑", "2 은행 통장", "3 신용카드", "5 비상금"}));
        QVERIFY(ui.unexpected.isEmpty());
    }

    // Closing after a failed save asks before dropping anything.
    void closeAfterFailedSave_data() {
        QTest::addColumn<bool>("discard");
        QTest::newRow("keep editing, fix, close") << false;
        QTest::newRow("discard the changes") << true;
    }
    void closeAfterFailedSave() {
        QFETCH(bool, discard);
        TScriptedUi ui;
        bool openAfterQuestion = false;
        // Queues the one answer to the question asked after the failed save on close: Yes drops
        // the changes, No keeps the dialog open.
        discard ? ui.answerYes() : ui.answerNo();
        const bool changed = maintain(ui, 12, [&](TdlgBase* dlg) {
            QVERIFY(typeInto(dlg->cxgBase, 1, dlg->colCode,
                             QStringLiteral("1"))); // 부수입 onto 급여's code
            // Alt+X tries to save first; the duplicate code makes that fail with kFailed, and only
            // then comes the question.
            closeDialog(dlg, TClose::AltX);
            openAfterQuestion = dlg->isVisible();
            if (openAfterQuestion) {
                // Code 20 is free, so the second Alt+X saves and closes.
                QVERIFY(typeInto(dlg->cxgBase, 1, dlg->colCode, QStringLiteral("20")));
                closeDialog(dlg, TClose::AltX);
            }
        });
        QCOMPARE(ui.texts(TUiRequest::Error), QStringList{kFailed});
        QCOMPARE(ui.texts(TUiRequest::YesNo).size(), 1);
        QCOMPARE(openAfterQuestion, !discard);
        QCOMPARE(changed, !discard);
        // Discarding leaves 부수입 on its original code 2.
        QCOMPARE(scalar("SELECT base_code FROM pims_env WHERE gbn = 12 AND s_value = '부수입'"),
                 discard ? QStringLiteral("2") : QStringLiteral("20"));
        QVERIFY(ui.unexpected.isEmpty());
    }

    // Every way of closing saves pending edits silently; without edits the
    // caller hears of no change.
    void closingSaves_data() {
        QTest::addColumn<TClose>("how");
        QTest::addColumn<bool>("edit");
        QTest::newRow("Alt+X after edits") << TClose::AltX << true;
        QTest::newRow("Esc after edits") << TClose::Esc << true;
        QTest::newRow("close box after edits") << TClose::CloseBox << true;
        QTest::newRow("Alt+X, nothing changed") << TClose::AltX << false;
    }
    void closingSaves() {
        QFETCH(TClose, how);
        QFETCH(bool, edit);
        TScriptedUi ui;
        const bool changed = maintain(ui, 31, [&](TdlgBase* dlg) {
            // Renames code 1 of group 31 away from its seeded name.
            if (edit) QVERIFY(typeInto(dlg->cxgBase, 0, dlg->colName, QStringLiteral("전기료")));
            closeDialog(dlg, how);
        });
        QCOMPARE(changed, edit);
        QCOMPARE(scalar("SELECT s_value FROM pims_env WHERE gbn = 31 AND base_code = 1"),
                 edit ? QStringLiteral("전기료") : QStringLiteral("전기요금"));
        // Only the dialog itself was shown, so each way of closing saved without a message.
        QCOMPARE(ui.shown.size(), 1);
    }

    // Deleting row 1 (code 2) removes it on Yes, keeps all three on No, and deleting a just-added
    // unsaved row asks the same question but leaves the table and the changed flag as they were.
    void deleteAsks_data() {
        QTest::addColumn<bool>("newRow");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<bool>("changed");
        QTest::newRow("yes") << false << true << QStringList{"1", "3"} << true;
        QTest::newRow("no") << false << false << QStringList{"1", "2", "3"} << false;
        QTest::newRow("a row not saved yet") << true << true << QStringList{"1", "2", "3"} << false;
    }
    void deleteAsks() {
        QFETCH(bool, newRow);
        QFETCH(bool, yes);
        QFETCH(QStringList, codes);
        QFETCH(bool, changed);
        TScriptedUi ui;
        yes ? ui.answerYes() : ui.answerNo();
        const bool saved = maintain(ui, 11, [&](TdlgBase* dlg) {
            // The new row becomes current, so Ctrl+D targets it; otherwise row 1 is focused.
            if (newRow)
                QTest::mouseClick(dlg->btnNew, Qt::LeftButton);
            else
                dlg->cxgBase->FocusCell(1, dlg->colName);
            // Ctrl+D asks through YesNo; maintain's Alt+X then closes the dialog and saves.
            QTest::keyClick(dlg->cxgBase, Qt::Key_D, Qt::ControlModifier);
        });
        QCOMPARE(ui.texts(TUiRequest::YesNo),
                 QStringList{QStringLiteral("선택된 내용을 삭제하시겠습니까?")});
        QCOMPARE(column("SELECT base_code FROM pims_env WHERE gbn = 11 ORDER BY 1"), codes);
        QCOMPARE(saved, changed);
        QVERIFY(ui.unexpected.isEmpty());
    }

    // Picking lists the codes in use by name, read-only, and returns the
    // chosen code and name into the caller's row; Esc returns nothing.
    void pick_data() {
        QTest::addColumn<int>("action"); // 0 Enter, 1 double click, 2 Esc
        QTest::addColumn<bool>("chosen");
        QTest::newRow("Enter") << 0 << true;
        QTest::newRow("double click") << 1 << true;
        QTest::newRow("Esc") << 2 << false;
    }
    void pick() {
        QFETCH(int, action);
        QFETCH(bool, chosen);
        // Marks code 3 (식비) as unused, so the pick list must leave it out.
        QVERIFY(dm->UF_ExecSQL(
            nullptr, "UPDATE pims_env SET use_yn = '0' WHERE gbn = 12 AND base_code = 3"));
        TQuery row(&dm->dbMain);
        // A one-row query that plays the caller's record, holding code 7 and name 'old' before the
        // pick.
        row.SQL = QStringList{"SELECT 7 AS gbn, 'old' AS gbn_nm"};
        row.Open();
        TScriptedUi ui;
        QStringList listed, captions;
        QString title;
        bool pickLook = false;
        // UF_GetBase opens its dialog modally; the handler records how it looks and then picks the
        // row named 교육.
        ui.onModal([&](QDialog* d) {
            auto* dlg = static_cast<TdlgBase*>(d);
            TDBGrid* g = dlg->cxgBase;
            title = dlg->windowTitle();
            captions = visibleCaptions(g);
            // The picking form hides the condition panel, selects whole rows, does not move by Tab
            // and makes names read-only.
            pickLook =
                !dlg->pnCond->isVisible() && g->RowSelect() && !g->tabKeyNavigation() &&
                !(g->model()->flags(g->model()->index(0, dlg->colName)) & Qt::ItemIsEditable);
            int at = -1;
            for (int r = 0; r < g->model()->rowCount(); ++r) {
                listed << cell(g, r, dlg->colName);
                if (listed.last() == QStringLiteral("교육")) at = r;
            }
            // Focus goes to the name cell of 교육, so Enter and the double click both act on that
            // row.
            g->FocusCell(at, dlg->colName);
            const QModelIndex idx = g->model()->index(at, dlg->colName);
            switch (action) {
            case 0:
                QTest::keyClick(g, Qt::Key_Return);
                break;
            case 1: { // the events a real double click delivers
                const QPoint cell = g->visualRect(idx).center();
                QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell);
                QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell);
                QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, cell);
                break;
            }
            default:
                QTest::keyClick(g, Qt::Key_Escape);
                break;
            }
            return dlg->result();
        });
        // "gbn" and "gbn_nm" name the fields of row that receive the chosen code and name.
        const bool got = UF_GetBase(*dm, &row, 12, QStringLiteral("가계부 분류"), "gbn", "gbn_nm");
        QCOMPARE(got, chosen);
        QCOMPARE(title, QStringLiteral("가계부 분류"));
        QCOMPARE(captions, (QStringList{"No.", QStringLiteral("가계부 분류")}));
        QVERIFY(pickLook);
        // Sorted because the dialog lists the names in sorted order while this query has no ORDER
        // BY.
        QStringList expected =
            column("SELECT s_value FROM pims_env WHERE gbn = 12 AND use_yn = '1'");
        std::sort(expected.begin(), expected.end());
        QCOMPARE(listed, expected);
        QVERIFY(!listed.contains(QStringLiteral("식비")));
        // After a choice the row holds 교육's code 9 and its name; Esc leaves 7 and 'old'.
        QCOMPARE(row.FieldByName("gbn").AsInteger(), chosen ? 9 : 7);
        QCOMPARE(row.FieldByName("gbn_nm").AsString(),
                 chosen ? QStringLiteral("교육") : QStringLiteral("old"));
        // The chosen values are put into the row in edit state and not posted; Esc leaves it
        // browsing.
        QCOMPARE(row.State(), chosen ? TQuery::dsEdit : TQuery::dsBrowse);
        QVERIFY(ui.unexpected.isEmpty());
    }

    // Only the task states carry the colour and late-check columns.
    void columnsByGroup_data() {
        QTest::addColumn<int>("gbn");
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("categories") << 12 << 301 << QStringList{"사용", "No.", "가계부 분류"};
        QTest::newRow("task states")
            << 41 << 451 << QStringList{"사용", "No.", "가계부 분류", "배경색", "지연체크"};
    }
    void columnsByGroup() {
        QFETCH(int, gbn);
        QFETCH(int, width);
        QFETCH(QStringList, captions);
        TScriptedUi ui;
        QSize size;
        QStringList seen;
        maintain(ui, gbn, [&](TdlgBase* dlg) {
            size = dlg->size();
            seen = visibleCaptions(dlg->cxgBase);
        });
        // The task states' dialog is 150 pixels wider (451 against 301) to fit its two extra
        // columns; the height is 355 for both.
        QCOMPARE(size, QSize(width, 355));
        QCOMPARE(seen, captions);
    }

    // The colour drop-down of the states offers the user's custom colours
    // first (white left out) and posts the chosen colour at once.
    void stateColour() {
        // Three custom colours: 255, white and 0x00DFFFFF; white must be left out of what the box
        // offers.
        TIniFile ini(UF_UserIniPath());
        QVERIFY(ini.WriteInteger("CustomColors", "Count", 3));
        QVERIFY(ini.WriteInteger("CustomColors", "Color1", 255));
        QVERIFY(ini.WriteInteger("CustomColors", "Color2", 16777215));
        QVERIFY(ini.WriteInteger("CustomColors", "Color3", 0x00DFFFFF));
        TScriptedUi ui;
        QList<int> offered;
        QString shownBefore;
        bool postedAtOnce = false;
        int chosen = 0;
        maintain(ui, 41, [&](TdlgBase* dlg) {
            TDBGrid* g = dlg->cxgBase;
            // DisplayRole here, so the colour is read as text, not as the integer that cell()
            // gives.
            shownBefore = g->model()->index(1, dlg->colColor).data().toString();
            g->setFocus();
            g->FocusCell(1, dlg->colColor);
            QTest::keyClick(g, Qt::Key_F2);
            auto* box = cellEditor<TColorBox>(g);
            if (!box) return;
            // The first two items are the two non-white custom colours; the third is where the
            // built-in set begins.
            for (int i = 0; i < 3; ++i)
                offered << box->itemData(i).toInt();
            box->setCurrentIndex(0); // the first custom colour
            // Emitted by hand as a user choice would emit it, since setCurrentIndex alone does not
            // emit activated.
            emit box->activated(0);
            chosen = cell(g, 1, dlg->colColor).toInt();
            // Posted at once: no editor is open, the query is back in browse state and an update
            // is pending.
            postedAtOnce = !g->Editing() && dlg->qrMaster->State() == TQuery::dsBrowse &&
                           dlg->qrMaster->UpdatesPending();
        });
        QCOMPARE(shownBefore, QStringLiteral("#FFFFDF"));
        QCOMPARE(offered.mid(0, 2), (QList<int>{255, 0x00DFFFFF}));
        QCOMPARE(offered.at(2), UF_ColorSet(TColorSet::Html16).first());
        QCOMPARE(chosen, 255);
        QVERIFY(postedAtOnce);
        // Row 2 of group 41 is saved on close with 255 as its i_value.
        QCOMPARE(codeRow(41, 2), QStringLiteral("진행중|255|1|1"));
    }

    // Retiring a category takes it out of the lists of codes in use; rows
    // that use it still find its name.
    void retireCategory() {
        TScriptedUi ui;
        bool postedAtOnce = false;
        QVERIFY(maintain(ui, 12, [&](TdlgBase* dlg) {
            // Clicking the use cell of row 2 (식비, code 3) turns it to "0" without opening an
            // editor.
            clickCell(dlg->cxgBase, 2, dlg->colUseYN); // 식비
            postedAtOnce = dlg->qrMaster->State() == TQuery::dsBrowse &&
                           cell(dlg->cxgBase, 2, dlg->colUseYN) == QStringLiteral("0");
            QTest::mouseClick(dlg->btnSave, Qt::LeftButton);
        }));
        QVERIFY(postedAtOnce);
        QCOMPARE(ui.texts(TUiRequest::Info), QStringList{kSaved});
        QComboBox cbx;
        QStringList codes;
        // With "1" UP_SetCBX fills only the codes in use; with "%" it fills every code of the
        // group.
        UP_SetCBX(*dm, &cbx, codes, 12, false, 1, "1");
        QVERIFY(!codes.contains("3"));
        QCOMPARE(cbx.findText(QStringLiteral("식비")), -1);
        UP_SetCBX(*dm, &cbx, codes, 12, false, 1, "%");
        QVERIFY(codes.contains("3"));
        // A lookup by code 3 still finds 식비's name, so the row was kept and only retired.
        QCOMPARE(scalar("SELECT ( SELECT z.s_value FROM pims_env z WHERE z.gbn = 12 AND "
                        "z.base_code = a.c ) "
                        "FROM ( SELECT 3 AS c ) a"),
                 QStringLiteral("식비"));
    }

    // While the grid has the focus it keeps Enter and the arrows; Down on the
    // last row adds no row.
    void gridKeys() {
        TScriptedUi ui;
        int tagInGrid = -1, tagOnButton = -1, rowsAfterDown = -1, columnAfterEnter = -1;
        bool pending = true, open = false;
        const bool changed = maintain(ui, 11, [&](TdlgBase* dlg) {
            TDBGrid* g = dlg->cxgBase;
            g->setFocus();
            // Tag reads 1 while the grid has the focus and 0 once a button has it.
            tagInGrid = dlg->Tag;
            g->FocusCell(2, dlg->colCode);
            // Row 2 is the last of three rows; Down there adds no row and leaves nothing pending.
            QTest::keyClick(g, Qt::Key_Down);
            rowsAfterDown = g->model()->rowCount();
            pending = dlg->qrMaster->UpdatesPending() || dlg->qrMaster->State() != TQuery::dsBrowse;
            // Enter moves to the next cell instead of pressing a button or closing the dialog.
            QTest::keyClick(g, Qt::Key_Return);
            columnAfterEnter = g->FocusedColumn();
            open = dlg->isVisible();
            dlg->btnSave->setFocus();
            tagOnButton = dlg->Tag;
        });
        QCOMPARE(tagInGrid, 1);
        QCOMPARE(rowsAfterDown, 3);
        QVERIFY(!pending);
        QCOMPARE(columnAfterEnter, 2); // the name cell next to "No."
        QVERIFY(open);
        QCOMPARE(tagOnButton, 0);
        // Nothing was edited, so UF_SetBase reports no change.
        QVERIFY(!changed);
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs each private slot in turn.
QTEST_MAIN(TestBaseDlg)
#include "test_basedlg.moc"
