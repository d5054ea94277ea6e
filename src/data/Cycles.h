#pragma once
// Cycles: a program that repeats its steps (temperature cycling: dwell hot,
// ramp, dwell cold, ramp back, hundreds of times) is judged per cycle. The
// cycles are read from the steps of an analysis (StepAnalysis), never from
// the records again.
//
// Finding them, per loop:
// - The loop's pattern elements are its soaks and ramps in time order;
//   jumps and loop-off stretches are left out, so a jump between two soaks
//   or humidity switched off for a cold phase never breaks a cycle, and SV
//   glitches are already read as the step around them. Each element's
//   signature is (kind, SV from, SV to) at the log's decimals of that SV.
//   A cut element matches any signature (its SVs may be partial).
// - A period p (2..kMaxPeriod elements) repeats where element i matches
//   element i + p for a run of consecutive i; a run of n elements holds
//   n / p whole cycles, and counts when it holds at least two. Of all
//   periods and runs, the one covering the most elements in whole cycles
//   wins; on equal cover the shorter period (so a pattern read twice as
//   one long period never wins), then the earlier run. Elements before the
//   run are the lead-in, after its last whole cycle the tail.
// - Cycles are looked for in temperature, then in humidity; the loop whose
//   cycles cover more elements is the cycling loop (temperature on equal
//   cover). Only that loop's steps set the cycles' boundaries.
// - A cycle runs from the first record of its first element to the first
//   record of the next cycle's first element (cycles meet at a record, as
//   steps do); the last one to the first record of the element after it,
//   or to the loop's last record when none follows.
// - The elements after the last whole cycle that match the start of the
//   pattern and run to the loop's end, when the loop's last step is cut
//   (a test still running, or the range ending in it), are shown as one
//   more cycle, cut.
// - A cycle holding a cut step (of the cycling loop) is cut: shown, never
//   judged, and its steps are judged as steps outside the cycles.
//
// A cycle's steps are the steps of both loops that lie in its records (the
// last one counted in the later of two cycles that meet at its first
// record): a humidity soak held across many cycles lies in none, and is
// judged as a step outside the cycles.
// Per loop they are numbered in the cycle from 1, soaks and ramps only, in
// time order: "cycle 213, step 3, temperature" is the third soak or ramp of
// the temperature loop that starts in cycle 213. A cycle passes when every
// judged step of it passed; a cycle without a judged step is not judged.
//
// Figures of a cycle: duration (the cycling loop's steps' durations added:
// clock changes are taken out as they are for steps), the hot soak (the
// pattern's soaks at the highest SV) and the cold soak (at the lowest):
// their time and their share of records within the band (each soak's share
// weighted by its records), and the achieved rate of its first ramp up and
// first ramp down (per minute, or per record when times are not usable).
//
// The verdict, one line (JudgeCycles):
//   "PASS: 30 of 30 cycles"                        every judged cycle passed
//   "PASS: 30 of 30 cycles, 3 of 3 other steps"    and so did the judged
//                                                  steps outside the cycles
//                                                  (lead-in, tail, cut cycles,
//                                                  the other loop's steps
//                                                  that start before or after
//                                                  the cycles)
//   "FAIL: cycle 13, step 3, temperature, not settled"  the first failing
//                                                  step in time order (the
//                                                  temperature step first when
//                                                  both start at one record)
//   "FAIL: step 2, humidity, not settled"          ... when it lies outside
//                                                  the cycles: numbered as
//                                                  StepNumbers numbers it
//   "PASS: 3 of 3 steps"                           every cycle cut (a range
//                                                  inside one): steps only
//   "No step to judge"                             nothing judged.
// Without cycles the verdict is JudgeSteps' own.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "data/StepAnalysis.h"
#include "data/StepVerdict.h"

namespace qx770 {

inline constexpr std::size_t kMaxPeriod = 200;  // soaks and ramps in one cycle, at most

// The first failing step of a cycle.
struct CycleFailure {
  Loop loop = Loop::Temperature;
  int step = 0;            // numbered in the cycle, from 1
  std::size_t index = 0;   // into the analysis' steps of that loop
  std::string reason;      // the step's
};

struct Cycle {
  std::size_t first = 0, last = 0;          // records, inclusive
  std::size_t firstStep = 0, endStep = 0;   // the cycling loop's steps [firstStep, endStep)
  double duration = 0;                      // seconds (records when times are not usable)
  double hotSoak = 0, coldSoak = 0;         // time in the hot and the cold soaks
  double hotShare = 0, coldShare = 0;       // of their records within the band, 0..1
  std::optional<double> rateUp, rateDown;   // achieved, of the first ramp up and down
  bool cut = false;                         // holds a cut step: shown, never judged
  bool judged = false;                      // not cut, and holds a judged step
  bool pass = false;
  std::optional<CycleFailure> failure;      // of a judged cycle that failed
};

struct CycleAnalysis {
  std::optional<Loop> loop;    // the cycling loop; nothing: no cycles
  std::size_t period = 0;      // soaks and ramps in a cycle
  double hotSv = 0, coldSv = 0;
  std::vector<Cycle> cycles;   // in time order, numbered from 1
  // Per loop, per step of the analysis: the cycle it counts in (a judged
  // cycle only) and its number in it; nothing for a step outside.
  std::array<std::vector<std::optional<std::size_t>>, 2> cycleOf;
  std::array<std::vector<std::optional<int>>, 2> numberInCycle;
  bool Found() const { return loop.has_value(); }
};

// The cycle whose records hold the step (see above), cut or not; nothing
// when none does.
std::optional<std::size_t> CycleOfStep(const std::vector<Cycle>& cycles, const Step& step);

// svDecimals: per Loop, the decimals the log writes that SV with
// (kDecimalsUnknown: compared to a millionth).
CycleAnalysis FindCycles(const StepAnalysis& analysis, const std::array<int, 2>& svDecimals);

struct CycleVerdict {
  std::size_t cycles = 0, cyclesPassed = 0;  // judged cycles
  std::size_t steps = 0, stepsPassed = 0;    // judged steps outside them
  bool pass = false;
  std::string text;                          // the verdict line
  // The first failure's words after "FAIL: " ("cycle 13, step 3, ...").
  std::string first;
  // "1 stretch excused (0:08:00)" (ExcusedWords), said after the verdict
  // line and the headline; empty without cycles, where the steps' verdict
  // says it.
  std::string excused;
};

// The verdict over cycles and the steps outside them; JudgeSteps' when
// there are no cycles (cycles and steps then count nothing and steps).
CycleVerdict JudgeCycles(const StepAnalysis& analysis, const CycleAnalysis& cycles);

// The report's headline: a failure counts what failed, then names the first:
// "FAIL: 1 of 30 cycles; first: cycle 13, step 3, temperature, not settled",
// "FAIL: 1 of 30 cycles, 2 of 4 other steps; first: ..." (a count without a
// failure is left out); without cycles "FAIL: 2 of 19 steps; first: ...".
std::string CycleHeadline(const CycleVerdict& verdict);

}  // namespace qx770
