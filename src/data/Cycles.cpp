/*
 * Finds the stretch of a chamber program that repeats, splits it into cycles and words a verdict
 * over them and the steps outside. FindCycles reduces each loop's soaks and ramps to comparable
 * signatures, takes the loop whose repeats cover more of them and has the cycles built and
 * measured; then the steps of both loops are placed in those cycles by record. JudgeCycles counts
 * from that result, and CycleHeadline rewords its verdict. A CycleAnalysis holds indices into the
 * steps it was made from, so it must be judged with that same StepAnalysis.
 */
#include "data/Cycles.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "data/NumberFormat.h"
#include "data/StepVerdict.h"

namespace qx770 {

namespace {

// What two steps are compared by. The SVs are whole numbers at the log's decimals, so they can be
// tested for exact equality.
struct Signature {
  StepKind kind;
  long long from, to;
  bool cut;
};

// A cut step matches anything, as its kind and SVs may not be those the program had; a run can so
// reach over a cut first or last step.
bool Matches(const Signature& a, const Signature& b) {
  return a.cut || b.cut || (a.kind == b.kind && a.from == b.from && a.to == b.to);
}

// Soaks and ramps make up the pattern. Steps of other kinds do not break a repeat, but they still
// lie inside the cycle around them.
bool IsElement(const Step& s) { return s.kind == StepKind::Soak || s.kind == StepKind::Ramp; }

// With one decimal, 84.96 and 85.04 both become 850 and count as the same SV; with unknown
// decimals six are used.
long long AtDecimals(double v, int decimals) {
  const double scale = std::pow(10.0, decimals == kDecimalsUnknown ? 6 : decimals);
  return std::llround(v * scale);
}

// The best repeating run of one loop's elements.
struct Run {
  // These count elements, not steps; the list from Elements leads from one to the other.
  std::size_t start = 0, period = 0, whole = 0;  // elements; whole cycles
  std::size_t Cover() const { return period * whole; }
};

Run BestRun(const std::vector<Signature>& sig) {
  Run best;
  const std::size_t n = sig.size();
  // A period needs at least two elements and must fit twice, so fewer than four elements give an
  // empty Run. Shorter periods are tried first.
  for (std::size_t p = 2; p <= std::min(kMaxPeriod, n / 2); ++p) {
    std::size_t runStart = 0;
    // Each i compares an element with the one a period later. At i + p == n there is no partner,
    // which closes the last run. For A B C D A B C D A and p = 4 the matches hold up to i = 4, and
    // i = 5 closes a run of nine elements: two whole cycles, cover 8.
    for (std::size_t i = 0; i + p <= n; ++i) {
      const bool more = i + p < n && Matches(sig[i], sig[i + p]);
      if (more) continue;
      // The run of elements runStart .. i + p - 1 is p-periodic.
      const Run run{runStart, p, (i + p - runStart) / p};
      // On equal cover the earlier find stays, so A B four times over is four cycles of 2, not two
      // of 4.
      if (run.whole >= 2 && run.Cover() > best.Cover()) best = run;
      runStart = i + 1;
    }
  }
  return best;
}

std::vector<std::size_t> Elements(const std::vector<Step>& steps) {
  std::vector<std::size_t> e;
  for (std::size_t i = 0; i < steps.size(); ++i)
    if (IsElement(steps[i])) e.push_back(i);
  return e;
}

std::vector<Signature> Signatures(const std::vector<Step>& steps, const std::vector<std::size_t>& elements,
                                  int decimals) {
  std::vector<Signature> sig;
  sig.reserve(elements.size());
  for (std::size_t i : elements) {
    const Step& s = steps[i];
    sig.push_back({s.kind, AtDecimals(s.svFrom, decimals), AtDecimals(s.svTo, decimals), s.cut});
  }
  return sig;
}

// A cycle's figures from its steps of the cycling loop.
void Measure(Cycle& c, const std::vector<Step>& steps, double hot, double cold, int decimals) {
  double hotRecords = 0, coldRecords = 0;
  for (std::size_t i = c.firstStep; i < c.endStep; ++i) {
    const Step& s = steps[i];
    // Loop-off time is left out of the duration, and a cut loop-off stretch does not make the
    // cycle cut.
    if (s.kind != StepKind::Off) c.duration += s.duration;
    c.cut = c.cut || (s.cut && s.kind != StepKind::Off);
    if (s.kind == StepKind::Ramp) {
      // The first ramp in each direction that sets a rate gives the cycle's figure; later ones do
      // not replace it.
      std::optional<double>& rate = s.svTo > s.svFrom ? c.rateUp : c.rateDown;
      if (!rate) rate = s.achievedRate;
    }
    if (s.kind != StepKind::Soak) continue;
    const double records = double(s.last - s.first + 1);
    // Shares are summed weighted by records and divided at the end: 100 records at 1.0 and 300 at
    // 0.8 give 340 / 400 = 0.85. A soak at neither SV adds nothing here, and one counts on both
    // sides when hot and cold are equal.
    for (const auto& [sv, time, share, count] :
         {std::tuple{hot, &c.hotSoak, &c.hotShare, &hotRecords}, std::tuple{cold, &c.coldSoak, &c.coldShare, &coldRecords}})
      if (AtDecimals(s.svFrom, decimals) == AtDecimals(sv, decimals)) {
        *time += s.duration;
        *share += s.shareWithin * records;
        *count += records;
      }
  }
  if (hotRecords > 0) c.hotShare /= hotRecords;
  if (coldRecords > 0) c.coldShare /= coldRecords;
}

// The cycles of one loop's run: boundaries and figures, not yet judged.
CycleAnalysis CyclesOf(const StepAnalysis& a, Loop loop, const Run& run, int decimals) {
  const std::vector<Step>& steps = a.loops[std::size_t(loop)];
  const std::vector<std::size_t> el = Elements(steps);
  CycleAnalysis ca;
  ca.loop = loop;
  ca.period = run.period;
  // The hot and cold SV come from the uncut soaks of the first cycle and then serve for every
  // cycle.
  bool any = false;
  for (std::size_t k = run.start; k < run.start + run.period; ++k) {
    const Step& s = steps[el[k]];
    if (s.kind != StepKind::Soak || s.cut) continue;
    ca.hotSv = any ? std::max(ca.hotSv, s.svFrom) : s.svFrom;
    ca.coldSv = any ? std::min(ca.coldSv, s.svFrom) : s.svFrom;
    any = true;
  }
  std::size_t count = run.whole;
  // A partial cycle after the last whole one, running to a cut end of the loop.
  const std::size_t afterWhole = run.start + run.whole * run.period;
  // With period 4, start 0 and two whole cycles, ten elements leave two over. If the loop ends cut
  // and elements 8 and 9 match 4 and 5, they form a third cycle.
  if (afterWhole < el.size() && !steps.empty() && steps.back().cut) {
    const std::vector<Signature> sig = Signatures(steps, el, decimals);
    bool prefix = true;
    for (std::size_t k = afterWhole; k < el.size() && prefix; ++k) prefix = Matches(sig[k], sig[k - run.period]);
    if (prefix && el.size() - afterWhole < run.period) ++count;
  }
  for (std::size_t c = 0; c < count; ++c) {
    Cycle cycle;
    const std::size_t firstEl = run.start + c * run.period, nextEl = firstEl + run.period;
    cycle.firstStep = el[firstEl];
    cycle.first = steps[cycle.firstStep].first;
    // A cycle's last record is the first record of the next cycle, so neighbours share it. With no
    // element after it, a cycle runs to the end of the loop and takes the remaining steps of other
    // kinds too.
    if (nextEl < el.size()) {
      cycle.endStep = el[nextEl];
      cycle.last = steps[cycle.endStep].first;
    } else {
      cycle.endStep = steps.size();
      cycle.last = steps.back().last;
    }
    Measure(cycle, steps, ca.hotSv, ca.coldSv, decimals);
    ca.cycles.push_back(cycle);
  }
  return ca;
}

}  // namespace

// Needs the cycles in record order. With cycles over records 0 to 100 and 100 to 200, a step from
// 100 to 150 belongs to the second, because upper_bound passes over equal starts. One from 90 to
// 120 crosses the boundary and belongs to none, as does a step before the first cycle.
std::optional<std::size_t> CycleOfStep(const std::vector<Cycle>& cycles, const Step& s) {
  const auto after = std::upper_bound(cycles.begin(), cycles.end(), s.first,
                                      [](std::size_t rec, const Cycle& c) { return rec < c.first; });
  if (after == cycles.begin()) return std::nullopt;
  const std::size_t k = std::size_t(after - cycles.begin()) - 1;
  return s.last <= cycles[k].last ? std::optional<std::size_t>(k) : std::nullopt;
}

namespace {

// Assigns each step of both loops to the judged cycle it starts in, numbers
// it there and judges the cycles.
void Judge(const StepAnalysis& a, CycleAnalysis& ca) {
  // The next step number for each cycle and loop, so both loops count from 1 in every cycle.
  std::vector<std::array<int, 2>> next(ca.cycles.size(), {1, 1});
  for (Loop loop : {Loop::Temperature, Loop::Humidity}) {
    const std::size_t l = std::size_t(loop);
    const std::vector<Step>& steps = a.loops[l];
    ca.cycleOf[l].assign(steps.size(), std::nullopt);
    ca.numberInCycle[l].assign(steps.size(), std::nullopt);
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const std::optional<std::size_t> k = CycleOfStep(ca.cycles, steps[i]);
      // Steps of a cut cycle stay without a cycle, so the verdict counts them singly as other
      // steps.
      if (!k || ca.cycles[*k].cut) continue;
      ca.cycleOf[l][i] = k;
      if (!IsElement(steps[i])) continue;
      ca.numberInCycle[l][i] = next[*k][l]++;
    }
  }
  // Every uncut cycle starts as passed and loses that at its first failing step; the last line of
  // this function also takes it from cycles in which no step was judged.
  for (Cycle& c : ca.cycles) c.pass = !c.cut;
  // The first failure of each cycle in time order, temperature first at one record.
  for (Loop loop : {Loop::Temperature, Loop::Humidity}) {
    const std::size_t l = std::size_t(loop);
    const std::vector<Step>& steps = a.loops[l];
    for (std::size_t i = 0; i < steps.size(); ++i) {
      if (!ca.cycleOf[l][i] || !steps[i].judged) continue;
      Cycle& c = ca.cycles[*ca.cycleOf[l][i]];
      c.judged = true;
      if (steps[i].pass) continue;
      c.pass = false;
      // The comparison is strict, so a humidity failure replaces a temperature one only when it
      // starts at an earlier record.
      const bool earlier = !c.failure || steps[i].first < a.loops[std::size_t(c.failure->loop)][c.failure->index].first;
      if (earlier) c.failure = CycleFailure{loop, *ca.numberInCycle[l][i], i, steps[i].reason};
    }
  }
  for (Cycle& c : ca.cycles) c.pass = c.pass && c.judged;
}

// The noun follows the total, not the count: "0 of 1 cycle", "1 of 2 cycles".
std::string Counted(std::size_t n, std::size_t of, const char* one, const char* many) {
  return FormatCount(n) + " of " + FormatCount(of) + " " + (of == 1 ? one : many);
}

}  // namespace

// The loop with more elements in whole cycles wins: three cycles of 4 (12) beat five cycles of 2
// (10). On a tie temperature stays, being tried first. When neither loop repeats, the result is a
// default CycleAnalysis.
CycleAnalysis FindCycles(const StepAnalysis& analysis, const std::array<int, 2>& svDecimals) {
  std::optional<Loop> best;
  Run bestRun;
  for (Loop loop : {Loop::Temperature, Loop::Humidity}) {
    const std::vector<Step>& steps = analysis.loops[std::size_t(loop)];
    const Run run = BestRun(Signatures(steps, Elements(steps), svDecimals[std::size_t(loop)]));
    if (run.whole >= 2 && run.Cover() > bestRun.Cover()) best = loop, bestRun = run;
  }
  if (!best) return {};
  CycleAnalysis ca = CyclesOf(analysis, *best, bestRun, svDecimals[std::size_t(*best)]);
  Judge(analysis, ca);
  return ca;
}

namespace {
// Without cycles the steps' own verdict is passed on, its text after "FAIL: " serving as the first
// failure. Otherwise a step inside a cycle counts through that cycle, and one outside counts by
// itself.
CycleVerdict Judge(const StepAnalysis& analysis, const CycleAnalysis& ca) {
  CycleVerdict v;
  if (!ca.Found()) {
    const StepVerdict steps = JudgeSteps(analysis);
    v.steps = steps.judged, v.stepsPassed = steps.passed, v.pass = steps.pass, v.text = steps.text;
    if (v.text.rfind("FAIL: ", 0) == 0) v.first = v.text.substr(6);
    return v;
  }
  for (const Cycle& c : ca.cycles) {
    v.cycles += c.judged;
    v.cyclesPassed += c.judged && c.pass;
  }
  // The first failure in time: a failing step in a judged cycle or outside.
  std::optional<std::size_t> firstRecord;
  for (Loop loop : {Loop::Temperature, Loop::Humidity}) {
    const std::size_t l = std::size_t(loop);
    const std::vector<Step>& steps = analysis.loops[l];
    const std::vector<std::optional<int>> numbers = StepNumbers(steps);
    for (std::size_t i = 0; i < steps.size(); ++i) {
      if (!steps[i].judged) continue;
      const std::optional<std::size_t> k = ca.cycleOf[l][i];
      if (!k) ++v.steps, v.stepsPassed += steps[i].pass;
      // A failure starting at or after the one already held is skipped, so at one record
      // temperature is named before humidity.
      if (steps[i].pass || (firstRecord && *firstRecord <= steps[i].first)) continue;
      firstRecord = steps[i].first;
      // Inside a cycle the step is named by its number there, outside by its number in the whole
      // loop.
      v.first = (k ? "cycle " + std::to_string(*k + 1) + ", step " + std::to_string(*ca.numberInCycle[l][i])
                   : "step " + std::to_string(*numbers[i])) +
                ", " + LoopWord(loop) + (steps[i].reason.empty() ? "" : ", " + steps[i].reason);
    }
  }
  // With nothing judged there is no failure either; returning here keeps that from reading as a
  // pass.
  if (v.cycles + v.steps == 0) {
    v.text = "No step to judge";
    return v;
  }
  v.pass = !firstRecord;
  if (!v.pass) {
    v.text = "FAIL: " + v.first;
    return v;
  }
  if (v.cycles == 0) {  // every cycle cut: the steps are judged as steps
    v.text = "PASS: " + Counted(v.stepsPassed, v.steps, "step", "steps");
    return v;
  }
  v.text = "PASS: " + Counted(v.cyclesPassed, v.cycles, "cycle", "cycles");
  if (v.steps > 0) v.text += ", " + Counted(v.stepsPassed, v.steps, "other step", "other steps");
  return v;
}

}  // namespace

// The excused stretches are said after the verdict, as the steps' verdict says them.
CycleVerdict JudgeCycles(const StepAnalysis& analysis, const CycleAnalysis& ca) {
  CycleVerdict v = Judge(analysis, ca);
  if (!ca.Found()) return v;  // the steps' verdict says them already
  // The excused words are kept apart from the text as well, because CycleHeadline builds a failing
  // line anew and has to add them again.
  v.excused = ExcusedWords(analysis);
  if (!v.excused.empty()) v.text += (v.pass ? ", " : "; ") + v.excused;
  return v;
}

// A failing verdict gets counts of what failed before its first failure: with 3 of 5 cycles and 2
// of 3 other steps passed it starts "FAIL: 2 of 5 cycles, 1 of 3 other steps; first: ". A pass, or
// a verdict with no failure to name, keeps its text.
std::string CycleHeadline(const CycleVerdict& v) {
  if (v.pass || v.first.empty()) return v.text;
  std::string counts;
  if (v.cycles > 0 && v.cyclesPassed < v.cycles)
    counts = Counted(v.cycles - v.cyclesPassed, v.cycles, "cycle", "cycles");
  const bool withCycles = v.cycles > 0;
  if (v.stepsPassed < v.steps)
    counts += (counts.empty() ? "" : ", ") +
              Counted(v.steps - v.stepsPassed, v.steps, withCycles ? "other step" : "step",
                      withCycles ? "other steps" : "steps");
  return "FAIL: " + counts + "; first: " + v.first + (v.excused.empty() ? "" : "; " + v.excused);
}

}  // namespace qx770
