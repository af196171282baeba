/*
 * Tests the month-grid calendar widget TQelCalendar and its free helpers for date ranges, cell
 * sizes and lunar labels, both as computed values and on rendered images. Most tests read the
 * per-cell drawing plan from PlanCell (texts with positions, colours and styles, separator lines,
 * marker pictures, background and block clip), then grab the widget to confirm the image agrees.
 * initTestCase freezes the program clock and installs a scripted UI that records messages;
 * cleanupTestCase requires that no message was shown. Row 0 holds weekday names, and the 42 day
 * cells map index i to column i % 7, row i / 7 + 1.
 */
#include "calendar/QelCalendar.h"
#include "core/AppInit.h"
#include "core/lib/Clock.h"
#include "core/lib/LarkLib.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

// Counts paint events of one widget.
class TPaintCounter : public QObject {
public:
    // Number of Paint events seen since the last reset; the test sets it to zero before each
    // change.
    int count = 0;
    bool eventFilter(QObject*, QEvent* AEvent) override {
        if (AEvent->type() == QEvent::Paint) ++count;
        // Returning false lets every event, paints included, continue to the widget.
        return false;
    }
};

QFont UF_TestFont(bool ABold = false) {
    // One fixed family at 9 points keeps text metrics and pixel counts the same across tests; bold
    // is optional.
    QFont f(QStringLiteral("NanumGothic"));
    f.setPointSize(9);
    f.setBold(ABold);
    f.setStyleStrategy(QFont::NoAntialias); // exact colours on the rendered image
    return f;
}

QStringList UF_BlockLines(const TQelCellPlan& APlan) {
    QStringList out;
    // Only texts flagged Block are the memo lines from the three text fields. The day number and
    // the lunar label are not blocks and are left out.
    for (const auto& t : APlan.Texts)
        if (t.Block) out << t.Text;
    return out;
}

// Pixels of exactly AColor inside ARect.
int UF_CountColor(const QImage& AImage, const QRect& ARect, const QColor& AColor) {
    // Both edges of ARect are included, because QRect's right() and bottom() are the last pixel
    // column and row. A colour counts only on an exact match, which is why the test font turns
    // antialiasing off.
    int n = 0;
    for (int y = ARect.top(); y <= ARect.bottom(); ++y)
        for (int x = ARect.left(); x <= ARect.right(); ++x)
            if (AImage.pixelColor(x, y) == AColor) ++n;
    return n;
}

} // namespace

class TestCalendar : public QObject {
    Q_OBJECT

    std::unique_ptr<TTestInstall> install_;
    std::unique_ptr<TScriptedUi> ui_;

    std::unique_ptr<TQelCalendar> UF_Make(int AYear, int AMonth, QSize ASize = {700, 440}) {
        // Each test gets its own calendar at a chosen size. The default 700 x 440 with the
        // 20-pixel header gives day cells of 100 x (440 - 20) / 6 = 70.
        auto cal = std::make_unique<TQelCalendar>();
        cal->setFont(UF_TestFont());
        cal->resize(ASize);
        cal->SetYear(AYear);
        cal->SetMonth(AMonth);
        return cal;
    }

    static int UF_Index(const TQelCalendar& ACal, const QDate& ADate) {
        // Offset of ADate from the grid's first Sunday. A date before the grid gives a negative
        // value and a date after it gives 42 or more.
        return int(ACal.StartDate().daysTo(ADate));
    }
    static TQelCellPlan UF_Plan(const TQelCalendar& ACal, int AIndex, bool ASelected = false) {
        // Day cells start at row 1. Index 16 gives column 2, row 3, which in the May 2024 grid
        // starting 28 April is Tuesday 14 May.
        const int col = AIndex % 7, row = AIndex / 7 + 1;
        return ACal.PlanCell(col, row, ACal.CellRect(col, row), ASelected);
    }

private slots:
    void initTestCase() {
        // The installation is made before the globals are set up. The clock is frozen at 10:00 on
        // Wednesday 15 May 2024, so a fresh calendar opens on May 2024.
        install_ = std::make_unique<TTestInstall>(false);
        UP_InitAppGlobals();
        UP_SetNow(QDateTime(QDate(2024, 5, 15), QTime(10, 0)));
        // TScriptedUi records the messages the program would show; cleanupTestCase requires that
        // none were shown.
        ui_ = std::make_unique<TScriptedUi>();
    }
    void cleanupTestCase() {
        QVERIFY(ui_->shown.isEmpty()); // the delivered table loads without a word
        UP_SetNow(QDateTime());
    }

    void dateRange_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<int>("startPos");
        QTest::addColumn<int>("endPos");
        // February 2026 starts on a Sunday and fills exactly four rows.
        QTest::newRow("2026-02") << 2026 << 2 << QDate(2026, 2, 1) << 0 << 27;
        // When the 1st is a Sunday, the grid starts on that day itself (StartPos 0), not a week
        // earlier.
        QTest::newRow("2024-09 sunday") << 2024 << 9 << QDate(2024, 9, 1) << 0 << 29;
        // 1 February 2024 is a Thursday, so the grid starts on Sunday 28 January, the 1st is at
        // index 4, and the 29th at 4 + 28 = 32.
        QTest::newRow("2024-02 leap") << 2024 << 2 << QDate(2024, 1, 28) << 4 << 32;
        // 1 November 2025 is a Saturday: StartPos is 6 and EndPos is 6 + 29 = 35, in the sixth day
        // row.
        QTest::newRow("2025-11 six rows") << 2025 << 11 << QDate(2025, 10, 26) << 6 << 35;
        // Monday 1 January 1900 puts Sunday 31 December 1899 in the first cell, so the range
        // crosses back over a year boundary.
        QTest::newRow("1900-01") << 1900 << 1 << QDate(1899, 12, 31) << 1 << 31;
    }
    void dateRange() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QDate, start);
        QFETCH(int, startPos);
        QFETCH(int, endPos);
        // StartPos and EndPos are the grid indexes of the month's first and last day. The grid
        // always covers 42 days from a Sunday, whatever the month's length.
        const TQelRange r = UF_CalcDateRange(year, month);
        QCOMPARE(r.StartDate, start);
        QCOMPARE(r.EndDate, start.addDays(41));
        QCOMPARE(r.StartPos, startPos);
        QCOMPARE(r.EndPos, endPos);
        QCOMPARE(r.StartDate.dayOfWeek(), 7);
        auto cal = UF_Make(year, month);
        QCOMPARE(cal->StartDate(), start);
        QCOMPARE(cal->EndDate(), start.addDays(41));
        QCOMPARE(cal->StartPos(), startPos);
        QCOMPARE(cal->EndPos(), endPos);
        // A change of month selects the first cell.
        QCOMPARE(cal->CalendarDate(), start);
        QCOMPARE(cal->Col(), 0);
        QCOMPARE(cal->Row(), 1);
        // A day cell's text is the bare day number; here the first cell and the last cell (index
        // 41).
        QCOMPARE(cal->CellText(0, 1), QString::number(start.day()));
        QCOMPARE(cal->CellText(6, 6), QString::number(start.addDays(41).day()));
    }

    void invalidRangeInput() {
        // An out-of-range month gives an invalid start date from the free function. The widget
        // ignores such a month and keeps May 2024 and its grid.
        QVERIFY(!UF_CalcDateRange(2024, 13).StartDate.isValid());
        auto cal = UF_Make(2024, 5);
        cal->SetMonth(13);
        cal->SetMonth(0);
        QCOMPARE(cal->Month(), 5);
        QCOMPARE(cal->StartDate(), QDate(2024, 4, 28));
    }

    void headerText() {
        auto cal = UF_Make(2024, 5);
        // Row 0 holds the Korean weekday names, Sunday first, to match a grid that starts on
        // Sunday.
        const QStringList names = {"일", "월", "화", "수", "목", "금", "토"};
        for (int c = 0; c < 7; ++c)
            QCOMPARE(cal->CellText(c, 0), names[c]);
        QCOMPARE(cal->CellText(3, 1), QStringLiteral("1")); // Wednesday 2024-05-01
    }

    void sizeRule_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("fixed");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("lastCol");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("lastRow");
        // The width splits into seven equal columns, and the height left after the header into six
        // rows; the last column and row take the remainders. For 706 x 625: 706 / 7 = 100 rest 6,
        // so the last column is 106; (625 - 20) / 6 = 100 rest 5, so the last row is 105.
        QTest::newRow("exact") << QSize(700, 620) << 20 << 100 << 100 << 100 << 100;
        QTest::newRow("remainders") << QSize(706, 625) << 20 << 100 << 106 << 100 << 105;
        // 1280 / 7 = 182 rest 6, giving 188; (720 - 35) / 6 = 114 rest 1, giving 115.
        QTest::newRow("header 35") << QSize(1280, 720) << 35 << 182 << 188 << 114 << 115;
        // Each column is 0 wide and the last takes all 5 pixels. The height is below the header,
        // so every day row is 0 high while the header keeps its 20.
        QTest::newRow("too small") << QSize(5, 10) << 20 << 0 << 5 << 0 << 0;
    }
    void sizeRule() {
        QFETCH(QSize, size);
        QFETCH(int, fixed);
        QFETCH(int, col);
        QFETCH(int, lastCol);
        QFETCH(int, row);
        QFETCH(int, lastRow);
        const TQelSizes s = UF_CalcCellSizes(size.width(), size.height(), fixed);
        for (std::size_t c = 0; c < 6; ++c)
            QCOMPARE(s.ColWidths[c], col);
        QCOMPARE(s.ColWidths[6], lastCol);
        QCOMPARE(s.RowHeights[0], fixed);
        for (std::size_t r = 1; r < 6; ++r)
            QCOMPARE(s.RowHeights[r], row);
        QCOMPARE(s.RowHeights[6], lastRow);
        auto cal = UF_Make(2024, 5, size);
        // The widget's header height is set to the row's value so its sizes can be compared with
        // the free function.
        cal->SetFixedHeight(fixed);
        QCOMPARE(cal->ColWidth(6), lastCol);
        QCOMPARE(cal->RowHeight(0), fixed);
        QCOMPARE(cal->RowHeight(6), lastRow);
        // The last cell ends exactly at the widget's edges only when the header fits, so the check
        // is skipped otherwise.
        if (size.height() >= fixed) {
            const QRect last = cal->CellRect(6, 6);
            QCOMPARE(last.right() + 1, size.width());
            QCOMPARE(last.bottom() + 1, size.height());
        }
    }

    void defaultsAndRepaint() {
        auto cal = UF_Make(2024, 5);
        // Defaults read through UF_ColorToInt. The header is 20 pixels, today's emphasis and style
        // marks are on, and lunar labels are hidden even though the lunar table has records.
        QCOMPARE(UF_ColorToInt(cal->FocusedColor()), 12632256);
        QCOMPARE(UF_ColorToInt(cal->InvalidColor()), 8421504);
        QCOMPARE(UF_ColorToInt(cal->LineColor()), 12632256);
        QCOMPARE(UF_ColorToInt(cal->SatColor()), 16711680);
        QCOMPARE(UF_ColorToInt(cal->SunColor()), 255);
        QCOMPARE(cal->FixedHeight(), 20);
        QVERIFY(cal->TodayFlag());
        QVERIFY(cal->UseFontStyle());
        QVERIFY(!cal->VisibleLunar());
        QVERIFY(cal->Lunar()->RecCnt() > 0);
        TQelCalendar fresh;
        // A calendar built without SetYear or SetMonth opens on the month of the frozen clock.
        QCOMPARE(fresh.Year(), 2024); // today from the program's clock
        QCOMPARE(fresh.Month(), 5);

        cal->show();
        QVERIFY(QTest::qWaitForWindowExposed(cal.get()));
        TPaintCounter counter;
        cal->installEventFilter(&counter);
        // Pending events are flushed before the counter is reset, so earlier repaints are not
        // counted. They are flushed again after the change, so any repaint it scheduled is
        // delivered and counted.
        auto paintsAfter = [&](const std::function<void()>& AChange) {
            QCoreApplication::processEvents();
            counter.count = 0;
            AChange();
            QCoreApplication::processEvents();
            return counter.count;
        };
        // Setting a value equal to the current one must not schedule a repaint. Each of these four
        // calls leaves the state unchanged.
        QCOMPARE(paintsAfter([&] { cal->SetSunColor(cal->SunColor()); }), 0);
        QCOMPARE(paintsAfter([&] { cal->SetVisibleLunar(false); }), 0);
        QCOMPARE(paintsAfter([&] { cal->SetMonth(5); }), 0);
        QCOMPARE(paintsAfter([&] { cal->SetData(3, cal->Data(3)); }), 0);
        // A real change repaints, and the new header height also shows in RowHeight(0).
        QVERIFY(paintsAfter([&] { cal->SetSunColor(Qt::darkRed); }) > 0);
        QVERIFY(paintsAfter([&] { cal->SetVisibleLunar(true); }) > 0);
        QVERIFY(paintsAfter([&] { cal->SetMonth(6); }) > 0);
        QVERIFY(paintsAfter([&] { cal->SetFixedHeight(30); }) > 0);
        QCOMPARE(cal->RowHeight(0), 30);
    }

    void dayRecords() {
        auto cal = UF_Make(2024, 5);
        const QDate day(2024, 5, 9);
        // SetText takes the date, three texts, five flags and the cell colour. TQelData lists the
        // colour, then the flags in the same order, then the texts.
        cal->SetText(day, "a", "b", "c", true, true, true, false, true, Qt::yellow);
        const TQelData d = cal->GetData(day);
        QCOMPARE(d, (TQelData{Qt::yellow, true, true, true, false, true, "a", "b", "c"}));
        QCOMPARE(cal->Data(UF_Index(*cal, day)), d);
        // Outside the 42 days nothing is stored and nothing is read.
        cal->SetText(cal->EndDate().addDays(1), "x", "", "", false, false, false, false, false,
                     Qt::red);
        // 42 is one past the last index, 41.
        cal->SetData(42, d);
        QCOMPARE(cal->Data(42), TQelData{});
        QCOMPARE(cal->GetData(cal->StartDate().addDays(-1)), TQelData{});
        // Records belong to cells: a change of month keeps them until cleared.
        cal->SetMonth(6);
        // Records are kept by cell index. 9 May was cell 11 in the May grid, and after the switch
        // to June cell 11 still holds "a", though it now shows another date.
        QCOMPARE(cal->Data(UF_Index(*cal, cal->StartDate()) + 11).Text1, QStringLiteral("a"));
        cal->SetColor(Qt::cyan);
        // ClearText fills all 42 cells with a cleared record in the colour last passed to
        // SetColor.
        cal->ClearText();
        for (int i = 0; i < 42; ++i)
            QCOMPARE(cal->Data(i), TQelData::Cleared(Qt::cyan));
    }

    void goToDate() {
        auto cal = UF_Make(2024, 5);
        cal->GoToDate(QDate(2024, 5, 17)); // Friday, cell 19
        QCOMPARE(cal->CalendarDate(), QDate(2024, 5, 17));
        // Cell 19 maps to column 19 % 7 = 5 and row 19 / 7 + 1 = 3.
        QCOMPARE(cal->Col(), 5);
        QCOMPARE(cal->Row(), 3);
        // A date after the grid and an invalid date are both ignored, so the selection stays on 17
        // May.
        cal->GoToDate(cal->EndDate().addDays(1));
        cal->GoToDate(QDate());
        QCOMPARE(cal->CalendarDate(), QDate(2024, 5, 17));
        cal->GoToDate(cal->EndDate());
        QCOMPARE(cal->Col(), 6);
        QCOMPARE(cal->Row(), 6);
    }

    void mouseAndKeys() {
        auto cal = UF_Make(2024, 5);
        cal->show();
        QVERIFY(QTest::qWaitForWindowExposed(cal.get()));
        QSignalSpy clicks(cal.get(), &TQelCalendar::OnClick);
        QSignalSpy doubles(cal.get(), &TQelCalendar::OnDblClick);
        QSignalSpy enters(cal.get(), &TQelCalendar::OnEnter);
        QDate seenInClick;
        connect(cal.get(), &TQelCalendar::OnClick, this,
                [&] { seenInClick = cal->CalendarDate(); });

        // Cell (2, 3) is index 16, Tuesday 14 May. The handler reads CalendarDate while OnClick is
        // being delivered, so the selection has already changed when the signal is emitted.
        QTest::mouseClick(cal.get(), Qt::LeftButton, {}, cal->CellRect(2, 3).center());
        QCOMPARE(cal->CalendarDate(), QDate(2024, 5, 14));
        QCOMPARE(seenInClick, QDate(2024, 5, 14));
        QCOMPARE(clicks.count(), 1);
        // OnEnter may not be emitted if the widget already had focus, so either condition passes.
        QVERIFY(enters.count() >= 1 || cal->hasFocus());

        QTest::mouseClick(cal.get(), Qt::LeftButton, {}, cal->CellRect(4, 0).center());
        QCOMPARE(clicks.count(), 1); // the header is not a day
        // The header click leaves the selection in row 3.
        QCOMPARE(cal->Row(), 3);

        // Cell (4, 4) is index 25, Thursday 23 May.
        QTest::mouseDClick(cal.get(), Qt::LeftButton, {}, cal->CellRect(4, 4).center());
        QCOMPARE(doubles.count(), 1);
        QCOMPARE(cal->CalendarDate(), QDate(2024, 5, 23));

        // Each key moves from the previous date. Right adds one day, Down one week, Left takes
        // back one day, Up one week, and Home goes to the Sunday of the same row (19 May).
        // seenInClick shows that every move also emits OnClick.
        struct {
            Qt::Key key;
            QDate date;
        } moves[] = {{Qt::Key_Right, {2024, 5, 24}},
                     {Qt::Key_Down, {2024, 5, 31}},
                     {Qt::Key_Left, {2024, 5, 30}},
                     {Qt::Key_Up, {2024, 5, 23}},
                     {Qt::Key_Home, {2024, 5, 19}}};
        for (const auto& m : moves) {
            QTest::keyClick(cal.get(), m.key);
            QCOMPARE(cal->CalendarDate(), m.date);
            QCOMPARE(seenInClick, m.date);
        }
        // The refused Left and Up, and GoToDate too, emit no OnClick, so the count must stay the
        // same. 30 April is cell 2 in the first day row.
        const qsizetype before = clicks.count();
        QTest::keyClick(cal.get(), Qt::Key_Left); // already in the Sunday column
        cal->GoToDate(QDate(2024, 4, 30));
        QTest::keyClick(cal.get(), Qt::Key_Up); // the header row cannot be reached
        QCOMPARE(cal->Row(), 1);
        QCOMPARE(clicks.count(), before);

        // A handler may keep the grid from moving, and sees typed characters.
        connect(cal.get(), &TQelCalendar::OnKeyDown, this, [](int& AKey, Qt::KeyboardModifiers) {
            // The key arrives by reference. Setting it to 0 cancels the move, so Right leaves 30
            // April selected.
            if (AKey == Qt::Key_Right) AKey = 0;
        });
        QString typed;
        connect(cal.get(), &TQelCalendar::OnKeyPress, this, [&](QChar& AKey) { typed += AKey; });
        QTest::keyClick(cal.get(), Qt::Key_Right);
        QCOMPARE(cal->CalendarDate(), QDate(2024, 4, 30));
        QTest::keyClick(cal.get(), Qt::Key_A);
        QTest::keyClick(cal.get(), Qt::Key_Return);
        // OnKeyPress gets typed characters by reference; Return arrives as a carriage return.
        QCOMPARE(typed, QStringLiteral("a\r"));
    }

    void dayNumberColour_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("offDay");
        QTest::addColumn<QString>("colour");
        // The rows show these rules. Sunday uses the Sunday colour and Saturday the Saturday
        // colour. An off day uses the Sunday colour even on a Monday or Saturday. A weekday uses
        // the font colour. A date outside May uses the invalid colour, whether it is an off day or
        // a Sunday.
        QTest::newRow("sunday") << QDate(2024, 5, 12) << false << "sun";
        QTest::newRow("saturday") << QDate(2024, 5, 11) << false << "sat";
        QTest::newRow("weekday") << QDate(2024, 5, 14) << false << "text";
        QTest::newRow("monday off") << QDate(2024, 5, 6) << true << "sun";
        QTest::newRow("saturday off") << QDate(2024, 5, 25) << true << "sun";
        QTest::newRow("outside off") << QDate(2024, 6, 3) << true << "invalid";
        QTest::newRow("outside sunday") << QDate(2024, 4, 28) << false << "invalid";
    }
    void dayNumberColour() {
        QFETCH(QDate, day);
        QFETCH(bool, offDay);
        QFETCH(QString, colour);
        auto cal = UF_Make(2024, 5);
        // Dark green keeps the font colour different from the other three colours in the map, so
        // the pixel counts can tell them apart.
        cal->SetFontColor(Qt::darkGreen);
        TQelData d = cal->GetData(day);
        d.OffDay = offDay;
        d.Text1 = QStringLiteral("가나다");
        // Text1 gives the cell a block line, the last text of the plan, whose colour is checked
        // below.
        cal->SetData(day, d);
        const QMap<QString, QColor> colours = {{"sun", cal->SunColor()},
                                               {"sat", cal->SatColor()},
                                               {"text", cal->FontColor()},
                                               {"invalid", cal->InvalidColor()}};
        const QColor expected = colours[colour];
        const int i = UF_Index(*cal, day);
        const TQelCellPlan plan = UF_Plan(*cal, i);
        QCOMPARE(plan.Texts[0].Text, QString::number(day.day()));
        QCOMPARE(plan.Texts[0].Color, expected);
        // Texts take the font colour, except outside the month.
        QCOMPARE(plan.Texts.last().Color,
                 colour == "invalid" ? cal->InvalidColor() : cal->FontColor());

        // On the rendered image the number is drawn in that colour and in no other.
        cal->GoToDate(cal->StartDate().addDays(i == 0 ? 41 : 0));
        // The selection moves away from the tested cell (to the last cell when testing cell 0), so
        // the cell is drawn on its normal background, not the focus colour.
        const QImage image = cal->grab().toImage();
        const QRect cell = cal->CellRect(i % 7, i / 7 + 1);
        // A 20 x 12 box set 3 pixels in from the cell's top left covers the day number.
        const QRect numberBox(cell.topLeft() + QPoint(3, 3), QSize(20, 12));
        QVERIFY(UF_CountColor(image, numberBox, expected) > 5);
        for (const QColor& other : colours)
            if (other != expected) QCOMPARE(UF_CountColor(image, numberBox, other), 0);
    }

    void todayEmphasis() {
        auto cal = UF_Make(2024, 5);
        TQelData d = cal->GetData(QDate(2024, 5, 15));
        d.Today = true;
        cal->SetData(QDate(2024, 5, 15), d);
        const int i = UF_Index(*cal, QDate(2024, 5, 15));
        // Today's number is bold and underlined, while the next day's is bold only, so the
        // underline marks today alone.
        QCOMPARE(UF_Plan(*cal, i).Texts[0].Style, fsBold | fsUnderline);
        QCOMPARE(UF_Plan(*cal, i + 1).Texts[0].Style, int(fsBold));
        // The underline reaches the image: a row under the number darkens.
        cal->SetFontColor(Qt::black);
        const QFontMetrics fm(cal->font());
        // A strip 14 pixels wide, from the baseline down to three rows past the descent, under the
        // number's first glyphs.
        const QRect under(cal->CellRect(i % 7, i / 7 + 1).topLeft() + QPoint(3, 3 + fm.ascent()),
                          QSize(14, fm.descent() + 3));
        const int withLine = UF_CountColor(cal->grab().toImage(), under, Qt::black);
        cal->SetTodayFlag(false);
        QCOMPARE(UF_Plan(*cal, i).Texts[0].Style, int(fsBold));
        // With TodayFlag off the number stays bold but loses the underline, so the strip must have
        // more than five fewer black pixels.
        QVERIFY(withLine > UF_CountColor(cal->grab().toImage(), under, Qt::black) + 5);
    }

    // Decorations belong to their own cell also when the calendar sits at an
    // offset inside its window. The same day is drawn with and without the
    // decoration; every pixel that differs is the decoration's.
    void decorationsInOwnCell_data() {
        QTest::addColumn<QString>("decorated");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<int>("minPixels");
        // The today row keeps both texts empty and changes only the today flag. The other rows
        // compare a text that has its "_" or "-" mark against the same text without it.
        QTest::newRow("today's underline") << QString() << QString() << 8;
        QTest::newRow("underlined line") << "_밑줄 긴 글자"
                                         << "밑줄 긴 글자" << 30;
        QTest::newRow("struck-out line") << "-취소 긴 글자"
                                         << "취소 긴 글자" << 30;
    }
    void decorationsInOwnCell() {
        QFETCH(QString, decorated);
        QFETCH(QString, plain);
        QFETCH(int, minPixels);
        QWidget window;
        window.resize(900, 760);
        auto* cal = new TQelCalendar(&window);
        cal->setFont(UF_TestFont());
        // The calendar sits at (57, 83) inside a larger window, so the cell rectangle is shifted
        // by cal->pos() below to match window coordinates.
        cal->setGeometry(57, 83, 700, 620);
        cal->SetYear(2024);
        cal->SetMonth(5);
        cal->GoToDate(QDate(2024, 5, 1));
        const QDate day(2024, 5, 15);
        const bool today = decorated.isEmpty();
        auto render = [&](const QString& AText, bool AToday) {
            cal->SetText(day, AText, "", "", AToday, false, false, false, false, Qt::white);
            // Both renders are converted to RGB32 so pixels compare as plain values.
            return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        const QImage with = render(decorated, today);
        const QImage without = render(plain, false);
        const int i = UF_Index(*cal, day);
        const QRect cell = cal->CellRect(i % 7, i / 7 + 1).translated(cal->pos());
        // A line shows as one row with many changed pixels (glyph strokes
        // already in the line's colour do not change).
        int outside = 0, widest = 0;
        for (int y = 0; y < with.height(); ++y) {
            int inRow = 0;
            for (int x = 0; x < with.width(); ++x) {
                // Pixels that match in both images are skipped. Each changed pixel counts toward
                // its row, and any outside the cell counts as stray.
                if (with.pixel(x, y) == without.pixel(x, y)) continue;
                ++inRow;
                if (!cell.contains(x, y)) ++outside;
            }
            widest = std::max(widest, inRow);
        }
        QCOMPARE(outside, 0);
        // widest is the largest number of changed pixels in a single row, which a horizontal line
        // produces.
        QVERIFY2(widest >= minPixels, qPrintable(QString::number(widest)));
    }

    void lunarLabels_data() {
        QTest::addColumn<int>("lunar");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        // Lunar dates are given as year, month and day digits, negative for a leap month, which
        // adds the leap prefix, and every label ends in a space. Cells 0 and 41 get a label even
        // on lunar day 10. At index 20 the rows show labels for days 1, 15, 29 and 30, none for
        // day 10, and 0 gives no label.
        QTest::newRow("first cell") << 20240310 << 0 << "3.10 ";
        QTest::newRow("last cell") << 20240310 << 41 << "3.10 ";
        QTest::newRow("day 1") << 20240401 << 20 << "4.1 ";
        QTest::newRow("day 15 leap") << -20200415 << 20 << "윤4.15 ";
        QTest::newRow("day 29") << 20241229 << 20 << "12.29 ";
        QTest::newRow("day 30") << -20230230 << 20 << "윤2.30 ";
        QTest::newRow("other day") << 20240310 << 20 << "";
        QTest::newRow("no date") << 0 << 0 << "";
    }
    void lunarLabels() {
        QFETCH(int, lunar);
        QFETCH(int, index);
        QFETCH(QString, text);
        QCOMPARE(UF_LunarCellText(lunar, index), text);
    }

    // May 2012 shows the Korean leap 3rd month (21 April to 20 May).
    void lunarOnCells() {
        auto cal = UF_Make(2012, 5);
        cal->SetColor(Qt::white);
        // White cells without texts leave only the day number and, once enabled, the lunar label
        // in each plan.
        cal->ClearText();
        // The lunar label is the one text beside the day number outside the blocks.
        auto lunarText = [&](int AIndex) {
            const TQelCellPlan plan = UF_Plan(*cal, AIndex);
            // Texts[0] is the day number, so the search starts at 1.
            for (qsizetype k = 1; k < plan.Texts.size(); ++k)
                if (!plan.Texts[k].Block) return plan.Texts[k].Text;
            return QString();
        };
        QCOMPARE(lunarText(6), QString()); // hidden until asked for
        cal->SetVisibleLunar(true);
        QCOMPARE(lunarText(0), QStringLiteral("윤3.9 "));   // 29 April, first cell
        QCOMPARE(lunarText(6), QStringLiteral("윤3.15 "));  // 5 May
        QCOMPARE(lunarText(7), QString());                  // 6 May, lunar day 16
        QCOMPARE(lunarText(21), QStringLiteral("윤3.30 ")); // 20 May
        QCOMPARE(lunarText(22), QStringLiteral("4.1 "));    // 21 May
        QCOMPARE(lunarText(41), QStringLiteral("4.20 "));   // 9 June, last cell

        // The image carries exactly that text, right-aligned in the day's colour.
        cal->GoToDate(cal->EndDate());
        // With the last cell selected, cell 6 is drawn on its normal background for the
        // comparison.
        const QImage image = cal->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const TQelCellPlan plan = UF_Plan(*cal, 6);
        const auto& label = plan.Texts[1];
        QCOMPARE(label.Text, QStringLiteral("윤3.15 "));
        // The label ends 3 pixels inside the cell's right edge: its x plus the text width plus 3
        // is one past Rect.right().
        QCOMPARE(label.Pos.x() + QFontMetrics(cal->font()).horizontalAdvance(label.Text) + 3,
                 plan.Rect.right() + 1);
        // The expected image is the grab with the label's box filled with the cell background and
        // the label drawn again on top. Equality means the box holds that text and nothing else.
        QImage expected = image.copy();
        {
            QPainter p(&expected);
            const QRect box(label.Pos, QSize(plan.Rect.right() - label.Pos.x() - 2, 14));
            p.fillRect(box, plan.Back);
            p.setFont(cal->font());
            p.setPen(label.Color);
            p.drawText(label.Pos.x(), label.Pos.y() + QFontMetrics(cal->font()).ascent(),
                       QStringLiteral("윤3.15 "));
        }
        QCOMPARE(image, expected);
        // 5 May 2012 is a Saturday.
        QCOMPARE(label.Color, cal->SatColor());
        QVERIFY(UF_CountColor(image, QRect(label.Pos, QSize(30, 12)), cal->SatColor()) > 5);
    }

    void lunarWithoutTable() {
        TScriptedUi ui;
        std::unique_ptr<TQelCalendar> cal;
        {
            // TGlobalsGuard restores the globals when the block ends. The calendar is built inside
            // the block, while G_AppPath points to a folder that does not exist, so its lunar
            // table loads no records.
            TGlobalsGuard keep;
            G_AppPath = install_->file(QStringLiteral("no-such-folder/"));
            cal = UF_Make(2012, 5);
        }
        cal->SetVisibleLunar(true);
        QCOMPARE(cal->Lunar()->RecCnt(), 0);
        QCOMPARE(UF_Plan(*cal, 0).Texts.size(), 1); // the day number alone
        // The local TScriptedUi records messages during this test; the missing table must not show
        // any.
        QVERIFY(ui.shown.isEmpty());
    }

    void textStyles_data() {
        QTest::addColumn<bool>("useStyle");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<int>>("styles");
        // Marks at the start of a line: "+" bold, "~" italic, "_" underline, "-" strike-out; "*"
        // is not a mark. With styles on, the mark is removed and its style applied. With styles
        // off, every line stays as typed with style 0.
        const QStringList in = {"+굵게", "~기울임", "_밑줄", "-취소", "보통", "*별"};
        QTest::newRow("styles") << true
                                << QStringList{"굵게", "기울임", "밑줄", "취소", "보통", "*별"}
                                << QList<int>{fsBold, fsItalic, fsUnderline, fsStrikeOut, 0, 0};
        QTest::newRow("plain") << false << in << QList<int>{0, 0, 0, 0, 0, 0};
    }
    void textStyles() {
        QFETCH(bool, useStyle);
        QFETCH(QStringList, lines);
        QFETCH(QList<int>, styles);
        auto cal = UF_Make(2024, 5, {1400, 1400});
        cal->SetUseFontStyle(useStyle);
        const QDate day(2024, 5, 14);
        // Lines split at both "\r\n" and "\n", and the three texts follow one another, giving six
        // block lines. The 1400 x 1400 size leaves room for all of them.
        cal->SetText(day, "+굵게\r\n~기울임", "_밑줄\r\n-취소", "보통\n*별", false, false, false,
                     false, false, Qt::white);
        const TQelCellPlan plan = UF_Plan(*cal, UF_Index(*cal, day));
        QCOMPARE(UF_BlockLines(plan), lines);
        QList<int> got;
        for (const auto& t : plan.Texts)
            if (t.Block) got << t.Style;
        QCOMPARE(got, styles);
    }

    void blocksJoinAndSkipEmpty() {
        auto cal = UF_Make(2024, 5, {1400, 1400});
        cal->SetText(QDate(2024, 5, 14), "", "음력", "일정", false, false, false, false, false,
                     Qt::white);
        // The empty first text adds no line; cell 16 is 14 May.
        QCOMPARE(UF_BlockLines(UF_Plan(*cal, 16)), (QStringList{"음력", "일정"}));
    }

    // A lone "+" is a style mark only while styles are in use.
    void plusLineOnImage() {
        auto cal = UF_Make(2024, 5);
        cal->SetColor(Qt::white);
        cal->ClearText();
        cal->SetFontColor(Qt::black);
        const QDate day(2024, 5, 14);
        cal->SetText(day, "+", "", "", false, false, false, false, false, Qt::white);
        const int i = UF_Index(*cal, day);
        // BlockClip is the area block lines may draw in, so black pixels counted there belong only
        // to the text.
        const QRect block = UF_Plan(*cal, i).BlockClip;
        cal->SetUseFontStyle(false);
        // With styles off the "+" is drawn as text. With styles on it is read as a bold mark on an
        // empty line, and nothing is drawn.
        QVERIFY(UF_CountColor(cal->grab().toImage(), block, Qt::black) > 3);
        cal->SetUseFontStyle(true);
        QCOMPARE(UF_CountColor(cal->grab().toImage(), block, Qt::black), 0);
    }

    void clippingAndLimit() {
        auto cal = UF_Make(2024, 5, {700, 620}); // day cells of 100 x 100
        QStringList many;
        for (int k = 0; k < 20; ++k)
            many << QStringLiteral("줄%1 아주 긴 일정 내용이 오른쪽 끝을 넘어갑니다").arg(k);
        cal->SetText(QDate(2024, 5, 14), many.join("\n"), "", "", false, false, false, false, false,
                     Qt::white);
        const TQelCellPlan plan = UF_Plan(*cal, 16);
        const int px = QFontInfo(cal->font()).pixelSize();
        // Lines are spaced 1.2 times the font's pixel size apart, rounded by UF_RoundEven.
        const int step = UF_RoundEven(1.2 * px);
        const int bottom = plan.Rect.bottom() + 1;
        const QStringList lines = UF_BlockLines(plan);
        // Some of the twenty lines fit in the 100-pixel cell, but not all of them.
        QVERIFY(lines.size() > 1 && lines.size() < 20);
        // The first block line is one step below the 3-pixel top margin, and each later line one
        // step further. After the loop, y holds the position of the first line not drawn.
        int y = plan.Rect.top() + 3 + step;
        for (const auto& t : plan.Texts)
            if (t.Block) {
                QCOMPARE(t.Pos.y(), y);
                y += step;
            }
        // Drawing stopped at the first line whose top passed the limit.
        QVERIFY(y - step <= bottom - 3 - px + step);
        // The first line not drawn would be placed past bottom - 3 - px, and the check above keeps
        // the last drawn line within one step of that limit.
        QVERIFY(y > bottom - 3 - px);
        // The block clip keeps a 3-pixel margin at the cell's right and bottom.
        QCOMPARE(plan.BlockClip.right(), plan.Rect.right() - 3);
        QCOMPARE(plan.BlockClip.bottom(), plan.Rect.bottom() - 3);

        // Nothing of the text reaches the margins on the image.
        cal->SetFontColor(Qt::black);
        cal->GoToDate(QDate(2024, 5, 1));
        const QImage image = cal->grab().toImage();
        const QRect r = plan.Rect;
        // The strips checked are the 3 rightmost columns below the top 20 rows and the 3 bottom
        // rows. The clip itself must hold more than 50 black pixels, so text was really drawn.
        QCOMPARE(
            UF_CountColor(image, QRect(r.right() - 2, r.top() + 20, 3, r.height() - 20), Qt::black),
            0);
        QCOMPARE(UF_CountColor(image, QRect(r.left(), r.bottom() - 2, r.width(), 3), Qt::black), 0);
        QVERIFY(UF_CountColor(image, plan.BlockClip, Qt::black) > 50);
    }

    // A new font size moves the text lines apart at once.
    void fontChangeSpacing() {
        auto cal = UF_Make(2024, 5, {1400, 1400});
        cal->SetText(QDate(2024, 5, 14), "a\nb", "", "", false, false, false, false, false,
                     Qt::white);
        auto step = [&] {
            const TQelCellPlan plan = UF_Plan(*cal, 16);
            // The line step is the gap between the last two block lines.
            return plan.Texts.last().Pos.y() - plan.Texts[plan.Texts.size() - 2].Pos.y();
        };
        step(); // measured with the first font
        QFont big = cal->font();
        big.setPointSize(20);
        cal->setFont(big);
        // The step after setFont must already follow the new size; a step kept from the first
        // measurement would fail here.
        QCOMPARE(step(), UF_RoundEven(1.2 * QFontInfo(big).pixelSize()));
    }

    void separatorLines() {
        auto cal = UF_Make(2024, 5, {700, 620});
        QVERIFY(UF_Plan(*cal, 0).Lines.isEmpty());   // first week, Sunday
        const TQelCellPlan plan = UF_Plan(*cal, 10); // second week, Wednesday
        const QRect r = plan.Rect;
        QCOMPARE(plan.Lines.size(), 2);
        // Lines run along the top and left edges, each stopping a tenth of the cell short. With
        // 100-pixel cells, the top line ends at r.right() + 1 - 10.
        QCOMPARE(plan.Lines[0], QLine(r.left(), r.top(), r.right() + 1 - 10, r.top()));
        QCOMPARE(plan.Lines[1], QLine(r.left(), r.top(), r.left(), r.bottom() + 1 - 10));
        QCOMPARE(UF_Plan(*cal, 3).Lines.size(), 1);  // first week: left edge only
        QCOMPARE(UF_Plan(*cal, 14).Lines.size(), 1); // Sunday: top edge only

        cal->SetLineColor(Qt::magenta);
        const QImage image = cal->grab().toImage();
        QCOMPARE(image.pixelColor(r.left() + 5, r.top()), QColor(Qt::magenta));
        // The end point is not drawn: the line stops one tenth short of the edge.
        QCOMPARE(image.pixelColor(r.right() - 10, r.top()), QColor(Qt::magenta));
        QVERIFY(image.pixelColor(r.right() - 9, r.top()) != QColor(Qt::magenta));
        QCOMPARE(image.pixelColor(r.left(), r.bottom() - 10), QColor(Qt::magenta));
        QVERIFY(image.pixelColor(r.left(), r.bottom() - 9) != QColor(Qt::magenta));
        // Pixels further along the shortened part must stay clear as well.
        QVERIFY(image.pixelColor(r.left(), r.bottom() - 5) != QColor(Qt::magenta));
    }

    void markersAndSelection() {
        auto cal = UF_Make(2024, 5, {700, 620});
        QPixmap mark(10, 11);
        mark.fill(Qt::green);
        // Markers 1 and 3 get pictures; marker 2 gets none.
        cal->SetBitmap1(mark);
        cal->SetBitmap3(mark);
        mark.fill(Qt::red); // the control keeps its own copy
        // The last three flags turn on markers 1 to 3 for 14 May (cell 16).
        cal->SetText(QDate(2024, 5, 14), "", "", "", false, false, true, true, true, Qt::white);
        const TQelCellPlan plan = UF_Plan(*cal, 16);
        QCOMPARE(plan.Bitmaps.size(), 2); // no picture for marker 2
        QCOMPARE(plan.Bitmaps[0].first, 1);
        QCOMPARE(plan.Bitmaps[1].first, 3);
        // Each picture is placed 13 pixels right of the one before: its 10-pixel width plus 3.
        QCOMPARE(plan.Bitmaps[1].second.x(), plan.Bitmaps[0].second.x() + 13);
        // The selected flag of PlanCell swaps the cell's colour for the focus colour.
        QCOMPARE(UF_Plan(*cal, 16, true).Back, cal->FocusedColor());
        QCOMPARE(plan.Back, QColor(Qt::white));
        const QImage image = cal->grab().toImage();
        QCOMPARE(image.pixelColor(plan.Bitmaps[0].second + QPoint(2, 2)), QColor(Qt::green));
        // The selected first cell is painted in the focus colour.
        QCOMPARE(image.pixelColor(cal->CellRect(0, 1).bottomRight() - QPoint(5, 5)),
                 cal->FocusedColor());
    }
};

QTEST_MAIN(TestCalendar)
#include "test_calendar.moc"
