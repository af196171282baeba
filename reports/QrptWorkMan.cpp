/*
 * Prints the work manager's task list. The query text is a list of lines, so element 5, empty at
 * first, can take the view's WHERE clause through UP_SetWhere before UP_Open reopens the query.
 * The design puts six columns from kCols in the page header and the detail band, with each task's
 * text in a child band that is dropped when the text is empty.
 */
#include "reports/QrptWorkMan.h"

#include "core/MainDM.h"
#include "reports/ReportTemplate.h"

namespace {
struct TCol {
    const char* Field;
    const char* Heading;
    double Left, Width;
};
// Left and Width are in millimetres, and each column starts where the previous one ends (0+62=62,
// 62+30=92 and so on), so the columns span 186 mm.
constexpr TCol kCols[6] = {{"ttl", "작업명", 0, 62},       {"s_dt", "시작일", 62, 30},
                           {"e_dt", "종료일", 92, 30},     {"grd_nm", "중요도", 122, 20},
                           {"state_nm", "상 태", 142, 22}, {"gbn_nm", "분 류", 164, 22}};
} // namespace

QStringList UF_WorkManSQL() {
    // The elements are the select list (0–3), FROM (4), the empty slot that UP_SetWhere overwrites
    // (5) and ORDER BY (6). Adding or removing an element moves that index.
    return {QStringLiteral("SELECT a.seq, a.ttl, a.state, a.grd, a.gbn, a.tchk_yn, a.s_dt, a.e_dt, "
                           "a.alarm_gbn, a.cont,"),
            // the names in the order of the text export: kind, grade, state
            QStringLiteral("( SELECT z.s_value FROM pims_env z WHERE z.gbn = 43 AND z.base_code = "
                           "a.gbn ) AS gbn_nm,"),
            QStringLiteral("( SELECT z.s_value FROM pims_env z WHERE z.gbn = 42 AND z.base_code = "
                           "a.grd ) AS grd_nm,"),
            QStringLiteral("( SELECT z.s_value FROM pims_env z WHERE z.gbn = 41 AND z.base_code = "
                           "a.state ) AS state_nm"),
            QStringLiteral("FROM pims_wrk a"), QString(),
            QStringLiteral("ORDER BY a.s_dt, a.e_dt, a.ttl")};
}

TqrptWorkMan::TqrptWorkMan(TdmMain* ADM)
    : qrLst(new TQuery(&ADM->dbMain)), query_(qrLst), data_(new TQueryData(qrLst)) {
    qrLst->ReadOnly = true;
    qrLst->SQL = UF_WorkManSQL();
}

TqrptWorkMan::~TqrptWorkMan() = default;

void TqrptWorkMan::UP_SetWhere(const QString& AWhere) {
    // The whole element is replaced, so passing an empty string puts the list back to all tasks.
    qrLst->SQL[5] = AWhere;
}

void TqrptWorkMan::UP_Open() {
    qrLst->Close();
    qrLst->Open();
}

TReport TqrptWorkMan::UF_Design() const {
    TReport r;
    r.Title = QStringLiteral("작 업 관 리 내 역");
    r.Data = data_.get();
    const double w = r.PageWidth();
    r.PageHeader = UF_PageHeaderBand(r.Title, w);
    QList<TColumnHeading> heads;
    for (const TCol& c : kCols)
        heads.append({QString::fromUtf8(c.Heading), c.Left, c.Width});
    r.PageHeader->Children.push_back(UF_ColumnHeadingsBand(heads, w));
    const QFont font = UF_ReportFont();
    r.Detail.Height = 5.5;
    // Each field is inset 1 mm on both sides of its column. Only the first column, the task name
    // at Left 0, is left-aligned; the others are centred.
    for (const TCol& c : kCols)
        r.Detail.Items << TReportItem::UF_Text(QRectF(c.Left + 1, 0.8, c.Width - 2, 4),
                                               UF_FieldText(QLatin1String(c.Field)), font,
                                               c.Left == 0 ? Qt::AlignLeft : Qt::AlignHCenter);
    // the task's text, only where it has one
    TReportBand text;
    // The memo is the band's only stretching text, so a task with an empty cont gets no text band.
    text.CollapseEmpty = true;
    text.Height = 5;
    text.Items << TReportItem::UF_Memo(QRectF(4, 0.3, w - 5, 4.4),
                                       UF_FieldText(QStringLiteral("cont")), font);
    r.Detail.Children.push_back(text);
    // The footer has no items and only keeps 5 mm free at the foot of every page.
    r.PageFooter = TReportBand{}; // an empty page footer
    r.PageFooter->Height = 5;
    return r;
}
