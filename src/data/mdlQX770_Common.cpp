#include "data/mdlQX770_Common.h"

#include <utility>

namespace mdlQX770_Common {

namespace {
// Empty until the first load; never null.
std::shared_ptr<const qx770::TrendDataSet>& Current() {
  static std::shared_ptr<const qx770::TrendDataSet> data = std::make_shared<const qx770::TrendDataSet>();
  return data;
}
// The same set as Current() when it may be appended to in place, else null.
std::shared_ptr<qx770::TrendDataSet>& Growable() {
  static std::shared_ptr<qx770::TrendDataSet> data;
  return data;
}
}  // namespace

const qx770::TrendDataSet& TrendData() { return *Current(); }

std::shared_ptr<const qx770::TrendDataSet> TrendDataShared() { return Current(); }

void ReplaceTrendData(std::shared_ptr<const qx770::TrendDataSet> data) {
  Current() = data ? std::move(data) : std::make_shared<const qx770::TrendDataSet>();
  Growable() = nullptr;
}

void ReplaceTrendData(std::shared_ptr<qx770::TrendDataSet> data) {
  if (!data) data = std::make_shared<qx770::TrendDataSet>();
  Current() = data;
  Growable() = std::move(data);
}

void ReplaceTrendData(std::nullptr_t) { ReplaceTrendData(std::shared_ptr<qx770::TrendDataSet>()); }

std::size_t AppendTrendData(const qx770::TrendDataSet& records, bool dropLast) {
  if (!Growable()) ReplaceTrendData(std::make_shared<qx770::TrendDataSet>(*Current()));
  qx770::TrendDataSet& set = *Growable();
  if (dropLast && !set.Empty()) set.Truncate(set.Count() - 1);
  const std::size_t first = set.Count();
  set.Append(records);
  return first;
}

}  // namespace mdlQX770_Common
