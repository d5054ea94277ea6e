#pragma once
// Min/max levels of one value array, for drawing millions of samples fast.
// Level k holds the minimum and maximum of every full block of 16^(k+1)
// samples, so the extremes of any index stretch cost a few dozen reads however
// long the stretch is. Built once per data load, and brought up to date in
// place when samples are appended (only blocks past the change are redone).
#include <cstddef>
#include <vector>

namespace qx770 {

struct MinMax {
  double min;
  double max;
};

class MinMaxLevels {
 public:
  static constexpr std::size_t kFanOut = 16;

  // values must outlive the levels and stay unchanged while they are used.
  void Build(const double* values, std::size_t count);
  // values now holds count samples, of which those before firstChanged are
  // the ones the levels were built from (the rest appended or rewritten).
  // values may have moved. Costs about the changed samples, not the array.
  void Update(const double* values, std::size_t count, std::size_t firstChanged);
  std::size_t Count() const { return count_; }
  std::size_t LevelCount() const { return levels_.size(); }
  // Extremes of values[first..last] (inclusive, first <= last < Count()).
  // Samples that are not finite (NaN, +-inf) are skipped; a stretch of them
  // only gives {+inf, -inf}.
  MinMax Range(std::size_t first, std::size_t last) const;
  MinMax Whole() const;

  // Sweeping a long array stretch by stretch (one per pixel column) is
  // fastest over one level's blocks alone, with the stretch ends moved to the
  // block grid. Level -1 means the samples themselves.
  static std::size_t BlockSize(int level);
  // The coarsest level with at most points / divisor samples per block.
  int LevelWithin(std::size_t points, std::size_t divisor) const;
  // Extremes of blocks [firstBlock, endBlock) of a level (endBlock clamped).
  MinMax Blocks(int level, std::size_t firstBlock, std::size_t endBlock) const;

 private:
  MinMax Query(std::size_t level, std::size_t first, std::size_t last) const;
  MinMax Scan(std::size_t first, std::size_t last) const;

  const double* values_ = nullptr;
  std::size_t count_ = 0;
  std::vector<std::vector<MinMax>> levels_;  // levels_[k]: blocks of 16^(k+1)
};

}  // namespace qx770
