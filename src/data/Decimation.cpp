#include "data/Decimation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/Platform.h"

namespace qx770 {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Only finite samples count: NaN, and the infinity that an overflowing field
// ("1e999") reads as, give no bound to scale an axis to.
inline void Merge(MinMax& into, double v) {
  const bool finite = std::abs(v) <= std::numeric_limits<double>::max();
  into.min = finite && v < into.min ? v : into.min;
  into.max = finite && v > into.max ? v : into.max;
}

inline void Merge(MinMax& into, const MinMax& m) {
  into.min = m.min < into.min ? m.min : into.min;
  into.max = m.max > into.max ? m.max : into.max;
}

// Extremes of kFanOut values in four independent chains, so the comparisons
// overlap instead of each waiting for the one before.
MinMax ScanBlock(const double* p) {
  MinMax m[4] = {{kInf, -kInf}, {kInf, -kInf}, {kInf, -kInf}, {kInf, -kInf}};
  for (std::size_t i = 0; i < MinMaxLevels::kFanOut; i += 4)
    for (std::size_t k = 0; k < 4; ++k) Merge(m[k], p[i + k]);
  Merge(m[0], m[1]);
  Merge(m[2], m[3]);
  Merge(m[0], m[2]);
  return m[0];
}

}  // namespace

std::size_t MinMaxLevels::BlockSize(int level) {
  std::size_t size = 1;
  for (int k = 0; k <= level; ++k) size *= kFanOut;
  return size;
}

int MinMaxLevels::LevelWithin(std::size_t points, std::size_t divisor) const {
  int level = -1;
  while (level + 1 < int(levels_.size()) && BlockSize(level + 1) * divisor <= points) ++level;
  return level;
}

MinMax MinMaxLevels::Blocks(int level, std::size_t firstBlock, std::size_t endBlock) const {
  if (level < 0) return endBlock > firstBlock ? Range(firstBlock, endBlock - 1) : MinMax{kInf, -kInf};
  const std::vector<MinMax>& blocks = levels_[std::size_t(level)];
  MinMax m{kInf, -kInf};
  for (std::size_t b = firstBlock; b < std::min(endBlock, blocks.size()); ++b) Merge(m, blocks[b]);
  return m;
}

void MinMaxLevels::Build(const double* values, std::size_t count) {
  levels_.clear();
  count_ = 0;
  Update(values, count, 0);
}

// Level k keeps its blocks that end before firstChanged; the later ones are
// worked out again from the samples (level 0) or the level below.
void MinMaxLevels::Update(const double* values, std::size_t count, std::size_t firstChanged) {
  const std::size_t keep = std::min({count_, count, firstChanged});
  values_ = values;
  count_ = count;
  for (std::size_t k = 0;; ++k) {
    const std::size_t size = BlockSize(int(k));
    const std::size_t blocks = count / size;
    if (blocks == 0) {
      levels_.resize(k);
      return;
    }
    // Room for an eighth more, as the reader leaves in the data: appending
    // to a followed log then moves no level (a move of a big level costs
    // page faults for all of it).
    // Touched at once, as the data: in huge pages where the system has them.
    if (k == levels_.size()) {
      levels_.emplace_back().reserve(blocks + blocks / 8 + 1);
      AdviseHugePages(levels_.back().data(), levels_.back().capacity() * sizeof(MinMax));
    }
    std::vector<MinMax>& level = levels_[k];
    level.resize(std::min(level.size(), keep / size));
    for (std::size_t b = level.size(); b < blocks; ++b) {
      if (k == 0) {
        level.push_back(ScanBlock(values + b * kFanOut));
        continue;
      }
      MinMax m{kInf, -kInf};
      for (std::size_t i = 0; i < kFanOut; ++i) Merge(m, levels_[k - 1][b * kFanOut + i]);
      level.push_back(m);
    }
  }
}

MinMax MinMaxLevels::Scan(std::size_t first, std::size_t last) const {
  MinMax m{kInf, -kInf};
  for (std::size_t i = first; i <= last; ++i) Merge(m, values_[i]);
  return m;
}

MinMax MinMaxLevels::Range(std::size_t first, std::size_t last) const {
  if (count_ == 0 || first > last) return MinMax{kInf, -kInf};
  if (last >= count_) last = count_ - 1;
  std::size_t level = levels_.size();
  while (level > 0 && BlockSize(int(level) - 1) > last - first + 1) --level;
  return level == 0 ? Scan(first, last) : Query(level - 1, first, last);
}

MinMax MinMaxLevels::Whole() const { return Range(0, count_ == 0 ? 0 : count_ - 1); }

// Full blocks of this level inside [first, last], the ragged ends from the
// level below (or the samples themselves).
MinMax MinMaxLevels::Query(std::size_t level, std::size_t first, std::size_t last) const {
  const std::size_t size = BlockSize(int(level));
  const std::size_t begin = (first + size - 1) / size;
  const std::size_t end = (last + 1) / size;
  const auto below = [&](std::size_t a, std::size_t b) {
    return level == 0 ? Scan(a, b) : Query(level - 1, a, b);
  };
  if (begin >= end) return below(first, last);
  MinMax m{kInf, -kInf};
  const std::vector<MinMax>& blocks = levels_[level];
  for (std::size_t b = begin; b < end; ++b) Merge(m, blocks[b]);
  if (first < begin * size) Merge(m, below(first, begin * size - 1));
  if (end * size <= last) Merge(m, below(end * size, last));
  return m;
}

}  // namespace qx770
