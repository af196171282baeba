/*
 * Tests the board calendar's wallpaper and print pictures, the settings window that shapes them,
 * and the commands that write, install or print them. Settings live in the user ini file under
 * kSection. storedKeys and store read and write that section directly, so tests can prepare or
 * check what the window and the picture functions use. fillBoard puts the same May 2013 content on
 * any board, and cellInPicture finds a day's cell through the settings form so its pixels can be
 * checked. The desktop setter and modal dialogs are replaced by lambdas and TScriptedUi, and init
 * and cleanup open and close the database around each test.
 */
#include "calendar/QelCalendar.h"
#include "calendar/WallSize.h"
#include "core/grid/ColorBox.h"
#include "core/lib/IniFile.h"
#include "core/lib/LarkLib.h"
#include "reports/QrptWall.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace {
// ini section holding the wallpaper settings read by both the window and the picture functions.
const QString kSection = QStringLiteral("TdlgSetWallSize");
// The question UP_SetWallpaper asks before doing anything.
const QString kAsk = QStringLiteral("일별일정/기념일을 바탕화면으로 등록하시겠습니까?");
const QDate kSelected(2013, 5, 15);
const QDate kRedDay(2013, 5, 20);

// A board calendar showing May 2013: a red day, today on the selected day
// (also red), texts on both.
void fillBoard(TQelCalendar& ACal, bool ATodayFlagged) {
    // A fixed size, month and content mean two boards filled alike give pictures that can be
    // compared pixel for pixel.
    ACal.resize(900, 600);
    ACal.SetYear(2013);
    ACal.SetMonth(5);
    ACal.SetVisibleLunar(true);
    ACal.ClearText();
    ACal.SetText(kSelected, QStringLiteral("+생일"), QString(), QStringLiteral("회의"),
                 ATodayFlagged, false, true, false, false, Qt::red);
    ACal.SetText(kRedDay, QString(), QString(), QStringLiteral("치과"), false, false, false, false,
                 false, Qt::red);
    // Going to kSelected makes it the selected day whose cell is expected white.
    ACal.GoToDate(kSelected);
}

// Where a day's cell lies in the wallpaper picture of the default settings.
QRect cellInPicture(const TQelCalendar& ABoard, const QDate& ADate) {
    TdlgSetWallSize form;
    // The form takes the board's look and month and is laid out with the setup box hidden; its
    // calendar's position is then used as the picture's.
    form.GBoxSetup->hide();
    form.UP_CopyLook(&ABoard);
    form.UP_CopyMonth(&ABoard);
    form.UF_Picture(); // lays the form out
    // Cell index from the form's first shown date. A date 17 days after it lies in column 17 % 7 =
    // 3 and row 17 / 7 + 1 = 3, with rows counted from 1 for the first week.
    const int i = int(form.qelCalCont->StartDate().daysTo(ADate));
    return form.qelCalCont->CellRect(i % 7, i / 7 + 1)
        .translated(form.qelCalCont->mapTo(&form, QPoint()));
}

int countColor(const QImage& AImage, const QRect& ARect, const QColor& AColor) {
    int n = 0;
    // QRect's right and bottom are inclusive, so all width × height pixels are counted.
    for (int y = ARect.top(); y <= ARect.bottom(); ++y)
        for (int x = ARect.left(); x <= ARect.right(); ++x)
            n += AImage.pixelColor(x, y) == AColor;
    return n;
}

void pick(TColorBox* ABox, int AValue) {
    // The value is chosen in the popup and confirmed with Return, as a user would, so the box
    // reacts as to a real choice.
    ABox->showPopup();
    QAbstractItemView* v = ABox->view();
    v->setCurrentIndex(v->model()->index(ABox->findData(AValue), 0));
    QTest::keyClick(v, Qt::Key_Return);
}

// Builds the result a fake desktop setter hands back.
TWallpaperResult setterResult(TDesktopKind AKind, bool AOk, const QString& AError = {}) {
    TWallpaperResult r;
    r.Kind = AKind;
    r.Ok = AOk;
    r.Error = AError;
    return r;
}
} // namespace

class TestWall : public QObject, public TDbFixture {
    Q_OBJECT

    QStringList storedKeys() {
        // Lists the section's keys in stored order as key=value, so one comparison checks both
        // order and values.
        const TIniFile ini(UF_UserIniPath());
        QStringList out;
        for (const QString& k : ini.ReadSection(kSection))
            out << k + u'=' + ini.ReadString(kSection, k, QString());
        return out;
    }
    void store(const QString& AKey, const QString& AValue) {
        TIniFile ini(UF_UserIniPath());
        QVERIFY(ini.WriteString(kSection, AKey, AValue));
    }

private slots:
    // Each test gets a freshly opened database, closed again in cleanup.
    void init() { UP_OpenDb(); }
    void cleanup() { UP_CloseDb(); }

    // Default settings: 1024 x 732, black around the calendar, the white title
    // on top; today is not emphasised and the selected day is white.
    void defaultPicture() {
        TQelCalendar board;
        fillBoard(board, true);
        const QImage pic = UF_WallPicture(&board);
        QCOMPARE(pic.size(), QSize(1024, 732));
        // Corners two pixels in show the background, black by default.
        QCOMPARE(pic.pixelColor(2, 2), QColor(Qt::black));
        QCOMPARE(pic.pixelColor(1021, 729), QColor(Qt::black));
        // the title " 2013년 5월" in white, 21 pixels high below the border
        QVERIFY(countColor(pic, QRect(5, 5, 300, 21), Qt::white) > 50);
        QCOMPARE(countColor(pic, QRect(400, 5, 600, 21), Qt::white), 0);

        // Both cells must lie below the title band, which ends at 5 + 21 = 26.
        const QRect selected = cellInPicture(board, kSelected);
        const QRect red = cellInPicture(board, kRedDay);
        QVERIFY(selected.top() > 26 && selected.bottom() < 732);
        // Three pixels inside each cell's bottom-right corner: white for the selected day even
        // though it is red, red for the other red day.
        QCOMPARE(pic.pixelColor(selected.bottomRight() - QPoint(3, 3)), QColor(Qt::white));
        QCOMPARE(pic.pixelColor(red.bottomRight() - QPoint(3, 3)), QColor(Qt::red));

        TQelCalendar notToday;
        fillBoard(notToday, false);
        // A board whose today flag is off gives the same picture, so today leaves no mark.
        QCOMPARE(UF_WallPicture(&notToday), pic);
        if (qEnvironmentVariableIsSet("LARK_KEEP_PICTURES"))
            pic.save(QStringLiteral("/tmp/wall_default.png"));
    }

    // Stored colours and size change the picture; "Maximized" gives the
    // screen's size with the calendar over the work area.
    void storedSettings() {
        // The stored size and colour override the defaults of 1024 x 732 and black.
        store(QStringLiteral("Width"), QStringLiteral("800"));
        store(QStringLiteral("Height"), QStringLiteral("600"));
        store(QStringLiteral("BGColor"), QString::number(UF_ColorToInt(Qt::blue)));
        TQelCalendar board;
        fillBoard(board, false);
        QImage pic = UF_WallPicture(&board);
        QCOMPARE(pic.size(), QSize(800, 600));
        QCOMPARE(pic.pixelColor(2, 2), QColor(Qt::blue));

        // With Maximized set, the stored Width and Height give way to the screen's size.
        store(QStringLiteral("Maximized"), QStringLiteral("1"));
        pic = UF_WallPicture(&board);
        const QScreen* s = QGuiApplication::primaryScreen();
        QCOMPARE(pic.size(), s->geometry().size());
        const QRect work = s->availableGeometry();
        // The background shows 2 pixels inside the work area's corners, but 7 pixels in from the
        // far corner the calendar is drawn, so it reaches into that gap.
        QCOMPARE(pic.pixelColor(work.topLeft() + QPoint(2, 2)), QColor(Qt::blue));
        // the calendar reaches the work area's far corner
        QCOMPARE(pic.pixelColor(work.bottomRight() - QPoint(2, 2)), QColor(Qt::blue));
        QVERIFY(pic.pixelColor(work.bottomRight() - QPoint(7, 7)) != QColor(Qt::blue));
    }

    // OK stores the window's size, colours and title size; cancel stores
    // nothing; a maximised window keeps the stored position and size.
    void settingsWindow_data() {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("maximise");
        QTest::addColumn<QStringList>("expected");
        // Colours are stored as their UF_ColorToInt numbers.
        const QString red = QString::number(UF_ColorToInt(Qt::red));
        const QString yellow = QString::number(UF_ColorToInt(Qt::yellow));
        // Expected lines in stored order. A maximised window writes no position or size, and
        // cancel writes nothing.
        QTest::newRow("ok")
            << true << false
            << QStringList{"Top=0",       "Left=0",         "Height=650",          "Width=900",
                           "Maximized=0", "BGColor=" + red, "FontColor=" + yellow, "FontSize=24"};
        QTest::newRow("maximised")
            << true << true
            << QStringList{"Maximized=1", "BGColor=" + red, "FontColor=" + yellow, "FontSize=24"};
        QTest::newRow("cancel") << false << false << QStringList{};
    }
    void settingsWindow() {
        QFETCH(bool, ok);
        QFETCH(bool, maximise);
        QFETCH(QStringList, expected);
        TQelCalendar board;
        fillBoard(board, false);
        TScriptedUi ui;
        TdlgSetWallSize dlg;
        dlg.UP_CopyLook(&board);
        QColor formColor, titleColor;
        int titleSize = 0;
        // Runs while the dialog is modal: it sets the size and choices, records what the window
        // shows at that moment, then closes with OK or Cancel.
        ui.onModal([&](QDialog*) {
            dlg.move(0, 0);
            if (maximise)
                dlg.setWindowState(Qt::WindowMaximized);
            else
                dlg.resize(900, 650);
            pick(dlg.cbxBGColor, UF_ColorToInt(Qt::red));
            pick(dlg.cbxFontColor, UF_ColorToInt(Qt::yellow));
            dlg.cbxFontSize->setCurrentIndex(dlg.cbxFontSize->findText(QStringLiteral("24")));
            // Read before closing, to prove each choice was applied at once rather than only on
            // OK.
            formColor = dlg.FormColor();
            titleColor = dlg.lbTitle->palette().color(QPalette::WindowText);
            titleSize = dlg.lbTitle->font().pointSize();
            (ok ? dlg.btnOK : dlg.btnCancel)->click();
            return dlg.result();
        });
        // Only OK confirms the save with a message.
        if (ok) ui.expectInfo(QStringLiteral("설정값이 저장되었습니다!"));
        UF_ExecModal(&dlg);
        // the window showed each choice at once
        QCOMPARE(formColor, QColor(Qt::red));
        QCOMPARE(titleColor, QColor(Qt::yellow));
        QCOMPARE(titleSize, 24);
        if (maximise) store(QStringLiteral("Dummy"), QStringLiteral("x")); // section order kept
        QStringList keys = storedKeys();
        keys.removeAll(QStringLiteral("Dummy=x"));
        QCOMPARE(keys, expected);
        QCOMPARE(ui.texts(TUiRequest::Info),
                 ok ? QStringList{QStringLiteral("설정값이 저장되었습니다!")} : QStringList{});

        // the next opening starts from what was stored
        TdlgSetWallSize again;
        QCOMPARE(again.r_IsMaximized, maximise);
        QCOMPARE(again.FormColor(), ok ? QColor(Qt::red) : QColor(Qt::black));
        QCOMPARE(again.cbxFontSize->currentText(),
                 ok ? QStringLiteral("24") : QStringLiteral("16"));
    }

    // The board command: asks, writes wallpaper.bmp, hands it to the desktop
    // and says where the picture is when the desktop cannot take it.
    void wallpaperCommand() {
        TQelCalendar board;
        fillBoard(board, false);
        // The picture goes to wallpaper.bmp in G_AppPath.
        const QString file = G_AppPath + QStringLiteral("wallpaper.bmp");
        {
            TScriptedUi ui;
            // Answering No returns false before anything is written or the setter is called.
            ui.answerNo();
            QVERIFY(!UP_SetWallpaper(nullptr, &board, [](const QString&) {
                QTest::qFail("the desktop was changed", __FILE__, __LINE__);
                return TWallpaperResult();
            }));
            QVERIFY(!QFile::exists(file));
        }
        {
            TScriptedUi ui;
            // A setter reporting no known desktop makes the command tell where the file is instead
            // of showing an error.
            ui.answerYes();
            ui.expectInfo(QDir::toNativeSeparators(file));
            QString given;
            QVERIFY(UP_SetWallpaper(nullptr, &board, [&](const QString& f) {
                given = f;
                return setterResult(TDesktopKind::None, false);
            }));
            QCOMPARE(given, file);
            QImage written(file, "BMP");
            QCOMPARE(written.size(), QSize(1024, 732));
            // Both are converted to RGB32, since a BMP may load in another pixel format.
            QCOMPARE(written.convertToFormat(QImage::Format_RGB32),
                     UF_WallPicture(&board).convertToFormat(QImage::Format_RGB32));
            QCOMPARE(ui.texts(TUiRequest::YesNo), QStringList{kAsk});
            const QStringList info = ui.texts(TUiRequest::Info);
            QCOMPARE(info.size(), 1);
            QVERIFY(info[0].endsWith(QDir::toNativeSeparators(file)));
        }
        {
            TScriptedUi ui;
            ui.answerYes();
            // A failing setter is reported with its own text as the message detail. The command
            // still returns true once the file is written.
            ui.expectError(QStringLiteral("gsettings (1): no"));
            QVERIFY(UP_SetWallpaper(nullptr, &board, [](const QString&) {
                return setterResult(TDesktopKind::Gnome, false,
                                    QStringLiteral("gsettings (1): no"));
            }));
            QCOMPARE(ui.shown.last().kind, TUiRequest::Error);
            QCOMPARE(ui.shown.last().detail, QStringLiteral("gsettings (1): no"));
        }
        {
            TScriptedUi ui;
            ui.answerYes();
            // A successful setter shows nothing after the question.
            QVERIFY(UP_SetWallpaper(nullptr, &board, [](const QString&) {
                return setterResult(TDesktopKind::Gnome, true);
            }));
            QCOMPARE(ui.shown.size(), 1); // only the question
        }
    }

    // A picture that cannot be written is reported and the old one stays.
    void unwritableWallpaper() {
        TQelCalendar board;
        fillBoard(board, false);
        // A folder named wallpaper.bmp makes writing the file fail.
        QVERIFY(QDir(G_AppPath).mkdir(QStringLiteral("wallpaper.bmp")));
        TScriptedUi ui;
        ui.answerYes();
        ui.expectError();
        // The write fails, so the command returns false with the save error and never calls the
        // setter.
        QVERIFY(!UP_SetWallpaper(nullptr, &board, [](const QString&) {
            QTest::qFail("the desktop was changed", __FILE__, __LINE__);
            return TWallpaperResult();
        }));
        QCOMPARE(ui.texts(TUiRequest::Error), QStringList{C_SaveErrText});
        // The existing folder is left in place.
        QVERIFY(QFileInfo(G_AppPath + QStringLiteral("wallpaper.bmp")).isDir());
    }

    // The print: 1754 x 1240 on white with the black title, over one
    // landscape sheet.
    void calendarPrint() {
        TQelCalendar board;
        fillBoard(board, true);
        const QImage pic = UF_WallPrintPicture(&board);
        QCOMPARE(pic.size(), QSize(1754, 1240));
        QCOMPARE(pic.pixelColor(2, 2), QColor(Qt::white));
        QCOMPARE(pic.pixelColor(1750, 1236), QColor(Qt::white));
        // The title is black at the top left, inside the white border.
        QVERIFY(countColor(pic, QRect(25, 25, 300, 30), Qt::black) > 50);
        // margins: 20 pixels of white left of the calendar
        QCOMPARE(countColor(pic, QRect(5, 100, 20, 1000), Qt::white), 20 * 1000);

        if (qEnvironmentVariableIsSet("LARK_KEEP_PICTURES"))
            pic.save(QStringLiteral("/tmp/wall_print.png"));
        // By default the picture becomes the single item of one landscape page, covering the whole
        // 297 × 210 mm sheet.
        const TLaidReport r = UF_WallReport(pic);
        QCOMPARE(r.Pages.size(), 1);
        QCOMPARE(r.Layout.orientation(), QPageLayout::Landscape);
        QCOMPARE(r.Pages[0].Items.size(), 1);
        const TLaidItem& item = r.Pages[0].Items[0];
        QCOMPARE(item.Kind, TReportItem::Picture);
        QCOMPARE(item.Rect, QRectF(0, 0, 297, 210));
        QCOMPARE(item.Image, pic);
        // on another paper, within its margins, in the picture's proportions
        const TLaidReport portrait =
            UF_WallReport(pic, QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                           QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        QCOMPARE(portrait.Layout.orientation(), QPageLayout::Portrait);
        // On A4 portrait with 10 mm margins the width is 210 - 20 = 190 mm and the height 190 ×
        // 1240 / 1754 ≈ 134.3 mm. The picture is centred on the 297 mm height, so its centre sits
        // at 148.5 mm.
        const QRectF fitted = portrait.Pages[0].Items[0].Rect;
        QCOMPARE(fitted.left(), 10.0);
        QCOMPARE(fitted.width(), 190.0);
        QVERIFY(qAbs(fitted.height() - 190.0 * 1240 / 1754) < 1e-6);
        QVERIFY(qAbs(fitted.center().y() - 297.0 / 2) < 1e-6);

        TScriptedUi ui;
        ui.answerYes();
        // The print dialog is rejected, so nothing is printed and only the question is checked.
        ui.onModal([](QDialog* d) {
            d->reject();
            return int(QDialog::Rejected);
        });
        UP_PrintWall(nullptr, &board);
        QCOMPARE(ui.texts(TUiRequest::YesNo),
                 QStringList{QStringLiteral("일별일정(달력)을 인쇄 하시겠습니까?")});
    }
};

QTEST_MAIN(TestWall)
#include "test_wall.moc"
