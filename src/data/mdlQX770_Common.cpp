/*
 * Keeps one data set in a function-local static, lends it out by reference or shared pointer, and
 * counts the holds that forbid appending to it.
 */
#include "data/mdlQX770_Common.h"

#include <cassert>
#include <utility>

namespace mdlQX770_Common {

namespace {
// Empty until the first load; never null.
std::shared_ptr<qx770::TrendDataSet>& Current() {
  static std::shared_ptr<qx770::TrendDataSet> data = std::make_shared<qx770::TrendDataSet>();
  return data;
}
int& Holds() {
  static int holds = 0;
  return holds;
}
}  // namespace

const qx770::TrendDataSet& TrendData() { return *Current(); }

std::shared_ptr<const qx770::TrendDataSet> TrendDataShared() { return Current(); }

void ReplaceTrendData(std::shared_ptr<qx770::TrendDataSet> data) {
  // Only the pointer changes: whoever took TrendDataShared() before keeps the old set alive.
  Current() = data ? std::move(data) : std::make_shared<qx770::TrendDataSet>();
}

std::size_t AppendTrendData(const qx770::TrendDataSet& records, bool dropLast) {
  assert(!TrendDataHeld());
  qx770::TrendDataSet& set = *Current();
  // With 10 records and dropLast, 9 stay and 9 is returned, the index of the rewritten record.
  if (dropLast && !set.Empty()) set.Truncate(set.Count() - 1);
  const std::size_t first = set.Count();
  set.Append(records);
  return first;
}

TrendDataHold::TrendDataHold() { ++Holds(); }
TrendDataHold::~TrendDataHold() { --Holds(); }
bool TrendDataHeld() { return Holds() > 0; }

}  // namespace mdlQX770_Common
