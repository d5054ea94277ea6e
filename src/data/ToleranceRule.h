#pragma once
// Whether a control loop's process value (PV) lies within a tolerance of its
// set value (SV): the one rule that "Statistics", the step analysis and the
// chart's tolerance band all go by.
//
// |PV - SV| is compared with the tolerance at the log's own decimal
// resolution (see TrendDataSet::Decimals; the tolerance's decimals when it
// has more), counted in whole steps of that resolution: in binary
// 25.1 - 25.0 is 0.10000000000000142, which is one step of 0.1, so a reading
// exactly on the edge of the tolerance is inside it. A record whose SV or PV
// is not finite is not compared: it is neither inside nor outside.
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "data/TrendDataSet.h"

namespace qx770 {

enum class Loop { Temperature = 0, Humidity = 1 };

// The series of a loop's set value and process value.
inline constexpr int SvSeries(Loop loop) { return loop == Loop::Temperature ? 0 : 3; }
inline constexpr int PvSeries(Loop loop) { return loop == Loop::Temperature ? 1 : 4; }

class ToleranceRule {
 public:
  // The rule for SV and PV written with the given decimals (kDecimalsUnknown:
  // compared at the finest step, 1e-9).
  ToleranceRule(int svDecimals, int pvDecimals, double tolerance);
  // The rule for one loop of a data set.
  static ToleranceRule ForLoop(const TrendDataSet& data, Loop loop, double tolerance);

  static bool Finite(double v) { return std::abs(v) <= std::numeric_limits<double>::max(); }
  // Both values finite: the record is compared.
  static bool Comparable(double sv, double pv) { return Finite(sv) && Finite(pv); }
  // |PV - SV| in whole steps of the resolution (meaningful when Comparable).
  double Steps(double sv, double pv) const { return std::abs(Whole((pv - sv) * scale_)); }
  bool Within(double sv, double pv) const { return Comparable(sv, pv) && Steps(sv, pv) <= allowed_; }
  bool Outside(double sv, double pv) const { return Comparable(sv, pv) && Steps(sv, pv) > allowed_; }
  // The tolerance in steps, and the size of a step (10^-decimals) as its inverse.
  double AllowedSteps() const { return allowed_; }
  double StepsPerUnit() const { return scale_; }

  // Nearest whole number, halves to even, without a call (the magic-number
  // add and subtract); from 2^51 on every double already is one, near enough.
  static double Whole(double x) {
    constexpr double kMagic = 0x1.8p52;
    return std::abs(x) < 0x1p51 ? (x + kMagic) - kMagic : x;
  }

 private:
  double scale_ = 1, allowed_ = 0;
};

// A stretch of consecutive records, first..last inclusive (indices into a data set).
struct RecordRun {
  std::size_t first = 0, last = 0;
  bool operator==(const RecordRun&) const = default;
};

// runs merged (overlapping or next to each other), in order, cut to
// first..last; those outside it dropped. Runs with first > last are none.
std::vector<RecordRun> RunsInRange(std::vector<RecordRun> runs, std::size_t first, std::size_t last);

// Whether records lie in runs (merged and in order, as RunsInRange gives
// them), asked in increasing order of records: a pass over records keeps one.
class RunCursor {
 public:
  explicit RunCursor(const std::vector<RecordRun>& runs) : runs_(&runs) {}
  bool Holds(std::size_t i) {
    while (k_ < runs_->size() && (*runs_)[k_].last < i) ++k_;
    return k_ < runs_->size() && (*runs_)[k_].first <= i;
  }

 private:
  const std::vector<RecordRun>* runs_;
  std::size_t k_ = 0;
};

// The stretches of records first..last (inclusive, last < data.Count()) of
// one loop that lie outside the tolerance, in order. A record that is not
// compared ends a stretch.
std::vector<RecordRun> OutsideRuns(const TrendDataSet& data, Loop loop, double tolerance, std::size_t first,
                                   std::size_t last);

}  // namespace qx770
