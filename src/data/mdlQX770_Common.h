#pragma once
// The program's one shared TrendDataSet. Only the main window replaces it (a
// load) or appends to it (a log being followed); the range dialog and the
// range window read it. It is held by a shared pointer so a chart can draw
// from it without copying the arrays.
#include <cstddef>
#include <memory>

#include "data/TrendDataSet.h"

namespace mdlQX770_Common {
const qx770::TrendDataSet& TrendData();
std::shared_ptr<const qx770::TrendDataSet> TrendDataShared();
void ReplaceTrendData(std::shared_ptr<const qx770::TrendDataSet> data);
// A set the program may append to later without copying it.
void ReplaceTrendData(std::shared_ptr<qx770::TrendDataSet> data);
void ReplaceTrendData(std::nullptr_t);
// Drops the last record when dropLast, then appends records, in place (a set
// given as const is copied once first, so TrendDataShared() may change).
// Returns the index of the first record that changed.
std::size_t AppendTrendData(const qx770::TrendDataSet& records, bool dropLast);
}  // namespace mdlQX770_Common
