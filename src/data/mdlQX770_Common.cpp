#include "data/mdlQX770_Common.h"

#include <utility>

namespace mdlQX770_Common {

namespace {
// Empty until the first load; never null.
std::shared_ptr<const qx770::TrendDataSet>& Current() {
  static std::shared_ptr<const qx770::TrendDataSet> data = std::make_shared<const qx770::TrendDataSet>();
  return data;
}
}  // namespace

const qx770::TrendDataSet& TrendData() { return *Current(); }

std::shared_ptr<const qx770::TrendDataSet> TrendDataShared() { return Current(); }

void ReplaceTrendData(std::shared_ptr<const qx770::TrendDataSet> data) {
  Current() = data ? std::move(data) : std::make_shared<const qx770::TrendDataSet>();
}

}  // namespace mdlQX770_Common
