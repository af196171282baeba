// The editing, search and transfer commands of the notes window and its
// helper dialogs, driven as the user drives them.
#include "core/AboutDlg.h"
#include "core/AppInit.h"
#include "core/archive/Archive.h"
#include "core/lib/Cp949.h"
#include "core/lib/IniFile.h"
#include "core/lib/LarkLib.h"
#include "notes/FindTextDlg.h"
#include "notes/GetPerentDlg.h"
#include "notes/NoteBody.h"
#include "notes/NoteDM.h"
#include "notes/NoteImport.h"
#include "notes/NoteList.h"
#include "notes/NotePics.h"
#include "notes/NoteSearch.h"
#include "notes/NoteTreeView.h"
#include "notes/QelDBRichEdit.h"
#include "notes/SymbolDlg.h"
#include "notes/VudiZivaFrm.h"
#include "rtf/Rtf.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"
#include "tests/common/Watchdog.h"
#include "tests/notes/NotesFixture.h"
#include "tools/BackupDlg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <memory>
#include <sys/stat.h>

using notes::TfrmVudiZiva;

// Qt Test runs each private slot as a test function. It calls init before every function and every
// data row and cleanup after, so each test gets its own installation and data module from the
// fixture. A slot ending in _data supplies rows to the slot of the same name, and QFETCH reads the
// row's columns in that slot.
class TestNotesEdit : public QObject, public TNotesFixture {
    Q_OBJECT

    static void writeFile(const QString& path, const QByteArray& bytes) {
        // WriteOnly truncates an existing file, so exportEntry can overwrite its exported file
        // with "keep" through this helper.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString jpeg(const QString& name) {
        // A solid 240 by 100 picture stored under the installation; pictureNumbering compares its
        // thumbnail width of 120 against this 240.
        const QString path = inst->file(name);
        QImage img(240, 100, QImage::Format_RGB32);
        img.fill(Qt::blue);
        // The format is named explicitly, so the file is a JPEG whatever suffix the caller gives.
        img.save(path, "JPG");
        return path;
    }
    static QStringList pictureNames(TfrmVudiZiva& f) {
        // Reads the UserRole data of each row, which holds the thumbnail file name such as
        // "1_3.thumb", rather than the text the row shows.
        QStringList names;
        for (int i = 0; i < f.u_Cmd->lstPhoto->count(); ++i)
            names << f.u_Cmd->lstPhoto->item(i)->data(Qt::UserRole).toString();
        return names;
    }

private slots:
    // Gives every test function and data row a fresh installation and data module.
    void init() { UP_OpenNotes(); }
    // Releases the data module before the installation and resets the clock, so no state reaches
    // the next test.
    void cleanup() { UP_CloseNotes(); }

    void searchRules_data() {
        // Each row searches its body from position 0; "types" is a mask of the C_Search flags,
        // where 0 means case-blind and matching inside words.
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("types");
        QTest::addColumn<int>("at"); // -1: not found
        // With case off, "abc" matches "ABC" at offset 2, after "x ".
        QTest::newRow("case off finds upper") << "x ABC"
                                              << "abc" << 0 << 2;
        // Case on: the upper "ABC" at 0 is passed over and the lower "abc" at 4 is found.
        QTest::newRow("case on skips upper") << "ABC abc"
                                             << "abc" << notes::C_SearchMatchCase << 4;
        QTest::newRow("case on, none") << "ABC"
                                       << "abc" << notes::C_SearchMatchCase << -1;
        // Whole word: "abcd" at 0 is rejected because a letter follows, and the separate "abc" at
        // 5 is found.
        QTest::newRow("whole word skips abcd") << "abcd abc"
                                               << "abc" << notes::C_SearchWholeWord << 5;
        QTest::newRow("whole word, none") << "abcd"
                                          << "abc" << notes::C_SearchWholeWord << -1;
        QTest::newRow("part of a word") << "abcd"
                                        << "abc" << 0 << 0;
        // Without the whole-word flag the second syllable of the first word matches at 1; each
        // Hangul syllable here is a single QChar, so offsets count syllables.
        QTest::newRow("korean") << "가나다 나"
                                << "나" << 0 << 1;
    }
    void searchRules() {
        QFETCH(QString, body);
        QFETCH(QString, text);
        QFETCH(int, types);
        QFETCH(int, at);
        QTextDocument d;
        d.setPlainText(body);
        // A null cursor means no hit, and it is mapped to -1 so one column covers both cases.
        const QTextCursor c = notes::UF_FindInBody(&d, text, 0, types);
        QCOMPARE(c.isNull() ? -1 : c.selectionStart(), at);
    }

    // The replacement holds the text it replaces: every occurrence once, no endless loop.
    void replaceAllOnce() {
        // The replacement contains the searched text, so a search that restarted inside inserted
        // text would never finish; the count of 3 shows each original match is replaced once.
        QTextDocument d;
        d.setPlainText("a cat, a CAT\ncat");
        QTextCursor last;
        // Types 0 ignores case, so "CAT" counts as well: 2 on the first line plus 1 on the second
        // makes 3.
        QCOMPARE(notes::UF_ReplaceAll(&d, "cat", "concat", 0, &last), 3);
        QCOMPARE(d.toPlainText(), QString("a concat, a concat\nconcat"));
        // The last argument receives a cursor that selects the final replacement.
        QCOMPARE(last.selectedText(), QString("concat"));
        // characterCount includes the closing paragraph separator, so subtracting 1 gives the end
        // of the text; the last replacement ends the body.
        QCOMPARE(last.selectionEnd(), d.characterCount() - 1);
        // one undo step takes it all back
        d.undo();
        QCOMPARE(d.toPlainText(), QString("a cat, a CAT\ncat"));
    }

    // The find dialog on the window: find next, replace one, replace all, the
    // empty find box, and F3 reporting the end of the body.
    void findAndReplaceThroughTheDialog() {
        entry(1, 0, "note", "one two one two");
        auto f = window();
        // Switches the entry into editing, without which the find dialog's replace buttons would
        // have nothing to change.
        f->itmEdit->trigger();
        // Find next searches forward from the cursor, so starting at 0 makes the first "two" the
        // hit at offset 4.
        f->u_Editor->redMaster->moveCursor(QTextCursor::Start);
        TScriptedUi ui;
        // Called for each modal dialog the window opens; a dialog that is not the find dialog is
        // answered with 0.
        ui.onModal([&](QDialog* ADlg) {
            auto* d = qobject_cast<notes::TdlgFindText*>(ADlg);
            if (!d) return 0;
            // QCOMPARE returns from the function it is in when it fails. The inner lambda keeps
            // such a return from skipping the cancel click below, which would leave the modal
            // dialog open.
            [&] {
                QCOMPARE(d->windowTitle(), QStringLiteral("내용 찾기 및 바꾸기"));
                d->edFind->clear();
                d->btnFind->click(); // empty: nothing, the old text stays
                QCOMPARE(f->u_Find->u_FindText, QString());
                d->edFind->setText("two");
                d->edReplace->setText("2");
                d->btnFind->click();
                // In "one two one two" the first "two" begins after "one " at offset 4.
                QCOMPARE(f->u_Editor->redMaster->textCursor().selectionStart(), 4);
                d->btnReplace->click(); // the selected occurrence
                QCOMPARE(f->u_Editor->redMaster->toPlainText(), QString("one 2 one two"));
                QCOMPARE(f->u_Editor->redMaster->textCursor().selectedText(), QString("2"));
                d->edFind->setText("one");
                // "one one" contains the searched "one". The result shows each of the two original
                // occurrences replaced once, and "two" left alone.
                d->edReplace->setText("one one");
                d->btnReplaceAll->click();
                QCOMPARE(f->u_Editor->redMaster->toPlainText(), QString("one one 2 one one two"));
                d->edFind->setText("zzz");
                // "zzz" is absent, so Replace reports the not-found message queued second below.
                d->btnReplace->click();
            }();
            d->btnCancel->click();
            // The dialog's result becomes the return value of the modal call that opened it.
            return int(d->result());
        });
        // Messages are expected in order: first the one after Replace All, then the not-found one
        // for "zzz".
        ui.expectInfo(QStringLiteral("바꾸기가 끝났습니다!"));
        ui.expectInfo(QStringLiteral("\"zzz\"을 찾지 못했습니다!"));
        // The replace command opens the same dialog with replacing enabled; the handler above
        // checks its title.
        f->itmReplace->trigger();
        QCOMPARE(ui.texts(TUiRequest::Info),
                 (QStringList{QStringLiteral("바꾸기가 끝났습니다!"),
                              QStringLiteral("\"zzz\"을 찾지 못했습니다!")}));
        // The caption is that of the replace command, and the find command's caption is checked
        // further down.
        QCOMPARE(ui.shown.last().caption, QStringLiteral("내용 바꾸기"));
        // F3 from the end does not wrap around to the start
        f->u_Find->u_FindText = "one";
        // At the end of the body F3 finds nothing ahead and must report that instead of starting
        // again from the top.
        f->u_Editor->redMaster->moveCursor(QTextCursor::End);
        TScriptedUi ui2;
        ui2.expectInfo(QStringLiteral("\"one\"을 찾지 못했습니다!"));
        // Closing the modal dialogs can move activation away, and a key click only reaches the
        // window's shortcut while the window is active.
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.get()));
        QTest::keyClick(f.get(), Qt::Key_F3);
        QCOMPARE(ui2.texts(TUiRequest::Info),
                 QStringList{QStringLiteral("\"one\"을 찾지 못했습니다!")});
        QCOMPARE(ui2.shown.last().caption, QStringLiteral("내용 찾기"));
        f->u_Editor->redMaster->moveCursor(QTextCursor::Start);
        // Returns true on a hit and selects it; from the start the first "one" is found.
        QVERIFY(f->u_Find->UP_FindTextNext());
        QCOMPARE(f->u_Editor->redMaster->textCursor().selectedText(), QString("one"));
        // The edited row is written to the database and then read back through the fixture's
        // stored().
        QVERIFY(f->UP_SaveData(false));
        QCOMPARE(stored(1), QString("one one 2 one one two"));
    }

    // "내용 찾기" offers no replacing; a body that cannot be edited replaces nothing.
    void searchOnlyAndReadOnly() {
        entry(1, 0, "note", "abc abc");
        auto f = window();
        TScriptedUi ui;
        ui.onModal([&](QDialog* ADlg) {
            // The only modal dialog this test opens is the find dialog.
            auto* d = static_cast<notes::TdlgFindText*>(ADlg);
            [&] {
                QCOMPARE(d->windowTitle(), QStringLiteral("내용 찾기"));
                // Opened through the search-only command, the replace button, Replace All and the
                // replacement field all start disabled.
                QVERIFY(!d->btnReplace->isEnabled());
                QVERIFY(!d->btnReplaceAll->isEnabled());
                QVERIFY(!d->edReplace->isEnabled());
            }();
            return 0;
        });
        // The body was never put into editing, so the replace command stays disabled too.
        f->itmFindText->trigger();
        QVERIFY(!f->itmReplace->isEnabled());
        f->u_Find->u_FindText = "abc";
        f->u_Find->u_ReplaceText = "x";
        // Called directly, with the menu command bypassed; the body still comes out unchanged.
        f->u_Find->UP_ReplaceText(f.get(), true);
        QCOMPARE(f->u_Editor->redMaster->toPlainText(), QString("abc abc"));
    }

    // Title search opens the way to a hit in a collapsed folder, ignores Latin
    // case, and "제목 계속 찾기" goes on from the selected entry.
    void titleSearch() {
        // Entry 3 sits two folder levels down, 1 then 2, and both folders start collapsed.
        entry(1, 0, "a folder", {}, true);
        entry(2, 1, "inner", {}, true);
        entry(3, 2, "Deep Note");
        entry(4, 0, "b note");
        entry(5, 0, "c deep");
        auto f = window();
        QVERIFY(!f->u_Tree->UF_ItemOf(1)->isExpanded());
        TScriptedUi ui;
        // Queues "DEEP" as the answer to the title prompt the command shows.
        ui.typeInput("DEEP");
        f->itmFindTitle->trigger();
        QCOMPARE(ui.shown.last().text, QStringLiteral("찾고자하는 \"제목\"을 입력하세요!"));
        // In tree order the subtree of "a folder" comes before "b note" and "c deep", so the first
        // case-blind hit is 3.
        QCOMPARE(f->u_List->UF_CurrentSeq(), 3);
        // Reaching the hit expands the folders above it, so the tree can show and select it.
        QVERIFY(f->u_Tree->UF_ItemOf(2)->isExpanded());
        QCOMPARE(f->u_Tree->tvInfo->currentItem(), f->u_Tree->UF_ItemOf(3));
        // The remembered search text is lowered, so later searches ignore Latin case the same way.
        QCOMPARE(f->u_Find->u_FindTitle, QString("deep"));
        f->itmFindTitleNext->trigger();
        // From 3 the next hit in tree order is "c deep", entry 5.
        QCOMPARE(f->u_List->UF_CurrentSeq(), 5);
        f->itmFindTitleNext->trigger(); // nothing more: stays
        QCOMPARE(f->u_List->UF_CurrentSeq(), 5);
    }

    // The hits come in the order the tree shows them (siblings by title, a
    // folder before what it holds, entries of a missing parent at the top),
    // unsaved titles count and stored ones they replace do not, deleted entries
    // are not found, and LIKE's wildcards are plain characters.
    void titleSearchOrder() {
        // Folder 10 holds 11 and 12, whose titles differ in letter case.
        entry(10, 0, "z folder", {}, true);
        entry(11, 10, "B x");
        entry(12, 10, "a x");
        entry(13, 0, "x folder", {}, true);
        // Entry 15 lies two levels down in folder 13, under 14, whose own title holds no "x".
        entry(14, 13, "m", {}, true);
        entry(15, 14, "deep x");
        entry(16, 99, "orphan x"); // its parent does not exist
        entry(17, 0, "old title");
        entry(18, 0, "gone x");
        // The percent sign and underscore test that a search matches them literally.
        entry(19, 0, "50% off_x");
        entry(20, 0, "50 off");
        auto f = window();
        notes::TNoteList* l = f->u_List;
        // Top-level titles sort as "50% off_x", "gone x", "orphan x", "x folder", "z folder". The
        // orphan 16 sorts among them. 15 follows its folder 13. "a x" (12) comes before "B x" (11)
        // because case is ignored.
        QCOMPARE(l->UF_FindTitles("x"), (QList<int>{19, 18, 16, 13, 15, 12, 11}));
        // The pattern matches only the title that contains these characters as written.
        QCOMPARE(l->UF_FindTitles("% off_"), (QList<int>{19}));
        QCOMPARE(l->UF_FindTitles("no such"), QList<int>());
        // an unsaved rename and an unsaved delete
        f->u_Tree->UP_SelectSeq(17);
        f->u_Editor->UP_SetTitle("new X title");
        QVERIFY(f->u_Editor->UF_PostRow());
        f->u_List->UP_Delete(18);
        // "new X title" now sorts between "50% off_x" and "orphan x", and the deleted "gone x" has
        // gone from the hits.
        QCOMPARE(l->UF_FindTitles("x"), (QList<int>{19, 17, 16, 13, 15, 12, 11}));
        // The stored title that was replaced is no longer searched.
        QCOMPARE(l->UF_FindTitles("old t"), QList<int>());
        // UF_Before compares tree order: a folder comes before what it holds, and siblings compare
        // by title without regard to case.
        QVERIFY(l->UF_Before(13, 15));
        QVERIFY(!l->UF_Before(15, 13));
        QVERIFY(l->UF_Before(12, 11));
        // the next search from an entry that is no hit itself
        f->u_Tree->UP_SelectSeq(14);
        f->u_Find->u_FindTitle = "x";
        f->itmFindTitleNext->trigger();
        QCOMPARE(l->UF_CurrentSeq(), 15);
    }

    // Only A to Z are lowered: the Hangul syllable and the accented capital pass unchanged.
    void lowerLatin() { QCOMPARE(notes::UF_LowerLatin("ABC가Ä"), QStringLiteral("abc가Ä")); }

    void dateText_data() {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("text");
        // A 12-hour clock with the afternoon marker: 19:05 becomes 7, and minutes are padded to
        // two digits.
        QTest::newRow("afternoon") << QDateTime(QDate(2026, 12, 12), QTime(19, 5))
                                   << QStringLiteral("2026년 12월 12일 토요일 오후 7시 05분");
        // Hour 0 shows as 12 with the morning marker.
        QTest::newRow("midnight") << QDateTime(QDate(2026, 1, 2), QTime(0, 30))
                                  << QStringLiteral("2026년 1월 2일 금요일 오전 12시 30분");
        // Noon shows as 12 with the afternoon marker, so the marker changes at 12:00 and not at
        // 13:00.
        QTest::newRow("noon") << QDateTime(QDate(2026, 1, 2), QTime(12, 0))
                              << QStringLiteral("2026년 1월 2일 금요일 오후 12시 00분");
    }
    void dateText() {
        QFETCH(QDateTime, at);
        QFETCH(QString, text);
        QCOMPARE(notes::TVudiZivaFind::UF_DateText(at), text);
    }

    void insertDateEditsTheRow() {
        entry(1, 0, "note");
        auto f = window();
        // The date command puts the entry into editing itself; the edit command is never triggered
        // here.
        f->itmDate->trigger();
        QVERIFY(f->u_Editor->UF_Editing());
        // The inserted text ends with the minutes suffix, as in the dateText rows.
        QVERIFY(f->u_Editor->redMaster->toPlainText().endsWith(QStringLiteral("분")));
        // The insertion marks the row as changed, which enables saving.
        QVERIFY(f->itmSave->isEnabled());
    }

    // Pasting RTF keeps bold and colour.
    void pasteRtf() {
        entry(1, 0, "note");
        auto f = window();
        f->itmEdit->trigger();
        QTextDocument src;
        QTextCursor c(&src);
        QTextCharFormat fmt;
        fmt.setFontWeight(QFont::Bold);
        fmt.setForeground(QColor(255, 0, 0));
        c.insertText("굵은 빨강", fmt);
        // Allocated on the heap because QClipboard::setMimeData takes ownership of the object.
        auto* mime = new QMimeData;
        // The RTF produced from the formatted source goes under the rich text MIME type that the
        // paste command reads.
        mime->setData("text/richtext", UF_WriteRtf(&src));
        QApplication::clipboard()->setMimeData(mime);
        f->u_Editor->btnPaste->trigger();
        QCOMPARE(f->u_Editor->redMaster->toPlainText(), QStringLiteral("굵은 빨강"));
        QTextCursor r(f->u_Editor->redMaster->document());
        // charFormat gives the format of the character before the position, which here is the
        // second character of the pasted text.
        r.setPosition(2);
        QCOMPARE(r.charFormat().fontWeight(), int(QFont::Bold));
        QCOMPARE(r.charFormat().foreground().color(), QColor(255, 0, 0));
    }

    // UTF-8 (with and without a byte-order mark), UTF-16 by its mark and
    // code page 949 files with the same text give the same body; control
    // characters are left out and the status bar says so.
    void importTextEncodings() {
        const QString text = QStringLiteral("한글 본문\n둘째 줄\t끝");
        QString withControls = text;
        // QStringLiteral keeps the embedded NUL, so NUL and 0x01 plus the ESC appended below make
        // the three control characters the status bar counts. The tab and newline in the text are
        // kept and not counted.
        withControls.insert(2, QStringLiteral("\0\x01"));
        withControls.append(u'\x1b');
        // Builds UTF-16 by hand: the byte-order mark (FF FE for little endian, FE FF for big
        // endian), then each code unit split into high and low bytes in that order.
        const auto utf16 = [](const QString& AText, bool ALittle) {
            QByteArray out = ALittle ? "\xFF\xFE" : "\xFE\xFF";
            for (const QChar c : AText) {
                const char hi = static_cast<char>(c.unicode() >> 8);
                const char lo = static_cast<char>(c.unicode() & 0xFF);
                out.append(ALittle ? lo : hi).append(ALittle ? hi : lo);
            }
            return out;
        };
        const QList<QPair<QString, QByteArray>> files = {
            {"u8.txt", text.toUtf8()},
            {"bom.txt", "\xEF\xBB\xBF" + text.toUtf8()},
            {"949.txt", Cp949::encode(text)},
            {"le.txt", utf16(text, true)},
            {"be.txt", utf16(text, false)},
            {"crlf.txt", QString(text).replace("\n", "\r\n").toUtf8()},
            {"controls.txt", withControls.toUtf8()},
            {"controls16.txt", utf16(withControls, true)},
        };
        entry(1, 0, "note", "old");
        auto f = window();
        // Each import replaces the whole body of the current entry, so every file has to give
        // exactly the same text.
        for (const auto& [name, bytes] : files) {
            writeFile(inst->file(name), bytes);
            TScriptedUi ui;
            ui.chooseOpenFile(inst->file(name));
            f->itmImport->trigger();
            QCOMPARE(f->u_Editor->redMaster->toPlainText(), text);
            // The control-character notice appears only for the two files that held them.
            QCOMPARE(f->lbStatus->text().contains(QStringLiteral("제어 문자 3개")),
                     name.startsWith("controls"));
        }
        QVERIFY(f->UP_SaveData(false));
        QCOMPARE(stored(1), text);
    }

    // A file over the cap is refused with the reason; the body stays.
    void importRefusesHugeFile() {
        const QString big = inst->file("big.txt");
        {
            QFile file(big);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // kImportMaxBytes + 1 puts the file one byte over the cap.
            QVERIFY(file.resize(notes::kImportMaxBytes + 1)); // sparse: no disk used
        }
        entry(1, 0, "note", "old");
        auto f = window();
        TScriptedUi ui;
        ui.chooseOpenFile(big);
        ui.expectError(QStringLiteral("파일을 가져올 수 없습니다!"));
        f->itmImport->trigger();
        // The detail of the error gives the size limit as the reason.
        QVERIFY(ui.shown.last().detail.contains(QStringLiteral("64MB 이하")));
        QCOMPARE(f->u_Editor->redMaster->toPlainText(), QString("old"));
        QCOMPARE(stored(1), QString("old"));
    }

    // A large import shows progress and is built aside; cancelling it at
    // any point leaves the body, stored and shown, and its undo history as
    // they were, for a plain and an RTF file.
    void importCancelLeavesBody() {
        QByteArray text;
        // The text is made 1 MiB larger than the threshold at which the import shows progress, so
        // the dialog does appear.
        while (text.size() < notes::kImportProgressBytes + (1 << 20))
            text += QStringLiteral("가나다라 마바사 line\n").toUtf8();
        QByteArray rtf = "{\\rtf1\\ansi ";
        while (rtf.size() < notes::kImportProgressBytes + (1 << 20))
            rtf += "{\\b bold} plain\\par\r\n";
        writeFile(inst->file("large.txt"), text);
        writeFile(inst->file("large.rtf"), rtf + "}");
        entry(1, 0, "note", "old");
        auto f = window();
        auto* red = f->u_Editor->redMaster;
        f->itmEdit->trigger();
        // Typing before the import creates undo history that cancelling must leave intact.
        QTest::keyClicks(red, "typed ");
        const QString typed = red->toPlainText();
        QVERIFY(typed != QString("old"));
        for (const QString name : {"large.txt", "large.rtf"}) {
            int seen = 0;
            // A zero-interval timer fires whenever the event loop runs, which the progress dialog
            // lets it do during the import. It cancels once the bar reaches 50, and seen counts
            // how often the dialog was met.
            QTimer canceller;
            QObject::connect(&canceller, &QTimer::timeout, [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible()) {
                        // let it get half way, so that the body was touched
                        if (p->value() >= 50) p->cancel();
                        ++seen;
                    }
            });
            canceller.start(0);
            TScriptedUi ui;
            ui.chooseOpenFile(inst->file(name));
            f->itmImport->trigger();
            canceller.stop();
            // seen above 0 proves the progress dialog was shown for this file.
            QVERIFY2(seen > 0, qPrintable(name));
            QCOMPARE(red->toPlainText(), typed);
            // The modified flag and the undo history from the typing survive the cancel, along
            // with the text.
            QVERIFY(red->document()->isModified());
            QVERIFY(red->document()->isUndoAvailable());
        }
        // what was typed before is undone as before
        f->u_Editor->btnUndo->trigger();
        // Undo returns to the stored "old", so the cancelled imports left no steps of their own in
        // the history.
        QCOMPARE(red->toPlainText(), QString("old"));
        f->u_Editor->btnRedo->trigger();
        QCOMPARE(red->toPlainText(), typed);
        QVERIFY(f->UP_SaveData(false));
        QCOMPARE(stored(1), typed);
        // not cancelled, the whole file comes in
        TScriptedUi ui;
        ui.chooseOpenFile(inst->file("large.txt"));
        f->itmImport->trigger();
        // QVERIFY with == rather than QCOMPARE, so a failure does not print both multi-megabyte
        // strings.
        QVERIFY(f->u_Editor->redMaster->toPlainText() == QString::fromUtf8(text));
        QVERIFY(f->UP_SaveData(false));
        QVERIFY(stored(1) == QString::fromUtf8(text));
    }

    // "File에서 붙여넣기" keeps the old body before the file's content.
    void importPasteKeepsOldBodyFirst() {
        writeFile(inst->file("add.txt"), "added");
        entry(1, 0, "note", "old");
        auto f = window();
        TScriptedUi ui;
        ui.chooseOpenFile(inst->file("add.txt"));
        f->itmImportPaste->trigger();
        // The old body comes first, then a newline, then the file's content.
        QCOMPARE(f->u_Editor->redMaster->toPlainText(), QString("old\nadded"));
        QVERIFY(f->UP_SaveData(false));
        QCOMPARE(stored(1), QString("old\nadded"));
        // changed after the import, the body is stored as it is then
        f->itmEdit->trigger();
        // The cursor is still at the start, so the typed text lands before the old body.
        QTest::keyClicks(f->u_Editor->redMaster, "new ");
        QVERIFY(f->UP_SaveData(false));
        QCOMPARE(stored(1), QString("new old\nadded"));
    }

    // Every regular file of a folder (links resolved) becomes a child; a
    // broken link, a link to a pipe or to a device is named and skipped,
    // without hanging or reading without end.
    void importChildren() {
        const QString dir = inst->file("in/");
        QDir().mkpath(dir);
        writeFile(dir + "alpha.txt", "첫째");
        // Only the last suffix is dropped from the title, so "beta.v1.rtf" becomes "beta.v1".
        writeFile(dir + "beta.v1.rtf", "{\\rtf1 둘째}");
        writeFile(inst->file("real.txt"), "셋째");
        // A link to a regular file is read through, and the entry is titled after the link's name.
        QVERIFY(QFile::link(inst->file("real.txt"), dir + "gamma.txt"));
        // The target does not exist, so this link cannot be read.
        QVERIFY(QFile::link(dir + "nowhere.txt", dir + "gone.txt")); // cannot be read
        const QByteArray fifo = QFile::encodeName(inst->file("fifo"));
        // Reading a FIFO with no writer blocks, which is why the import has to skip this one.
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        QVERIFY(QFile::link(inst->file("fifo"), dir + "pipe.txt"));
        // /dev/zero never ends, so reading it without a limit would never finish.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), dir + "zero.txt"));
        entry(1, 0, "parent", {}, true);
        auto f = window();
        TScriptedUi ui;
        ui.chooseFolder(dir);
        ui.expectError(QStringLiteral("가져올 수 없는 파일은 건너뛰었습니다!"));
        {
            // The watchdog is scoped to the import call alone and labelled with what could hang.
            TWatchdog dog(QStringLiteral("folder import with a pipe and /dev/zero"),
                          std::chrono::seconds(60));
            f->itmImportChildren->trigger();
        }
        // The parent folder stays the current entry after the import.
        QCOMPARE(f->u_List->UF_CurrentSeq(), 1);
        QStringList titles;
        for (int s : f->u_List->UF_Children(1))
            titles << f->u_List->UF_TitleOf(s);
        // Children come in title order, and the three skipped links add none.
        QCOMPARE(titles, (QStringList{"alpha", "beta.v1", "gamma"}));
        const QString detail = ui.shown.last().detail;
        for (const char* skipped : {"gone.txt", "pipe.txt", "zero.txt"})
            QVERIFY2(detail.contains(QLatin1String(skipped)), qPrintable(detail));
        // Files that were imported are not named in the skipped list.
        QVERIFY(!detail.contains("alpha"));
        QVERIFY(f->UP_SaveData(false));
        // "alpha" sorts first, so the first child is its entry.
        const int alpha = f->u_List->UF_Children(1).first();
        QCOMPARE(stored(alpha), QStringLiteral("첫째"));
    }

    // A folder over the total cap is refused before anything is read or
    // added; the files are sparse, so no disk is used.
    void importChildrenRefusesHugeFolder() {
        const QString dir = inst->file("huge/");
        QDir().mkpath(dir);
        for (int i = 0; i < 5; ++i) {
            QFile file(dir + QString("part%1.txt").arg(i));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Five files of a fifth of the cap plus one byte add up to 5 bytes over the total cap.
            QVERIFY(file.resize(notes::kImportFolderMaxBytes / 5 + 1));
        }
        entry(1, 0, "parent", {}, true);
        auto f = window();
        TScriptedUi ui;
        ui.chooseFolder(dir);
        ui.expectError(QStringLiteral("가져올 파일이 너무 큽니다!"));
        f->itmImportChildren->trigger();
        // The detail gives the folder total limit as the reason.
        QVERIFY(ui.shown.last().detail.contains(QStringLiteral("256MB까지")));
        QVERIFY(f->u_List->UF_Children(1).isEmpty());
        // Nothing was queued for saving either.
        QVERIFY(!f->u_List->UF_Pending());
    }

    // A folder import of large files, or of many small ones, shows
    // progress; cancelling it, early or after some entries were added,
    // leaves the tree and what is to be saved as they were: no entry of the
    // import remains, whole or not.
    void importChildrenCancel_data() {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("size");
        // Three files of 3 MiB each, against 120 files of 200 bytes: progress advancing within
        // files and across many files.
        QTest::newRow("three large") << 3 << (3 << 20);
        QTest::newRow("many small") << 120 << 200;
    }
    void importChildrenCancel() {
        QFETCH(int, files);
        QFETCH(int, size);
        const QString dir = inst->file("many/");
        QDir().mkpath(dir);
        QByteArray text;
        // The text is grown in whole lines until it reaches at least the row's size.
        while (text.size() < size)
            text += QStringLiteral("가나다라 마바사 line\n").toUtf8();
        for (int i = 0; i < files; ++i)
            writeFile(dir + QString("f%1.txt").arg(i, 3, 10, QLatin1Char('0')), text);
        entry(1, 0, "parent", {}, true);
        // An existing child that cancelling must keep.
        entry(2, 1, "kept", "body");
        auto f = window();
        const QList<int> before = f->u_List->UF_Children(1);
        // Cancels early at 10 and late at 70, when some entries of the import have already been
        // added.
        for (const int at : {10, 70}) {
            int seen = 0;
            QTimer canceller;
            QObject::connect(&canceller, &QTimer::timeout, [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible()) {
                        if (p->value() >= at) p->cancel();
                        ++seen;
                    }
            });
            canceller.start(0);
            TScriptedUi ui;
            ui.chooseFolder(dir);
            f->itmImportChildren->trigger();
            canceller.stop();
            QVERIFY(seen > 0);
            QCOMPARE(f->u_List->UF_Children(1), before);
            // Expanding makes the tree build the folder's children, so the count shows what the
            // tree really holds: only "kept".
            f->u_Tree->tvInfo->expandItem(f->u_Tree->UF_ItemOf(1));
            QCOMPARE(f->u_Tree->UF_ItemOf(1)->childCount(), 1);
            f->u_Tree->tvInfo->collapseItem(f->u_Tree->UF_ItemOf(1));
            QVERIFY(!f->u_List->UF_Pending());
            QCOMPARE(f->u_List->UF_CurrentSeq(), 1);
        }
        // After saving, the database holds only the parent and "kept".
        QVERIFY(f->UP_SaveData(false));
        QCOMPARE(scalar("SELECT count(*) FROM info_cont"), QString("2"));
        // not cancelled, all of them come in
        TScriptedUi ui;
        ui.chooseFolder(dir);
        f->itmImportChildren->trigger();
        // Uncancelled, every file arrives next to "kept": files + 1 children.
        QCOMPARE(f->u_List->UF_Children(1).size(), files + 1);
    }

    // Export: the proposed name is cleaned, an existing file is replaced only
    // when the user agrees, and the file reads back as the body.
    void exportEntry() {
        // The title's ':', '*' and '?' are removed to form the proposed name "abc.rtf".
        entry(1, 0, "a:b*c?", "내보낼 글");
        auto f = window();
        const QString target = inst->file("out.rtf");
        {
            TScriptedUi ui;
            ui.chooseSaveFile(target);
            ui.expectInfo(QStringLiteral("로 저장되었습니다."));
            f->itmExport->trigger();
            // The first request recorded is the save dialog, and its fileName is the name proposed
            // to the user.
            QCOMPARE(ui.shown.first().fileName, QString("abc.rtf"));
            QCOMPARE(ui.texts(TUiRequest::Info),
                     QStringList{"\"" + target + QStringLiteral("\"로 저장되었습니다.")});
        }
        QFile in(target);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QTextDocument d;
        // UF_ReadRtf returns true when the file parsed; the body text has to match.
        QVERIFY(UF_ReadRtf(in.readAll(), &d));
        QCOMPARE(d.toPlainText(), QStringLiteral("내보낼 글"));
        in.close();
        // Overwrites the exported file, so the refused export below must leave "keep" in it.
        writeFile(target, "keep");
        {
            TScriptedUi ui;
            ui.chooseSaveFile(target);
            // Declines the question about replacing the existing file.
            ui.answerNo();
            f->itmExport->trigger();
            QVERIFY(
                ui.texts(TUiRequest::YesNo)
                    .first()
                    .endsWith(QStringLiteral(" 파일이 존재합니다! 기존자료를 삭제하시겠습니까?")));
        }
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("keep"));
    }

    void exportChildren() {
        entry(1, 0, "top", {}, true);
        // The '/' is dropped from the title to form "xy.rtf".
        entry(2, 1, "x/y", "하나");
        entry(3, 1, "empty");
        entry(4, 2, "deeper", "셋");
        entry(5, 0, "lonely");
        auto f = window();
        const QString dir = inst->file("exp/");
        QDir().mkpath(dir);
        select(*f, 1);
        {
            TScriptedUi ui;
            ui.chooseFolder(dir);
            ui.expectInfo(QStringLiteral("\"top\"의 모든 내용이 저장되었습니다."));
            f->itmExportChildren->trigger();
            QCOMPARE(ui.texts(TUiRequest::Info),
                     QStringList{QStringLiteral("\"top\"의 모든 내용이 저장되었습니다.")});
        }
        // Only the child with a body gets a file: the empty entry 3 and the grandchild 4 produce
        // none.
        QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{"xy.rtf"});
        // Entry 5 has no children, so the command reports that instead of asking for a folder.
        select(*f, 5);
        TScriptedUi ui;
        ui.expectError(QStringLiteral("하위 노드가 존재하지 않습니다!"));
        f->itmExportChildren->trigger();
        QCOMPARE(ui.texts(TUiRequest::Error),
                 QStringList{QStringLiteral("하위 노드가 존재하지 않습니다!")});
    }

    // Picture numbers continue from the highest; a deleted highest number is
    // used again once the list was rebuilt.
    void pictureNumbering() {
        entry(1, 0, "pictured");
        entry(2, 0, "other");
        const QString a = jpeg("a.jpg");
        int counter = 0;
        QList<notes::TNoteThumb> added;
        // Adds two pictures to entry 1 directly, without the window; the counter and the list are
        // output arguments.
        notes::UP_AddNotePictures(1, {a, a}, counter, added);
        auto f = window();
        select(*f, 1);
        // Selecting the entry loads its pictures and sets the count to 2.
        QCOMPARE(f->u_Cmd->u_PicCount, 2);
        const auto add = [&](int n) {
            TScriptedUi ui;
            // Several files are chosen at once as newline-joined paths, here n copies of the same
            // picture.
            ui.chooseOpenFile(QStringList(n, a).join('\n'));
            f->u_Editor->btnPicAdd->trigger();
        };
        // Numbering continues from 2, giving 1_3 to 1_5.
        add(3);
        QCOMPARE(pictureNames(*f),
                 (QStringList{"1_1.thumb", "1_2.thumb", "1_3.thumb", "1_4.thumb", "1_5.thumb"}));
        QImage thumb;
        // The newest thumbnail is 120 wide, half of the 240-pixel source.
        QVERIFY(thumb.loadFromData(notes::UF_LoadNoteThumbs(1).Thumbs.last().Jpeg));
        QCOMPARE(thumb.width(), 120);
        // No temporary file is left in the application folder after the pictures are added.
        QVERIFY(!QFile::exists(G_AppPath + "tmp.jpg"));
        {
            TScriptedUi ui;
            ui.answerYes();
            // Row 4 is the highest, 1_5.
            f->u_Cmd->lstPhoto->setCurrentRow(4);
            f->u_Editor->btnPicDel->trigger();
            QCOMPARE(ui.texts(TUiRequest::YesNo),
                     QStringList{QStringLiteral("선택된 사진을 삭제하시겠습니까?")});
        }
        // Deleting removes both the photo file and its thumbnail.
        QVERIFY(!QFile::exists(notes::UF_NotePhotoDir(1) + "1_5.photo"));
        QVERIFY(!QFile::exists(notes::UF_NoteThumbDir(1) + "1_5.thumb"));
        QCOMPARE(f->u_Cmd->u_PicCount, 5); // not lowered until the list is rebuilt
        select(*f, 2);
        select(*f, 1);
        // Rebuilding the list by leaving and reselecting the entry lowers the count to the highest
        // number left, 4.
        QCOMPARE(f->u_Cmd->u_PicCount, 4);
        add(1);
        // The number 5 freed by the deletion is given out again.
        QCOMPARE(pictureNames(*f).last(), QString("1_5.thumb"));
        add(1);
        QCOMPARE(pictureNames(*f).last(), QString("1_6.thumb"));
        // any file that is not a JPEG: nothing is added
        writeFile(inst->file("p.png"), "x");
        TScriptedUi ui;
        // One valid JPEG plus a file that is not a JPEG: the whole choice is refused.
        ui.chooseOpenFile(a + "\n" + inst->file("p.png"));
        ui.expectError(QStringLiteral("JPEG 이 아닌 파일이 선택 되었습니다!"));
        f->u_Editor->btnPicAdd->trigger();
        QCOMPARE(ui.texts(TUiRequest::Error),
                 QStringList{QStringLiteral("JPEG 이 아닌 파일이 선택 되었습니다!")});
        // Neither picture was added, so the count and the list stay at 6.
        QCOMPARE(f->u_Cmd->u_PicCount, 6);
        QCOMPARE(f->u_Cmd->lstPhoto->count(), 6);
    }

    // A picture file that cannot be removed (a folder in its place stops even
    // root) is named in a message and stays in the store.
    void pictureThatStaysIsReported() {
        entry(1, 0, "pictured");
        entry(2, 0, "other");
        int counter = 0;
        QList<notes::TNoteThumb> added;
        notes::UP_AddNotePictures(1, {jpeg("a.jpg")}, counter, added);
        // Picture files are named after the entry and the picture number.
        const QString photo = notes::UF_NotePhotoDir(1) + "1_1.photo";
        QVERIFY(QFile::remove(photo));
        // A non-empty folder in place of the file makes its removal fail.
        QVERIFY(QDir().mkpath(photo + "/inside"));
        auto f = window();
        select(*f, 1);
        {
            TScriptedUi ui;
            ui.answerYes();
            // Answers the error message with OK.
            ui.answer(TUiRequest::Error, TScriptedUi::code(C_IdOk));
            f->u_Cmd->lstPhoto->setCurrentRow(0);
            f->u_Editor->btnPicDel->trigger();
            QCOMPARE(ui.texts(TUiRequest::Error),
                     QStringList{QStringLiteral("사진 파일을 지우지 못했습니다!")});
            // The detail begins with the path that could not be removed, followed by the reason in
            // parentheses.
            QVERIFY(ui.shown.last().detail.startsWith(photo + " ("));
        }
        QCOMPARE(pictureNames(*f), QStringList{"1_1.thumb"}); // still listed
        // The thumbnail is kept as well, so the picture stays whole in the store.
        QVERIFY(QFile::exists(notes::UF_NoteThumbDir(1) + "1_1.thumb"));
        select(*f, 2);
        select(*f, 1);
        // After a rebuild the picture is still listed.
        QCOMPARE(pictureNames(*f), QStringList{"1_1.thumb"});
        QVERIFY(QDir(photo).removeRecursively());
    }

    // A file dropped on the body replaces it.
    void dropFileOnBody() {
        writeFile(inst->file("drop.txt"), "dropped");
        entry(1, 0, "note", "old");
        auto f = window();
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(inst->file("drop.txt"))});
        const QPoint at(10, 10);
        // A drop is only delivered after the drag enter is accepted; both events go to the
        // viewport, which receives a QTextEdit's drag events.
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f->u_Editor->redMaster->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f->u_Editor->redMaster->viewport(), &drop);
        // The dropped file replaces the old body instead of being added to it.
        QCOMPARE(f->u_Editor->redMaster->toPlainText(), QString("dropped"));
        QVERIFY(f->UP_SaveData(false));
        QCOMPARE(stored(1), QString("dropped"));
    }

    // The chooser offers folders only, never the moved entry or its subtree.
    void parentChooser() {
        // Folder 2 lies inside the moved folder 1, entry 4 is not a folder, and folder 5 sits
        // under entry 4.
        entry(1, 0, "moved", {}, true);
        entry(2, 1, "inside", {}, true);
        entry(3, 0, "target", {}, true);
        entry(4, 0, "note");
        entry(5, 4, "under a note", {}, true);
        auto f = window();
        select(*f, 1);
        TScriptedUi ui;
        ui.onModal([&](QDialog* ADlg) {
            auto* d = static_cast<notes::TdlgGetPerent*>(ADlg);
            QStringList offered;
            for (QTreeWidgetItemIterator it(d->tvFolder); *it; ++it)
                offered << (*it)->text(0);
            // The lambda keeps a failing QCOMPARE from skipping the OK click below.
            [&] { QCOMPARE(offered, QStringList{"target"}); }();
            // Accepts the current folder, the only one offered.
            d->btnOKClick();
            return int(d->result());
        });
        f->itmParent->trigger();
        QCOMPARE(f->u_List->UF_ParentOf(1), 3);
        // without folders "확인(&O)" does nothing
        TDatabase* db = &dm->dbMain;
        // With every folder flag cleared, the chooser has nothing to offer.
        db->ExecSQL("UPDATE info_cont SET gbn_yn = '0'");
        notes::TdlgGetPerent d(db, 0);
        d.show();
        QCOMPARE(d.tvFolder->topLevelItemCount(), 0);
        d.btnOKClick();
        // r_OK stays false, so the caller would move nothing.
        QVERIFY(!d.r_OK);
    }

    void symbolPicker() {
        // The symbol counts of the 14 groups, in group order.
        const QList<int> counts{18, 69, 48, 92, 66, 68, 48, 48, 52, 69, 86, 83, 117, 93};
        for (int i = 0; i < counts.size(); ++i)
            QCOMPARE(notes::TdlgSymbol::UF_Symbols()[i].size(), counts[i]);
        // the units are the unit signs, not the letters that look alike
        const QString units = notes::TdlgSymbol::UF_Symbols()[3];
        // Index 2 of the units group is U+212B ANGSTROM SIGN; U+2126 is OHM SIGN. U+00C5 and
        // U+03A9 are the letters that look like them.
        QCOMPARE(units[2], QChar(0x212B));
        QVERIFY(units.contains(QChar(0x2126)));
        QVERIFY(!units.contains(QChar(0x00C5)) && !units.contains(QChar(0x03A9)));
        entry(1, 0, "note", "ab");
        auto f = window();
        // The checkable command opens the picker without making it modal.
        f->itmSymbol->trigger();
        QVERIFY(f->itmSymbol->isChecked());
        // A QPointer becomes null when the picker is destroyed, which the final QTRY_VERIFY waits
        // for.
        QPointer<notes::TdlgSymbol> p = f->u_Cmd->u_Symbol;
        QVERIFY(p && p->isVisible());
        // The first group's 18 symbols in 13 columns leave 5 in row 1, so (1,4) is the last cell
        // and (1,5) is empty. The 117 symbols of group 12 fill 9 rows, which ends at (8,12).
        QCOMPARE(p->grdSymbol->item(1, 4)->text(), QStringLiteral("｝"));
        QVERIFY(!p->grdSymbol->item(1, 5));
        p->cbxGroup->setCurrentIndex(12);
        QVERIFY(p->grdSymbol->item(8, 12));
        // not being edited: nothing is written
        p->grdSymbol->setCurrentCell(0, 1);
        // The entry is not being edited, so choosing a cell writes nothing.
        p->UP_ChooseCell();
        QCOMPARE(f->u_Editor->redMaster->toPlainText(), QString("ab"));
        f->itmSymbol->trigger(); // only brings it to the front
        QVERIFY(f->itmSymbol->isChecked());
        QCOMPARE(f->u_Cmd->u_Symbol, p);
        f->itmEdit->trigger();
        f->u_Editor->redMaster->moveCursor(QTextCursor::End);
        // Return inserts the symbol of the current cell (0,1) at the cursor at the end of the
        // body.
        QTest::keyClick(p->grdSymbol, Qt::Key_Return);
        QCOMPARE(f->u_Editor->redMaster->toPlainText(), QStringLiteral("ab、"));
        QTest::keyClick(p->grdSymbol, Qt::Key_Escape);
        // The picker is deleted after Escape; QTRY_VERIFY waits for that.
        QTRY_VERIFY(!p);
        // Closing the picker also unchecks its command.
        QVERIFY(!f->itmSymbol->isChecked());
    }

    void backupListsBothDatabases() {
        const QString dir = inst->file("bk/");
        QDir().mkpath(dir);
        // The user settings name one backup folder, the one created above.
        TIniFile(UF_UserIniPath()).WriteInteger("BackupFolder", "Count", 1);
        TIniFile(UF_UserIniPath()).WriteString("BackupFolder", "Folder1", dir);
        entry(1, 0, "note", "보관");
        auto f = window();
        f->itmEdit->trigger();
        f->u_Editor->redMaster->moveCursor(QTextCursor::End);
        // An unsaved change that the backup has to save before it archives.
        f->u_Editor->redMaster->textCursor().insertText(" 추가");
        TScriptedUi ui;
        // Presses the backup button in the dialog and accepts it with 1.
        ui.onModal([](QDialog* d) {
            static_cast<TdlgBackup*>(d)->btnBackup->click();
            return 1;
        });
        ui.expectInfo(QStringLiteral("백업이 완료되었습니다!"));
        f->itmBackup->trigger();
        QCOMPARE(ui.texts(TUiRequest::Info).last(), QStringLiteral("백업이 완료되었습니다!"));
        QCOMPARE(stored(1), QStringLiteral("보관 추가")); // saved first
        const QStringList archives = QDir(dir).entryList({"*.7z"});
        // The backup produces exactly one archive in the folder.
        QCOMPARE(archives.size(), 1);
        TArchiveReader r(TArchiveFormat::SevenZip);
        r.Open(dir + archives[0]);
        QStringList names;
        for (int i = 0; i < r.Count(); ++i)
            names << r.EntryName(i);
        // The archive holds both databases, read back through the archive reader.
        QVERIFY(names.contains("Larkspur8.db"));
        QVERIFY(names.contains("Larknote8.db"));
        // the tree is back
        QCOMPARE(f->u_List->UF_CurrentSeq(), 1);
        // The window shows the saved text again after the backup.
        QCOMPARE(f->u_Editor->redMaster->toPlainText(), QStringLiteral("보관 추가"));
    }

    // Backup, restore and new pictures save first; a refused save keeps the
    // typed text and goes no further.
    void refusedSaveStopsTheCommands() {
        entry(1, 0, "note", "원래");
        // A trigger that aborts any update of info_env makes saving fail with the message
        // "refused".
        dm->dbMain.ExecSQL("CREATE TRIGGER refuse BEFORE UPDATE ON info_env BEGIN SELECT "
                           "RAISE(ABORT,'refused'); END");
        auto f = window();
        f->itmEdit->trigger();
        f->u_Editor->redMaster->moveCursor(QTextCursor::End);
        f->u_Editor->redMaster->textCursor().insertText(" 고침");
        const QString a = jpeg("a.jpg");
        // Each of these commands saves before going on, so each has to stop at the refused save.
        for (QAction* item : {f->itmBackup, f->itmRestore, f->u_Editor->btnPicAdd}) {
            TScriptedUi ui; // no backup dialog, no archive question follows
            if (item == f->u_Editor->btnPicAdd) ui.chooseOpenFile(a);
            ui.expectError(QStringLiteral("refused"));
            item->trigger();
            // The message shown is the save error text; the expected "refused" is the underlying
            // database message.
            QCOMPARE(ui.texts(TUiRequest::Error), QStringList{C_SaveErrText});
            QCOMPARE(f->u_Editor->redMaster->toPlainText(), QStringLiteral("원래 고침"));
            // Save stays enabled because the change is still unsaved.
            QVERIFY(f->itmSave->isEnabled());
        }
        // No picture was added after the failed save.
        QCOMPARE(f->u_Cmd->lstPhoto->count(), 0);
        // The database still holds the body from before the edit.
        QCOMPARE(stored(1), QStringLiteral("원래"));
    }

    void restoreRoundTrip() {
        entry(1, 0, "before", "전");
        const QString dir = inst->file("bk/");
        QDir().mkpath(dir);
        TIniFile(UF_UserIniPath()).WriteInteger("BackupFolder", "Count", 1);
        TIniFile(UF_UserIniPath()).WriteString("BackupFolder", "Folder1", dir);
        auto f = window();
        {
            TScriptedUi ui;
            ui.onModal([](QDialog* d) {
                static_cast<TdlgBackup*>(d)->btnBackup->click();
                return 1;
            });
            ui.expectInfo(QStringLiteral("백업이 완료되었습니다!"));
            f->itmBackup->trigger();
        }
        const QString archive = dir + QDir(dir).entryList({"*.7z"}).value(0);
        // Changes the database under the window; UP_Refresh then shows the change, so the restore
        // has something to undo.
        dm->dbMain.ExecSQL("UPDATE info_cont SET ttl = 'after'");
        f->UP_Refresh();
        QCOMPARE(f->u_Editor->edTitle->text(), QString("after"));
        TScriptedUi ui;
        // The archive made by the backup above is chosen for the restore.
        ui.chooseOpenFile(archive);
        ui.expectInfo(QStringLiteral("복구가 완료되었습니다!"));
        f->itmRestore->trigger();
        QCOMPARE(ui.texts(TUiRequest::Info).last(), QStringLiteral("복구가 완료되었습니다!"));
        // The restored database holds the title from before the change.
        QCOMPARE(UF_Scalar(dm->dbMain, "SELECT ttl FROM info_cont"), QString("before"));
        // The window reloads after the restore, showing the restored title and body.
        QCOMPARE(f->u_Editor->edTitle->text(), QString("before"));
        QCOMPARE(f->u_Editor->redMaster->toPlainText(), QStringLiteral("전"));
    }

    void aboutOpens() {
        auto f = window();
        TScriptedUi ui;
        bool shown = false;
        ui.onModal([&](QDialog* d) {
            // Records whether the dialog that opened is the about dialog, then answers it with 0.
            shown = qobject_cast<TdlgAbout*>(d) != nullptr;
            return 0;
        });
        f->itmAbout->trigger();
        QVERIFY(shown);
    }
};

// Creates the application and runs every test function of the class; the .moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestNotesEdit)
#include "test_notesedit.moc"
