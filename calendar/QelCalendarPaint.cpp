/*
 * Plans and paints the cells of the month grid. paintEvent goes over the 7×7 cells and skips any
 * that are empty or outside the area to repaint. For each remaining cell it calls DrawCell.
 * DrawCell asks PlanCell for a plan (background, header frame, texts, marker bitmaps, divider
 * lines) and then draws that plan. PlanCell finds a day's record in FData by cell index and judges
 * whether the day is in the month from FStartPos and FEndPos. Fonts, metrics and laid-out texts
 * come from caches kept per style bit set.
 */
#include "calendar/QelCalendar.h"

#include <QFontInfo>
#include <QPaintEvent>
#include <QPainter>

TQelCellPlan TQelCalendar::PlanCell(int ACol, int ARow, const QRect& ARect, bool ASelected) const {
    TQelCellPlan plan;
    plan.Rect = ARect;
    const int left = ARect.x(), top = ARect.y();
    // Example: a rect at x 10 with width 70 gives right 80, the first column past the cell.
    const int right = left + ARect.width(), bottom = top + ARect.height(); // both exclusive
    const int base = UF_BaseStyle();

    if (ARow == 0) {
        const QString text = CellText(ACol, 0);
        const QColor color = ACol == 0 ? FSunColor : ACol == 6 ? FSatColor : FFontColor;
        const QFontMetrics& fm = UF_Metrics(fsBold);
        plan.Back = FFixedColor;
        plan.Frame = FColor;
        // The header text is centred in the cell. Example: a cell 70 wide with a text advance of
        // 14 puts the text at left + 28.
        plan.Texts.append({text,
                           QPoint(left + (right - left - fm.horizontalAdvance(text)) / 2,
                                  top + (bottom - top - fm.height()) / 2),
                           color, fsBold});
        return plan;
    }

    // Rows 1..6 map to FData indexes 0..41; row 2, column 3 gives 10. Nothing checks the range, so
    // callers pass rows 1..6 and columns 0..6.
    const int i = (ARow - 1) * 7 + ACol;
    const TQelData& d = FData[size_t(i)];
    const bool inMonth = FStartPos <= i && i <= FEndPos;
    int x = left + 3, y = top + 3;
    plan.Back = ASelected ? FFocusedColor : d.BGColor;

    // Today is underlined only while FTodayFlag is set, on top of the bold used for every day
    // number.
    const int numStyle = fsBold | (d.Today && FTodayFlag ? fsUnderline : 0);
    const QColor color =
        UF_DayColor(ACol, inMonth, d.OffDay, FFontColor, FSunColor, FSatColor, FInvalidColor);
    const QString number = CellText(ACol, ARow);
    plan.Texts.append({number, QPoint(x, y), color, numStyle});
    // Markers go right after the number with 3-pixel gaps, in order 1..3. A marker that is off, or
    // has no bitmap, leaves no gap.
    x += UF_Metrics(numStyle).horizontalAdvance(number) + 3;

    const bool marks[3] = {d.Marking1, d.Marking2, d.Marking3};
    for (int k = 0; k < 3; ++k) {
        if (!marks[k] || FBitmaps[size_t(k)].isNull()) continue;
        plan.Bitmaps.append({k + 1, QPoint(x, y)});
        x += FBitmaps[size_t(k)].width() + 3;
    }

    if (FVisibleLunar) {
        // The lunar label is right-aligned 3 pixels from the edge, level with the day number.
        // UF_LunarCellText leaves most days empty, and empty labels are not added.
        const QString lunar = UF_LunarCellText(GetLunarDate(FStartDate.addDays(i)), i);
        if (!lunar.isEmpty())
            plan.Texts.append({lunar,
                               QPoint(right - UF_Metrics(base).horizontalAdvance(lunar) - 3, y),
                               color, base});
    }

    // Text blocks: one line below the day number, down to one line above the bottom margin.
    const int fontPx = UF_FontPixels();
    // Line pitch is 1.2 times the font's pixel size, rounded half to even: 12 px gives 14 (from
    // 14.4), 15 px gives 18.
    const int step = UF_RoundEven(1.2 * fontPx);
    x = left + 3;
    y += step;
    QString text = d.Text1;
    // Empty parts add no blank line: Text1 empty, Text2 "a" and Text3 "b" give "a\nb".
    for (const QString* more : {&d.Text2, &d.Text3}) {
        if (more->isEmpty()) continue;
        if (!text.isEmpty()) text += u'\n';
        text += *more;
    }
    // Removing CR turns CR LF breaks into single '\n' breaks for the split below.
    text.remove(u'\r');
    const QColor textColor = inMonth ? FFontColor : FInvalidColor;
    // QRect's corner point is inclusive, so the clip ends 3 pixels inside the right and bottom
    // edges.
    plan.BlockClip = QRect(QPoint(x, y), QPoint(right - 4, bottom - 4));
    const int limit = bottom - 3 - fontPx;
    qsizetype from = 0;
    // Empty lines are kept and take up a step; DrawCell skips them. A trailing '\n' adds no extra
    // line.
    while (from < text.size()) {
        qsizetype end = text.indexOf(u'\n', from);
        if (end < 0) end = text.size();
        QString line = text.mid(from, end - from);
        // Any style prefix character is cut from the line here.
        const int style = UF_LineStyle(line, FUseFontStyle, base);
        plan.Texts.append({line, QPoint(x, y), textColor, style, true});
        from = end + 1;
        y += step;
        // The first line is always planned; later ones only while their top is at most the limit.
        // Example: top 0, bottom 100, 12 px font, step 14 gives tops 17, 31, 45, 59 and 73, then
        // 87 exceeds the limit of 85.
        if (y > limit) break;
    }

    plan.LineColor = FLineColor;
    const int width = right - left, height = bottom - top;
    if (ARow > 1) plan.Lines.append(QLine(left, top, right - int(width * 0.1), top));
    if (ACol > 0) plan.Lines.append(QLine(left, top, left, bottom - int(height * 0.1)));
    return plan;
}

void TQelCalendar::DrawCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect,
                            bool ASelected) const {
    const TQelCellPlan plan = PlanCell(ACol, ARow, ARect, ASelected);
    APainter.fillRect(plan.Rect, plan.Back);
    if (plan.Frame) {
        APainter.setPen(*plan.Frame);
        APainter.setBrush(Qt::NoBrush);
        // With the 1-pixel pen the outline covers one pixel more than the rect, so shrinking by
        // one keeps it inside the cell.
        APainter.drawRect(plan.Rect.adjusted(0, 0, -1, -1));
    }
    for (const auto& [index, pos] : plan.Bitmaps)
        APainter.drawPixmap(pos, FBitmaps[size_t(index - 1)]);
    bool clipped = false;
    for (const TQelCellPlan::TText& t : plan.Texts) {
        if (t.Text.isEmpty()) continue;
        // Block texts come last in the plan, so one clip set at the first of them covers them all.
        // The matching restore follows the loop.
        if (t.Block && !clipped) {
            APainter.save();
            APainter.setClipRect(plan.BlockClip, Qt::IntersectClip);
            clipped = true;
        }
        APainter.setFont(UF_Font(t.Style));
        APainter.setPen(t.Color);
        // A static text draws its underline and strike-out shifted by the
        // painter's translation, that is into another cell whenever the
        // calendar is not at its window's origin; plain drawing gets them right.
        if (t.Style & (fsUnderline | fsStrikeOut))
            APainter.drawText(t.Pos + QPoint(0, UF_Metrics(t.Style).ascent()), t.Text);
        else
            APainter.drawStaticText(t.Pos, UF_StaticText(t.Text, t.Style));
    }
    if (clipped) APainter.restore();
    if (!plan.Lines.isEmpty()) {
        APainter.setPen(plan.LineColor);
        // Plan lines exclude their end point; the painter's include it.
        for (const QLine& l : plan.Lines)
            APainter.drawLine(l.p1(), l.p2() - QPoint(l.dx() ? 1 : 0, l.dy() ? 1 : 0));
    }
}

void TQelCalendar::paintEvent(QPaintEvent* AEvent) {
    QPainter p(this);
    const QRect area = AEvent->rect();
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c) {
            const QRect cell = CellRect(c, r);
            if (cell.isEmpty() || !cell.intersects(area)) continue;
            DrawCell(p, c, r, cell, r == FRow && c == FCol);
        }
}
