#include "data/Statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

namespace qx770 {

namespace {

inline bool Finite(double v) { return std::abs(v) <= std::numeric_limits<double>::max(); }

// Sums kept around the first finite sample (shift), so that the variance of
// values far from zero loses no digits to cancellation.
struct Moments {
  std::size_t n = 0;
  double shift = 0, sum = 0, sumSq = 0;
  double min = std::numeric_limits<double>::infinity();
  double max = -std::numeric_limits<double>::infinity();

  void Add(double v) {
    if (!Finite(v)) return;
    if (n == 0) shift = v;
    ++n;
    const double d = v - shift;
    sum += d;
    sumSq += d * d;
    min = v < min ? v : min;
    max = v > max ? v : max;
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

// One loop's three series and its PV - SV deviation, in one pass.
void LoopPass(const double* sv, const double* pv, const double* mv, std::size_t first, std::size_t last,
              double tolerance, SeriesStats* out3, LoopStats& loop) {
  Moments m[3];
  std::size_t run = 0, runStart = 0;
  for (std::size_t i = first; i <= last; ++i) {
    m[0].Add(sv[i]);
    m[1].Add(pv[i]);
    m[2].Add(mv[i]);
    const double dev = std::abs(pv[i] - sv[i]);
    const bool comparable = Finite(sv[i]) && Finite(pv[i]);
    if (comparable) {
      ++loop.compared;
      loop.maxDeviation = dev > loop.maxDeviation ? dev : loop.maxDeviation;
    }
    if (comparable && dev <= tolerance) ++loop.within;
    if (comparable && dev > tolerance) {
      if (run++ == 0) runStart = i;
      if (run > loop.longestOutside) {
        loop.longestOutside = run;
        loop.longestOutsideStart = runStart;
      }
    } else {
      run = 0;
    }
  }
  for (int k = 0; k < 3; ++k) out3[k] = m[k].Result();
}

}  // namespace

ViewStats ComputeViewStats(const TrendDataSet& data, std::size_t first, std::size_t last,
                           const std::array<double, 2>& tolerances) {
  ViewStats stats;
  if (data.Empty() || first > last || last >= data.Count()) return stats;
  std::thread humidity([&] {
    LoopPass(data.HumiSv.data(), data.HumiPv.data(), data.HumiMv.data(), first, last, tolerances[1],
             &stats.series[3], stats.loops[int(Loop::Humidity)]);
  });
  LoopPass(data.TempSv.data(), data.TempPv.data(), data.TempMv.data(), first, last, tolerances[0],
           &stats.series[0], stats.loops[int(Loop::Temperature)]);
  humidity.join();
  return stats;
}

}  // namespace qx770
