/*
 * UF_Prepare opens the data through UP_Open, then lays out the design. UF_LayoutOn lays out the
 * data already read, with APaper's orientation and margins.
 */
#include "reports/PrintReport.h"

std::optional<TLaidReport> TPrintReport::UF_Prepare(const TLayoutProgress& AProgress) {
    UP_Open();
    return UF_LayoutReport(UF_Design(), AProgress);
}

TLaidReport TPrintReport::UF_LayoutOn(const QPageLayout& APaper) const {
    const TPaperScope paper(APaper);
    TReport r = UF_Design();
    r.Orientation = APaper.orientation();
    r.Margins = APaper.margins(QPageLayout::Millimeter);
    return *UF_LayoutReport(r);
}
