#pragma once
#include "reports/ReportLayout.h"

// A printed report of the program: reads its data, declares its bands, and
// is laid out for the preview.
class TPrintReport {
public:
    virtual ~TPrintReport() = default;
    // Reads the data and lays out the pages; empty when cancelled. Throws
    // when the data cannot be read.
    std::optional<TLaidReport> UF_Prepare(const TLayoutProgress& AProgress = {});
    // Lays the data read by UF_Prepare out again, on APaper.
    TLaidReport UF_LayoutOn(const QPageLayout& APaper) const;

protected:
    virtual void UP_Open() {}
    virtual TReport UF_Design() const = 0;
};
