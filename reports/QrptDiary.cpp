/*
 * Prints diary entries between two dates as a book on a landscape sheet split into two report
 * columns, each column one book page. A page header carries both page numbers and a fold line.
 * UP_Open binds the dates and reopens the query that data_ hands to the layout built by UF_Design.
 * Each entry prints its dated heading and title, then its body in a child band.
 */
#include "reports/QrptDiary.h"

#include "core/MainDM.h"
#include "core/lib/LarkLib.h"
#include "reports/ReportTemplate.h"

// Sheet 3 holds book pages 5 and 6: the left page is always odd and the right one even.
std::pair<int, int> UF_BookPages(int APage) {
    return {2 * APage - 1, 2 * APage};
}

TqrptDiary::TqrptDiary(TdmMain* ADM)
    : qrDiary(new TQuery(&ADM->dbMain)), own_(qrDiary), data_(qrDiary) {
    qrDiary->ReadOnly = true;
    qrDiary->SQL = {QStringLiteral("SELECT reg_date, ttl, cont FROM pims_diary WHERE reg_date "
                                   "BETWEEN :f_date AND :t_date ORDER BY reg_date")};
}

TqrptDiary::~TqrptDiary() = default;

void TqrptDiary::UP_Open() {
    qrDiary->Close();
    qrDiary->SetParam(QStringLiteral("f_date"), d_FDate);
    qrDiary->SetParam(QStringLiteral("t_date"), d_TDate);
    qrDiary->Open();
}

TReport TqrptDiary::UF_Design() const {
    static const char16_t* const week[] = {u"월요일", u"화요일", u"수요일", u"목요일",
                                           u"금요일", u"토요일", u"일요일"};
    TReport r;
    r.Title = QStringLiteral("Larkspur Diary 일기장");
    r.Orientation = QPageLayout::Landscape;
    r.Columns = 2;
    r.ColumnSpace = 16;
    r.Data = &data_;
    // col is the width of one book page, and w spans the whole sheet, so w / 2 is the middle where
    // the fold rule goes.
    const double w = r.PageWidth(), col = r.ColumnWidth();
    // pageH is the full printable height, which lets the header's rule run down the whole sheet
    // although the header band is only 8 mm high.
    const double pageH = r.PageLayout().paintRect(QPageLayout::Millimeter).height();

    // a book opened flat: its page numbers at the outer edges, the fold in the middle
    r.PageHeader.emplace();
    r.PageHeader->Height = 8;
    const QColor grey(0x80, 0x80, 0x80);
    r.PageHeader->Items << TReportItem::UF_Text(
                               QRectF(0, 0, 30, 5),
                               [](const TReportContext& C) {
                                   return QString::number(UF_BookPages(C.PageNumber()).first);
                               },
                               UF_ReportFont(9))
                        << TReportItem::UF_Text(
                               QRectF(w - 30, 0, 30, 5),
                               [](const TReportContext& C) {
                                   return QString::number(UF_BookPages(C.PageNumber()).second);
                               },
                               UF_ReportFont(9), Qt::AlignRight)
                        << TReportItem::UF_Rule(QRectF(w / 2, 0, 0, pageH));
    r.PageHeader->Items[0].Color = r.PageHeader->Items[1].Color = grey;
    r.PageHeader->Items[2].Color = grey;

    QFont dateFont = UF_ReportFont(9, true);
    dateFont.setItalic(true);
    TReportBand& d = r.Detail;
    d.Height = 12;
    d.Items << TReportItem::UF_Text(
                   QRectF(0, 1, col, 5),
                   [](const TReportContext& C) {
                       const QDate dt = C.Value(QStringLiteral("reg_date")).toDate();
                       if (!dt.isValid()) return QString();
                       return QStringLiteral("%1년 %2월 %3일 ")
                                  .arg(dt.year())
                                  .arg(dt.month())
                                  .arg(dt.day()) +
                              QString::fromUtf16(week[dt.dayOfWeek() - 1]);
                   },
                   dateFont)
            << TReportItem::UF_Memo(QRectF(0, 6.5, col, 5), UF_FieldText(QStringLiteral("ttl")),
                                    UF_ReportFont(10, true));
    d.Items[0].Color = grey;
    // The body is a child band, so it prints under each entry's heading and title, with cont
    // passed through UF_EditorText.
    TReportBand body;
    body.Height = 6;
    body.Items << TReportItem::UF_Memo(
        QRectF(0, 0.5, col, 4.5),
        [](const TReportContext& C) { return UF_EditorText(C.Text(QStringLiteral("cont"))); },
        UF_ReportFont(9));
    d.Children.push_back(body);
    return r;
}
