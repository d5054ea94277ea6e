#pragma once
// The program's one shared TrendDataSet. Only the main window's LoadLogFile
// replaces it; the range dialog and the range window read it. It is held by a
// shared pointer so a chart can draw from it without copying the arrays.
#include <memory>

#include "data/TrendDataSet.h"

namespace mdlQX770_Common {
const qx770::TrendDataSet& TrendData();
std::shared_ptr<const qx770::TrendDataSet> TrendDataShared();
void ReplaceTrendData(std::shared_ptr<const qx770::TrendDataSet> data);
}  // namespace mdlQX770_Common
