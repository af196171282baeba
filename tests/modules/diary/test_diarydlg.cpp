/*
 * Qt Test suite that drives the diary entry dialog TdlgDiary against a fixture database.
 * TScriptedUi records message boxes and answers them and the file chooser, so no real dialog
 * appears. Each test opens the dialog on one fixed day, acts on its widgets or slots, then checks
 * the pims_diary table, the picture files in the year and thumbnail folders, and the prompts kept
 * in ui.shown. A refused save is simulated with a trigger that raises ABORT, and dropping that
 * trigger lets the retry succeed. Answers must be queued on the scripted UI before the action that
 * asks for them, because they are consumed in order.
 */
#include "core/MainDM.h"
#include "core/grid/CardView.h"
#include "core/lib/Clock.h"
#include "core/lib/LarkLib.h"
#include "modules/diary/DiaryDlg.h"
#include "modules/diary/DiaryStore.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"

#include <QBuffer>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <memory>

// day is the only date the tests open; init pins the clock to 09:00 on it.
class TestDiaryDlg : public QObject, public TDbFixture {
    Q_OBJECT
    const QDate day{2015, 3, 10};

    // Query results come back as text, so counts are compared with strings such as "0".
    QString scalar(const QString& s) { return UF_Scalar(dm->dbMain, s); }
    // QVERIFY returns only from this helper, so the calling test keeps running after a failed
    // statement, though the failure is recorded.
    void sql(const QString& s) { QVERIFY(dm->dbMain.ExecSQL(s) >= 0); }
    // A JPEG file of w x h pixels in the installation folder.
    QString jpegFile(const QString& AName, int w = 300, int h = 200) {
        // A solid-colour image. The default 300 x 200 is wider than the 120-pixel thumbnail limit
        // checked later, while 80 x 60 stays below it.
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        const QString path = inst->file(AName);
        img.save(path, "JPG");
        return path;
    }
    // The dialog is owned by a unique_ptr, so reassigning d in a test destroys the previous
    // dialog.
    std::unique_ptr<TdlgDiary> open(const QDate& ADate) {
        auto d = std::make_unique<TdlgDiary>(dm.get());
        d->dteDate->setDate(ADate);
        d->show();
        return d;
    }
    // Column 0 text in display order, which is what the tests compare with names like
    // 20150310_1.thumb.
    QStringList thumbs(const TdlgDiary& d) {
        QStringList out;
        for (int r = 0; r < d.tblPhoto->rowCount(); ++r)
            out << d.tblPhoto->item(r, 0)->text();
        return out;
    }
    // One stored picture counts twice here: its .photo in the year folder and its .thumb in the
    // thumbnail folder.
    QStringList picFiles(const QDate& ADate) {
        QStringList all = QDir(UF_DiaryYearDir(ADate)).entryList({"*.photo"}, QDir::Files);
        all += QDir(UF_DiaryThumbDir(ADate)).entryList({"*.thumb"}, QDir::Files);
        return all;
    }
    // All paths go to the chooser as one newline-joined answer. A repeated path adds a new picture
    // each time.
    void addPictures(TdlgDiary& d, TScriptedUi& ui, const QStringList& AFiles) {
        ui.chooseOpenFile(AFiles.join(u'\n'));
        d.btnAddPicClick();
    }

private slots:
    void init() {
        UP_OpenDb();
        UP_SetNow(QDateTime(day, QTime(9, 0)));
    }
    void cleanup() { UP_CloseDb(); }

    // The title defaults to the formatted date and is fully selected, so typing replaces it.
    // Closing without typing writes no row and asks nothing.
    void newDayWritesNothingUntilTyped() {
        TScriptedUi ui;
        auto d = open(day);
        QCOMPARE(d->edTitle->text(), QStringLiteral("2015년 3월 10일"));
        QCOMPARE(d->edTitle->selectedText(), d->edTitle->text());
        QCOMPARE(d->lbWeek->text().left(5), QStringLiteral("화요일 [")); // Tuesday
        d->close();
        QCOMPARE(scalar("SELECT COUNT(*) FROM pims_diary"), QStringLiteral("0"));
        QVERIFY(ui.shown.isEmpty());
    }

    // Every way to another day saves the shown one without a word.
    void movingDaysSavesSilently_data() {
        // Each row names a way to leave the day and the date it must arrive at. Ctrl+W moves
        // forward and Ctrl+Q moves back, like the buttons.
        QTest::addColumn<QString>("way");
        QTest::addColumn<QDate>("to");
        QTest::newRow("next") << "next" << day.addDays(1);
        QTest::newRow("previous") << "previous" << day.addDays(-1);
        QTest::newRow("Ctrl+W") << "Ctrl+W" << day.addDays(1);
        QTest::newRow("Ctrl+Q") << "Ctrl+Q" << day.addDays(-1);
        QTest::newRow("date editor") << "date" << QDate(2015, 4, 1);
    }
    void movingDaysSavesSilently() {
        QFETCH(QString, way);
        QFETCH(QDate, to);
        TScriptedUi ui;
        auto d = open(day);
        // Captured by reference so the same move runs twice: first against the refusing trigger,
        // then normally.
        auto go = [&] {
            if (way == "next")
                d->btnNext->click();
            else if (way == "previous")
                d->btnPrev->click();
            else if (way == "Ctrl+W")
                QTest::keyClick(d->redCont, Qt::Key_W, Qt::ControlModifier);
            else if (way == "Ctrl+Q")
                QTest::keyClick(d->redCont, Qt::Key_Q, Qt::ControlModifier);
            else {
                // editingFinished is emitted by hand, since setting the date from code does not
                // emit it.
                d->dteDate->setDate(to);
                emit d->dteDate->editingFinished();
            }
        };
        d->redCont->setPlainText(QStringLiteral("첫 줄\n둘째 줄"));
        // Every insert now aborts, so the save made on leaving the day fails.
        sql("CREATE TRIGGER refuse BEFORE INSERT ON pims_diary BEGIN SELECT RAISE(ABORT, "
            "'refused'); END");
        go(); // refused: stays on the day with the text
        QCOMPARE(ui.texts(TUiRequest::Error), QStringList{C_SaveErrText});
        QCOMPARE(d->u_Date, day);
        QCOMPARE(d->dteDate->date(), day);
        QCOMPARE(d->redCont->toPlainText(), QStringLiteral("첫 줄\n둘째 줄"));
        sql("DROP TRIGGER refuse");
        go();
        QCOMPARE(d->u_Date, to);
        // The editor's line break is stored as CRLF, so "첫 줄\n둘째 줄" becomes "첫 줄\r\n둘째 줄".
        QCOMPARE(scalar("SELECT cont FROM pims_diary WHERE reg_date = '2015-03-10'"),
                 QStringLiteral("첫 줄\r\n둘째 줄"));
        QVERIFY(d->r_OK);
        // The single prompt is the error from the refused attempt; the successful move showed
        // nothing.
        QCOMPARE(ui.shown.size(), 1);
    }

    // Closing asks; a refused save keeps the dialog and its text.
    void closeAsksAndKeepsTextOnRefusedSave() {
        // Escape asks to save. The first yes hits the refusing trigger, the dialog then asks
        // whether to close unsaved, and the no keeps it open.
        TScriptedUi ui;
        auto d = open(day);
        d->edTitle->setText(QStringLiteral("제목"));
        sql("CREATE TRIGGER refuse BEFORE INSERT ON pims_diary BEGIN SELECT RAISE(ABORT, "
            "'refused'); END");
        ui.answerYes(); // save?
        ui.answerNo();  // not saved: close anyway? no
        QTest::keyClick(d->edTitle, Qt::Key_Escape);
        QVERIFY(d->isVisible());
        QCOMPARE(d->edTitle->text(), QStringLiteral("제목"));
        sql("DROP TRIGGER refuse");
        // One yes is enough now, because the save succeeds and the close-unsaved question never
        // comes.
        ui.answerYes();
        d->close();
        QVERIFY(!d->isVisible());
        QCOMPARE(scalar("SELECT ttl FROM pims_diary"), QStringLiteral("제목"));
        // All three YesNo prompts in the order they appeared.
        QCOMPARE(ui.texts(TUiRequest::YesNo),
                 (QStringList{"변경된 내용을 저장하시겠습니까?", C_CloseUnsavedText,
                              "변경된 내용을 저장하시겠습니까?"}));
    }

    // Clearing title and body removes the row but leaves the picture. Its files stay: one photo
    // plus one thumb gives 2.
    void emptyEntryDeletesRowKeepsPictures() {
        TScriptedUi ui;
        auto d = open(day);
        d->redCont->setPlainText(QStringLiteral("본문"));
        addPictures(*d, ui, {jpegFile("a.jpg")});
        QCOMPARE(thumbs(*d), QStringList{"20150310_1.thumb"});
        d->edTitle->clear();
        d->redCont->clear();
        QVERIFY(d->UP_SaveData(true));
        QCOMPARE(scalar("SELECT COUNT(*) FROM pims_diary"), QStringLiteral("0"));
        QCOMPARE(picFiles(day).size(), 2);
        // Moving away and back reloads the day, and the pictures are found from their files even
        // without a row.
        d->btnNext->click();
        d->btnPrev->click();
        QCOMPARE(thumbs(*d), QStringList{"20150310_1.thumb"}); // they come back
    }

    // Numbers continue after the highest used. Four pictures give 1–4; a, b, a give 5–7; b gives
    // 8; after picture 2 is deleted, the next is 9, not 2.
    void pictureNumbering() {
        TScriptedUi ui;
        auto d = open(day);
        d->edTitle->setText(QStringLiteral("사진"));
        const QString a = jpegFile("a.jpg"), b = jpegFile("b.jpeg", 80, 60);
        addPictures(*d, ui, {a, a, a, a});
        d->close();
        // Reopening rebuilds u_PicCount from the stored files, so it is 4 again.
        d = open(day);
        QCOMPARE(d->u_PicCount, 4);
        addPictures(*d, ui, {a, b, a});
        QCOMPARE(d->u_PicCount, 7);
        addPictures(*d, ui, {b});
        QCOMPARE(d->u_PicCount, 8);
        // a gap after a delete: picture 2 goes, the next is 9
        d->cxgPhoto->SetCurrentRow(static_cast<int>(thumbs(*d).indexOf("20150310_2.thumb")));
        // Confirms the delete prompt for the selected thumbnail.
        ui.answerYes();
        d->btnDelPicClick();
        QVERIFY(!QFile::exists(UF_DiaryYearDir(day) + "20150310_2.photo"));
        QVERIFY(!thumbs(*d).contains("20150310_2.thumb"));
        addPictures(*d, ui, {b});
        QVERIFY(thumbs(*d).contains("20150310_9.thumb"));
        // thumbnails at most 120 wide, small ones kept
        const TThumbLoad load = UF_LoadThumbs(day, d->UF_Passwd());
        // Pictures 6, 8 and 9 came from b (80 wide) and are kept at 80. The others came from a
        // (300 wide) and are scaled to 120.
        for (const TThumb& t : load.Thumbs) {
            const bool small = QList<int>{6, 8, 9}.contains(UF_PicNumber(day, t.FileName));
            QCOMPARE(QImage::fromData(t.Jpeg).width(), small ? 80 : 120);
        }
        QCOMPARE(thumbs(*d).first(), QStringLiteral("20150310_1.thumb"));
        // After the delete, the list goes 1 then 3.
        QCOMPARE(thumbs(*d).at(1), QStringLiteral("20150310_3.thumb"));
        // Asking by thumbnail name returns the full photo, byte for byte the source file a.jpg.
        QCOMPARE(UF_ReadPhoto(day, "20150310_5.thumb", d->UF_Passwd()), [&] {
            QFile f(a);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }());
    }

    // File names sort as text, so _10 falls between _1 and _2.
    void thumbnailsSortAsText() {
        TScriptedUi ui;
        auto d = open(day);
        d->edTitle->setText(QStringLiteral("열 장"));
        const QString a = jpegFile("a.jpg", 40, 30);
        addPictures(*d, ui, QStringList(10, a));
        QCOMPARE(thumbs(*d).mid(0, 3),
                 (QStringList{"20150310_1.thumb", "20150310_10.thumb", "20150310_2.thumb"}));
    }

    // One PNG in the batch refuses the whole batch: nothing is written, not even the JPEG listed
    // first.
    void nonJpegRefusesWholeBatch() {
        TScriptedUi ui;
        auto d = open(day);
        d->edTitle->setText(QStringLiteral("사진"));
        const QString png = inst->file("c.png");
        // No format is given, so the .png suffix picks it.
        QImage(10, 10, QImage::Format_RGB32).save(png);
        addPictures(*d, ui, {jpegFile("a.jpg"), png});
        QCOMPARE(ui.texts(TUiRequest::Error), QStringList{"JPEG 이 아닌 파일이 선택 되었습니다!"});
        QVERIFY(picFiles(day).isEmpty());
        QCOMPARE(d->tblPhoto->rowCount(), 0);
    }

    // With no row and an empty title, the slot returns before asking for files, so nothing is
    // shown.
    void noRowNoTextAddsNothing() {
        TScriptedUi ui;
        auto d = open(day);
        d->edTitle->clear();
        d->btnAddPicClick(); // no dialog: nothing to attach the pictures to
        QVERIFY(ui.shown.isEmpty());
    }

    // The damaged one is named once; the others are listed.
    void damagedThumbnailSkipped() {
        TScriptedUi ui;
        auto d = open(day);
        d->edTitle->setText(QStringLiteral("사진"));
        addPictures(*d, ui, {jpegFile("a.jpg"), jpegFile("b.jpg"), jpegFile("c.jpg")});
        d->close();
        QFile f(UF_DiaryThumbDir(day) + "20150310_2.thumb");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("PK\x03\x04 damaged");
        f.close();
        d = open(day);
        QCOMPARE(thumbs(*d), (QStringList{"20150310_1.thumb", "20150310_3.thumb"}));
        QCOMPARE(ui.texts(TUiRequest::Error).size(), 1);
        QVERIFY(ui.shown.last().detail.contains("20150310_2.thumb"));
        // The numbering still counts the damaged file's name, so the next picture would be 4.
        QCOMPARE(d->u_PicCount, 3); // the damaged number is not reused
    }

    // Each row keeps the password its pictures were stored with. Editing the old day keeps the old
    // value, so its thumbnails still load, while a new day gets the encoded new password.
    void passwdKeptAfterPasswordChange() {
        TScriptedUi ui;
        auto d = open(day);
        d->edTitle->setText(QStringLiteral("옛 일기"));
        addPictures(*d, ui, {jpegFile("a.jpg")});
        d->close();
        const QString oldPasswd = scalar("SELECT passwd FROM pims_diary");
        // The first save stores the default picture password.
        QCOMPARE(oldPasswd, UF_DefaultPicPasswd());
        // Replaces the password setting through the data module before the day is reopened.
        QVERIFY(dm->UF_ChgBaseValue(nullptr, UF_EncodeSecret("새암호"), 1));
        d = open(day);
        d->redCont->setPlainText(QStringLiteral("고침"));
        d->btnNext->click();
        QCOMPARE(scalar("SELECT passwd FROM pims_diary WHERE reg_date = '2015-03-10'"), oldPasswd);
        d->btnPrev->click();
        QCOMPARE(thumbs(*d), QStringList{"20150310_1.thumb"});
        d->btnNext->click();
        d->edTitle->setText(QStringLiteral("새 일기"));
        d->btnPrev->click();
        QCOMPARE(scalar("SELECT passwd FROM pims_diary WHERE reg_date = '2015-03-11'"),
                 UF_EncodeSecret("새암호"));
        QVERIFY(ui.texts(TUiRequest::Error).isEmpty());
    }

    // Skipped unless LARK_SHOT_DIR is set. The short wait lets layout and painting finish before
    // the grab.
    void screenshot() {
        const QString out = qEnvironmentVariable("LARK_SHOT_DIR");
        if (out.isEmpty()) QSKIP("LARK_SHOT_DIR not set");
        TScriptedUi ui;
        auto d = open(day);
        d->edTitle->setText(QStringLiteral("봄 나들이"));
        d->redCont->setPlainText(QStringLiteral("오늘은 공원에 갔다.\n벚꽃이 피기 시작했다."));
        addPictures(*d, ui, {jpegFile("a.jpg"), jpegFile("b.jpg", 200, 300)});
        QTest::qWait(50);
        d->grab().save(out + "/diarydlg.png");
    }
};

// QTEST_MAIN supplies main. The moc include is needed because the Q_OBJECT class lives in this
// .cpp.
QTEST_MAIN(TestDiaryDlg)
#include "test_diarydlg.moc"
