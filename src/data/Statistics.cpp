#include "data/Statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/NumberFormat.h"
#include "data/ParallelWork.h"

namespace qx770 {

namespace {

inline bool Finite(double v) { return std::abs(v) <= std::numeric_limits<double>::max(); }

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

// Nearest whole number, halves to even, without a call (the magic-number
// add and subtract); from 2^51 on every double already is one, near enough.
inline double Whole(double x) {
  constexpr double kMagic = 0x1.8p52;
  return std::abs(x) < 0x1p51 ? (x + kMagic) - kMagic : x;
}

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
constexpr int kFinestDecimals = 9;

// The decimals |PV - SV| is compared at: the most the log writes the two
// series with, or the tolerance with; the finest step when not known.
int Resolution(int svDecimals, int pvDecimals, double tolerance) {
  const int logs = svDecimals == kDecimalsUnknown || pvDecimals == kDecimalsUnknown
                       ? kFinestDecimals
                       : std::max(svDecimals, pvDecimals);
  return std::clamp(std::max(logs, DecimalsOf(tolerance, kFinestDecimals)), 0, kFinestDecimals);
}

// One loop's three series and its PV - SV deviation, in one pass. The
// deviation is counted in steps of the loop's resolution, in whole numbers:
// in binary 25.1 - 25.0 is 0.10000000000000142, which is one step of 0.1,
// so a reading exactly on the edge of the tolerance is inside it. A run of
// records outside is counted without a branch per record; only a run that
// grows past the longest so far takes one.
void LoopPass(const double* sv, const double* pv, const double* mv, std::size_t first, std::size_t last,
              double tolerance, int decimals, SeriesStats* out3, LoopStats& loop) {
  Moments m[3] = {Moments(FirstFinite(sv, first, last)), Moments(FirstFinite(pv, first, last)),
                  Moments(FirstFinite(mv, first, last))};
  const double scale = kPowersOfTen[decimals];
  const double allowed = Whole(tolerance * scale);
  std::size_t run = 0, compared = 0, within = 0;
  double maxSteps = 0;
  for (std::size_t i = first; i <= last; ++i) {
    m[0].Add(sv[i]);
    m[1].Add(pv[i]);
    m[2].Add(mv[i]);
    const double steps = std::abs(Whole((pv[i] - sv[i]) * scale));
    const bool comparable = Finite(sv[i]) && Finite(pv[i]);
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
  loop.within += within;
  loop.maxDeviation = std::max(loop.maxDeviation, maxSteps / scale);
  for (int k = 0; k < 3; ++k) out3[k] = m[k].Result();
}

}  // namespace

ViewStats ComputeViewStats(const TrendDataSet& data, std::size_t first, std::size_t last,
                           const std::array<double, 2>& tolerances) {
  ViewStats stats;
  if (data.Empty() || first > last || last >= data.Count()) return stats;
  const int tempDecimals = Resolution(data.Decimals[0], data.Decimals[1], tolerances[0]);
  const int humiDecimals = Resolution(data.Decimals[3], data.Decimals[4], tolerances[1]);
  // The two loops side by side.
  RunParts(2, [&](std::size_t part) {
    if (part == 0)
      LoopPass(data.TempSv.data(), data.TempPv.data(), data.TempMv.data(), first, last, tolerances[0], tempDecimals,
               &stats.series[0], stats.loops[int(Loop::Temperature)]);
    else
      LoopPass(data.HumiSv.data(), data.HumiPv.data(), data.HumiMv.data(), first, last, tolerances[1], humiDecimals,
               &stats.series[3], stats.loops[int(Loop::Humidity)]);
  });
  return stats;
}

}  // namespace qx770
