// The notes window driven as the user drives it.
#include "core/AppInit.h"
#include "core/ChgPwDlg.h"
#include "core/PicDlg.h"
#include "core/archive/Archive.h"
#include "core/lib/IniFile.h"
#include "core/lib/LarkLib.h"
#include "notes/NoteBody.h"
#include "notes/NoteDM.h"
#include "notes/NoteList.h"
#include "notes/NoteTreeView.h"
#include "notes/QelDBRichEdit.h"
#include "notes/VudiZivaFrm.h"
#include "rtf/Rtf.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"
#include "tests/notes/NotesFixture.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QSplitter>
#include <QStyle>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <memory>

using notes::TfrmVudiZiva;
using notes::TNoteTreeView;

// Each slot adds its own rows to info_cont and then opens the window. It drives the window through
// actions, keys and mouse clicks, and checks the widgets and, after a save, the rows read back
// with SQL.
class TestVudiZiva : public QObject, public TNotesFixture {
    Q_OBJECT

    static QStringList titles(QTreeWidgetItem* AParent, QTreeWidget* ATree) {
        // Collects the first-column text of AParent's children in the order the tree shows them,
        // or of the top-level items when AParent is null, so sorting and placement can be compared
        // as one list.
        QStringList out;
        const int n = AParent ? AParent->childCount() : ATree->topLevelItemCount();
        for (int i = 0; i < n; ++i)
            out << (AParent ? AParent->child(i) : ATree->topLevelItem(i))->text(0);
        return out;
    }
    // Key presses carrying the text, Korean included (QTest's own are ASCII only).
    // The tooltip of the entry ASeq (the tree's model asks its item).
    static QString tip(TfrmVudiZiva& f, int ASeq) {
        // The item is dereferenced without a check, so callers only ask for entries that already
        // have an item in the tree.
        return f.u_Tree->UF_ItemOf(ASeq)->data(0, Qt::ToolTipRole).toString();
    }
    static void keys(QWidget* w, const QString& text) {
        for (QChar c : text) {
            // Spaces carry Qt::Key_Space so handlers that look at the key code see them. Every
            // other character is sent with key code 0 and only its text, which is how Hangul
            // reaches the editor. No release event is sent.
            QKeyEvent press(QEvent::KeyPress, c.isSpace() ? int(Qt::Key_Space) : 0, Qt::NoModifier,
                            QString(c));
            QApplication::sendEvent(w, &press);
        }
    }
    static void type(TfrmVudiZiva& f, const QString& text) {
        // Focus and a caret at the end come first, so typed text is appended after the existing
        // body. While the body is read-only, the events arrive but change nothing, as editingModel
        // checks.
        f.u_Editor->redMaster->setFocus();
        f.u_Editor->redMaster->moveCursor(QTextCursor::End);
        keys(f.u_Editor->redMaster, text);
    }

private slots:
    // Qt's test runner calls init before every private slot and cleanup after it, so no case sees
    // the rows or the window of another.
    void init() { UP_OpenNotes(); }
    void cleanup() { UP_CloseNotes(); }

    void treeShowsEntriesByTitle() {
        // Entries 3 and 4 sit under folder 1, so only the two top-level rows appear at first,
        // sorted by title: "a note" (seq 2) comes before "b folder" (seq 1).
        entry(1, 0, "b folder", {}, true);
        entry(2, 0, "a note", "첫 번째");
        entry(3, 1, "zeta");
        entry(4, 1, "alpha");
        auto f = window();
        QCOMPARE(titles(nullptr, f->u_Tree->tvInfo), (QStringList{"a note", "b folder"}));
        // The count label covers all four rows, including the two children that have no tree item
        // yet.
        QCOMPARE(f->lbCount->text(), QStringLiteral("4건"));
        // children are read in when their folder opens
        QTreeWidgetItem* folder = f->u_Tree->UF_ItemOf(1);
        // The folder gets child items only when it is expanded, and they are then sorted by title
        // as well.
        QCOMPARE(folder->childCount(), 0);
        folder->setExpanded(true);
        QCOMPARE(titles(folder, f->u_Tree->tvInfo), (QStringList{"alpha", "zeta"}));
        // the tooltip is the whole title; the key is the entry's
        QCOMPARE(tip(*f, 4), QString("alpha"));
        QCOMPARE(tip(*f, 1), QString("b folder"));
        // child(1) is "zeta", so the item keeps its own key 3 after the title sort.
        QCOMPARE(TNoteTreeView::UF_Seq(folder->child(1)), 3);
        // the first entry is shown, read-only
        QCOMPARE(f->u_List->UF_CurrentSeq(), 2);
        QCOMPARE(f->u_Editor->redMaster->toPlainText(), QStringLiteral("첫 번째"));
        QCOMPARE(f->u_Editor->edTitle->text(), QString("a note"));
        QVERIFY(!f->itmSave->isEnabled());
    }

    // Typing reaches the body only after "내용 수정"; leaving the entry posts
    // it into the cache, "저장" writes it.
    void editingModel() {
        entry(1, 0, "one", "하나");
        entry(2, 0, "two", "둘");
        auto f = window();
        // Both notes use the same icon pixmap; comparing cache keys checks that, and later tells
        // the folder icon apart.
        QCOMPARE(f->u_Tree->UF_ItemOf(1)->icon(0).cacheKey(),
                 f->u_Tree->UF_ItemOf(2)->icon(0).cacheKey());
        type(*f, "xyz");
        // Before the edit action the body is read-only, so "xyz" is dropped.
        QCOMPARE(f->u_Editor->redMaster->toPlainText(), QStringLiteral("하나"));
        QVERIFY(!f->itmSave->isEnabled());
        f->itmEdit->trigger();
        // The edit action alone enables saving, before any text changes.
        QVERIFY(f->itmSave->isEnabled());
        type(*f, " 더");
        QCOMPARE(f->u_Editor->redMaster->toPlainText(), QStringLiteral("하나 더"));
        // Esc never throws the typed text away
        QTest::keyClick(f->u_Editor->redMaster, Qt::Key_Escape);
        QCOMPARE(f->u_Editor->redMaster->toPlainText(), QStringLiteral("하나 더"));
        // Switching to entry 2 posts entry 1's text into the cached row and makes the body
        // read-only again. The table still holds the old body.
        select(*f, 2);
        QVERIFY(f->u_Editor->redMaster->isReadOnly());
        QVERIFY(f->itmSave->isEnabled()); // posted, not saved
        QCOMPARE(stored(1), QStringLiteral("하나"));
        select(*f, 1);
        // Coming back shows the posted text from the cache, not the stored text.
        QCOMPARE(f->u_Editor->redMaster->toPlainText(), QStringLiteral("하나 더"));
        TScriptedUi ui;
        // The scripted UI expects the info message of a successful save and records every message
        // shown. Ctrl+S is sent to the window, not the editor.
        ui.expectInfo(QStringLiteral("저장 되었습니다!"));
        QTest::keyClick(f.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(ui.texts(TUiRequest::Info), QStringList{QStringLiteral("저장 되었습니다!")});
        QCOMPARE(stored(1), QStringLiteral("하나 더"));
        // Entry 2 was never edited and keeps its body.
        QCOMPARE(stored(2), QStringLiteral("둘"));
        QVERIFY(!f->itmSave->isEnabled());
        // the title box and the folder switch edit the row too
        f->u_Editor->edTitle->setFocus();
        f->u_Editor->edTitle->end(false);
        QTest::keyClicks(f->u_Editor->edTitle, "!");
        QVERIFY(f->itmSave->isEnabled());
        // The click lands 5 px from the left edge at mid-height and turns entry 1 into a folder.
        // The tree item and its tooltip follow the title edited just before.
        QTest::mouseClick(f->u_Editor->ckxGbn, Qt::LeftButton, {},
                          QPoint(5, f->u_Editor->ckxGbn->height() / 2));
        QVERIFY(f->u_List->UF_IsFolder(1));
        QCOMPARE(f->u_Tree->UF_ItemOf(1)->text(0), QString("one!"));
        QCOMPARE(tip(*f, 1), QString("one!"));
        // a folder now: its icon is no longer the note's
        QVERIFY(f->u_Tree->UF_ItemOf(1)->icon(0).cacheKey() !=
                f->u_Tree->UF_ItemOf(2)->icon(0).cacheKey());
        QVERIFY(f->UP_SaveData(false));
        // ttl || gbn_yn joins the title and the folder flag into one string: "one!" followed by
        // "1".
        QCOMPARE(scalar("SELECT ttl || gbn_yn FROM info_cont WHERE seq = 1"), QString("one!1"));
    }

    void newEntryCachedUntilSaved() {
        // Entries 1 and 5 exist, so the new child gets key 6, after the highest existing key.
        entry(1, 0, "folder", {}, true);
        entry(5, 1, "inside");
        auto f = window();
        // The current entry is folder 1, the only top-level row, so the new entry is created under
        // it.
        f->itmAddChild->trigger();
        QCOMPARE(f->u_List->UF_CurrentSeq(), 6);
        // The title box gets focus with the placeholder in place. Typing "aaa" replaces the
        // placeholder, as the later title list shows. Word wrap starts off.
        QCOMPARE(f->u_Editor->edTitle->text(), QStringLiteral("<제목을 입력하세요!>"));
        QVERIFY(f->u_Editor->edTitle->hasFocus());
        QVERIFY(f->itmSave->isEnabled());
        QVERIFY(!f->itmWordWrap->isChecked());
        QTest::keyClicks(f->u_Editor->edTitle, "aaa");
        type(*f, "새 메모");
        // the tree places it among its siblings once it is posted
        select(*f, 5);
        QCOMPARE(titles(f->u_Tree->UF_ItemOf(1), f->u_Tree->tvInfo),
                 (QStringList{"aaa", "inside"}));
        QCOMPARE(scalar("SELECT COUNT(*) FROM info_cont"), QString("2"));
        // a refresh before saving drops it
        f->UP_Refresh();
        QCOMPARE(f->u_List->UF_RowOf(6), -1);
        QVERIFY(!f->itmSave->isEnabled());
        // a sibling of the selected entry, saved
        select(*f, 1);
        f->itmAdd->trigger();
        QCOMPARE(f->u_List->UF_ParentOf(6), 0);
        type(*f, "top");
        QVERIFY(f->UP_SaveData(false));
        QCOMPARE(scalar("SELECT up_seq || ttl FROM info_cont WHERE seq = 6"),
                 QStringLiteral("0<제목을 입력하세요!>"));
        QCOMPARE(stored(6), QString("top"));
    }

    void wordWrapPerEntry() {
        // Entry 1 is stored with word wrap on and entry 2 with it off. Entry 1 is shown first, so
        // the action starts checked and the editor wraps at widget width.
        entry(1, 0, "a", "wrapped", false, true);
        entry(2, 0, "b", "not wrapped");
        auto f = window();
        QVERIFY(f->itmWordWrap->isChecked());
        QCOMPARE(f->u_Editor->redMaster->lineWrapMode(), QTextEdit::WidgetWidth);
        select(*f, 2);
        QVERIFY(!f->itmWordWrap->isChecked());
        QCOMPARE(f->u_Editor->redMaster->lineWrapMode(), QTextEdit::NoWrap);
        // Toggling wrap on entry 2 counts as an edit. The setting belongs to the entry, so it
        // survives switching away and back.
        f->itmWordWrap->trigger();
        QVERIFY(f->itmSave->isEnabled());
        select(*f, 1);
        QVERIFY(f->itmWordWrap->isChecked());
        select(*f, 2);
        QVERIFY(f->itmWordWrap->isChecked());
        QVERIFY(f->UP_SaveData(false));
        // group_concat of ww gives "11": both rows are saved with wrap on.
        QCOMPARE(scalar("SELECT group_concat(ww, '') FROM info_cont"), QString("11"));
    }

    // Centred and right-aligned paragraphs show aligned with and without
    // word wrap, after loading, switching entries and toggling the wrap.
    void alignmentShowsInBothWrapModes() {
        // Three paragraphs, in order centred, right-aligned and left. The rows are inserted
        // directly with the body packed by notes::UF_PackRtf.
        const QByteArray rtf =
            "{\\rtf1\\ansi\\pard\\qc centred\\par\\pard\\qr right\\par\\pard left\\par}";
        for (int seq : {1, 2}) {
            TQuery q(&dm->dbMain);
            q.SQL = {"INSERT INTO info_cont (seq, up_seq, ttl, cont, ww, gbn_yn) "
                     "VALUES (:s, 0, :t, :c, :w, '0')"};
            q.SetParam("s", seq);
            q.SetParam("t", QString::number(seq));
            q.SetParam("c", notes::UF_PackRtf(rtf));
            // Row 2 wraps and row 1 does not. Row 1, with key 1, is shown first.
            q.SetParam("w", seq == 2 ? "1" : "0");
            q.ExecSQL();
        }
        auto f = window();
        auto* red = f->u_Editor->redMaster;
        // check takes the x position where each paragraph's first line starts: the block's left
        // edge in the document layout plus the line's own offset inside that block.
        const auto check = [&](const char* AWhen) {
            // Pending events are handled first so that the relayout after a switch, a toggle or a
            // resize is done before measuring.
            QCoreApplication::processEvents();
            const QTextDocument* doc = red->document();
            const auto x = [&](int ABlock) {
                const QTextBlock b = doc->findBlockByNumber(ABlock);
                return doc->documentLayout()->blockBoundingRect(b).x() +
                       b.layout()->lineAt(0).naturalTextRect().x();
            };
            // For viewport width W, the left paragraph must start within 10 px, the centred one
            // between W/4 and W/2, and the right one past W/2. With W = 600, "centred" must start
            // between 150 and 300.
            const double width = red->viewport()->width();
            QVERIFY2(x(2) < 10, AWhen);
            QVERIFY2(x(0) > width / 4 && x(0) < width / 2, AWhen);
            QVERIFY2(x(1) > width / 2, AWhen);
        };
        QCOMPARE(red->lineWrapMode(), QTextEdit::NoWrap);
        check("not wrapped");
        select(*f, 2);
        check("wrapped");
        select(*f, 1);
        check("not wrapped after wrapped");
        f->itmWordWrap->trigger();
        check("wrap on");
        f->itmWordWrap->trigger();
        check("wrap off again");
        // After widening by 100 px, the same checks run against the new width, so alignment has to
        // follow the resize.
        f->resize(f->width() + 100, f->height());
        check("wider");
    }

    void dragMovesAndCopies() {
        entry(1, 0, "folder", {}, true);
        entry(2, 1, "child", {}, true);
        entry(3, 2, "note", "본문");
        entry(4, 0, "other", {}, true);
        auto f = window();
        // onto itself or its own child: refused, nothing changes
        QVERIFY(!f->u_Tree->tvInfo->CanDrop(1, 2));
        f->u_Tree->UP_DropEntry(1, 2, false);
        f->u_Tree->UP_DropEntry(1, 1, false);
        QVERIFY(!f->itmSave->isEnabled());
        // moved with everything below it
        f->u_Tree->UP_DropEntry(1, 4, false);
        QCOMPARE(f->u_List->UF_CurrentSeq(), 1);
        QCOMPARE(titles(nullptr, f->u_Tree->tvInfo), QStringList{"other"});
        QCOMPARE(f->u_Tree->UF_ItemOf(1)->parent(), f->u_Tree->UF_ItemOf(4));
        // with Ctrl: a copy under new keys, the original stays
        f->u_Tree->UP_DropEntry(2, 0, true);
        QCOMPARE(f->u_List->UF_CurrentSeq(), 5);
        QCOMPARE(titles(nullptr, f->u_Tree->tvInfo), (QStringList{"child", "other"}));
        QVERIFY(f->UP_SaveData(false));
        // The pairs read seq>up_seq: 1 is now under 4, the originals 2 and 3 are unchanged, the
        // copy 5 is top-level, and 6 is under 5 with 3's body.
        QCOMPARE(scalar("SELECT group_concat(seq || '>' || up_seq, ' ') FROM (SELECT * FROM "
                        "info_cont ORDER BY seq)"),
                 QString("1>4 2>1 3>2 4>0 5>0 6>5"));
        QCOMPARE(stored(6), QStringLiteral("본문"));
        // dropping on empty space makes a top-level entry
        QCOMPARE(f->u_Tree->tvInfo->CanDrop(3, 0), true);
    }

    void deleteAsksAndTakesSubtree() {
        entry(1, 0, "folder", {}, true);
        entry(2, 1, "child");
        entry(3, 0, "other");
        auto f = window();
        select(*f, 1);
        {
            // This scripted UI lives only inside the block. Answering no leaves all three rows.
            TScriptedUi ui;
            ui.answerNo();
            f->itmDelete->trigger();
        }
        QCOMPARE(f->u_List->UF_Count(), 3);
        TScriptedUi ui;
        ui.answerYes();
        // Ctrl+D asks once and, after yes, removes the folder together with its child. Only
        // "other" stays in the count, and the save deletes both rows from the table.
        QTest::keyClick(f.get(), Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(ui.texts(TUiRequest::YesNo),
                 QStringList{QStringLiteral("선택된 내용을 삭제하시겠습니까?")});
        QCOMPARE(f->lbCount->text(), QStringLiteral("1건"));
        QVERIFY(f->UP_SaveData(false));
        QCOMPARE(scalar("SELECT group_concat(seq) FROM info_cont"), QString("3"));
    }

    void moveToTop() {
        entry(1, 0, "folder", {}, true);
        entry(2, 1, "child");
        auto f = window();
        select(*f, 1);
        // The folder is expanded so that its child has a tree item to select.
        f->u_Tree->UF_ItemOf(1)->setExpanded(true);
        select(*f, 2);
        TScriptedUi ui;
        ui.answerYes();
        // After yes, the child becomes top-level, sorts before "folder" and stays current. The
        // save stores up_seq 0.
        f->itmToTop->trigger();
        QCOMPARE(titles(nullptr, f->u_Tree->tvInfo), (QStringList{"child", "folder"}));
        QCOMPARE(f->u_List->UF_CurrentSeq(), 2);
        QVERIFY(f->UP_SaveData(false));
        QCOMPARE(scalar("SELECT up_seq FROM info_cont WHERE seq = 2"), QString("0"));
    }

    void unsavedBlocksParentChange() {
        entry(1, 0, "folder", {}, true);
        entry(2, 0, "note");
        auto f = window();
        select(*f, 2);
        f->itmEdit->trigger();
        type(*f, "x");
        TScriptedUi ui;
        ui.expectError(QStringLiteral("저장되지않은 정보가 있습니다!"));
        // With typed text not yet saved, changing the parent shows the error and leaves the parent
        // key at 0. After a save, the same call moves entry 2 under 1.
        f->u_Tree->UP_ChangeParent(1);
        QCOMPARE(ui.texts(TUiRequest::Error),
                 QStringList{QStringLiteral("저장되지않은 정보가 있습니다!")});
        QCOMPARE(f->u_List->UF_ParentOf(2), 0);
        QVERIFY(f->UP_SaveData(false));
        f->u_Tree->UP_ChangeParent(1);
        QCOMPARE(f->u_List->UF_ParentOf(2), 1);
    }

    // A folder whose rows were never read takes an entry; the tree opens the
    // way down to it, and a fresh start finds it there.
    void parentChangeIntoUnreadFolder() {
        entry(1, 0, "a", {}, true);
        entry(2, 1, "deep", {}, true);
        entry(3, 2, "deeper");
        entry(4, 0, "note", "본문");
        auto f = window();
        // The list's query holds only the two top-level rows. Folders 1 and 2 and entry 3 inside
        // them have not been read.
        QCOMPARE(f->u_List->qrList->RecordCount(), 2); // the top level only
        select(*f, 4);
        // Moving entry 4 into unread folder 2 must read 1 and 2 so that 4 gets an item there. That
        // item becomes current, sorted after "deeper", and the count stays 4.
        f->u_Tree->UP_ChangeParent(2);
        QCOMPARE(f->u_List->UF_ParentOf(4), 2);
        QCOMPARE(f->u_Tree->tvInfo->currentItem(), f->u_Tree->UF_ItemOf(4));
        QCOMPARE(titles(f->u_Tree->UF_ItemOf(2), f->u_Tree->tvInfo),
                 (QStringList{"deeper", "note"}));
        QCOMPARE(f->lbCount->text(), QStringLiteral("4건"));
        QVERIFY(f->UP_SaveData(false));
        // After save and refresh only "a" is top-level. UP_SelectSeq(4) has to open 1 and 2 to
        // reach the entry and show its body.
        f->UP_Refresh();
        QCOMPARE(titles(nullptr, f->u_Tree->tvInfo), QStringList{"a"});
        f->u_Tree->UP_SelectSeq(4);
        QCOMPARE(f->u_Editor->redMaster->toPlainText(), QStringLiteral("본문"));
        QCOMPARE(titles(f->u_Tree->UF_ItemOf(2), f->u_Tree->tvInfo),
                 (QStringList{"deeper", "note"}));
    }

    // A save the database refuses keeps everything, and closing asks first.
    void refusedSaveKeepsTextAndAsksOnClose() {
        entry(1, 0, "note", "원래");
        // The trigger aborts any update of info_env. As the checks show, the whole save then fails
        // and the body row keeps its old text as well.
        sql("CREATE TRIGGER refuse BEFORE UPDATE ON info_env BEGIN SELECT "
            "RAISE(ABORT,'refused'); END");
        auto f = window();
        f->itmEdit->trigger();
        type(*f, " 고침");
        {
            TScriptedUi ui;
            ui.expectError(QStringLiteral("refused"));
            // The error shows C_SaveErrText with the database message in its detail. The edited
            // text, the enabled save action and the stored body all stay as they were.
            f->itmSave->trigger();
            QCOMPARE(ui.texts(TUiRequest::Error), QStringList{C_SaveErrText});
            QVERIFY(ui.shown.last().detail.contains("refused"));
        }
        QVERIFY(f->itmSave->isEnabled());
        QCOMPARE(f->u_Editor->redMaster->toPlainText(), QStringLiteral("원래 고침"));
        QCOMPARE(stored(1), QStringLiteral("원래"));
        {
            // closing: the save fails again, the user stays with the text
            TScriptedUi ui;
            ui.answerNo();
            ui.expectError(QStringLiteral("refused"));
            // Closing tries the save again, which fails, and asks C_CloseUnsavedText. With the
            // answer no, close returns false and the window stays with the text.
            QVERIFY(!f->close());
            QCOMPARE(ui.texts(TUiRequest::YesNo), QStringList{C_CloseUnsavedText});
        }
        QVERIFY(f->isVisible());
        QCOMPARE(f->u_Editor->redMaster->toPlainText(), QStringLiteral("원래 고침"));
        // Once the trigger is gone, close saves, returns true and writes the edited body.
        sql("DROP TRIGGER refuse");
        QVERIFY(f->close());
        QCOMPARE(stored(1), QStringLiteral("원래 고침"));
    }

    void closeWithoutSavingWhenAnswered() {
        entry(1, 0, "note", "원래");
        sql("CREATE TRIGGER refuse BEFORE UPDATE ON info_env BEGIN SELECT "
            "RAISE(ABORT,'refused'); END");
        auto f = window();
        f->itmEdit->trigger();
        type(*f, "!");
        TScriptedUi ui;
        ui.answerYes();
        ui.expectError(QStringLiteral("refused"));
        // Answering yes closes the window even though the save failed. The stored body stays the
        // original one.
        QVERIFY(f->close());
        QCOMPARE(ui.texts(TUiRequest::Error), QStringList{C_SaveErrText});
        QCOMPARE(stored(1), QStringLiteral("원래"));
    }

    // Clearing the whole body stores NULL; a body stored as plain RTF shows.
    void bodyStorage() {
        entry(1, 0, "note", "지울 글");
        entry(2, 0, "rtf");
        TQuery q(&dm->dbMain);
        q.SQL = {"UPDATE info_cont SET cont = :c WHERE seq = 2"};
        // Entry 2's body is written as raw RTF bytes rather than through UF_PackRtf, with escaped
        // bytes and bold runs. It still shows as text.
        q.SetParam("c", QByteArray("{\\rtf1\\ansi\\ansicpg949 \\b \\'c7\\'d1\\b0  plain}"));
        q.ExecSQL();
        auto f = window();
        select(*f, 2);
        QCOMPARE(f->u_Editor->redMaster->toPlainText(), QStringLiteral("한 plain"));
        select(*f, 1);
        f->itmEdit->trigger();
        // Select-all and Delete empty the body. The save stores NULL rather than an empty
        // document, and reloading shows an empty body.
        f->u_Editor->redMaster->selectAll();
        QTest::keyClick(f->u_Editor->redMaster, Qt::Key_Delete);
        QVERIFY(f->UP_SaveData(false));
        QCOMPARE(scalar("SELECT cont IS NULL FROM info_cont WHERE seq = 1"), QString("1"));
        f->UP_Refresh();
        select(*f, 1);
        QVERIFY(f->u_Editor->redMaster->toPlainText().isEmpty());
    }

    // While the entry is not being edited nothing changes its body.
    void readOnlyBodyRefusesChanges() {
        entry(1, 0, "note", "그대로");
        auto f = window();
        QApplication::clipboard()->setText("붙임");
        f->u_Editor->redMaster->setFocus();
        f->u_Editor->redMaster->selectAll();
        // Ctrl+V, Delete and the bold and paste buttons all leave the read-only body and its
        // changed flag untouched.
        QTest::keyClick(f->u_Editor->redMaster, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(f->u_Editor->redMaster, Qt::Key_Delete);
        f->u_Editor->btnBold->trigger();
        f->u_Editor->btnPaste->trigger();
        QCOMPARE(f->u_Editor->redMaster->toPlainText(), QStringLiteral("그대로"));
        QVERIFY(!f->u_Editor->redMaster->UF_Changed());
        QVERIFY(!f->itmSave->isEnabled());
        // once editing, bold applies to the selection
        f->itmEdit->trigger();
        f->u_Editor->redMaster->selectAll();
        f->u_Editor->btnBold->trigger();
        QVERIFY(f->u_Editor->redMaster->UF_Changed());
        QVERIFY(f->UP_SaveData(false));
        select(*f, 1);
        f->UP_Refresh();
        QTextCursor c(f->u_Editor->redMaster->document());
        // A cursor at position 2 reports the format of the character before it, which lies inside
        // the bolded text reloaded after the refresh.
        c.setPosition(2);
        QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
    }

    void linksInTheBody() {
        entry(1, 0, "note", "see https://example.com/a?b=1 and mailto:x@y.kr");
        auto f = window();
        // The spy records each URLClick emission; its first argument is the clicked address.
        QSignalSpy clicked(f->u_Editor->redMaster, &notes::TQelDBRichEdit::URLClick);
        // pointAt maps a text position to a point 2 px right of the caret, inside the character at
        // that position.
        auto pointAt = [&](int pos) {
            QTextCursor c(f->u_Editor->redMaster->document());
            c.setPosition(pos);
            return f->u_Editor->redMaster->cursorRect(c).center() + QPoint(2, 0);
        };
        // Position 8 lies inside the https address, which comes back whole with its query.
        // Position 1 is in "see".
        QCOMPARE(f->u_Editor->redMaster->UF_LinkAt(pointAt(8)),
                 QString("https://example.com/a?b=1"));
        QVERIFY(f->u_Editor->redMaster->UF_LinkAt(pointAt(1)).isEmpty());
        // past the end of the line is no link
        QVERIFY(f->u_Editor->redMaster->UF_LinkAt(pointAt(46) + QPoint(200, 0)).isEmpty());
        // Position 40 lies in the mailto address, and one click emits URLClick once with that
        // address.
        QTest::mouseClick(f->u_Editor->redMaster->viewport(), Qt::LeftButton, {}, pointAt(40));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.first().first().toString(), QString("mailto:x@y.kr"));
    }

    // Addresses show as links as soon as the body is shown, before any
    // click: underlined in the link colour under the address only, and the
    // link cursor over them.
    void linksShowAsLinks() {
        entry(1, 0, "note", "see www.example.com here");
        auto f = window();
        auto* red = f->u_Editor->redMaster;
        const auto xAt = [&](int pos) {
            QTextCursor c(red->document());
            c.setPosition(pos);
            return red->cursorRect(c).center().x();
        };
        // The viewport is grabbed before any click. The scan keeps the leftmost and rightmost
        // pixels in exactly the palette's link colour, which must belong to the underline.
        const QImage shot = red->viewport()->grab().toImage();
        const QRgb link = red->palette().color(QPalette::Link).rgb();
        int left = shot.width(), right = -1;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixel(x, y) == link) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        QVERIFY2(right >= 0, "no underline in the link colour");
        QVERIFY(left >= xAt(4) - 2 && left <= xAt(4) + 2);
        QVERIFY(right >= xAt(19) - 2 && right <= xAt(19) + 2);
        const auto cursorOver = [&](int pos) {
            QTextCursor c(red->document());
            c.setPosition(pos);
            const QPoint at = red->cursorRect(c).center() + QPoint(2, 0);
            // A move with no button pressed makes the editor set the viewport cursor for whatever
            // lies under the point.
            QMouseEvent move(QEvent::MouseMove, at, red->viewport()->mapToGlobal(at), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(red->viewport(), &move);
            return red->viewport()->cursor().shape();
        };
        // The pointing hand shows over the address, and the I-beam over plain text.
        QCOMPARE(cursorOver(8), Qt::PointingHandCursor);
        QCOMPARE(cursorOver(1), Qt::IBeamCursor);
    }

    // The column lists the note's pictures in text order of their names;
    // one that cannot be read is named and left out.
    void picturesOfTheEntry() {
        entry(1, 0, "pictured");
        entry(2, 0, "plain");
        const QString jpg = inst->file("p.jpg");
        // A 200 by 100 red JPEG is the content of every archive written below.
        QImage img(200, 100, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(jpg, "JPG"));
        // Entry 1's pictures go under G_ImgPath + "info/300/", named 1_N.photo, with thumbnails in
        // thumb/1_N.thumb.
        const QString bucket = G_ImgPath + "info/300/";
        QVERIFY(QDir().mkpath(bucket + "thumb"));
        for (int n : {1, 2, 10}) {
            for (const QString& target : {bucket + QString("1_%1.photo").arg(n),
                                          bucket + QString("thumb/1_%1.thumb").arg(n)}) {
                // Each file is a zip holding the JPEG, protected with UF_DbKey().
                TArchiveWriter w(TArchiveFormat::Zip);
                w.AddFile(jpg, "p.jpg");
                w.SetPassword(UF_DbKey());
                w.SaveToFile(target);
            }
        }
        // thumb/1_3.thumb is not an archive, so reading it fails.
        QFile bad(bucket + "thumb/1_3.thumb");
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a zip");
        bad.close();
        TScriptedUi ui;
        ui.expectError(QStringLiteral("사진을 읽을 수 없습니다!"));
        // Opening the window shows entry 1. The unreadable thumbnail is reported once, with its
        // file name as the detail.
        auto f = window();
        QCOMPARE(ui.texts(TUiRequest::Error),
                 QStringList{QStringLiteral("사진을 읽을 수 없습니다!")});
        QCOMPARE(ui.shown.last().detail, QString("1_3.thumb"));
        QVERIFY(f->u_Cmd->lstPhoto->isVisible());
        QStringList names;
        for (int i = 0; i < f->u_Cmd->lstPhoto->count(); ++i)
            names << f->u_Cmd->lstPhoto->item(i)->data(Qt::UserRole).toString();
        // Names sort as text, so 1_10 comes before 1_2. The unreadable 1_3 is left out.
        QCOMPARE(names, (QStringList{"1_1.thumb", "1_10.thumb", "1_2.thumb"}));
        // Three pictures are listed, yet u_PicCount is 10, the largest N among the file names.
        QCOMPARE(f->u_Cmd->u_PicCount, 10);
        // the picture opens in the viewer
        f->u_Cmd->lstPhoto->setCurrentRow(2);
        f->u_Cmd->UP_ViewPicture();
        auto* pic = f->findChild<TdlgPic*>();
        QVERIFY(pic);
        QCOMPARE(pic->d_Jpg, [&] {
            QFile in(jpg);
            in.open(QIODevice::ReadOnly);
            return in.readAll();
        }());
        pic->close();
        // Entry 2 has no pictures: the column is hidden and the count is back to 0.
        select(*f, 2);
        QVERIFY(!f->u_Cmd->lstPhoto->isVisible());
        QCOMPARE(f->u_Cmd->u_PicCount, 0);
    }

    void keysOfTheWindow() {
        entry(1, 0, "note", "본문");
        auto f = window();
        // Alt+2 moves focus to the body and Alt+1 to the tree.
        QTest::keyClick(f.get(), Qt::Key_2, Qt::AltModifier);
        QVERIFY(f->u_Editor->redMaster->hasFocus());
        // Insert switches overwrite mode and the mode label; a second press restores insert mode.
        QTest::keyClick(f->u_Editor->redMaster, Qt::Key_Insert);
        QCOMPARE(f->lbIns->text(), QStringLiteral("수정"));
        QVERIFY(f->u_Editor->redMaster->overwriteMode());
        QTest::keyClick(f->u_Editor->redMaster, Qt::Key_Insert);
        QCOMPARE(f->lbIns->text(), QStringLiteral("삽입"));
        QTest::keyClick(f.get(), Qt::Key_1, Qt::AltModifier);
        QVERIFY(f->u_Tree->tvInfo->hasFocus());
        // Delete in the tree deletes nothing
        QTest::keyClick(f->u_Tree->tvInfo, Qt::Key_Delete);
        QCOMPARE(f->u_List->UF_Count(), 1);
        // the caret position, line:column from 1
        f->itmEdit->trigger();
        f->u_Editor->redMaster->moveCursor(QTextCursor::End);
        QCOMPARE(f->lbPos->text(), QString("1:3"));
        // the search, transfer and tree commands are offered with a row
        QVERIFY(f->itmFindTitle->isEnabled());
        QVERIFY(f->itmBackup->isEnabled());
        QVERIFY(f->itmParent->isEnabled());
    }

    void passwordChangedInTheNotesDatabase() {
        entry(1, 0, "note");
        auto f = window();
        TScriptedUi ui;
        // The modal hook fills both password boxes with the same text and presses OK. It returns
        // the dialog's result as its exec would, and the base value then reads back the new
        // password.
        ui.onModal([](QDialog* d) {
            auto* p = static_cast<TdlgChgPw*>(d);
            p->edNew->setText("새암호");
            p->edConf->setText("새암호");
            p->btnOKClick();
            return int(p->result());
        });
        ui.expectInfo(QStringLiteral("암호가 변경되었습니다!"));
        f->itmChgPw->trigger();
        QCOMPARE(dm->UF_GetBaseValue(nullptr), QStringLiteral("새암호"));
    }

    void placementKeptInUserIni() {
        entry(1, 0, "note");
        {
            auto f = window();
            // Position, size and splitter sizes are written on close to the user INI, section
            // TfrmVudiZiva. State reads back false.
            f->move(30, 40);
            f->resize(900, 500);
            f->spMain->setSizes({250, 650});
            QVERIFY(f->close());
        }
        TIniFile ini(UF_UserIniPath());
        QCOMPARE(ini.ReadInteger("TfrmVudiZiva", "Left", 0), 30);
        QCOMPARE(ini.ReadInteger("TfrmVudiZiva", "Top", 0), 40);
        QCOMPARE(ini.ReadInteger("TfrmVudiZiva", "Width", 0), 900);
        QCOMPARE(ini.ReadInteger("TfrmVudiZiva", "TreeViewWidth", 0), 250);
        QCOMPARE(ini.ReadBool("TfrmVudiZiva", "State", true), false);
        // FontSize is written straight into the INI, and the next window must use it for the
        // editor font.
        ini.WriteInteger("TfrmVudiZiva", "FontSize", 14);
        {
            // back where it was, start after start
            auto f = window();
            QCOMPARE(f->pos(), QPoint(30, 40));
            QCOMPARE(f->size(), QSize(900, 500));
            QCOMPARE(f->spMain->sizes().value(0), 250);
            QCOMPARE(f->u_Editor->u_Font.pointSize(), 14);
            QVERIFY(f->close());
        }
        // The second close writes Top 40 again.
        QCOMPARE(ini.ReadInteger("TfrmVudiZiva", "Top", 0), 40);
        // a place above the screen's top edge comes back with the title bar
        // on the screen
        ini.WriteInteger("TfrmVudiZiva", "Top", -300);
        auto f = window();
        QCOMPARE(f->frameGeometry().top(), f->screen()->availableGeometry().top());
    }

    // The font-size list shows its sizes whole, not elided.
    void fontSizeListReadable() {
        entry(1, 0, "note");
        auto f = window();
        QComboBox* box = f->u_Editor->cbxFontSize;
        // There are 16 sizes, the last being 72. The popup must be at least as wide as "72" plus a
        // scroll bar, and the edit field must fit "72" in the view's font.
        QCOMPARE(box->count(), 16);
        QCOMPARE(box->itemText(box->count() - 1), QString("72"));
        const QFontMetrics fm(box->view()->font());
        QVERIFY(box->view()->minimumWidth() >=
                fm.horizontalAdvance("72") + box->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        QVERIFY(box->lineEdit()->width() >= fm.horizontalAdvance("72"));
    }
};

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestVudiZiva)
#include "test_vudiziva.moc"
