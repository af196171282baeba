/*
 * Qt Test suite for the diary list page TfrmDiary, its search dialog TdlgDiaryFind, the plain-text
 * export and the book-style report TqrptDiary. Tests seed pims_diary rows and picture files
 * directly through entry and pictures, then build the page. They check its card list, photo table,
 * clipboard, written files and laid-out report pages. Modal dialogs the page opens are answered by
 * TScriptedUi callbacks, which must be queued before the call that opens them. init points
 * XDG_DATA_HOME into the test install folder, and cleanup restores it and resets the pinned clock.
 */
#include "core/GetDateDlg.h"
#include "core/MainDM.h"
#include "core/grid/CardView.h"
#include "core/lib/Clock.h"
#include "core/lib/Cp949.h"
#include "core/lib/LarkLib.h"
#include "modules/diary/DiaryDlg.h"
#include "modules/diary/DiaryFindDlg.h"
#include "modules/diary/DiaryFrm.h"
#include "modules/diary/DiaryStore.h"
#include "modules/diary/DiaryText.h"
#include "reports/QrptDiary.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <memory>

// today is the pinned date. The page's default period includes it but not the next day.
class TestDiaryFrm : public QObject, public TDbFixture {
    Q_OBJECT
    QByteArray oldDataHome;
    const QDate today{2015, 3, 10};

    void sql(const QString& s) { QVERIFY(dm->dbMain.ExecSQL(s) >= 0); }
    QString scalar(const QString& s) { return UF_Scalar(dm->dbMain, s); }
    // Writes straight to the table, bypassing the dialog. Values are spliced in unquoted, so texts
    // must not contain a single quote. Every row gets the default picture password so files from
    // pictures() match it.
    void entry(const QDate& d, const QString& ttl, const QString& cont = QString()) {
        sql(QStringLiteral("INSERT INTO pims_diary (reg_date, ttl, cont, passwd) VALUES "
                           "('%1', '%2', '%3', '%4')")
                .arg(d.toString("yyyy-MM-dd"), ttl, cont, UF_DefaultPicPasswd()));
    }
    // Writes one 64 x 48 JPEG and stores it n times. Numbering continues after the highest
    // existing thumbnail number, using the same default password as entry.
    void pictures(const QDate& d, int n) {
        const QString jpg = inst->file("p.jpg");
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(Qt::blue);
        img.save(jpg, "JPG");
        int counter = UF_MaxPicNumber(d, UF_ThumbFiles(d));
        QList<TThumb> added;
        UP_AddPictures(d, UF_DefaultPicPasswd(), QStringList(n, jpg), counter, added);
    }
    // Each picture counts twice, photo and thumb, so 3 pictures make 6 files.
    int storeFiles(const QDate& d) {
        return int(QDir(UF_DiaryYearDir(d)).entryList({"*.photo"}, QDir::Files).size() +
                   QDir(UF_DiaryThumbDir(d)).entryList({"*.thumb"}, QDir::Files).size());
    }
    std::unique_ptr<TfrmDiary> page() {
        auto f = std::make_unique<TfrmDiary>(dm.get());
        f->resize(1000, 600);
        f->show();
        return f;
    }
    // Answers the period dialog with AFrom..ATo.
    void period(TScriptedUi& ui, const QDate& AFrom, const QDate& ATo) {
        // Fills in both dates and presses OK; the 1 becomes the modal result.
        ui.onModal([AFrom, ATo](QDialog* d) {
            auto* g = static_cast<TdlgGetDate*>(d);
            g->dteFrom->setDate(AFrom);
            g->dteTo->setDate(ATo);
            g->btnOKClick();
            return 1;
        });
    }

private slots:
    // XDG_DATA_HOME is redirected before the data module is built, so files sent to trash land
    // inside the test folder.
    void init() {
        inst = std::make_unique<TTestInstall>();
        oldDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", inst->file("share").toUtf8()); // the trash of this test
        dm = std::make_unique<TdmMain>();
        UP_SetNow(QDateTime(today, QTime(9, 0)));
    }
    void cleanup() {
        UP_CloseDb();
        qputenv("XDG_DATA_HOME", oldDataHome);
        // An empty QDateTime is passed so the next test does not inherit the pinned time.
        UP_SetNow(QDateTime());
    }

    // Edit and delete with no rows must do nothing and show nothing.
    void emptyPeriod() {
        TScriptedUi ui;
        auto f = page();
        QCOMPARE(f->lbCount->text(), QStringLiteral(" 0 건 "));
        QCOMPARE(f->tblPhoto->rowCount(), 0);
        f->btnEditClick();
        f->btnDelClick();
        QVERIFY(ui.shown.isEmpty());
    }

    // Five days from today backwards, newest first, so row 2 is today-2, which holds 2 pictures.
    // F5 keeps that focus. Narrowing From to today-1 leaves 2 entries, and focus falls back to
    // today, which has no pictures.
    void refreshKeepsFocusedDate() {
        TScriptedUi ui;
        for (int i = 0; i < 5; ++i)
            entry(today.addDays(-i), QStringLiteral("일기 %1").arg(i));
        pictures(today.addDays(-2), 2);
        auto f = page();
        QCOMPARE(f->lbCount->text(), QStringLiteral(" 5 건 "));
        QCOMPARE(f->UF_FocusedDate(), today); // newest first
        f->cxgDiary->SetCurrentRow(2);
        QCOMPARE(f->UF_FocusedDate(), today.addDays(-2));
        QCOMPARE(f->tblPhoto->rowCount(), 2);
        QTest::keyClick(f->cxgDiary, Qt::Key_F5);
        QCOMPARE(f->UF_FocusedDate(), today.addDays(-2));
        f->dteFrom->setDate(today.addDays(-1)); // that day leaves the period
        emit f->dteFrom->editingFinished();
        QCOMPARE(f->lbCount->text(), QStringLiteral(" 2 건 "));
        QCOMPARE(f->UF_FocusedDate(), today);
        QCOMPARE(f->tblPhoto->rowCount(), 0);
    }

    // Hiding photos empties the table, and a fresh page starts with them hidden, so the choice
    // outlives the page.
    void photoToggleStopsReadingAndIsKept() {
        TScriptedUi ui;
        entry(today, QStringLiteral("사진"));
        pictures(today, 1);
        {
            auto f = page();
            QCOMPARE(f->tblPhoto->rowCount(), 1);
            f->itmPhoto->trigger();
            QCOMPARE(f->itmPhoto->text(), QStringLiteral("사진 보이기"));
            QCOMPARE(f->tblPhoto->rowCount(), 0);
        }
        auto f = page();
        QVERIFY(!f->cxgPhoto->isVisible());
        QCOMPARE(f->tblPhoto->rowCount(), 0);
    }

    // The row goes first; the files follow only after the commit, all of them.
    void deleteRemovesEveryPictureAfterCommit() {
        TScriptedUi ui;
        entry(today, QStringLiteral("지울 일기"));
        pictures(today, 3);
        QFile::remove(UF_DiaryThumbDir(today) + "20150310_2.thumb"); // a photo the list misses
        auto f = page();
        QCOMPARE(f->tblPhoto->rowCount(), 2);
        sql("CREATE TRIGGER refuse BEFORE DELETE ON pims_diary BEGIN SELECT RAISE(ABORT, "
            "'refused'); END");
        ui.answerYes();
        ui.expectError(QStringLiteral("refused"));
        f->btnDelClick();
        QCOMPARE(ui.texts(TUiRequest::Error), QStringList{C_SaveErrText});
        QCOMPARE(storeFiles(today), 5);
        QCOMPARE(scalar("SELECT COUNT(*) FROM pims_diary"), QStringLiteral("1"));
        sql("DROP TRIGGER refuse");
        ui.answerYes();
        f->btnDelClick();
        QCOMPARE(scalar("SELECT COUNT(*) FROM pims_diary"), QStringLiteral("0"));
        QCOMPARE(storeFiles(today), 0);
        QCOMPARE(f->lbCount->text(), QStringLiteral(" 0 건 "));
    }

    // Ctrl+N opens the dialog on today. The callback returns 0 unless today's title loaded. Moving
    // to the next day saves today, and the next day's row is saved too but falls past the period.
    void newOpensTodayAndRefreshes() {
        TScriptedUi ui;
        entry(today, QStringLiteral("오늘"));
        auto f = page();
        f->cxgDiary->setFocus();
        ui.onModal([this](QDialog* d) {
            auto* dlg = static_cast<TdlgDiary*>(d);
            dlg->show();
            if (dlg->edTitle->text() != QStringLiteral("오늘")) return 0;
            dlg->edTitle->setText(QStringLiteral("오늘 고침"));
            dlg->btnNext->click();
            dlg->edTitle->setText(QStringLiteral("내일"));
            dlg->UP_SaveData(false);
            return 1;
        });
        QTest::keyClick(f->cxgDiary, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(scalar("SELECT ttl FROM pims_diary WHERE reg_date = '2015-03-10'"),
                 QStringLiteral("오늘 고침"));
        QCOMPARE(f->lbCount->text(), QStringLiteral(" 1 건 ")); // tomorrow lies past the period
    }

    // Copy Title gives the title alone and Copy Content turns CRLF into LF. Copy All gives title,
    // tab, date, tab, weekday, newline, then the content.
    void copyCommands() {
        TScriptedUi ui;
        entry(today, QStringLiteral("제목"), QStringLiteral("첫째\r\n둘째"));
        auto f = page();
        f->itmCopyTitle->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("제목"));
        f->itmCopyCont->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("첫째\n둘째"));
        f->itmCopyAll->trigger();
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("제목\t2015-03-10\t화요일\n첫째\n둘째"));
    }

    // The 2014-03-10 entry falls one day before the search's default start. The 2014-06-01 entry
    // matches in both title and body but is listed once. Without the case box, abc also finds ABC.
    void findRules_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QStringList>("dates");
        QTest::newRow("abc finds ABC") << "abc" << false << QStringList{"2014-06-01", "2015-03-01"};
        QTest::newRow("case kept") << "abc" << true << QStringList{"2014-06-01"};
        QTest::newRow("Korean") << "산책" << false << QStringList{"2015-03-01"};
        QTest::newRow("no match") << "없음" << false << QStringList{};
    }
    void findRules() {
        QFETCH(QString, text);
        QFETCH(bool, exact);
        QFETCH(QStringList, dates);
        TScriptedUi ui;
        entry(QDate(2014, 3, 10), QStringLiteral("abc 일년 전")); // one day too old
        entry(QDate(2014, 6, 1), QStringLiteral("abc 제목"), QStringLiteral("abc 본문")); // twice
        entry(QDate(2015, 3, 1), QStringLiteral("ABC 산책"));
        TdlgDiaryFind dlg(dm.get());
        dlg.show();
        // The search defaults run from 2014-03-11 to today.
        QCOMPARE(dlg.dteFrom->date(), QDate(2014, 3, 11));
        QCOMPARE(dlg.dteTo->date(), today);
        dlg.edFind->setText(text);
        dlg.ckxCase->setChecked(exact);
        dlg.btnViewClick();
        QStringList got;
        for (int i = 0; i < dlg.lstDate->count(); ++i)
            got << dlg.lstDate->item(i)->text();
        QCOMPARE(got, dates);
        // With no match the query stays closed and OK does not accept.
        if (dates.isEmpty()) {
            QVERIFY(!dlg.qrFind->Active());
            dlg.btnOKClick();
            QVERIFY(!dlg.r_OK);
        } else {
            // Picking the last date loads that entry's title, which contains the text in any case.
            dlg.lstDate->setCurrentRow(static_cast<int>(dates.size() - 1));
            QVERIFY(dlg.edTtl->text().contains(text, Qt::CaseInsensitive));
            dlg.btnOKClick();
            QCOMPARE(dlg.r_Date, QDate::fromString(dates.last(), "yyyy-MM-dd"));
        }
    }

    // Enter in the search text moves on to the next control and searches
    // nothing; Enter in the date list confirms the date.
    void findEnterKeys() {
        TScriptedUi ui;
        entry(QDate(2015, 3, 1), QStringLiteral("산책"));
        TdlgDiaryFind dlg(dm.get());
        dlg.show();
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        dlg.edFind->setFocus();
        dlg.edFind->setText(QStringLiteral("산책"));
        QTest::keyClick(dlg.edFind, Qt::Key_Return);
        QCOMPARE(dlg.focusWidget(), dlg.ckxCase);
        QCOMPARE(dlg.lstDate->count(), 0);
        QVERIFY(!dlg.qrFind->Active());
        QVERIFY(dlg.isVisible() && !dlg.r_OK);
        QVERIFY(ui.shown.isEmpty());
        // Space on the view button runs the search and moves focus into the date list.
        QTest::keyClick(dlg.btnView, Qt::Key_Space);
        QCOMPARE(dlg.lstDate->count(), 1);
        QCOMPARE(dlg.focusWidget(), dlg.lstDate);
        QTest::keyClick(dlg.lstDate, Qt::Key_Return);
        QVERIFY(dlg.r_OK);
        QCOMPARE(dlg.r_Date, QDate(2015, 3, 1));
        QVERIFY(!dlg.isVisible());
    }

    // Cards are 800 wide at least, stretched when the list is wider.
    void cardWidth() {
        TScriptedUi ui;
        entry(today, QStringLiteral("오늘"));
        auto f = page();
        const QModelIndex card = f->cxgDiary->model()->index(0, 0);
        f->resize(700, 600);
        QTRY_COMPARE(f->cxgDiary->visualRect(card).width(), 800);
        f->resize(1400, 600);
        QTRY_VERIFY(f->cxgDiary->viewport()->width() > 801);
        // the whole width of the list (its last pixel or not)
        QTRY_VERIFY(f->cxgDiary->visualRect(card).width() >= f->cxgDiary->viewport()->width() - 1);
    }

    // Picking a date before the period moves From back to that date and focuses its card.
    void findWidensPeriodAndFocusesEntry() {
        TScriptedUi ui;
        entry(QDate(2014, 6, 1), QStringLiteral("여름"));
        entry(today, QStringLiteral("봄"));
        auto f = page();
        QCOMPARE(f->lbCount->text(), QStringLiteral(" 1 건 "));
        ui.onModal([](QDialog* d) {
            auto* dlg = static_cast<TdlgDiaryFind*>(d);
            dlg->show();
            dlg->edFind->setText(QStringLiteral("여름"));
            dlg->btnViewClick();
            dlg->btnOKClick();
            return 1;
        });
        f->btnFindClick();
        QCOMPARE(f->dteFrom->date(), QDate(2014, 6, 1));
        QCOMPARE(f->UF_FocusedDate(), QDate(2014, 6, 1));
    }

    // The expected bytes are CP949, newest entry first. Each entry is the date heading and
    // weekday, CRLF, title, CRLF, a blank CRLF, the content with its own CRLFs, then three CRLFs.
    // The empty content on 3-2 leaves five CRLFs after its title.
    void exportBytes() {
        TScriptedUi ui;
        entry(QDate(2015, 3, 1), QStringLiteral("삼일절"), QStringLiteral("태극기\r\n게양"));
        entry(QDate(2015, 3, 2), QStringLiteral("월요일"), QString());
        auto f = page();
        const QString out = inst->file("out.txt");
        period(ui, QDate(2015, 3, 1), QDate(2015, 3, 31));
        ui.chooseSaveFile(out);
        ui.expectInfo(QStringLiteral("자료변환이 완료되었습니다! [ 2 건 ]"));
        f->UP_Export();
        QCOMPARE(ui.texts(TUiRequest::Info), QStringList{"자료변환이 완료되었습니다! [ 2 건 ]"});
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), Cp949::encode(QStringLiteral(
                                     "2015년 3월 2일 월요일\r\n월요일\r\n\r\n\r\n\r\n\r\n"
                                     "2015년 3월 1일 일요일\r\n삼일절\r\n\r\n태극기\r\n게양"
                                     "\r\n\r\n\r\n")));
    }

    void reportPagesInPairs() {
        // enough text for three book pages: the last sheet ends on its left half
        TScriptedUi ui;
        // Sixty numbered lines, stored twice in one body, so 120 body lines must survive the
        // layout.
        QString longBody;
        for (int i = 0; i < 60; ++i)
            longBody += QStringLiteral("%1번째 줄\r\n").arg(i + 1);
        entry(QDate(2015, 3, 1), QStringLiteral("긴 일기"), longBody + longBody);
        entry(QDate(2015, 3, 2), QStringLiteral("짧은 일기"), QStringLiteral("끝"));
        TqrptDiary r(dm.get());
        r.d_FDate = QDate(2015, 3, 1);
        r.d_TDate = QDate(2015, 3, 31);
        const std::optional<TLaidReport> laid = r.UF_Prepare();
        QVERIFY(laid);
        // Each sheet carries two book pages: numbers 1–2, then 3–4. Page 4 stays empty because the
        // text ends on the left half.
        QCOMPARE(laid->Pages.size(), 2);
        QCOMPARE(laid->Pages[0].Texts(TBandKind::PageHeader), (QStringList{"1", "2"}));
        QCOMPARE(laid->Pages[1].Texts(TBandKind::PageHeader), (QStringList{"3", "4"}));
        QVERIFY(laid->Pages[1].ColumnTexts(1).isEmpty());
        QVERIFY(laid->Pages[1].ColumnTexts(0).contains("짧은 일기"));
        QCOMPARE(laid->Pages[0].ColumnTexts(0).first(), QStringLiteral("2015년 3월 1일 일요일"));
        QStringList lines; // the body runs on over the pages, nothing lost
        for (const TLaidPage& pg : laid->Pages)
            for (int c = 0; c < 2; ++c)
                for (const QString& t : pg.ColumnTexts(c))
                    if (t.endsWith(QStringLiteral("번째 줄"))) lines << t;
        QCOMPARE(lines.size(), 120);
        QCOMPARE(lines.last(), QStringLiteral("60번째 줄"));
    }

    // Skipped unless LARK_SHOT_DIR is set. The wait lets the page paint before it is grabbed.
    void screenshot() {
        const QString out = qEnvironmentVariable("LARK_SHOT_DIR");
        if (out.isEmpty()) QSKIP("LARK_SHOT_DIR not set");
        TScriptedUi ui;
        entry(today, QStringLiteral("봄비"),
              QStringLiteral("아침부터 비가 내렸다.\r\n우산을 챙겼다."));
        entry(today.addDays(-1), QStringLiteral("월요일"), QStringLiteral("회의가 길었다."));
        pictures(today, 3);
        auto f = page();
        QTest::qWait(50);
        f->grab().save(out + "/diaryfrm.png");
    }
};

// QTEST_MAIN supplies main. The moc include is required for the Q_OBJECT class defined in this
// .cpp.
QTEST_MAIN(TestDiaryFrm)
#include "test_diaryfrm.moc"
