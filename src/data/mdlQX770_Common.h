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
// data becomes the shared set (an empty one for null); appends go to it in place.
void ReplaceTrendData(std::shared_ptr<qx770::TrendDataSet> data);
// Drops the last record when dropLast, then appends records, in place.
// Returns the index of the first record that changed. Not while the set is held.
std::size_t AppendTrendData(const qx770::TrendDataSet& records, bool dropLast);

// A reader that shows the set without a copy of its own (the range window,
// for as long as it is open) holds it: meanwhile the set stays as it is, and
// the records of a followed log wait until no hold is left.
class TrendDataHold {
 public:
  TrendDataHold();
  ~TrendDataHold();
  TrendDataHold(const TrendDataHold&) = delete;
  TrendDataHold& operator=(const TrendDataHold&) = delete;
};
bool TrendDataHeld();
}  // namespace mdlQX770_Common
