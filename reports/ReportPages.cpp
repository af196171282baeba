/*
 * Collects the text lines of a laid page, in laid-out order, into plain string lists for reading a
 * page back. Rules and pictures are skipped.
 */
#include "reports/ReportPages.h"

QStringList TLaidPage::Texts(std::optional<TBandKind> ABand) const {
    QStringList out;
    for (const TLaidItem& i : Items)
        if (i.Kind == TReportItem::Text && (!ABand || i.Band == *ABand)) out << i.Text;
    return out;
}

QStringList TLaidPage::ColumnTexts(int AColumn) const {
    QStringList out;
    for (const TLaidItem& i : Items)
        if (i.Kind == TReportItem::Text && i.Column == AColumn) out << i.Text;
    return out;
}
