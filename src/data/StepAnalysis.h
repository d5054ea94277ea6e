#pragma once
// The steps of a chamber program, read from each loop's set value (SV), and
// how well the process value (PV) followed each of them.
//
// A loop's records are split into
//   a soak  SV constant,
//   a ramp  SV moving steadily in one direction,
//   a jump  SV changing within one record.
// Segments shorter than a minute (or than three records) merge into their
// neighbours. Temperature and humidity are split separately.
//
// Times come from the records' time stamps (TrendDataSet::Labels.Seconds).
// When a record in the range has no usable time stamp, every figure of the
// analysis is in records instead (timesUsable is false): durations count
// records and rates are per record.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/Statistics.h"
#include "data/TrendDataSet.h"

namespace qx770 {

enum class StepKind { Soak, Ramp, Jump };

struct StepTolerances {
  std::array<double, 2> band{2.0, 5.0};  // allowed |PV - SV| per Loop (°C, %)
  double ratePercent = 10.0;             // allowed |achieved - programmed| rate, % of programmed
};

struct Step {
  Loop loop = Loop::Temperature;
  StepKind kind = StepKind::Soak;
  std::size_t first = 0, last = 0;  // records, inclusive, indices into the data set
  double svFrom = 0, svTo = 0;      // SV at first and at last (equal for a soak)
  double duration = 0;              // seconds (records when times are not usable), first to last

  // Soak.
  std::optional<std::size_t> settledAt;  // first record from which PV stays within SV ± band to the end
  double settlingTime = 0;               // first to settledAt, seconds (records); 0 when not settled
  double overshoot = 0;                  // largest excursion of PV beyond SV past the side it came from; >= 0
  double halfRange = 0, stdDev = 0;      // PV after settling: (max - min) / 2, sample deviation
  double shareWithin = 0;                // records of the step with |PV - SV| <= band, 0..1

  // Ramp.
  double programmedRate = 0;  // (svTo - svFrom) per minute (per record)
  double achievedRate = 0;    // least-squares slope of PV per minute (per record)
  double maxLag = 0;          // largest |PV - SV|

  // Soaks and ramps are judged; jumps carry no verdict and are not counted.
  bool judged = false;
  bool pass = false;
  std::string reason;  // why it failed: "not settled", "left tolerance", "rate off by 23 %", ...
};

struct StepAnalysis {
  bool timesUsable = true;
  std::array<std::vector<Step>, 2> loops;  // by Loop, in time order
};

// Over records first..last (inclusive; first <= last < data.Count()).
StepAnalysis AnalyseSteps(const TrendDataSet& data, std::size_t first, std::size_t last,
                          const StepTolerances& tolerances);

}  // namespace qx770
