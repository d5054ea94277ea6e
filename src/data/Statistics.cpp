#include "data/Statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/ParallelWork.h"
#include "data/ToleranceRule.h"

namespace qx770 {

namespace {

inline bool Finite(double v) { return ToleranceRule::Finite(v); }

// Sums kept around a sample of the stretch (shift, its first finite one), so
// that the variance of values far from zero loses no digits to cancellation.
// Add has no branch: a sample that is not finite adds nothing, and the loop
// over ten million records runs at the memory's pace.
struct Moments {
  explicit Moments(double shift) : shift(shift) {}
  std::size_t n = 0;
  double shift, sum = 0, sumSq = 0;
  double min = std::numeric_limits<double>::infinity();
  double max = -std::numeric_limits<double>::infinity();

  void Add(double v) {
    const bool finite = Finite(v);
    const double d = finite ? v - shift : 0.0;
    n += finite;
    sum += d;
    sumSq += d * d;
    min = finite && v < min ? v : min;
    max = finite && v > max ? v : max;
  }
  SeriesStats Result() const {
    SeriesStats s;
    s.count = n;
    if (n == 0) return s;
    s.min = min;
    s.max = max;
    s.mean = shift + sum / double(n);
    if (n > 1) s.stdDev = std::sqrt(std::max(0.0, (sumSq - sum * sum / double(n)) / double(n - 1)));
    return s;
  }
};

double FirstFinite(const double* values, std::size_t first, std::size_t last) {
  for (std::size_t i = first; i <= last; ++i)
    if (Finite(values[i])) return values[i];
  return 0;
}

// One loop's three series and its PV - SV deviation, in one pass, by the
// tolerance rule (whole steps of the loop's resolution). A run of records
// outside is counted without a branch per record; only a run that grows past
// the longest so far takes one.
void LoopPass(const double* sv, const double* pv, const double* mv, std::size_t first, std::size_t last,
              const ToleranceRule& rule, const std::vector<RecordRun>& excused, SeriesStats* out3,
              LoopStats& loop) {
  Moments m[3] = {Moments(FirstFinite(sv, first, last)), Moments(FirstFinite(pv, first, last)),
                  Moments(FirstFinite(mv, first, last))};
  const double allowed = rule.AllowedSteps();
  std::size_t run = 0, compared = 0, within = 0, left = 0;
  double maxSteps = 0;
  RunCursor skip(excused);
  for (std::size_t i = first; i <= last; ++i) {
    m[0].Add(sv[i]);
    m[1].Add(pv[i]);
    m[2].Add(mv[i]);
    const double steps = rule.Steps(sv[i], pv[i]);
    const bool isExcused = skip.Holds(i);
    left += isExcused;
    const bool comparable = !isExcused && ToleranceRule::Comparable(sv[i], pv[i]);
    compared += comparable;
    maxSteps = comparable && steps > maxSteps ? steps : maxSteps;
    within += comparable && steps <= allowed;
    run = comparable && steps > allowed ? run + 1 : 0;
    if (run > loop.longestOutside) {
      loop.longestOutside = run;
      loop.longestOutsideStart = i + 1 - run;
    }
  }
  loop.compared += compared;
  loop.excused += left;
  loop.within += within;
  loop.maxDeviation = std::max(loop.maxDeviation, maxSteps / rule.StepsPerUnit());
  for (int k = 0; k < 3; ++k) out3[k] = m[k].Result();
}

}  // namespace

ViewStats ComputeViewStats(const TrendDataSet& data, std::size_t first, std::size_t last,
                           const std::array<double, 2>& tolerances, const std::vector<RecordRun>& excused) {
  ViewStats stats;
  if (data.Empty() || first > last || last >= data.Count()) return stats;
  const std::vector<RecordRun> left = RunsInRange(excused, first, last);
  const ToleranceRule tempRule = ToleranceRule::ForLoop(data, Loop::Temperature, tolerances[0]);
  const ToleranceRule humiRule = ToleranceRule::ForLoop(data, Loop::Humidity, tolerances[1]);
  // The two loops side by side.
  RunParts(2, [&](std::size_t part) {
    if (part == 0)
      LoopPass(data.TempSv.data(), data.TempPv.data(), data.TempMv.data(), first, last, tempRule, left, &stats.series[0],
               stats.loops[int(Loop::Temperature)]);
    else
      LoopPass(data.HumiSv.data(), data.HumiPv.data(), data.HumiMv.data(), first, last, humiRule, left, &stats.series[3],
               stats.loops[int(Loop::Humidity)]);
  });
  return stats;
}

}  // namespace qx770
