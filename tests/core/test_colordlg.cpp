/*
 * Tests the custom colour list kept in the user's settings file under CustomColors, the table
 * dialog that edits it, the picker dialog that offers it and the TColorBox that both use. The
 * helpers write the section key by key in a chosen order, read it back in file order, and run a
 * dialog modally with a driver lambda that acts while it is open. Colours are integers with red in
 * the low byte, so QColor(1, 2, 3) becomes 0x030201, which is 197121. The reading rule drops white
 * and any keys past Count, and the picker offers the custom colours before a built-in set.
 */
#include "core/ColorDlg.h"
#include "core/MainDM.h"
#include "core/grid/ColorBox.h"
#include "core/lib/LarkLib.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <memory>

using TKeys = QList<QPair<QString, QString>>;
// Registers TKeys as a test-data column type; a list of pairs keeps the order in which the keys
// are written.
Q_DECLARE_METATYPE(TKeys)

namespace {
// In hex: white 0xFFFFFF, red 0x0000FF, green 0x00FF00, blue 0xFF0000, so red sits in the low
// byte.
constexpr int kWhite = 16777215;
constexpr int kRed = 255;
constexpr int kGreen = 65280;
constexpr int kBlue = 16711680;
const QString kSection = QStringLiteral("CustomColors");
const QString kSaved = QStringLiteral("저장 되었습니다!");

// Chooses an entry the way the user does: open the list, go to it, Enter.
void pick(TColorBox* ABox, int AIndex) {
    ABox->showPopup();
    QAbstractItemView* v = ABox->view();
    // Sets the current entry in the popup's view, so the Return that follows accepts it and closes
    // the list.
    v->setCurrentIndex(v->model()->index(AIndex, 0));
    QTest::keyClick(v, Qt::Key_Return);
    QVERIFY(!ABox->PopupOpen());
}

TUiAnswer colorAnswer(const QColor& c) {
    TUiAnswer a;
    // An invalid colour makes the answer a cancelled system colour dialog.
    a.accepted = c.isValid();
    a.color = c;
    return a;
}
} // namespace

class TestColorDlg : public QObject, public TDbFixture {
    Q_OBJECT

    void store(const TKeys& keys) {
        TIniFile ini(UF_UserIniPath());
        // Erasing first leaves only the given keys, in the given order.
        ini.EraseSection(kSection);
        for (const auto& kv : keys)
            QVERIFY(ini.WriteString(kSection, kv.first, kv.second));
    }
    void storeColors(const QList<int>& colors) {
        // Count is written first, then Color1 onwards; {kRed, kGreen} writes Count=2, Color1=255,
        // Color2=65280.
        TKeys keys{{"Count", QString::number(colors.size())}};
        for (int i = 0; i < colors.size(); ++i)
            keys << qMakePair(QStringLiteral("Color%1").arg(i + 1), QString::number(colors[i]));
        store(keys);
    }
    QStringList stored() { // the section as key=value, in file order
        const TIniFile ini(UF_UserIniPath());
        QStringList out;
        // ReadSection keeps file order, so a test can check the order in which the dialog wrote
        // the keys.
        for (const QString& k : ini.ReadSection(kSection))
            out << k + u'=' + ini.ReadString(kSection, k, QString());
        return out;
    }
    template <class T> int run(T* dlg, TScriptedUi& ui, std::function<void(T*)> ADriver) {
        // The driver runs while the dialog is modal, and the dialog's result ends the modal run.
        ui.onModal([&](QDialog*) {
            ADriver(dlg);
            return dlg->result();
        });
        return UF_ExecModal(dlg);
    }
    QList<int> pickerTop(int n) {
        TdlgGetColor dlg;
        TScriptedUi ui;
        QList<int> out;
        run<TdlgGetColor>(&dlg, ui, [&](TdlgGetColor* d) {
            // Bounded by count, so asking for more items than exist returns only those that are
            // there.
            for (int i = 0; i < n && i < d->cbxColor->count(); ++i)
                out << d->cbxColor->itemData(i).toInt();
            d->close();
        });
        return out;
    }

private slots:
    void init() { UP_OpenDb(); }
    void cleanup() { UP_CloseDb(); }

    // The stored list as both dialogs read it: white and keys beyond Count never show.
    void readingRule_data() {
        QTest::addColumn<TKeys>("keys");
        QTest::addColumn<QList<int>>("colors");
        // Color2 is white and is dropped.
        QTest::newRow("Count 3, Color2 white")
            << TKeys{{"Count", "3"}, {"Color1", "255"}, {"Color2", "16777215"}, {"Color3", "65280"}}
            << QList<int>{kRed, kGreen};
        // The missing Color2 counts as white and is dropped too.
        QTest::newRow("missing key is white")
            << TKeys{{"Count", "3"}, {"Color1", "255"}, {"Color3", "16711680"}}
            << QList<int>{kRed, kBlue};
        QTest::newRow("keys beyond Count")
            << TKeys{{"Count", "1"}, {"Color1", "65280"}, {"Color2", "255"}} << QList<int>{kGreen};
        QTest::newRow("keys in any order")
            << TKeys{{"Color2", "255"}, {"Count", "2"}, {"Color1", "16711680"}}
            << QList<int>{kBlue, kRed};
        QTest::newRow("no section") << TKeys{} << QList<int>{};
        // A Count that is not a number gives an empty list.
        QTest::newRow("Count not a number")
            << TKeys{{"Count", "x"}, {"Color1", "255"}} << QList<int>{};
        // A huge Count with a single key still gives only that key's colour.
        QTest::newRow("Count far too large")
            << TKeys{{"Count", "2000000000"}, {"Color1", "255"}} << QList<int>{kRed};
    }
    void readingRule() {
        QFETCH(TKeys, keys);
        QFETCH(QList<int>, colors);
        store(keys);
        // UF_ReadCustomColors and the table dialog must agree on the same list.
        QCOMPARE(UF_ReadCustomColors(), colors);

        TScriptedUi ui;
        TdlgColorTable table;
        run<TdlgColorTable>(&table, ui, [&](TdlgColorTable* d) {
            QCOMPARE(d->UF_Colors(), colors);
            // Opening does not mark the table as modified.
            QVERIFY(!d->u_Modified);
            d->close();
        });
        QVERIFY(ui.texts(TUiRequest::Info).isEmpty()); // unchanged: nothing saved

        // the picker offers them first, then the whole X11 set
        QList<int> expected = colors + UF_ColorSet(TColorSet::X11);
        // For {red, green} the picker starts with 255 and 65280 and then the X11 set, which begins
        // with white.
        QCOMPARE(pickerTop(int(expected.size())), expected);
    }

    // Saving again writes what the grid shows; the next picker offers it.
    void saveRewritesTheList() {
        store({{"Count", "3"}, {"Color1", "255"}, {"Color2", "16777215"}, {"Color3", "65280"}});
        TScriptedUi ui;
        ui.expectInfo(kSaved);
        TdlgColorTable table;
        run<TdlgColorTable>(&table, ui, [&](TdlgColorTable* d) {
            // Saving writes only the two colours the grid shows: Count=2, with white gone.
            QTest::mouseClick(d->btnSave, Qt::LeftButton);
            QCOMPARE(ui.texts(TUiRequest::Info), QStringList{kSaved});
            QVERIFY(!d->u_Modified);
            d->close();
        });
        QCOMPARE(stored(), (QStringList{"Count=2", "Color1=255", "Color2=65280"}));
        QCOMPARE(pickerTop(2), (QList<int>{kRed, kGreen}));
    }

    // Appending, changing through "다른 색상..." and deleting; closing saves silently.
    void editAndCloseSaves() {
        storeColors({kRed, kGreen});
        TScriptedUi ui;
        // Answers are used in queue order: the system colour dialog first, then No for the first
        // delete, then Yes for the second.
        ui.answer(TUiRequest::Color, colorAnswer(QColor(1, 2, 3)));
        ui.answerNo();
        ui.answerYes();
        TdlgColorTable table;
        run<TdlgColorTable>(&table, ui, [&](TdlgColorTable* d) {
            QVERIFY(d->Tag == 1); // the grid has the focus
            QTest::keyClick(d->cxgMaster, Qt::Key_N, Qt::ControlModifier);
            // Ctrl+N appends a third row and makes it current.
            QCOMPARE(d->cxgMaster->rowCount(), 3);
            QCOMPARE(d->cxgMaster->currentRow(), 2);
            QTest::keyClick(d->cxgMaster, Qt::Key_F2);
            auto* box = d->cxgMaster->findChild<TColorBox*>();
            QVERIFY(box);
            QCOMPARE(box->ColorValue(), kWhite);
            // A new row starts white, shown as "-".
            QCOMPARE(box->itemText(box->currentIndex()), QStringLiteral("-"));
            pick(box, box->OtherIndex()); // "다른 색상..."
            // (1, 2, 3) becomes 0x030201, with red in the low byte.
            QCOMPARE(box->ColorValue(), UF_ColorToInt(QColor(1, 2, 3)));
            QTest::keyClick(box, Qt::Key_Return);
            QCOMPARE(d->UF_Colors(), (QList<int>{kRed, kGreen, 0x030201}));

            d->cxgMaster->setCurrentCell(0, 0);
            QTest::mouseClick(d->btnDel, Qt::LeftButton); // "No": kept, still counts as a change
            QCOMPARE(d->cxgMaster->rowCount(), 3);
            QTest::keyClick(d->cxgMaster, Qt::Key_D, Qt::ControlModifier); // "Yes"
            QCOMPARE(d->UF_Colors(), (QList<int>{kGreen, 0x030201}));
            QVERIFY(d->u_Modified);
            QTest::keyClick(d->cxgMaster, Qt::Key_N, Qt::ControlModifier); // left without colour
            QTest::keyClick(d->cxgMaster, Qt::Key_X, Qt::AltModifier);
            QTRY_VERIFY(!d->isVisible()); // a mnemonic presses its button a moment later
        });
        QVERIFY(ui.unexpected.isEmpty());
        QCOMPARE(ui.texts(TUiRequest::YesNo), (QStringList{"선택된 내용을 삭제하시겠습니까?",
                                                           "선택된 내용을 삭제하시겠습니까?"}));
        QVERIFY(ui.texts(TUiRequest::Info).isEmpty());
        // The row left without a colour is stored as white, so Count is 3; Color2 is 197121, that
        // is 0x030201.
        QCOMPARE(stored(),
                 (QStringList{"Count=3", "Color1=65280", "Color2=197121", "Color3=16777215"}));
        QCOMPARE(UF_ReadCustomColors(), (QList<int>{kGreen, 0x030201})); // white dropped
    }

    // An emptied grid stores nothing: the old list comes back next time.
    void emptyGridKeepsOldList() {
        storeColors({kRed, kBlue});
        const QStringList before = stored();
        TScriptedUi ui;
        ui.answerYes();
        ui.answerYes();
        TdlgColorTable table;
        run<TdlgColorTable>(&table, ui, [&](TdlgColorTable* d) {
            QTest::mouseClick(d->btnDel, Qt::LeftButton);
            // Two deletes, each answered Yes, empty the grid.
            QTest::mouseClick(d->btnDel, Qt::LeftButton);
            QCOMPARE(d->cxgMaster->rowCount(), 0);
            QTest::mouseClick(d->btnDel, Qt::LeftButton); // nothing left: no question
            // Ctrl+S on an empty grid writes nothing and shows no Info.
            QTest::keyClick(d->cxgMaster, Qt::Key_S, Qt::ControlModifier);
            d->close();
        });
        QCOMPARE(ui.texts(TUiRequest::YesNo).size(), 2);
        QVERIFY(ui.texts(TUiRequest::Info).isEmpty());
        QCOMPARE(stored(), before);
        TScriptedUi again;
        TdlgColorTable reopened;
        run<TdlgColorTable>(&reopened, again, [&](TdlgColorTable* d) {
            // Reopening shows the list stored before the deletes.
            QCOMPARE(d->UF_Colors(), (QList<int>{kRed, kBlue}));
            d->close();
        });
    }

    // A settings file that cannot be written: reported, edits kept, closing asks.
    void writeFailureKeepsEdits() {
        storeColors({kRed});
        TScriptedUi ui;
        ui.answerNo();
        ui.expectError(QStringLiteral("설정 파일에 쓸 수 없습니다"));
        ui.expectError(QStringLiteral("설정 파일에 쓸 수 없습니다")); // closing tries again
        TdlgColorTable table;
        run<TdlgColorTable>(&table, ui, [&](TdlgColorTable* d) {
            const QString ini = UF_UserIniPath();
            // Moving the file aside and creating a directory at its path makes every write fail.
            QVERIFY(QFile::rename(ini, ini + ".bak"));
            QVERIFY(QDir().mkdir(ini)); // the file's place is taken
            // A new row gives the dialog a change to save.
            QTest::mouseClick(d->btnNew, Qt::LeftButton);
            QTest::mouseClick(d->btnSave, Qt::LeftButton);
            QCOMPARE(ui.texts(TUiRequest::Error), QStringList{"처리도중 오류가 발생하였습니다!"});
            QVERIFY(ui.texts(TUiRequest::Info).isEmpty());
            QVERIFY(d->u_Modified);
            // Close saves again, fails with the second error, and then asks; No keeps the dialog
            // open.
            d->close();
            QCOMPARE(ui.texts(TUiRequest::YesNo).size(), 1); // "No": stays open
            QVERIFY(d->isVisible());
            QVERIFY(QDir().rmdir(ini));
            QVERIFY(QFile::rename(ini + ".bak", ini));
            // With the file back in place, this close saves without a message and closes.
            d->close();
            QVERIFY(!d->isVisible());
        });
        QVERIFY(ui.unexpected.isEmpty());
        // The new white row is stored after red.
        QCOMPARE(stored(), (QStringList{"Count=2", "Color1=255", "Color2=16777215"}));
    }

    // Cancelling leaves r_OK false and the colour white, whatever was chosen.
    void pickerCancel_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("취소") << "button";
        QTest::newRow("Esc") << "esc";
        QTest::newRow("Alt+X") << "altx";
    }
    void pickerCancel() {
        QFETCH(QString, how);
        TScriptedUi ui;
        TdlgGetColor dlg;
        run<TdlgGetColor>(&dlg, ui, [&](TdlgGetColor* d) {
            // An entry other than white is chosen first, so the reset to white on cancel can be
            // seen.
            pick(d->cbxColor, 3);
            QVERIFY(d->cbxColor->ColorValue() != kWhite);
            if (how == "button")
                QTest::mouseClick(d->btnCancel, Qt::LeftButton);
            else if (how == "esc")
                QTest::keyClick(d->cbxColor, Qt::Key_Escape);
            else
                QTest::keyClick(d->cbxColor, Qt::Key_X, Qt::AltModifier);
            QTRY_VERIFY(!d->isVisible()); // a mnemonic presses its button a moment later
        });
        QVERIFY(!dlg.r_OK);
        QCOMPARE(dlg.r_Color, kWhite);
    }

    // "확인" gives the chosen colour: from the list, or from the system dialog.
    void pickerOK_data() {
        QTest::addColumn<int>("index"); // -1: left as it opened
        QTest::addColumn<QColor>("other");
        QTest::addColumn<int>("expected");
        // With one custom colour (kBlue) at index 0, index 1 is set[0], index 2 is set[1], and
        // index set.size() + 1, just past the set, is "다른 색상...".
        const QList<int> set = UF_ColorSet(TColorSet::X11);
        QTest::newRow("unchanged") << -1 << QColor() << kWhite;
        QTest::newRow("custom colour") << 0 << QColor() << kBlue;
        QTest::newRow("second of the set") << 2 << QColor() << set[1];
        // QColor(10, 20, 30) gives 0x1E140A: 30 in the high byte, 10 in the low byte.
        QTest::newRow("other colour") << int(set.size()) + 1 << QColor(10, 20, 30) << 0x1E140A;
    }
    void pickerOK() {
        QFETCH(int, index);
        QFETCH(QColor, other);
        QFETCH(int, expected);
        storeColors({kBlue});
        TScriptedUi ui;
        // Only the "other colour" case queues a system-dialog answer; any other colour request
        // would count as unexpected.
        if (other.isValid()) ui.answer(TUiRequest::Color, colorAnswer(other));
        TdlgGetColor dlg;
        run<TdlgGetColor>(&dlg, ui, [&](TdlgGetColor* d) {
            QCOMPARE(d->cbxColor->ColorValue(), kWhite); // opens on white, shown as "-"
            QCOMPARE(d->cbxColor->currentText(), QStringLiteral("-"));
            if (index >= 0) pick(d->cbxColor, index);
            QTest::mouseClick(d->btnOK, Qt::LeftButton);
        });
        QVERIFY(ui.unexpected.isEmpty());
        QCOMPARE(ui.texts(TUiRequest::Color).size(), other.isValid() ? 1 : 0);
        QVERIFY(dlg.r_OK);
        QCOMPARE(dlg.r_Color, expected);
    }

    // A cancelled system dialog puts the previous colour back.
    void otherColourCancelled() {
        TScriptedUi ui;
        // An invalid colour answers the system dialog as cancelled.
        ui.answer(TUiRequest::Color, colorAnswer(QColor()));
        TColorBox box;
        box.SetColorValue(kRed);
        QSignalSpy changed(&box, &TColorBox::ColorChanged);
        box.show();
        // Choosing "다른 색상..." opens the system dialog that was answered above.
        pick(&box, box.OtherIndex());
        QCOMPARE(box.ColorValue(), kRed);
        QCOMPARE(box.itemData(box.currentIndex()).toInt(), kRed);
        // Restoring the old colour emits no ColorChanged.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(ui.shown.size(), 1);
        QCOMPARE(ui.shown.first().color, QColor(Qt::red)); // the dialog starts on the value
    }

    // The wheel never changes a colour; stepping down stops before "다른 색상...".
    void wheelAndLastEntry() {
        TScriptedUi ui;
        TColorBox box(nullptr, TColorSet::Html16);
        // The Html16 box holds 17 entries, "다른 색상..." among them.
        QCOMPARE(box.count(), 17);
        QCOMPARE(box.itemText(box.OtherIndex()), QStringLiteral("다른 색상..."));
        box.show();
        // A single wheel step downwards over the box.
        QWheelEvent wheel(QPointF(5, 5), box.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&box, &wheel);
        // The wheel left the value at white.
        QCOMPARE(box.ColorValue(), kWhite);
        QTest::keyClick(&box, Qt::Key_End);
        const int last = box.ColorValue();
        // Neither Down nor PageDown moves onto "다른 색상...", so no system dialog opens.
        QTest::keyClick(&box, Qt::Key_Down);
        QTest::keyClick(&box, Qt::Key_PageDown);
        QCOMPARE(box.ColorValue(), last);
        QCOMPARE(box.currentIndex(), box.OtherIndex() - 1);
        QVERIFY(ui.shown.isEmpty());
    }

    // The X11 set: every named colour once, white first.
    void x11Set() {
        const QList<int> set = UF_ColorSet(TColorSet::X11);
        QSet<int> named;
        for (const QString& n : QColor::colorNames()) {
            const QColor c = QColor::fromString(n);
            // Only opaque names are counted; fully transparent names such as "transparent" are
            // skipped.
            if (c.alpha() == 255) named.insert(UF_ColorToInt(c));
        }
        QCOMPARE(QSet<int>(set.begin(), set.end()), named);
        // Equal sizes mean no colour appears twice in the set.
        QCOMPARE(set.size(), named.size());
        QCOMPARE(set.first(), kWhite);
    }

    // The navigation keys belong to the list while it is open.
    void pickerTagFollowsTheList() {
        TScriptedUi ui;
        TdlgGetColor dlg;
        run<TdlgGetColor>(&dlg, ui, [&](TdlgGetColor* d) {
            QCOMPARE(d->Tag, 0);
            d->cbxColor->showPopup();
            // Tag is 1 while the popup is open and 0 otherwise.
            QCOMPARE(d->Tag, 1);
            d->cbxColor->hidePopup();
            QCOMPARE(d->Tag, 0);
            d->close();
        });
    }
};

QTEST_MAIN(TestColorDlg)
#include "test_colordlg.moc"
