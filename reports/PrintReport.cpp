#include "reports/PrintReport.h"

std::optional<TLaidReport> TPrintReport::UF_Prepare(const TLayoutProgress& AProgress) {
    UP_Open();
    return UF_LayoutReport(UF_Design(), AProgress);
}
