/*
 * Prints one month's schedule: the month's own note at the top of each page, then one block per
 * week note within a range of week keys. UP_SetMonth sets the heading and month key. UP_Open reads
 * the month note into monthNote_ and opens the week query. UF_Design lays out the heading with the
 * month part as its child, and a detail band per week whose heading comes from UF_WeekHeading.
 */
#include "reports/QrptSchYM.h"

#include "core/MainDM.h"
#include "core/lib/LarkLib.h"
#include "reports/ReportTemplate.h"

#include <QDate>

namespace {
QString longDate(const QDate& ADate) {
    return QStringLiteral("%1년 %2월 %3일").arg(ADate.year()).arg(ADate.month()).arg(ADate.day());
}
} // namespace

QString UF_WeekHeading(const QString& ASchWeek) {
    // Keys of five characters or fewer are rejected because the week number takes the fifth and
    // sixth characters.
    if (ASchWeek.size() <= 5) return {};
    bool yearOk = false, weekOk = false;
    const int year = ASchWeek.left(4).toInt(&yearOk);
    const int week = ASchWeek.mid(4, 2).toInt(&weekOk);
    if (!yearOk || !weekOk || year < 1 || week < 1 || week > 53) return {};
    // week 1 is the week that holds 4 January
    const QDate jan4(year, 1, 4);
    // Subtracting the weekday steps back to the Monday of week 1, and each later week adds 7 days.
    // For 201510, 4 January 2015 is a Sunday (7), so 1 - 7 = -6 gives Monday 29 December 2014, and
    // 63 more days reach 2 March.
    const QDate monday = jan4.addDays(1 - jan4.dayOfWeek() + 7 * (week - 1));
    return QStringLiteral("%1 주차 (%2 ~ %3)")
        .arg(week)
        .arg(longDate(monday), longDate(monday.addDays(6)));
}

TqrptSchYM::TqrptSchYM(TdmMain* ADM)
    : qrWeek(new TQuery(&ADM->dbMain)), qrMonth(new TQuery(&ADM->dbMain)), week_(qrWeek),
      month_(qrMonth), data_(qrWeek) {
    qrWeek->ReadOnly = qrMonth->ReadOnly = true;
    qrWeek->SQL =
        QStringList{QStringLiteral("SELECT sch_week, cont"), QStringLiteral("FROM pims_schw"),
                    QStringLiteral("WHERE sch_week BETWEEN :s_week AND :e_week"),
                    QStringLiteral("ORDER BY sch_week")};
    qrMonth->SQL = QStringList{QStringLiteral("SELECT ym, cont"), QStringLiteral("FROM pims_schym"),
                               QStringLiteral("WHERE ym = :ym")};
}

TqrptSchYM::~TqrptSchYM() = default;

void TqrptSchYM::UP_SetMonth(int AYear, int AMonth) {
    d_Heading = QStringLiteral("%1년 %2월 주간/월간 일정").arg(AYear).arg(AMonth);
    // The year times 100 plus the month, padded to six digits, so 2015 and 3 give "201503".
    d_YM = QString::number(AYear * 100 + AMonth).rightJustified(6, u'0');
}

void TqrptSchYM::UP_Open() {
    qrMonth->Close();
    qrMonth->SetParam(QStringLiteral("ym"), d_YM);
    qrMonth->Open();
    // The month note is kept as text because data_ walks only qrWeek. A month with no row leaves
    // the note empty.
    monthNote_ = qrMonth->IsEmpty() ? QString() : qrMonth->FieldByName("cont").AsString();
    qrWeek->Close();
    qrWeek->SetParam(QStringLiteral("s_week"), d_FromWeek);
    qrWeek->SetParam(QStringLiteral("e_week"), d_ToWeek);
    qrWeek->Open();
}

TReport TqrptSchYM::UF_Design() const {
    TReport r;
    r.Title = d_Heading;
    r.PrintIfEmpty = true; // the month part prints without any week note
    r.Data = &data_;
    const double w = r.PageWidth();
    const QFont note = UF_Font(G_FontName, G_FontSize);

    // the heading and the month note top every page, the note as the heading's child
    r.ColumnHeader.emplace();
    r.ColumnHeader->Height = 10;
    r.ColumnHeader->Items << TReportItem::UF_Text(QRectF(0, 1, w, 7), UF_Const(d_Heading),
                                                  UF_ReportFont(12, true), Qt::AlignHCenter)
                          << TReportItem::UF_Rule(QRectF(0, 9, w, 0));
    r.ColumnHeader->Items.last().LineWidth = 0.3;
    TReportBand month;
    month.Height = 12;
    month.Items << TReportItem::UF_Text(QRectF(0, 1.5, w, 5), UF_Const(QStringLiteral("월간 일정")),
                                        UF_ReportFont(9, true))
                << TReportItem::UF_Memo(QRectF(2, 7, w - 2, 4.5), UF_Const(monthNote_), note);
    r.ColumnHeader->Children.push_back(month);

    TReportBand& d = r.Detail;
    d.Height = 13;
    d.Items << TReportItem::UF_Rule(QRectF(0, 0.5, w, 0))
            << TReportItem::UF_Text(
                   QRectF(0, 2, w, 5),
                   [](const TReportContext& C) {
                       // A sch_week that UF_WeekHeading rejects prints an empty heading, while its
                       // note below still prints.
                       return UF_WeekHeading(C.Text(QStringLiteral("sch_week")));
                   },
                   UF_ReportFont(9, true))
            << TReportItem::UF_Memo(QRectF(2, 7.5, w - 2, 4.5),
                                    UF_FieldText(QStringLiteral("cont")), note);
    d.Items[0].LineWidth = 0.1;
    r.PageFooter = UF_PageFooterBand(w);
    return r;
}
