/*
 * Prints the anniversaries of one kind, solar or lunar as chosen by d_Gbn, grouped by month. The
 * constructor adds month and day fields calculated from the md text. UP_Open binds d_Gbn and
 * reopens the query. UF_Design groups the rows on the month so each month starts a new page, and
 * for the lunar kind it adds a leap-month line under each entry.
 */
#include "reports/QrptSchMDay.h"

#include "core/MainDM.h"
#include "reports/ReportTemplate.h"

TqrptSchMDay::TqrptSchMDay(TdmMain* ADM)
    : qrHDay(new TQuery(&ADM->dbMain)), query_(qrHDay), data_(qrHDay) {
    qrHDay->ReadOnly = true;
    qrHDay->SQL = QStringList{QStringLiteral("SELECT gbn, md, cont, cont_leap, off_yn"),
                              QStringLiteral("FROM pims_hday"), QStringLiteral("WHERE gbn = :gbn"),
                              QStringLiteral("ORDER BY gbn, md")};
    qrHDay->AddCalcField(QStringLiteral("m"), TFieldType::Integer);
    qrHDay->AddCalcField(QStringLiteral("d"), TFieldType::Integer);
    // md is read as a two-character month and then a two-character day, so "0315" gives m = 3 and
    // d = 15. Text that is not a number gives 0.
    qrHDay->OnCalcFields = [](TCalcRow& ARow) {
        const QString md = ARow.Value(QStringLiteral("md")).toString();
        ARow.SetValue(QStringLiteral("m"), md.left(2).toInt());
        ARow.SetValue(QStringLiteral("d"), md.mid(2, 2).toInt());
    };
}

TqrptSchMDay::~TqrptSchMDay() = default;

QString TqrptSchMDay::UF_Title(const QString& AGbn) {
    // Only "-" gives the lunar title; any other value, "+" included, gives the solar one.
    return AGbn == u'-' ? QStringLiteral("음력 기념일") : QStringLiteral("양력 기념일");
}

void TqrptSchMDay::UP_Open() {
    qrHDay->Close();
    qrHDay->SetParam(QStringLiteral("gbn"), d_Gbn);
    qrHDay->Open();
}

TReport TqrptSchMDay::UF_Design() const {
    TReport r;
    r.Title = UF_Title(d_Gbn);
    r.Columns = 2;
    r.PrintIfEmpty = true;
    r.Data = &data_;
    r.PageHeader = UF_PageHeaderBand(r.Title, r.PageWidth());
    // w is one report column's width rather than the page's, because the bands fill one of two
    // columns.
    const double w = r.ColumnWidth();

    TReportGroup month;
    month.Key = UF_FieldText(QStringLiteral("m"));
    // NewPage starts each month on a fresh page. ORDER BY gbn, md keeps a month's rows together,
    // since md begins with the month.
    month.NewPage = true;
    month.Header.Height = 8;
    month.Header.Items << TReportItem::UF_Text(
        QRectF(1, 1.5, w - 2, 6),
        [](const TReportContext& C) { return C.Text(QStringLiteral("m")) + QStringLiteral("월"); },
        UF_ReportFont(11, true));
    month.Footer.emplace();
    month.Footer->Items << TReportItem::UF_Rule(QRectF(0, 0, w, 0));
    r.Groups << month;

    // month, "/" and day stacked in a narrow column; the text beside them
    const QFont font = UF_ReportFont();
    TReportBand& d = r.Detail;
    d.Height = 12.5;
    d.Items << TReportItem::UF_Rule(QRectF(0, 0, w, 0))
            << TReportItem::UF_Text(QRectF(0, 0.8, 8, 3.8), UF_FieldText(QStringLiteral("m")), font,
                                    Qt::AlignHCenter)
            << TReportItem::UF_Text(QRectF(0, 4.6, 8, 3.8), UF_Const(QStringLiteral("/")), font,
                                    Qt::AlignHCenter)
            << TReportItem::UF_Text(QRectF(0, 8.4, 8, 3.8), UF_FieldText(QStringLiteral("d")), font,
                                    Qt::AlignHCenter)
            << TReportItem::UF_Rule(QRectF(8.5, 0, 0, d.Height), true)
            << TReportItem::UF_Memo(QRectF(10, 0.8, w - 10.5, 11),
                                    UF_FieldText(QStringLiteral("cont")), font);
    // The leap-month band is built only for the lunar kind. As a child of the detail band, it
    // prints under every entry with that entry's cont_leap.
    if (d_Gbn == u'-') {
        TReportBand leap;
        leap.Height = 8.5;
        leap.Items << TReportItem::UF_Rule(QRectF(8.5, 0, w - 8.5, 0))
                   << TReportItem::UF_Text(QRectF(0, 0.6, 8, 3.8), UF_Const(QStringLiteral("윤")),
                                           font, Qt::AlignHCenter)
                   << TReportItem::UF_Text(QRectF(0, 4.4, 8, 3.8), UF_Const(QStringLiteral("달")),
                                           font, Qt::AlignHCenter)
                   << TReportItem::UF_Rule(QRectF(8.5, 0, 0, leap.Height), true)
                   << TReportItem::UF_Memo(QRectF(10, 0.6, w - 10.5, 7.5),
                                           UF_FieldText(QStringLiteral("cont_leap")), font);
        // The top rule of this band starts at the vertical line rather than at 0, and it is thin
        // and grey, so it divides the two texts without crossing the month/day column.
        leap.Items[0].LineWidth = 0.1;
        leap.Items[0].Color = Qt::gray;
        d.Children.push_back(leap);
    }
    return r;
}
