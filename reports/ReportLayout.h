#pragma once
#include "reports/ReportPages.h"

#include <functional>
#include <optional>

// Told how many of the rows are laid out; answering false cancels.
using TLayoutProgress = std::function<bool(int ADone, int ATotal)>;

// Lays the report out at the clock's present time. Empty when cancelled; no
// pages when there are no rows and the report does not print when empty.
// Whatever the data throws passes through.
std::optional<TLaidReport> UF_LayoutReport(const TReport& AReport,
                                           const TLayoutProgress& AProgress = {});
