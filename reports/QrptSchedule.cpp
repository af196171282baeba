/*
 * Copies the days a calendar shows into an in-memory table and prints them two columns to a page.
 * UP_FillFrom sets the title and style flag and fills mtSch with one row per day holding that
 * day's combined text. UP_Open sorts the rows by date. UF_Design prints each day's date, weekday
 * letter and text, with a font chosen for each text line.
 */
#include "reports/QrptSchedule.h"

#include "calendar/QelCalendar.h"
#include "calendar/QelCalendarRules.h"
#include "reports/ReportTemplate.h"

namespace {
QString weekdayLetter(const QDate& ADate) {
    static const QString letters[] = {
        QStringLiteral("일"), QStringLiteral("월"), QStringLiteral("화"), QStringLiteral("수"),
        QStringLiteral("목"), QStringLiteral("금"), QStringLiteral("토")};
    // dayOfWeek gives 1 for Monday through 7 for Sunday; taking % 7 maps Sunday to 0, which
    // matches the Sunday-first table.
    return ADate.isValid() ? letters[ADate.dayOfWeek() % 7] : QString();
}
} // namespace

QString UF_ScheduleDayText(const TQelData& AData) {
    QStringList parts;
    // Empty texts are skipped so no blank lines appear, and a day with no text at all gives an
    // empty string.
    for (const QString* t : {&AData.Text1, &AData.Text2, &AData.Text3})
        if (!t->isEmpty()) parts << *t;
    return parts.join(u'\n');
}

TqrptSchedule::TqrptSchedule() : mtSch({QStringLiteral("sch_date"), QStringLiteral("cont")}) {}

void TqrptSchedule::UP_FillFrom(const TQelCalendar& ACal) {
    d_Title = QStringLiteral("%1년 %2월 일별일정/기념일").arg(ACal.Year()).arg(ACal.Month());
    d_UseFontStyle = ACal.UseFontStyle();
    mtSch.Clear();
    // Runs from StartDate to EndDate inclusive; the validity check also stops the loop at once
    // when StartDate is invalid.
    for (QDate d = ACal.StartDate(); d.isValid() && d <= ACal.EndDate(); d = d.addDays(1))
        mtSch.Append({d, UF_ScheduleDayText(ACal.GetData(d))});
}

void TqrptSchedule::UP_Open() {
    mtSch.SortBy(QStringLiteral("sch_date"));
}

TReport TqrptSchedule::UF_Design() const {
    TReport r;
    r.Title = d_Title;
    r.Columns = 2;
    r.PrintIfEmpty = true;
    r.Data = &mtSch;
    r.PageHeader = UF_PageHeaderBand(d_Title, r.PageWidth());

    const double w = r.ColumnWidth();
    TReportBand& d = r.Detail;
    d.Height = 6.5;
    auto date = [](const TReportContext& C) {
        const QDate day = C.Value(QStringLiteral("sch_date")).toDate();
        return QStringLiteral("%1/%2").arg(day.month()).arg(day.day());
    };
    auto weekday = [](const TReportContext& C) {
        return weekdayLetter(C.Value(QStringLiteral("sch_date")).toDate());
    };
    d.Items << TReportItem::UF_Rule(QRectF(0, 0, w, 0))
            << TReportItem::UF_Text(QRectF(0, 1.2, 11, 4.5), date, UF_ReportFont(9, true),
                                    Qt::AlignRight)
            << TReportItem::UF_Text(QRectF(12, 1.2, 5, 4.5), weekday, UF_ReportFont())
            << TReportItem::UF_Rule(QRectF(17.5, 0, 0, d.Height), true)
            << TReportItem::UF_Memo(QRectF(19, 1.2, w - 19.5, 4.5),
                                    UF_FieldText(QStringLiteral("cont")), UF_ReportFont());
    d.Items[0].LineWidth = d.Items[3].LineWidth = 0.1;
    // Each line of the day's text gets its own font from UF_LineStyle. The style flag and the base
    // font are captured by value when the design is built.
    d.Items[4].LineFont = [use = d_UseFontStyle, base = UF_ReportFont()](QString& ALine) {
        return UF_StyledFont(base, UF_LineStyle(ALine, use, 0));
    };

    r.Summary.emplace();
    r.Summary->Items << TReportItem::UF_Rule(QRectF(0, 0, w, 0));
    return r;
}
