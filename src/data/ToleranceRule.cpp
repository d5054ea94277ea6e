/*
 * Finds the records of a loop that lie outside a tolerance and gathers them into runs. The rule
 * fixes one scale from the decimals of log and tolerance, OutsideRuns applies it record by record,
 * and RunsInRange puts a list of runs into the form RunCursor walks.
 */
#include "data/ToleranceRule.h"

#include <algorithm>

#include "data/NumberFormat.h"

namespace qx770 {

namespace {

// Indexed by Resolution's result, so it needs an entry for each count from 0 to kFinestDecimals.
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
constexpr int kFinestDecimals = 9;

// The decimals |PV - SV| is compared at: the most the log writes the two
// series with, or the tolerance with; the finest step when not known.
int Resolution(int svDecimals, int pvDecimals, double tolerance) {
  const int logs = svDecimals == kDecimalsUnknown || pvDecimals == kDecimalsUnknown ? kFinestDecimals
                                                                                    : std::max(svDecimals, pvDecimals);
  return std::clamp(std::max(logs, DecimalsOf(tolerance, kFinestDecimals)), 0, kFinestDecimals);
}

}  // namespace

// scale_ is declared before allowed_, so it is already set here: at one decimal, a tolerance of
// 0.5 gives scale 10 and 5 allowed steps.
ToleranceRule::ToleranceRule(int svDecimals, int pvDecimals, double tolerance)
    : scale_(kPowersOfTen[Resolution(svDecimals, pvDecimals, tolerance)]), allowed_(Whole(tolerance * scale_)) {}

ToleranceRule ToleranceRule::ForLoop(const TrendDataSet& data, Loop loop, double tolerance) {
  return ToleranceRule(data.Decimals[std::size_t(SvSeries(loop))], data.Decimals[std::size_t(PvSeries(loop))],
                       tolerance);
}

std::vector<RecordRun> OutsideRuns(const TrendDataSet& data, Loop loop, double tolerance, std::size_t first,
                                   std::size_t last) {
  std::vector<RecordRun> runs;
  const std::vector<double>& sv = data.Series(SvSeries(loop));
  const std::vector<double>& pv = data.Series(PvSeries(loop));
  const std::size_t end = std::min({last + 1, sv.size(), pv.size()});
  const ToleranceRule rule = ToleranceRule::ForLoop(data, loop, tolerance);
  bool open = false;
  for (std::size_t i = first; i < end; ++i) {
    const bool outside = rule.Outside(sv[i], pv[i]);
    if (outside == open) continue;
    // The last pushed here is provisional until the state flips back or the loop ends.
    if (outside)
      runs.push_back({i, i});
    else
      runs.back().last = i - 1;
    open = outside;
  }
  if (open) runs.back().last = end - 1;
  return runs;
}

}  // namespace qx770

namespace qx770 {

std::vector<RecordRun> RunsInRange(std::vector<RecordRun> runs, std::size_t first, std::size_t last) {
  // Merging looks only at the newest merged run, which needs the runs by rising first; cutting
  // keeps that order.
  std::sort(runs.begin(), runs.end(), [](const RecordRun& a, const RecordRun& b) { return a.first < b.first; });
  std::vector<RecordRun> merged;
  for (RecordRun r : runs) {
    if (r.first > r.last || r.last < first || r.first > last) continue;
    r.first = std::max(r.first, first);
    r.last = std::min(r.last, last);
    // The + 1 joins neighbours, 2..4 and 5..7 into 2..7; the max keeps 2..9 whole when 3..5
    // follows.
    if (!merged.empty() && r.first <= merged.back().last + 1)
      merged.back().last = std::max(merged.back().last, r.last);
    else
      merged.push_back(r);
  }
  return merged;
}

}  // namespace qx770
