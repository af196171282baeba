/*
 * Tests the picture viewer dialog and the free functions it relies on. Pure calculations (fit,
 * drag, file name, print rectangle) are checked from data rows. The rest each open a viewer with
 * `openViewer`, drive it through its actions, keys and mouse, and read the results back.
 * `TScriptedUi` scripts the answers to file choosers and questions and records what the dialog
 * asks. Tests store the viewer in the guarded `dlg` pointer so that `cleanup` can free whatever a
 * test leaves open, and `unreadablePicture` and `closing` can see whether the viewer freed itself.
 */
#include "core/PicDlg.h"
#include "core/lib/LarkLib.h"
#include "tests/common/ScriptedUi.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QPointer>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

// Lets `TPicFit` be stored in a data column and fetched with `QFETCH` in `fit`.
Q_DECLARE_METATYPE(TPicFit)

namespace {
// A white picture with a red top-left corner, so turns can be told apart.
QByteArray jpeg(int w, int h) {
    // The red block is a fifth of each side, so any quarter turn moves it to a different corner
    // that `redCorner` can detect.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int y = 0; y < h / 5; ++y)
        for (int x = 0; x < w / 5; ++x)
            img.setPixel(x, y, qRgb(255, 0, 0));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // Quality 95 keeps the colours close enough to pure red and white that the thresholds in
    // `isRed` still hold after JPEG compression.
    img.save(&buf, "JPG", 95);
    return bytes;
}

bool isRed(QRgb c) {
    // Loose limits rather than exact equality, because decoded JPEG pixels drift a little from the
    // colour that was saved.
    return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}

// Which corner of the shown picture is red: 0 top-left, then clockwise.
int redCorner(const QImage& img) {
    // Samples two pixels in from each edge, away from the very border where compression blurs
    // colours most.
    const int w = img.width() - 3, h = img.height() - 3;
    const QPoint corners[] = {{2, 2}, {w, 2}, {w, h}, {2, h}};
    int found = -1;
    for (int i = 0; i < 4; ++i)
        if (isRed(img.pixel(corners[i]))) found = found < 0 ? i : 9;
    return found;
}

// Opens a viewer the way the programs do: created, given the bytes, shown.
TdlgPic* openViewer(const QByteArray& AJpg) {
    // Errors on unreadable bytes are raised inside `ShowModeless`, so a `TScriptedUi` must exist
    // before this call for them to be recorded.
    auto* dlg = new TdlgPic;
    dlg->d_Jpg = AJpg;
    dlg->ShowModeless();
    return dlg;
}

QByteArray readFile(const QString& AName) {
    QFile f(AName);
    // A missing or unreadable file yields an empty array, which then simply fails the byte
    // comparison.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestPicDlg : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    // A `QPointer` becomes null once the viewer deletes itself, so tests can check for
    // self-deletion and `cleanup` never frees it twice.
    QPointer<TdlgPic> dlg;

    // The primary screen's area without task bars. The viewer is expected to open at its top-left
    // corner and never grow past it.
    QRect workArea() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

private slots:
    void initTestCase() { G_AppTitle = QStringLiteral("Larkspur8"); }
    void cleanup() {
        // Deleting through a null pointer does nothing, which covers tests where the viewer
        // already freed itself.
        delete dlg.data();
        // Runs pending `deleteLater` calls now, so no viewer outlives its test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Each row: picture, room for the window's inside, bar extent; the fit.
    void fit_data() {
        QTest::addColumn<QSize>("pic");
        QTest::addColumn<QSize>("room");
        QTest::addColumn<TPicFit>("fit");
        const QSize room(1000, 700);
        QTest::newRow("small: exactly around it")
            << QSize(300, 200) << room << TPicFit{{300, 200}, false, false};
        QTest::newRow("fills the room exactly")
            << QSize(1000, 700) << room << TPicFit{{1000, 700}, false, false};
        QTest::newRow("too large both ways")
            << QSize(3000, 2000) << room << TPicFit{{1000, 700}, true, true};
        QTest::newRow("too high: one bar wider")
            << QSize(600, 900) << room << TPicFit{{616, 700}, false, true};
        QTest::newRow("too wide: one bar higher")
            << QSize(1500, 400) << room << TPicFit{{1000, 416}, true, false};
        QTest::newRow("too high, no room for the bar")
            << QSize(990, 900) << room << TPicFit{{990, 700}, true, true};
        QTest::newRow("too wide, just room for the bar")
            << QSize(1500, 684) << room << TPicFit{{1000, 700}, true, false};
    }
    void fit() {
        QFETCH(QSize, pic);
        QFETCH(QSize, room);
        QFETCH(TPicFit, fit);
        // 16 is the scroll bar extent; `largePictureScrollsWithinItsEdges` checks that the shown
        // bar has this height.
        const TPicFit got = UF_FitPic(pic, room, 16);
        QCOMPARE(got.Client, fit.Client);
        QCOMPARE(got.HBar, fit.HBar);
        QCOMPARE(got.VBar, fit.VBar);
    }

    void dragStopsAtTheEdges_data() {
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("now");
        QTest::addColumn<int>("result");
        // The result is `pos` plus (`last` minus `now`), clamped to 0..400. Here 100 + (50 − 20) =
        // 130. In the edge rows, 10 − 30 = −20 becomes 0, and 390 + 30 = 420 becomes 400.
        QTest::newRow("drag left shows more right") << 100 << 50 << 20 << 130;
        QTest::newRow("drag right shows more left") << 100 << 20 << 50 << 70;
        QTest::newRow("stops at the left edge") << 10 << 20 << 50 << 0;
        QTest::newRow("stops at the right edge") << 390 << 50 << 20 << 400;
    }
    void dragStopsAtTheEdges() {
        QFETCH(int, pos);
        QFETCH(int, last);
        QFETCH(int, now);
        QFETCH(int, result);
        QCOMPARE(UF_DragScroll(pos, last, now, 400), result);
    }

    void jpgFileName_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("saved");
        QTest::newRow("png") << "/a/photo.png"
                             << "/a/photo.jpg";
        QTest::newRow("no extension") << "/a/photo"
                                      << "/a/photo.jpg";
        QTest::newRow("upper-case JPG kept") << "/a/photo.JPG"
                                             << "/a/photo.JPG";
        QTest::newRow("jpeg") << "/a/photo.jpeg"
                              << "/a/photo.jpg";
        QTest::newRow("dot in the folder only") << "/a.b/photo"
                                                << "/a.b/photo.jpg";
        QTest::newRow("two dots") << QStringLiteral("/a/여행.2013.bmp")
                                  << QStringLiteral("/a/여행.2013.jpg");
    }
    void jpgFileName() {
        QFETCH(QString, chosen);
        QFETCH(QString, saved);
        QCOMPARE(UF_JpgFileName(chosen), saved);
    }

    void printRect_data() {
        QTest::addColumn<QSize>("page");
        QTest::addColumn<QSize>("pic");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("small picture grows, proportions kept")
            << QSize(1000, 800) << QSize(300, 200) << QRect(0, 67, 1000, 666);
        QTest::newRow("large picture shrinks onto the page")
            << QSize(1000, 800) << QSize(4000, 4000) << QRect(100, 0, 800, 800);
        QTest::newRow("same shape fills the page")
            << QSize(1000, 800) << QSize(500, 400) << QRect(0, 0, 1000, 800);
    }
    void printRect() {
        QFETCH(QSize, page);
        QFETCH(QSize, pic);
        QFETCH(QRect, rect);
        QCOMPARE(UF_PrintRect(page, pic), rect);
    }

    void smallPictureOpensAroundIt() {
        dlg = openViewer(jpeg(300, 200));
        QVERIFY(dlg->isVisible());
        // The window is exactly the picture's size, with no frame padding added, because no scroll
        // bars are needed.
        QCOMPARE(dlg->size(), QSize(300, 200));
        QCOMPARE(dlg->imgPic->viewport()->size(), QSize(300, 200));
        QVERIFY(!dlg->imgPic->horizontalScrollBar()->isVisible());
        QVERIFY(!dlg->imgPic->verticalScrollBar()->isVisible());
        QCOMPARE(dlg->pos(), workArea().topLeft());
        QVERIFY(dlg->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!dlg->isModal());
    }

    void largePictureScrollsWithinItsEdges() {
        const QSize area = workArea().size();
        // Larger than the work area both ways, so the window must stop at the work area and show
        // both bars.
        const QSize pic(area.width() + 400, area.height() + 300);
        dlg = openViewer(jpeg(pic.width(), pic.height()));
        QCOMPARE(dlg->frameGeometry().size(), area);
        QScrollBar* h = dlg->imgPic->horizontalScrollBar();
        QScrollBar* v = dlg->imgPic->verticalScrollBar();
        QVERIFY(h->isVisible() && v->isVisible());
        QCOMPARE(h->sizeHint().height(), 16);
        // The horizontal range is exactly the hidden part of the picture, so scrolling cannot run
        // past its right edge.
        QCOMPARE(h->maximum(), pic.width() - dlg->imgPic->viewport()->width());
        QWidget* vp = dlg->imgPic->viewport();
        // Press and move in viewport coordinates. Moving 50 left and 30 up scrolls right by 50 and
        // down by 30, as in `dragStopsAtTheEdges`.
        QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(200, 200));
        QTest::mouseMove(vp, QPoint(150, 170));
        QCOMPARE(h->value(), 50);
        QCOMPARE(v->value(), 30);
        // far past the bottom-right corner, then back past the top-left
        QTest::mouseMove(vp, QPoint(-5000, -5000));
        QCOMPARE(h->value(), h->maximum());
        QCOMPARE(v->value(), v->maximum());
        QTest::mouseMove(vp, QPoint(5000, 5000));
        QCOMPARE(h->value(), 0);
        QCOMPARE(v->value(), 0);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(5000, 5000));
        // After the release, moving no longer scrolls, so dragging needs the button held.
        QTest::mouseMove(vp, QPoint(100, 100));
        QCOMPARE(h->value(), 0);
    }

    // Each row: the turn, how many times; the red corner and whether width and height swap.
    void rotations_data() {
        QTest::addColumn<bool>("right");
        QTest::addColumn<int>("times");
        QTest::addColumn<int>("corner");
        // The corner numbers follow `redCorner`, so a right turn moves the red block from top-left
        // (0) to top-right (1).
        QTest::newRow("right once") << true << 1 << 1;
        QTest::newRow("right twice") << true << 2 << 2;
        QTest::newRow("right three times") << true << 3 << 3;
        QTest::newRow("right four times") << true << 4 << 0;
        QTest::newRow("left once") << false << 1 << 3;
        QTest::newRow("left four times") << false << 4 << 0;
    }
    void rotations() {
        QFETCH(bool, right);
        QFETCH(int, times);
        QFETCH(int, corner);
        dlg = openViewer(jpeg(300, 200));
        const QImage start = dlg->d_Pic;
        QCOMPARE(redCorner(start), 0);
        for (int i = 0; i < times; ++i)
            (right ? dlg->itmRotateRight : dlg->itmRotateLeft)->trigger();
        QCOMPARE(redCorner(dlg->d_Pic), corner);
        // Odd turn counts swap the 300×200 picture to 200×300, and the window must follow the
        // turned size.
        const QSize expected = times % 2 ? QSize(200, 300) : QSize(300, 200);
        QCOMPARE(dlg->d_Pic.size(), expected);
        QCOMPARE(dlg->size(), expected);
        // Four quarter turns must give back the identical image, pixel for pixel, not merely the
        // same corner.
        if (times == 4) QVERIFY(dlg->d_Pic == start);
    }

    // Each row: the name chosen, an old file there first, the answer to the
    // overwrite question; the file written (empty: none) and the messages.
    void save_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("written");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("info");
        const QString saved = QStringLiteral("저장 되었습니다!");
        QTest::newRow("png becomes jpg") << "a.png" << false << 0 << "a.jpg" << 0 << saved;
        QTest::newRow("no extension") << "b" << false << 0 << "b.jpg" << 0 << saved;
        QTest::newRow("overwrite: yes") << "c.jpg" << true << 6 << "c.jpg" << 1 << saved;
        QTest::newRow("overwrite: no") << "d.jpg" << true << 7 << "" << 1 << "";
        // An empty choice stands for a cancelled file chooser: nothing is written and nothing is
        // reported.
        QTest::newRow("cancelled") << "" << false << 0 << "" << 0 << "";
    }
    void save() {
        QFETCH(QString, chosen);
        QFETCH(bool, existing);
        QFETCH(int, answer);
        QFETCH(QString, written);
        QFETCH(int, questions);
        QFETCH(QString, info);
        // One folder per data row, so files left by one row cannot trigger the overwrite question
        // in another.
        const QString dir = tmp.path() + QStringLiteral("/%1/").arg(QTest::currentDataTag());
        QVERIFY(QDir().mkpath(dir));
        // The `x` only gives the cancelled row a path; with `existing` false it is never created.
        const QString target = dir + UF_JpgFileName(chosen.isEmpty() ? "x" : chosen);
        if (existing) {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        const QByteArray bytes = jpeg(300, 200);
        dlg = openViewer(bytes);
        // Turning before saving checks that the save writes the original bytes received, not the
        // rotated display.
        dlg->itmRotateRight->trigger(); // what is shown turned; the file is not
        TScriptedUi ui;
        ui.chooseSaveFile(chosen.isEmpty() ? QString() : dir + chosen);
        // Only the rows that expect the overwrite question script an answer to it.
        if (answer) ui.answer(TUiRequest::YesNo, TScriptedUi::code(answer));
        dlg->itmSave->trigger();
        QCOMPARE(ui.texts(TUiRequest::YesNo).size(), questions);
        if (questions)
            QCOMPARE(ui.texts(TUiRequest::YesNo).first(),
                     QStringLiteral("같은 이름의 파일이 이미 존재합니다.\r\n"
                                    "기존 파일을 삭제하고 저장하시겠습니까?"));
        QCOMPARE(ui.texts(TUiRequest::Info).join(""), info);
        QVERIFY(ui.texts(TUiRequest::Error).isEmpty());
        QVERIFY(ui.unexpected.isEmpty());
        // A byte-for-byte match shows the saved file is the JPEG as given, not re-encoded and not
        // turned.
        if (!written.isEmpty()) QCOMPARE(readFile(dir + written), bytes);
        // Answering no to the overwrite question must leave the old file's contents in place.
        if (existing && written.isEmpty()) QCOMPARE(readFile(target), QByteArray("old"));
        // nothing but the chosen file, under the .jpg name
        const qsizetype files = QDir(dir).entryList(QDir::Files).size();
        // The folder holds at most one file, so no second file under the chosen name (such as the
        // `.png`) was written beside the `.jpg`.
        QCOMPARE(files, qsizetype(existing || !written.isEmpty()));
        // The save chooser is expected to offer `jpg` as the default extension.
        QCOMPARE(ui.shown.first().defaultExt, QStringLiteral("jpg"));
    }

    void saveIntoMissingFolderSaysSo() {
        dlg = openViewer(jpeg(300, 200));
        TScriptedUi ui;
        ui.chooseSaveFile(tmp.path() + QStringLiteral("/no/such/folder/x.jpg"));
        dlg->itmSave->trigger();
        QCOMPARE(ui.texts(TUiRequest::Error),
                 QStringList{QStringLiteral("처리도중 오류가 발생하였습니다!")});
        QVERIFY(ui.texts(TUiRequest::Info).isEmpty());
        // A failed save reports an error but leaves the viewer open.
        QVERIFY(dlg->isVisible());
    }

    // Each row: turns before printing; whether the page is landscape.
    void printsToPdf_data() {
        QTest::addColumn<int>("turns");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("wider than high") << 0 << true;
        QTest::newRow("turned: higher than wide") << 1 << false;
    }
    void printsToPdf() {
        QFETCH(int, turns);
        QFETCH(bool, landscape);
        dlg = openViewer(jpeg(300, 200));
        for (int i = 0; i < turns; ++i)
            dlg->itmRotateRight->trigger();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = tmp.path() + QStringLiteral("/print%1.pdf").arg(turns);
        printer.setOutputFileName(pdf);
        // Points the dialog at this PDF printer, so printing runs without a real print dialog or
        // device.
        dlg->d_Printer = &printer;
        TScriptedUi ui;
        ui.answerYes();
        // Ctrl+P on the picture area asks for confirmation, and a yes answer starts printing.
        QTest::keyClick(dlg->imgPic, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(ui.texts(TUiRequest::YesNo), QStringList{QStringLiteral("인쇄하시겠습니까?")});
        QCOMPARE(ui.shown.first().caption, G_AppTitle);
        QVERIFY(ui.texts(TUiRequest::Error).isEmpty());
        const QByteArray out = readFile(pdf);
        QVERIFY(out.startsWith("%PDF"));
        const QRegularExpressionMatch box =
            QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"))
                .match(QString::fromLatin1(out));
        QVERIFY(box.hasMatch());
        // The page width and height are read from the PDF's media box. Wider than high means the
        // viewer chose landscape to suit the picture's shape at the time of printing.
        QCOMPARE(box.captured(1).toDouble() > box.captured(2).toDouble(), landscape);
    }

    void printRefusedPrintsNothing() {
        dlg = openViewer(jpeg(300, 200));
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = tmp.path() + QStringLiteral("/refused.pdf");
        printer.setOutputFileName(pdf);
        dlg->d_Printer = &printer;
        TScriptedUi ui;
        ui.answerNo();
        QTest::keyClick(dlg->imgPic, Qt::Key_P, Qt::ControlModifier);
        // Answering no must create no output file at all.
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(ui.unexpected.isEmpty());
    }

    void printToUnwritablePdfSaysSo() {
        dlg = openViewer(jpeg(300, 200));
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(tmp.path() + QStringLiteral("/no/such/folder/x.pdf"));
        dlg->d_Printer = &printer;
        TScriptedUi ui;
        ui.answerYes();
        // The printer cannot open a file in a missing folder, so the viewer must report the error
        // and stay open.
        QTest::keyClick(dlg->imgPic, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(ui.texts(TUiRequest::Error),
                 QStringList{QStringLiteral("처리도중 오류가 발생하였습니다!")});
        QVERIFY(dlg->isVisible());
    }

    // Each row: bytes that are no JPEG picture; a message, no viewer, no crash.
    void unreadablePicture_data() {
        QTest::addColumn<QByteArray>("bytes");
        QImage png(20, 20, QImage::Format_RGB32);
        png.fill(Qt::blue);
        QByteArray pngBytes;
        QBuffer buf(&pngBytes);
        buf.open(QIODevice::WriteOnly);
        png.save(&buf, "PNG");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not a picture") << QByteArray("this is no picture at all");
        // Only the first 30 bytes: a valid JPEG start with no picture data behind it.
        QTest::newRow("cut after the header") << jpeg(300, 200).left(30);
        // A well-formed PNG must still be refused, so the viewer accepts JPEG data only.
        QTest::newRow("another format") << pngBytes;
    }
    void unreadablePicture() {
        QFETCH(QByteArray, bytes);
        TScriptedUi ui;
        dlg = openViewer(bytes);
        QCOMPARE(ui.texts(TUiRequest::Error),
                 QStringList{QStringLiteral("사진을 표시할 수 없습니다!\r\n"
                                            "파일이 손상되었거나 JPEG 형식이 아닙니다.")});
        // The viewer frees itself with a deferred delete after the message; flushing those deletes
        // lets the null check see it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(dlg.isNull());
    }

    // Each row: a way to close the viewer; closing frees it.
    void closing_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("double-click") << 0;
        QTest::newRow("Esc") << 1;
        QTest::newRow("Alt+X") << 2;
        QTest::newRow("Shift+Esc does not close") << 3;
    }
    void closing() {
        QFETCH(int, how);
        dlg = openViewer(jpeg(300, 200));
        if (how == 0) QTest::mouseDClick(dlg->imgPic->viewport(), Qt::LeftButton);
        if (how == 1) QTest::keyClick(dlg->imgPic, Qt::Key_Escape);
        if (how == 2) QTest::keyClick(dlg->imgPic, Qt::Key_X, Qt::AltModifier);
        // Shift+Esc is the negative case: Esc with a modifier must not close the viewer.
        if (how == 3) QTest::keyClick(dlg->imgPic, Qt::Key_Escape, Qt::ShiftModifier);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Closing must also free the viewer, which the guarded pointer shows by turning null.
        QCOMPARE(dlg.isNull(), how != 3);
    }
};

QTEST_MAIN(TestPicDlg)
#include "test_picdlg.moc"
