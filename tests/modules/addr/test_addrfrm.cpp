// The address book page driven as the user does: search, new contacts,
// saving and the ways out, photos, the tool menu, the import dialog and
// the label sheet settings.
#include "core/MainDM.h"
#include "core/PicDlg.h"
#include "core/grid/DBGrid.h"
#include "core/lib/Clock.h"
#include "core/lib/Cp949.h"
#include "core/lib/IniFile.h"
#include "core/lib/LarkLib.h"
#include "modules/addr/AddrFrm.h"
#include "modules/addr/AddrImportDlg.h"
#include "modules/addr/DMSetupDlg.h"
#include "reports/QrptAddrData.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <memory>

// Each test slot opens a fresh database in init, with the clock at 2026-05-20 10:00. It makes its
// own TScriptedUi, which records the messages shown and supplies the answers queued with
// answerYes, answerNo, expectInfo, expectError, chooseOpenFile, chooseSaveFile and onModal.
class TestAddrFrm : public QObject, public TDbFixture {
    Q_OBJECT
    const QDate today{2026, 5, 20};

    void sql(const QString& s) { dm->dbMain.ExecSQL(s); }
    QString scalar(const QString& s) { return UF_Scalar(dm->dbMain, s); }
    // Inserts a female contact born 1980-03-05 (solar), registered 2020-01-02. The name and tel3
    // are put between single quotes as they are, so callers pass texts without quotes. The
    // birthday gives the 0305 used by the birthday menu test.
    void contact(int ASeq, const QString& ANm, const QString& ATel3 = QString()) {
        sql(QStringLiteral("INSERT INTO pims_addr (seq, nm, sex, y, m, d, birth_type, tel3, "
                           "reg_date) VALUES (%1, '%2', '여자', 1980, 3, 5, '양력', '%3', "
                           "'2020-01-02')")
                .arg(ASeq)
                .arg(ANm, ATel3));
    }
    // Resizes, shows and activates the page. A window that never becomes active only warns and
    // does not fail the test.
    std::unique_ptr<TfrmAddr> page() {
        auto f = std::make_unique<TfrmAddr>(dm.get());
        f->resize(874, 572);
        f->show();
        f->activateWindow();
        if (!QTest::qWaitForWindowActive(f.get())) qWarning("page not active");
        return f;
    }
    // Types into an editor as the user does.
    void type(QWidget* AEdit, const QString& AText) {
        // Selecting the whole line first makes the typed text replace what the field held. Other
        // editors take the text at the cursor.
        AEdit->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(AEdit)) e->selectAll();
        keys(AEdit, AText);
    }
    // Key presses carrying any text, Korean included.
    static void keys(QWidget* AWidget, const QString& AText) {
        // Each character is sent as a key event with Key_unknown and the character as its text,
        // which reaches the editor as input even for Hangul, which has no key code.
        for (const QChar c : AText)
            QTest::sendKeyEvent(QTest::Click, AWidget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // The list is filtered when editingFinished arrives, so the kind and text are set first and
    // the signal is emitted last.
    void find(TfrmAddr* F, int AKind, const QString& AText) {
        F->cbxFind->setCurrentIndex(AKind);
        F->edFind->setText(AText);
        emit F->edFind->editingFinished();
    }
    // Writes a red JPEG of the given size into the test's file area and returns its path.
    QString jpeg(const QString& AName, int AW, int AH) {
        QImage img(AW, AH, QImage::Format_RGB32);
        img.fill(Qt::red);
        const QString file = inst->file(AName);
        img.save(file, "JPG");
        return file;
    }

private slots:
    // as at start-up: the fonts named by the data stand for installed ones
    void initTestCase() { UP_InitFonts(); }
    void init() {
        UP_OpenDb();
        UP_SetNow(QDateTime(today, QTime(10, 0)));
    }
    void cleanup() { UP_CloseDb(); }

    void searchFiltersTheList() {
        TScriptedUi ui;
        contact(1, "Kim Mina", "02-000");
        contact(2, "KIM Jun", "010-1234");
        contact(3, "이순신");
        auto f = page();
        QCOMPARE(f->lbCount->text(), QStringLiteral(" 3 건 "));
        QCOMPARE(f->cxgAddr->model()->rowCount(), 3);
        // The name search ignores case: kim matches both Kim Mina and KIM Jun.
        find(f.get(), fkName, "kim");
        QCOMPARE(f->lbCount->text(), QStringLiteral(" 2 건 "));
        // Only 010-1234 matches, and the single row left is the one loaded into the editors.
        find(f.get(), fkTel, "010");
        QCOMPARE(f->lbCount->text(), QStringLiteral(" 1 건 "));
        QCOMPARE(f->edNm->text(), QStringLiteral("KIM Jun"));
        // a new kind alone waits for the next filter
        f->cbxFind->setCurrentIndex(fkName);
        // Changing the kind alone does not refilter, so the count stays at 1.
        QCOMPARE(f->lbCount->text(), QStringLiteral(" 1 건 "));
        // An empty text lists all three contacts again.
        find(f.get(), fkAddr, "");
        QCOMPARE(f->lbCount->text(), QStringLiteral(" 3 건 "));
        sql("UPDATE pims_addr SET addr_home = '서울 강남구 테헤란로 12길' WHERE seq = 3");
        f->UP_Refresh();
        // The search over all fields finds the text inside the stored address 테헤란로 12길.
        find(f.get(), fkAll, "테헤란로 12");
        QCOMPARE(f->lbCount->text(), QStringLiteral(" 1 건 "));
        QVERIFY(ui.shown.isEmpty());
    }

    // The key of a cancelled new contact stays used; defaults of a new one.
    void newContactKeysAndDefaults() {
        TScriptedUi ui;
        auto f = page();
        // An empty list shows this text in the grid.
        QCOMPARE(f->cxgAddr->EmptyText, QStringLiteral("<표시할 자료가 없습니다!>"));
        // On an empty table the first new contact gets seq 1, and the focus moves to the name.
        QTest::keyClick(f.get(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(f->UF_CurrentSeq(), 1);
        QCOMPARE(QApplication::focusWidget(), f->edNm);
        QCOMPARE(f->cbxSex->currentText(), QStringLiteral("남자"));
        QCOMPARE(f->cbxBirthType->currentText(), QStringLiteral("양력"));
        QCOMPARE(f->edY->text(), QStringLiteral("0"));
        QCOMPARE(f->dteRegDate->date(), today);
        keys(f->edNm, QStringLiteral("취소될 사람"));
        // Esc cancels the new row before it is saved, so the table stays empty.
        QTest::keyClick(f->edNm, Qt::Key_Escape);
        QCOMPARE(f->qrAddr->RecordCount(), 0);
        QCOMPARE(f->edNm->text(), QString());
        f->btnNewClick();
        // The cancelled contact's seq 1 is not handed out again; the next new one gets 2.
        QCOMPARE(f->UF_CurrentSeq(), 2);
        type(f->edNm, QStringLiteral("홍길동"));
        type(f->edTel1, QStringLiteral("02-123-4567"));
        f->memRemark->setFocus();
        keys(f->memRemark, QStringLiteral("첫 줄"));
        // Return in the remark starts a new line, and the saved remark joins the two lines with
        // CRLF.
        QTest::keyClick(f->memRemark, Qt::Key_Return);
        keys(f->memRemark, QStringLiteral("둘째 줄"));
        ui.expectInfo(QStringLiteral("저장 되었습니다!"));
        QTest::keyClick(f.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(ui.texts(TUiRequest::Info), QStringList{"저장 되었습니다!"});
        // Untouched fields keep their defaults: y, m and d are 0, giving 000 in the concatenation,
        // with sex 남자, birth type 양력 and today's date.
        QCOMPARE(scalar("SELECT seq || nm || sex || y || m || d || birth_type || reg_date FROM "
                        "pims_addr"),
                 QStringLiteral("2홍길동남자000양력2026-05-20"));
        QCOMPARE(scalar("SELECT remark FROM pims_addr"), QStringLiteral("첫 줄\r\n둘째 줄"));
        QCOMPARE(f->lbCount->text(), QStringLiteral(" 1 건 "));
    }

    void downOnTheLastRowAddsNothing() {
        TScriptedUi ui;
        contact(1, "가");
        contact(2, "나");
        auto f = page();
        f->cxgAddr->setFocus();
        // Pressing Down past the last of the two rows appends no row and leaves nothing pending.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(f->cxgAddr, Qt::Key_Down);
        QCOMPARE(f->qrAddr->RecordCount(), 2);
        QCOMPARE(f->qrAddr->RecNo(), 1);
        QVERIFY(!f->qrAddr->UpdatesPending());
        // Enter in the list goes to the name
        QTest::keyClick(f->cxgAddr, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), f->edNm);
    }

    void deleteAsksAndCancelsANewRow() {
        TScriptedUi ui;
        contact(1, "가");
        auto f = page();
        // The first delete on an unsaved new row cancels it rather than marking a delete, so the
        // count returns to 1 and nothing is pending.
        f->btnNewClick();
        ui.answerYes();
        f->btnDelClick();
        QCOMPARE(f->qrAddr->RecordCount(), 1);
        QVERIFY(!f->qrAddr->UpdatesPending());
        // No leaves the row as it is. The last Yes marks it deleted, and the save then writes the
        // delete; all three clicks ask the same question.
        ui.answerNo();
        f->btnDelClick();
        QCOMPARE(f->qrAddr->RecordCount(), 1);
        ui.answerYes();
        f->btnDelClick();
        QCOMPARE(f->lbCount->text(), QStringLiteral(" 0 건 "));
        QVERIFY(f->UP_SaveData(false));
        QCOMPARE(scalar("SELECT COUNT(*) FROM pims_addr"), "0");
        QCOMPARE(ui.texts(TUiRequest::YesNo).size(), 3);
        QCOMPARE(ui.texts(TUiRequest::YesNo).first(), "선택된 내용을 삭제하시겠습니까?");
    }

    // A save the database refuses keeps the typed name through refresh and
    // import; closing asks, and only a Yes drops it.
    void refusedSaveKeepsTheEdits() {
        TScriptedUi ui;
        // the save, the refresh, the import and both closes each try and fail
        for (int i = 0; i < 5; ++i)
            ui.expectError(QStringLiteral("refused"));
        contact(1, "원래");
        auto f = page();
        // The trigger makes every update of pims_addr fail, so the edited name can never be
        // written.
        sql("CREATE TRIGGER refuse BEFORE UPDATE ON pims_addr BEGIN SELECT RAISE(ABORT,'refused'); "
            "END");
        type(f->edNm, QStringLiteral("바뀐 이름"));
        f->btnSaveClick();
        // The failed save shows one error and leaves the typed name in the editor.
        QCOMPARE(ui.texts(TUiRequest::Error), QStringList{C_SaveErrText});
        // F5 first tries the save, fails again, and does not reload over the edit.
        QTest::keyClick(f.get(), Qt::Key_F5);
        QCOMPARE(f->edNm->text(), QStringLiteral("바뀐 이름"));
        f->itmImport->trigger(); // the import is not opened over unsaved edits
        // Three errors so far: the save, F5 and the import.
        QCOMPARE(ui.texts(TUiRequest::Error).size(), 3);
        QCOMPARE(f->edNm->text(), QStringLiteral("바뀐 이름"));
        ui.answerNo();
        // Closing tries the save, fails, then asks C_CloseUnsavedText. No keeps the page open with
        // the edit still in the query, either pending or in edit state.
        QVERIFY(!f->close());
        QCOMPARE(ui.texts(TUiRequest::YesNo).last(), C_CloseUnsavedText);
        QCOMPARE(f->edNm->text(), QStringLiteral("바뀐 이름"));
        QVERIFY(f->qrAddr->UpdatesPending() || f->qrAddr->State() == TQuery::dsEdit);
        ui.answerYes();
        // Keeps the close from deleting the page that the unique_ptr still owns.
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(f->close());
        // Yes closes without writing, so the stored name is still the original.
        QCOMPARE(scalar("SELECT nm FROM pims_addr"), QStringLiteral("원래"));
    }

    void escCancelsTheRowsEdits() {
        TScriptedUi ui;
        contact(1, "원래");
        auto f = page();
        type(f->edComp, QStringLiteral("잘못 친 회사"));
        // Esc in an editor drops the row's edits and returns the query to browse.
        QTest::keyClick(f->edComp, Qt::Key_Escape);
        QCOMPARE(f->edComp->text(), QString());
        QVERIFY(!f->qrAddr->UpdatesPending());
        QVERIFY(f->qrAddr->State() == TQuery::dsBrowse);
        QVERIFY(f->isVisible()); // Esc does not close the page
    }

    void closeSavesSilently() {
        TScriptedUi ui;
        contact(1, "원래");
        auto f = page();
        type(f->edComp, QStringLiteral("새 회사"));
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        // Closing with an edit saves it without asking or reporting anything.
        QVERIFY(f->close());
        QCOMPARE(scalar("SELECT comp FROM pims_addr"), QStringLiteral("새 회사"));
        QVERIFY(ui.shown.isEmpty());
    }

    void homePageAndMail_data() {
        QTest::addColumn<QString>("http");
        QTest::addColumn<QString>("opened");
        QTest::newRow("no scheme") << "example.org/a"
                                   << "http://example.org/a";
        QTest::newRow("https kept") << "https://example.org"
                                    << "https://example.org";
        QTest::newRow("http kept") << "http://x.kr"
                                   << "http://x.kr";
    }
    void homePageAndMail() {
        QFETCH(QString, http);
        QFETCH(QString, opened);
        TScriptedUi ui;
        contact(1, "가");
        sql(QStringLiteral("UPDATE pims_addr SET http = '%1', email = 'a@b.kr'").arg(http));
        auto f = page();
        QList<QUrl> urls;
        // Replaces URL opening so the test records the URLs instead of launching them.
        f->OnOpenUrl = [&](const QUrl& AUrl) {
            urls << AUrl;
            return true;
        };
        f->btnHttp->click();
        // The email button opens a mailto: link for the stored address.
        f->btnEmail->click();
        QCOMPARE(urls, (QList<QUrl>{QUrl(opened), QUrl("mailto:a@b.kr")}));
        sql("UPDATE pims_addr SET http = NULL");
        f->UP_Refresh();
        f->btnHttp->click();
        // With no home page the button opens nothing, so the list keeps its two entries.
        QCOMPARE(urls.size(), 2);
    }

    void photoAddShowDelete() {
        TScriptedUi ui;
        contact(5, "사진");
        auto f = page();
        QVERIFY(f->imgPhoto->Picture().isNull());
        // The chosen .png file is refused as not JPEG, and no photo is stored.
        ui.chooseOpenFile(inst->file("a.png"));
        ui.expectError(QStringLiteral("JPEG 파일이 아닙니다!"));
        f->btnPhotoAdd->click();
        QCOMPARE(ui.texts(TUiRequest::Error), QStringList{"JPEG 파일이 아닙니다!"});
        // A 3000 x 1500 JPEG is stored 480 wide, keeping its 2:1 shape at 480 x 240.
        ui.chooseOpenFile(jpeg("wide.jpeg", 3000, 1500));
        f->btnPhotoAdd->click();
        QCOMPARE(QImage(UF_AddrPhotoPath(5)).width(), 480);
        QCOMPARE(f->imgPhoto->Picture().size(), QSize(480, 240));
        // scaled to fit the 160 x 200 box, centred
        QCOMPARE(f->imgPhoto->PictureRect(), QRect(0, 60, 160, 80));
        emit f->imgPhoto->DoubleClicked(); // the viewer, not modal
        // The viewer is found as a child of the page and holds the stored JPEG bytes.
        auto* viewer = f->findChild<TdlgPic*>();
        QVERIFY(viewer);
        QCOMPARE(QImage::fromData(viewer->d_Jpg).width(), 480);
        viewer->close();
        // No keeps the photo file; the Yes that follows removes it and clears the picture.
        ui.answerNo();
        f->btnPhotoDel->click();
        QVERIFY(QFile::exists(UF_AddrPhotoPath(5)));
        ui.answerYes();
        f->btnPhotoDel->click();
        QVERIFY(!QFile::exists(UF_AddrPhotoPath(5)));
        QVERIFY(f->imgPhoto->Picture().isNull());
        QCOMPARE(ui.texts(TUiRequest::YesNo).last(), "사진을 삭제하시겠습니까?");
    }

    // A photo that cannot be removed (a folder in its place stops even root)
    // is named in a message.
    void photoThatStaysIsReported() {
        TScriptedUi ui;
        contact(5, "사진");
        const QString photo = UF_AddrPhotoPath(5);
        // A non-empty directory at the photo's path cannot be removed as a file.
        QVERIFY(QDir().mkpath(photo + "/inside"));
        auto f = page();
        ui.answerYes();
        // Yes confirms the delete, and OK dismisses the error that follows.
        ui.answer(TUiRequest::Error, TScriptedUi::code(C_IdOk));
        f->btnPhotoDel->click();
        QCOMPARE(ui.texts(TUiRequest::Error), QStringList{"사진 파일을 지우지 못했습니다!"});
        // The message detail starts with the photo path, followed by the reason in parentheses.
        QVERIFY(ui.shown.last().detail.startsWith(photo + " ("));
        QVERIFY(QFileInfo(photo).isDir());
        // Removes the folder so it does not outlast the test.
        QVERIFY(QDir(photo).removeRecursively());
    }

    void birthdayFromTheMenu() {
        TScriptedUi ui;
        // Clears any anniversary on 0305, so only the one added by the menu is found.
        sql("DELETE FROM pims_hday WHERE md = '0305'");
        contact(1, "가을");
        auto f = page();
        ui.answerYes();
        ui.expectInfo(QStringLiteral("적용 되었습니다!"));
        f->itmBirthday->trigger();
        // The birthday of 1980-03-05 becomes an anniversary with gbn + on 0305, named after the
        // contact with 생일 added.
        QCOMPARE(scalar("SELECT cont FROM pims_hday WHERE gbn = '+' AND md = '0305'"), "가을 생일");
        QCOMPARE(ui.texts(TUiRequest::YesNo), QStringList{"생일을 기념일로 등록하시겠습니까?"});
    }

    // What the export writes, the import reads back unchanged, Korean and
    // line breaks included.
    void exportThenImportRoundTrips() {
        TScriptedUi ui;
        // The first contact fills every column, with double quotes in gbn and a CRLF in the
        // remark; the second leaves most columns NULL.
        sql("INSERT INTO pims_addr VALUES (1, '홍길동', '남자', 1970, 12, 31, '음력', '친구 "
            "\"절친\"', "
            "'06236', '서울 강남구 테헤란로 1', '한빛상사', '영업부', '과장', '04524', "
            "'서울 중구 세종대로 2', '02-1', '010-2', '031-3', '070-4', 'hong@example.kr', "
            "'https://hong.example.kr', '2019-07-08', '첫째 줄' || char(13,10) || '둘째 줄')");
        sql("INSERT INTO pims_addr (seq, nm, sex, y, m, d, birth_type, reg_date) VALUES (2, "
            "'빈칸씨', '여자', 0, 0, 0, '양력', '2021-01-01')");
        const QString cols = "nm, sex, y, m, d, birth_type, gbn, zip_home, addr_home, comp, pos, "
                             "duty, zip_comp, addr_comp, tel1, tel2, tel3, tel4, email, http, "
                             "reg_date, remark";
        // Reads the exported columns of every contact as text, ordered by name, one line per
        // contact with its fields joined by |.
        auto dump = [&] {
            QStringList rows;
            TQuery q(&dm->dbMain);
            q.SQL = {"SELECT " + cols + " FROM pims_addr ORDER BY nm"};
            q.Open();
            for (int r = 0; r < q.RecordCount(); ++r) {
                QStringList v;
                for (int c = 0; c < q.FieldCount(); ++c)
                    v << q.RowValue(r, c).toString();
                rows << v.join('|');
            }
            return rows;
        };
        const QStringList before = dump();
        auto f = page();
        const QString file = inst->file("주소록.txt");
        ui.chooseSaveFile(file);
        ui.expectInfo(QStringLiteral("자료변환이 완료되었습니다!"));
        f->itmExport->trigger();
        QCOMPARE(ui.texts(TUiRequest::Info), QStringList{"자료변환이 완료되었습니다!"});
        // Emptying the table lets the import recreate both contacts.
        sql("DELETE FROM pims_addr");

        TdlgAddrImport dlg(dm.get());
        dlg.show();
        QVERIFY(dlg.UF_LoadFile(file));
        QCOMPARE(dlg.tblImport->rowCount(), 2);
        // Yes answers the import's question before it stores.
        ui.answerYes();
        ui.expectInfo(QStringLiteral("처리되었습니다!"));
        dlg.btnStoreClick();
        QVERIFY(dlg.r_OK);
        QCOMPARE(ui.texts(TUiRequest::Info).last(), "처리되었습니다!");
        QStringList after = dump();
        // empty texts come back as empty texts, not nulls: compare as text
        QCOMPARE(after, before);
        QCOMPARE(dlg.tblImport->rowCount(), 2); // the grid keeps its rows
    }

    void importDialogWithoutRowsAndWithAHeader() {
        TScriptedUi ui;
        TdlgAddrImport dlg(dm.get());
        dlg.show();
        ui.expectError(QStringLiteral("처리할 내용이 없습니다!"));
        ui.expectError(QStringLiteral("파일을 열 수 없습니다!"));
        // Storing with nothing loaded reports that there is nothing to process.
        dlg.btnStoreClick();
        QCOMPARE(ui.texts(TUiRequest::Error), QStringList{"처리할 내용이 없습니다!"});
        // The defaults are to ask on duplicate names and to treat the first line as a title.
        QCOMPARE(dlg.cbxDup->currentText(), QStringLiteral("성명 중복 처리 묻기"));
        QVERIFY(dlg.ckxTitle->isChecked());
        // an unchecked title box reads the header line as a contact
        QFile out(inst->file("h.txt"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The header is padded to 22 fields, the width of the import grid (columns 0 to 21).
        QStringList header = {"성 명", "성별"};
        while (header.size() < 22)
            header << "x";
        out.write((header.join('\t') + "\r\n").toUtf8());
        out.close();
        dlg.ckxTitle->setChecked(false);
        QVERIFY(dlg.UF_LoadFile(inst->file("h.txt")));
        QCOMPARE(dlg.tblImport->index(0, 0).data().toString(), QStringLiteral("성 명"));
        // A missing file returns false with an error and keeps the row loaded before it.
        QVERIFY(!dlg.UF_LoadFile(inst->file("missing.txt")));
        QCOMPARE(ui.texts(TUiRequest::Error).last(), "파일을 열 수 없습니다!");
        QCOMPARE(dlg.tblImport->rowCount(), 1);
        // a file that yields no rows says why
        dlg.ckxTitle->setChecked(true);
        ui.expectError(QStringLiteral("가져올 자료가 없습니다!"));
        // With the title box checked, a file holding only its title line still loads but reports
        // that it has no data, with the reason in the detail.
        QVERIFY(dlg.UF_LoadFile(inst->file("h.txt")));
        QCOMPARE(ui.shown.last().detail, QStringLiteral("첫번째 줄(타이틀) 외에 자료가 없습니다."));
    }

    // The import grid: its empty state, birthday cells shown whole, and
    // Enter moving on to the next cell, out of an open editor too.
    void importGridLookAndEnter() {
        TScriptedUi ui;
        TdlgAddrImport dlg(dm.get());
        dlg.resize(900, 520);
        dlg.show();
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QTableView* g = dlg.cxgImport;
        // Counts dark pixels in the top 40 pixel rows of the viewport; more than 20 means the
        // empty-list text was drawn.
        auto greyPixels = [g] {
            const QImage shot = g->viewport()->grab().toImage();
            int n = 0;
            for (int y = 0; y < 40 && y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    n += qGray(shot.pixel(x, y)) < 200; // the text, anti-aliased
            return n;
        };
        QVERIFY(greyPixels() > 20); // "<표시할 자료가 없습니다!>"

        QFile out(inst->file("two.txt"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        // A Cp949 file with a title line and two contacts of five fields each; the remaining
        // columns stay empty.
        out.write(Cp949::encode(QStringLiteral("제목\r\n홍길동\t남자\t1985\t12\t25\r\n"
                                               "김영희\t여자\t1990\t3\t7\r\n")));
        out.close();
        QVERIFY(dlg.UF_LoadFile(out.fileName()));
        QCOMPARE(dlg.tblImport->rowCount(), 2);
        // Cells are not elided, and the year, month and day columns are at least as wide as their
        // text plus 6 pixels.
        QCOMPARE(g->textElideMode(), Qt::ElideNone);
        const QFontMetrics fm = g->fontMetrics();
        QVERIFY(g->columnWidth(2) >= fm.horizontalAdvance(QStringLiteral("1985")) + 6);
        for (int c : {3, 4})
            QVERIFY(g->columnWidth(c) >= fm.horizontalAdvance(QStringLiteral("25")) + 6);

        g->setFocus();
        g->setCurrentIndex(dlg.tblImport->index(0, 0));
        // Return moves one cell to the right.
        QTest::keyClick(g, Qt::Key_Return);
        QCOMPARE(g->currentIndex(), dlg.tblImport->index(0, 1));
        g->setCurrentIndex(dlg.tblImport->index(0, 21));
        // Keypad Enter on the last column, 21, wraps to the first cell of the next row.
        QTest::keyClick(g, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(g->currentIndex(), dlg.tblImport->index(1, 0));
        // typed into the year of the second row, then Enter
        g->setCurrentIndex(dlg.tblImport->index(1, 2));
        g->edit(g->currentIndex());
        auto* ed = g->viewport()->findChild<QLineEdit*>();
        QVERIFY(ed);
        ed->setText(QStringLiteral("1991"));
        // Return in an open editor commits 1991 and then moves on to column 3.
        QTest::keyClick(ed, Qt::Key_Return);
        // the editor hands its value over once the key is done
        QTRY_COMPARE(dlg.tblImport->index(1, 2).data().toString(), QStringLiteral("1991"));
        QTRY_COMPARE(g->currentIndex(), dlg.tblImport->index(1, 3));
        QVERIFY(!g->viewport()->findChild<QLineEdit*>() ||
                !g->viewport()->findChild<QLineEdit*>()->isVisible());
        QVERIFY(dlg.isVisible()); // Enter did not close or confirm the dialog
    }

    void printAsksFirst() {
        TScriptedUi ui;
        contact(1, "가");
        auto f = page();
        ui.answerNo();
        f->itmPrint3->trigger();
        // No to the preview question for the phone list prints nothing.
        QCOMPARE(ui.texts(TUiRequest::YesNo),
                 QStringList{"전화번호부 인쇄을(를) 미리보기 하시겠습니까?"});
        // labels to home addresses: this contact has none
        ui.answerYes();
        ui.expectInfo(QStringLiteral("출력할 자료가 없습니다!"));
        // Labels to home addresses find no contact with a home address, and say so.
        f->itmLabel1->trigger();
        QCOMPARE(ui.texts(TUiRequest::Info), QStringList{"출력할 자료가 없습니다!"});
        ui.answerYes();
        // The modal preview is closed at once with 0. pending() being 0 shows that every queued
        // answer was used.
        ui.onModal([](QDialog*) { return 0; });
        f->itmPrint0->trigger();
        QCOMPARE(ui.pending(), 0);
    }

    // Millimetres keep the stored digits; a stored font that is not
    // installed falls back to 굴림체 as drawn here, nothing is added to the list.
    void labelSettingsPrecisionAndFont_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("selected"); // empty: the family drawn for 굴림체
        QTest::addColumn<QString>("written");
        // The family Qt draws for 굴림체, which this test first checks is not installed.
        const QString standIn = QFontInfo(QFont(QStringLiteral("굴림체"))).family();
        // A stored 굴림체 is selected as that drawn family but written back as 굴림체; any other missing
        // font is written back as the drawn family.
        QTest::newRow("substituted default") << "굴림체" << standIn << "굴림체";
        QTest::newRow("missing") << "없는글꼴" << standIn << standIn;
        QTest::newRow("installed") << "NanumGothicCoding"
                                   << "NanumGothicCoding"
                                   << "NanumGothicCoding";
    }
    void labelSettingsPrecisionAndFont() {
        QFETCH(QString, stored);
        QFETCH(QString, selected);
        QFETCH(QString, written);
        QVERIFY(!QFontDatabase::families().contains(QStringLiteral("굴림체")));
        TScriptedUi ui;
        TDMSettings s;
        s.LabelHeight = 34.625;
        s.LeftMargin = 7.25;
        s.FontName = stored;
        QVERIFY(s.UF_Write(UF_UserIniPath()));
        TdlgDMSetup dlg;
        dlg.show();
        // Texts are compared in the dialog's locale: 34.625 keeps three decimals and 7.25 two, as
        // stored, and the width, not stored, shows 210.
        const QLocale l = dlg.edLabelHeight->locale();
        QCOMPARE(dlg.edLabelHeight->value(), 34.625);
        QCOMPARE(dlg.edLabelHeight->text(), l.toString(34.625, 'f', 3));
        QCOMPARE(dlg.edLeft->text(), l.toString(7.25, 'f', 2));
        QCOMPARE(dlg.edWidth->text(), QStringLiteral("210"));
        // The font list holds the installed families only, so a missing stored font is not added
        // to it.
        QCOMPARE(dlg.cbxFontName->count(), QFontDatabase::families().size());
        QCOMPARE(dlg.cbxFontName->findText(stored) >= 0,
                 QFontDatabase::families().contains(stored));
        QCOMPARE(dlg.cbxFontName->currentText(), selected);
        ui.expectInfo(QStringLiteral("DM 용지 설정값이 저장되었습니다!"));
        dlg.btnOKClick();
        const TDMSettings back = TDMSettings::UF_Read(UF_UserIniPath());
        QCOMPARE(back.LabelHeight, 34.625);
        QCOMPARE(back.LeftMargin, 7.25);
        QCOMPARE(back.Width, 210.0);
        QCOMPARE(back.FontName, written);
    }

    void labelSettingsDialog() {
        TScriptedUi ui;
        TDMSettings s;
        s.FontSize = 14;
        s.Columns = 3;
        QVERIFY(s.UF_Write(UF_UserIniPath()));
        TdlgDMSetup dlg;
        dlg.show();
        QCOMPARE(dlg.cbxFontSize->currentText(), QStringLiteral("14"));
        QCOMPARE(dlg.edColumns->value(), 3);
        // The title shows 님 when none was written.
        QCOMPARE(dlg.edTitle->text(), QStringLiteral("님"));
        dlg.edLabelHeight->setValue(35.5);
        // An empty title is written as empty and is not replaced by 님.
        dlg.edTitle->setText(QString());
        ui.expectInfo(QStringLiteral("DM 용지 설정값이 저장되었습니다!"));
        dlg.btnOKClick();
        QCOMPARE(ui.texts(TUiRequest::Info), QStringList{"DM 용지 설정값이 저장되었습니다!"});
        const TDMSettings back = TDMSettings::UF_Read(UF_UserIniPath());
        QCOMPARE(back.LabelHeight, 35.5);
        QCOMPARE(back.Title, QString());
        QCOMPARE(back.FontSize, 14);
    }
};

QTEST_MAIN(TestAddrFrm)
#include "test_addrfrm.moc"
