#include "data/StepAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "data/NumberFormat.h"
#include "data/ParallelWork.h"
#include "data/TimeLine.h"

namespace qx770 {

namespace {

constexpr double kMinute = 60;
constexpr std::size_t kFewestRecords = 3;

inline bool Finite(double v) { return ToleranceRule::Finite(v); }

// The time of a record from the first of the range: seconds on the time
// line, or the count of records when the range has no usable times.
class Clock {
 public:
  Clock(const TimeLine* line, std::size_t first)
      : line_(line), first_(first), origin_(line ? line->Elapsed(first) : 0) {}
  double At(std::size_t i) const {
    return line_ ? double(line_->Elapsed(i) - origin_) : double(i) - double(first_);
  }
  double Between(std::size_t a, std::size_t b) const { return At(b) - At(a); }
  // Under a minute (when times are usable) or under three records.
  bool Short(std::size_t a, std::size_t b) const {
    return b - a + 1 < kFewestRecords || (line_ && Between(a, b) < kMinute);
  }
  // Per minute when times are usable, per record otherwise.
  double RateUnit() const { return line_ ? kMinute : 1; }
  bool Timed() const { return line_ != nullptr; }

 private:
  const TimeLine* line_;
  std::size_t first_;
  std::int64_t origin_;
};

// ---- Splitting --------------------------------------------------------------

// A flat stretch of SV: records first..last; key is SV in whole steps of the
// log's resolution, sv its value.
struct Stretch {
  Stretch() = default;
  Stretch(std::size_t at, double key, double sv) : first(at), last(at), key(key), sv(sv) {}
  std::size_t first = 0, last = 0;
  double key = 0, sv = 0;
  int direction = 0;     // of the change into it: +1 up, -1 down, 0 for the first stretch
  bool unitIn = false;   // that change is a single step of the resolution
  bool between = false;  // between two single steps in the same direction (set once the next stretch is known)
  std::optional<double> start;  // the time of first, once asked for
};

// Builds the steps from the flat stretches, each marked as a soak or not,
// in order. Everything between two soaks is cut into ramps where SV turns.
class StepBuilder {
 public:
  StepBuilder(const Clock& clock, Loop loop, std::size_t rangeLast, std::vector<Step>& out)
      : clock_(clock), loop_(loop), rangeLast_(rangeLast), out_(out) {}

  void Take(const Stretch& s, bool soak) {
    if (!started_) {
      started_ = true;
      if (soak) EmitSoak(s);
      OpenRegion(soak ? s.last : s.first, s.sv);
      Remember(s, soak);
      return;
    }
    ++changes_;
    if (direction_ != 0 && s.direction != direction_) CutPiece(previousFirst_, previousSv_);
    direction_ = s.direction;
    if (soak) {
      CutPiece(s.first, s.sv);
      CloseRegion();
      EmitSoak(s);
      OpenRegion(s.last, s.sv);
    }
    Remember(s, soak);
  }

  void Finish() {
    if (!started_ || lastWasSoak_) return;
    CutPiece(rangeLast_, previousSv_);
    if (changes_ == 0) {
      // The whole range is one short flat stretch: a soak is all it can be.
      pieces_.clear();
      Stretch whole;
      whole.first = regionStart_;
      whole.last = rangeLast_;
      whole.sv = previousSv_;
      EmitSoak(whole);
      return;
    }
    CloseRegion();
  }

 private:
  struct Piece {
    std::size_t first, last;
    double svFrom, svTo;
  };

  void Remember(const Stretch& s, bool soak) {
    previousFirst_ = s.first;
    previousSv_ = s.sv;
    lastWasSoak_ = soak;
  }
  void OpenRegion(std::size_t start, double sv) {
    regionStart_ = pieceStart_ = start;
    pieceSv_ = sv;
    direction_ = 0;
    changes_ = 0;
  }
  // Pieces run in one direction each, so two of them never merge.
  void CutPiece(std::size_t at, double sv) {
    if (at > pieceStart_ && sv != pieceSv_) pieces_.push_back({pieceStart_, at, pieceSv_, sv});
    pieceStart_ = at;
    pieceSv_ = sv;
  }
  bool Short(const Piece& p) const { return clock_.Short(p.first, p.last); }
  // A short piece is a jump, a longer one a ramp.
  void CloseRegion() {
    for (const Piece& p : pieces_) Emit(Short(p) ? StepKind::Jump : StepKind::Ramp, p.first, p.last, p.svFrom, p.svTo);
    pieces_.clear();
  }
  void EmitSoak(const Stretch& s) { Emit(StepKind::Soak, s.first, s.last, s.sv, s.sv); }
  void Emit(StepKind kind, std::size_t first, std::size_t last, double svFrom, double svTo) {
    Step step;
    step.loop = loop_;
    step.kind = kind;
    step.first = first;
    step.last = last;
    step.svFrom = svFrom;
    step.svTo = svTo;
    step.duration = clock_.Between(first, last);
    out_.push_back(std::move(step));
  }

  const Clock& clock_;
  Loop loop_;
  std::size_t rangeLast_;
  std::vector<Step>& out_;
  bool started_ = false, lastWasSoak_ = false;
  std::size_t regionStart_ = 0, pieceStart_ = 0, previousFirst_ = 0, changes_ = 0;
  double pieceSv_ = 0, previousSv_ = 0;
  int direction_ = 0;
  std::vector<Piece> pieces_;
};

// Decides which flat stretches are soaks, as they come: a stretch is known
// once the two after it are (whether its neighbours lie between single steps).
class StretchSorter {
 public:
  StretchSorter(const Clock& clock, StepBuilder& builder) : clock_(clock), builder_(builder) {}

  void Take(Stretch s) {
    if (count_ > 0) {
      Stretch& before = window_[count_ - 1];
      const double change = s.key - before.key;
      s.direction = change > 0 ? 1 : -1;
      s.unitIn = std::abs(change) == 1;
      before.between = before.unitIn && s.unitIn && before.direction == s.direction;
    }
    if (count_ == kWindow) {
      std::copy(window_ + 1, window_ + kWindow, window_);
      --count_;
    }
    window_[count_++] = s;
    if (count_ >= 3) Sort(count_ - 3);
  }

  void Finish() {
    // The last stretch has no change after it: it is between nothing.
    for (std::size_t k = count_ >= 2 ? count_ - 2 : 0; k < count_; ++k) Sort(k);
    builder_.Finish();
  }

 private:
  static constexpr std::size_t kWindow = 4;

  double Start(std::size_t k) {
    if (!window_[k].start) window_[k].start = clock_.At(window_[k].first);
    return *window_[k].start;
  }
  // How long SV holds the value of window_[k]: to the first record of the
  // next stretch.
  double Held(std::size_t k) { return Start(k + 1) - Start(k); }

  // window_[k] with its neighbours k - 1 (when k > 0) and k + 1 (when there).
  void Sort(std::size_t k) {
    bool tread = false;
    const Stretch& s = window_[k];
    if (s.between) {
      const double held = Held(k);
      const bool likeBefore = k > 0 && window_[k - 1].between && held <= 2 * Held(k - 1);
      const bool likeAfter = k + 2 < count_ && window_[k + 1].between && held <= 2 * Held(k + 1);
      tread = likeBefore || likeAfter;
    }
    const bool soak = !tread && !clock_.Short(s.first, s.last);
    builder_.Take(s, soak);
  }

  const Clock& clock_;
  StepBuilder& builder_;
  Stretch window_[kWindow];
  std::size_t count_ = 0;
};

// The end of a glitch starting at record i, after a stretch whose SV is key:
// when that stretch is as long as a soak, the first record from which SV is
// back at key, if the records off it (i up to it) are too short for a soak;
// nothing otherwise. A single record against the direction SV keeps on both
// sides of it (a dip in a ramp) is one too.
std::optional<std::size_t> GlitchEnd(const double* sv, std::size_t i, std::size_t last, double key, bool soakBefore,
                                     double stepsPerUnit, const Clock& clock) {
  const auto keyAt = [&](std::size_t j) { return ToleranceRule::Whole(sv[j] * stepsPerUnit); };
  for (std::size_t j = i + 1; soakBefore && j <= last && clock.Short(i, j - 1); ++j)
    if (Finite(sv[j]) && keyAt(j) == key) return j;
  if (i < 2 || i + 1 > last || !Finite(sv[i - 2]) || !Finite(sv[i + 1])) return std::nullopt;
  const double before = keyAt(i - 2), here = keyAt(i), after = keyAt(i + 1);
  const bool up = key > before && after > key, down = key < before && after < key;
  if ((up && here < key) || (down && here > key)) return i + 1;
  return std::nullopt;
}

// The steps of one loop's SV over first..last, not yet analysed; the
// glitches found, in order.
std::vector<Step> SplitSteps(const double* sv, std::size_t first, std::size_t last, double stepsPerUnit,
                             const Clock& clock, Loop loop, std::vector<RecordRun>& glitches) {
  std::vector<Step> steps;
  std::size_t start = first;
  while (start <= last && !Finite(sv[start])) ++start;
  if (start > last) return steps;
  StepBuilder builder(clock, loop, last, steps);
  StretchSorter sorter(clock, builder);
  // Records before the first finite SV, records whose SV is not finite and
  // glitches carry the SV of the stretch they lie in.
  Stretch current(first, ToleranceRule::Whole(sv[start] * stepsPerUnit), sv[start]);
  for (std::size_t i = start + 1; i <= last; ++i) {
    if (sv[i] == current.sv || !Finite(sv[i])) continue;
    const double key = ToleranceRule::Whole(sv[i] * stepsPerUnit);
    if (key == current.key) continue;
    const bool soakBefore = !clock.Short(current.first, i - 1);
    if (const std::optional<std::size_t> end = GlitchEnd(sv, i, last, current.key, soakBefore, stepsPerUnit, clock)) {
      glitches.push_back({i, *end - 1});
      i = *end - 1;
      continue;
    }
    current.last = i - 1;
    sorter.Take(current);
    current = Stretch(i, key, sv[i]);
  }
  current.last = last;
  sorter.Take(current);
  sorter.Finish();
  return steps;
}

// ---- Judging ----------------------------------------------------------------

struct LoopSeries {
  const double* sv;
  const double* pv;
};

// Moments of a sample kept around a shift near it, as Statistics keeps them.
struct Spread {
  explicit Spread(double shift) : shift(shift) {}
  double shift, sum = 0, sumSq = 0;
  double min = std::numeric_limits<double>::infinity(), max = -std::numeric_limits<double>::infinity();
  std::size_t n = 0;
  void Add(double v) {
    const double d = v - shift;
    ++n;
    sum += d;
    sumSq += d * d;
    min = std::min(min, v);
    max = std::max(max, v);
  }
  double HalfRange() const { return n ? (max - min) / 2 : 0; }
  double StdDev() const {
    return n > 1 ? std::sqrt(std::max(0.0, (sumSq - sum * sum / double(n)) / double(n - 1))) : 0;
  }
};

// PV - SV in whole steps of the rule's resolution; the records compared,
// those within the band and the largest excursions above and below SV.
struct Deviations {
  std::size_t compared = 0, within = 0;
  double above = 0, below = 0;
  // Records whose SV or PV is not finite add nothing; no branch per record.
  void Add(double sv, double pv, double scale, double allowed) {
    const bool comparable = ToleranceRule::Comparable(sv, pv);
    const double d = comparable ? ToleranceRule::Whole((pv - sv) * scale) : 0.0;
    compared += comparable;
    within += comparable && std::abs(d) <= allowed;
    above = std::max(above, d);
    below = std::max(below, -d);
  }
};

// The side PV came from into a soak: -1 from below, +1 from above, 0 when
// unknown. From the step before when it moved SV, else from PV's side at the
// soak's first compared record (0 when PV is on SV there).
int ComingFrom(const Step& soak, const Step* before, LoopSeries s, double scale,
               const std::vector<RecordRun>& excused) {
  if (before && before->svTo != before->svFrom) return before->svTo > before->svFrom ? -1 : 1;
  RunCursor skip(excused);
  for (std::size_t i = soak.first; i <= soak.last; ++i) {
    if (skip.Holds(i) || !ToleranceRule::Comparable(s.sv[i], s.pv[i])) continue;
    const double d = ToleranceRule::Whole((s.pv[i] - soak.svFrom) * scale);
    return d > 0 ? 1 : d < 0 ? -1 : 0;
  }
  return 0;
}

}  // namespace

std::string SpanText(double span, bool timed) {
  if (!timed) return std::to_string(std::int64_t(span)) + (span == 1 ? " record" : " records");
  const std::int64_t t = std::int64_t(std::llround(span));
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", (long long)(t / 3600), (long long)(t / 60 % 60),
                (long long)(t % 60));
  return text;
}

namespace {

// The clock time of a record's label ("07:40:00"), or "record N" (from 1).
std::string AtText(const TrendDataSet& data, std::size_t i) {
  if (const std::optional<std::int64_t> t = LabelTime(data.Labels[i])) {
    const long long inDay = (*t % 86400 + 86400) % 86400;
    char text[16];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", inDay / 3600, inDay / 60 % 60, inDay % 60);
    return text;
  }
  return "record " + std::to_string(i + 1);
}

// Every record of the step is excused: it is not judged.
bool AllExcused(const Step& step, const std::vector<RecordRun>& excused) {
  for (const RecordRun& r : excused)
    if (r.first <= step.first && step.last <= r.last) return true;
  return false;
}

// One pass: PV against the soak's SV (a glitch of SV does not move it).
// Settled at the first record of the first run inside the band that lasts
// the shortest soak (a minute and three records); from there every record
// must stay inside: the first run outside after it fails the soak.
// Excused records are passed over as records not compared are.
void JudgeSoak(Step& step, const Step* before, LoopSeries s, const ToleranceRule& rule, const Clock& clock,
               const TrendDataSet& data, std::optional<double> maxSettling, const std::vector<RecordRun>& excused) {
  if (clock.Short(step.first, step.last)) return;  // too short to judge
  const double scale = rule.StepsPerUnit(), allowed = rule.AllowedSteps(), sv = step.svFrom;
  Deviations all;
  Spread tail(sv);
  // The first record of the current run inside; once settled, the first
  // record outside and the first back inside after it.
  std::optional<std::size_t> inside, outside, back;
  RunCursor skip(excused);
  for (std::size_t i = step.first; i <= step.last; ++i) {
    const double pv = s.pv[i];
    if (skip.Holds(i) || !ToleranceRule::Comparable(s.sv[i], pv)) continue;
    all.Add(sv, pv, scale, allowed);
    const bool in = std::abs(ToleranceRule::Whole((pv - sv) * scale)) <= allowed;
    if (step.settledAt) {
      tail.Add(pv);
      if (!in && !outside) outside = i;
      if (in && outside && !back) back = i;
      continue;
    }
    if (!in) {
      inside.reset();
      continue;
    }
    if (!inside) inside = i;
    if (!clock.Short(*inside, i)) {
      step.settledAt = *inside;
      RunCursor run(excused);
      for (std::size_t k = *inside; k <= i; ++k)
        if (!run.Holds(k) && ToleranceRule::Comparable(s.sv[k], s.pv[k])) tail.Add(s.pv[k]);
    }
  }
  const int from = ComingFrom(step, before, s, scale, excused);
  step.overshoot = (from < 0 ? all.above : from > 0 ? all.below : std::max(all.above, all.below)) / scale;
  step.shareWithin = all.compared ? double(all.within) / double(all.compared) : 0;
  step.judged = true;
  if (!step.settledAt) {
    step.reason = "not settled";
    return;
  }
  step.settlingTime = clock.Between(step.first, *step.settledAt);
  step.halfRange = tail.HalfRange();
  step.stdDev = tail.StdDev();
  const bool late = maxSettling && clock.Timed() && step.settlingTime > *maxSettling;
  step.pass = !outside && !late;
  if (outside) {
    step.outsideAt = *outside;
    step.outsideFor = clock.Between(*outside, back.value_or(step.last));
    step.reason = "out of tolerance at " + AtText(data, *outside) + " for " + SpanText(step.outsideFor, clock.Timed());
  }
  if (late)
    step.reason = "settled after " + SpanText(step.settlingTime, true) + ", longer than " + SpanText(*maxSettling, true);
}

// "rate off by 23 %": the difference in whole percent, or with as many
// decimals (up to three) as make it exceed the allowed percentage.
std::string RateOffText(double percent, double allowed) {
  int decimals = 0;
  for (double scale = 1; decimals < 3 && std::round(percent * scale) / scale <= allowed; scale *= 10) ++decimals;
  return "rate off by " + FormatNumber(percent, NumberStyle::Fixed(decimals)) + " %";
}

// SV's change over the time the program took for it. SV moves in N
// changes (records that take it past every value before them in the ramp's
// direction, so a dip does not count); the program spent one tread on each,
// a tread being the time from the first change to the last over N - 1. A
// ramp written at every record gives its duration; a staircase of 0.1 every
// minute is not shortened by the tread it held before its first change.
double ProgrammedRate(const Step& step, const double* sv, const Clock& clock) {
  const double up = step.svTo > step.svFrom ? 1 : -1;
  double best = step.svFrom;
  std::size_t changes = 0, firstChange = 0, lastChange = 0;
  for (std::size_t i = step.first + 1; i <= step.last; ++i) {
    if (!Finite(sv[i]) || (sv[i] - best) * up <= 0) continue;
    best = sv[i];
    if (changes++ == 0) firstChange = i;
    lastChange = i;
  }
  const double span = changes >= 2 ? clock.Between(firstChange, lastChange) * double(changes) / double(changes - 1)
                                   : step.duration;
  return (step.svTo - step.svFrom) / (span > 0 ? span : step.duration) * clock.RateUnit();
}

// One forward pass: the least-squares slope of PV against time (sums kept
// from the ramp's first record and first PV), the lag and the share within.
// Excused records take no part.
void JudgeRamp(Step& step, LoopSeries s, const ToleranceRule& rule, const Clock& clock,
               const StepTolerances& tolerances, const std::vector<RecordRun>& excused) {
  const double scale = rule.StepsPerUnit(), allowed = rule.AllowedSteps();
  const double x0 = clock.At(step.first);
  double y0 = 0;
  bool haveY0 = false;
  double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
  Deviations all;
  RunCursor skip(excused);
  for (std::size_t i = step.first; i <= step.last; ++i) {
    if (skip.Holds(i)) continue;
    const double pv = s.pv[i];
    all.Add(s.sv[i], pv, scale, allowed);
    if (!Finite(pv)) continue;
    if (!haveY0) y0 = pv, haveY0 = true;
    const double x = clock.At(i) - x0, y = pv - y0;
    n += 1;
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
  }
  step.maxLag = std::max(all.above, all.below) / scale;
  step.shareWithin = all.compared ? double(all.within) / double(all.compared) : 0;
  if (step.duration > 0) step.programmedRate = ProgrammedRate(step, s.sv, clock);
  const double spreadX = n * sxx - sx * sx;
  if (step.duration <= 0 || !(spreadX > 0)) return;  // not judged: no rate to compare
  step.achievedRate = (n * sxy - sx * sy) / spreadX * clock.RateUnit();
  step.judged = true;
  const double off = std::abs(step.achievedRate - step.programmedRate);
  const double limit = tolerances.ratePercent / 100 * std::abs(step.programmedRate);
  // A hair of slack for the binary rounding of rates that are exactly on the limit.
  step.pass = off <= limit * (1 + 1e-12);
  if (!step.pass) step.reason = RateOffText(off / std::abs(step.programmedRate) * 100, tolerances.ratePercent);
}

// Each glitch goes to the step it lies in.
void Attach(const std::vector<RecordRun>& glitches, std::vector<Step>& steps) {
  std::size_t k = 0;
  for (const RecordRun& g : glitches) {
    while (k + 1 < steps.size() && steps[k].last < g.last) ++k;
    if (k < steps.size()) steps[k].glitches.push_back(g);
  }
}

// What lies beyond an end of a loop's records: the range or a usable
// stretch goes on (the step there is cut), the log ends (a ramp or jump
// there is cut, it may have begun earlier or go on), or the loop is off.
enum class Edge { Cut, LogEnd, LoopOff };

bool CutBy(Edge edge, StepKind kind) {
  return edge == Edge::Cut || (edge == Edge::LogEnd && (kind == StepKind::Ramp || kind == StepKind::Jump));
}

void MarkCut(std::vector<Step>& steps, Edge opening, Edge closing) {
  if (steps.empty()) return;
  Step &first = steps.front(), &last = steps.back();
  first.cut = first.cut || CutBy(opening, first.kind);
  last.cut = last.cut || CutBy(closing, last.kind);
}

// The steps of one loop over first..last, in which it is on throughout.
void AnalyseLoop(const TrendDataSet& data, Loop loop, std::size_t first, std::size_t last, Edge opening,
                 Edge closing, const StepTolerances& tolerances, const std::vector<RecordRun>& excused,
                 const Clock& clock, std::vector<Step>& out) {
  const int svSeries = SvSeries(loop);
  const LoopSeries s{data.Series(svSeries).data(), data.Series(PvSeries(loop)).data()};
  // SV's own resolution tells its flat stretches and single steps apart.
  const int svDecimals = data.Decimals[std::size_t(svSeries)];
  const double svSteps = std::pow(10.0, svDecimals == kDecimalsUnknown ? 9 : std::clamp(svDecimals, 0, 9));
  std::vector<RecordRun> glitches;
  std::vector<Step> steps = SplitSteps(s.sv, first, last, svSteps, clock, loop, glitches);
  Attach(glitches, steps);
  MarkCut(steps, opening, closing);
  const ToleranceRule rule = ToleranceRule::ForLoop(data, loop, tolerances.band[std::size_t(loop)]);
  for (std::size_t k = 0; k < steps.size(); ++k) {
    Step& step = steps[k];
    step.excused = step.kind != StepKind::Jump && AllExcused(step, excused);
    if (step.cut || step.excused) continue;
    if (step.kind == StepKind::Soak)
      JudgeSoak(step, k > 0 ? &steps[k - 1] : nullptr, s, rule, clock, data,
                tolerances.maxSettling[std::size_t(loop)], excused);
    if (step.kind == StepKind::Ramp && step.svFrom != step.svTo) JudgeRamp(step, s, rule, clock, tolerances, excused);
  }
  out.insert(out.end(), steps.begin(), steps.end());
}

// A run of a loop's records, off (SV 0.0 and MV 0 for as long as the
// shortest soak) or on.
struct LoopRun {
  std::size_t first, last;
  bool off;
};

// first..last cut into the loop's runs off and on, in order.
std::vector<LoopRun> OffAndOn(const double* sv, const double* mv, std::size_t first, std::size_t last,
                              const Clock& clock) {
  std::vector<LoopRun> runs;
  std::size_t on = first;  // the first record not yet in a run
  for (std::size_t i = first; i <= last;) {
    if (sv[i] != 0 || mv[i] != 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < last && sv[end + 1] == 0 && mv[end + 1] == 0) ++end;
    if (!clock.Short(i, end)) {
      if (i > on) runs.push_back({on, i - 1, false});
      runs.push_back({i, end, true});
      on = end + 1;
    }
    i = end + 1;
  }
  if (on <= last) runs.push_back({on, last, false});
  return runs;
}

Step OffStep(Loop loop, const LoopRun& run, const Clock& clock) {
  Step step;
  step.loop = loop;
  step.kind = StepKind::Off;
  step.first = run.first;
  step.last = run.last;
  step.duration = clock.Between(run.first, run.last);
  return step;
}

// The steps of one loop over a usable stretch first..last (or the range
// when it has none): loop-off stretches and the steps between them.
void AnalyseStretch(const TrendDataSet& data, Loop loop, std::size_t first, std::size_t last,
                    const StepTolerances& tolerances, const std::vector<RecordRun>& excused, const Clock& clock,
                    std::vector<Step>& out) {
  const Edge before = first == 0 ? Edge::LogEnd : Edge::Cut;
  const Edge after = last + 1 == data.Count() ? Edge::LogEnd : Edge::Cut;
  const std::vector<LoopRun> runs = OffAndOn(data.Series(SvSeries(loop)).data(),
                                             data.Series(SvSeries(loop) + 2).data(), first, last, clock);
  for (const LoopRun& run : runs) {
    const Edge opening = run.first == first ? before : Edge::LoopOff;
    const Edge closing = run.last == last ? after : Edge::LoopOff;
    if (!run.off) {
      AnalyseLoop(data, loop, run.first, run.last, opening, closing, tolerances, excused, clock, out);
      continue;
    }
    std::vector<Step> off{OffStep(loop, run, clock)};
    MarkCut(off, opening, closing);
    out.push_back(off.front());
  }
}

}  // namespace

namespace {
constexpr std::pair<const char*, std::array<bool, 2>> kJudgedLoopsWords[] = {
    {"both", {true, true}}, {"temperature", {true, false}}, {"humidity", {false, true}}, {"none", {false, false}}};
}  // namespace

const char* JudgedLoopsWord(const std::array<bool, 2>& judged) {
  for (const auto& [word, loops] : kJudgedLoopsWords)
    if (loops == judged) return word;
  return "both";
}

std::optional<std::array<bool, 2>> ParseJudgedLoops(std::string_view word) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!word.empty() && blank(word.front())) word.remove_prefix(1);
  while (!word.empty() && blank(word.back())) word.remove_suffix(1);
  for (const auto& [name, loops] : kJudgedLoopsWords) {
    const std::string_view n(name);
    if (n.size() == word.size() &&
        std::equal(n.begin(), n.end(), word.begin(), [](char a, char b) { return a == (b | 0x20); }))
      return loops;
  }
  return std::nullopt;
}

// Over the whole log: SV stays 0.0, or SV stays at one value while PV never
// comes within the band of it and MV stays 0.
bool NotInUse(const TrendDataSet& data, Loop loop, double band) {
  const std::vector<double>& sv = data.Series(SvSeries(loop));
  const std::vector<double>& mv = data.Series(SvSeries(loop) + 2);
  const ToleranceRule rule = ToleranceRule::ForLoop(data, loop, band);
  const std::vector<double>& pv = data.Series(PvSeries(loop));
  bool zero = true, constant = true, idle = true;
  for (std::size_t i = 0; i < sv.size() && (zero || (constant && idle)); ++i) {
    zero = zero && sv[i] == 0;
    constant = constant && sv[i] == sv[0];
    idle = idle && mv[i] == 0 && !rule.Within(sv[i], pv[i]);
  }
  return zero || (constant && idle);
}

namespace {
// The excused stretches inside first..last and their length: on the time
// line within its usable stretches, else in records.
void NoteExcused(StepAnalysis& analysis, const TimeLine& line, const std::vector<RecordRun>& excused,
                 std::size_t first, std::size_t last) {
  analysis.excused = RunsInRange(excused, first, last);
  for (const RecordRun& r : analysis.excused) analysis.excusedDuration += RunLength(line, r, analysis.timesUsable);
}
}  // namespace

double RunLength(const TimeLine& line, const RecordRun& run, bool timed) {
  if (!timed) return double(run.last - run.first);
  double length = 0;
  for (const TimedStretch& s : line.StretchesIn(run.first, run.last))
    length += double(line.Elapsed(s.last) - line.Elapsed(s.first));
  return length;
}

namespace {
// Each usable stretch of the range on its own times; a range with none in records.
StepAnalysis AnalyseRange(const TrendDataSet& data, const TimeLine& line, std::size_t first, std::size_t last,
                          const StepTolerances& tolerances, const std::vector<RecordRun>& excused) {
  StepAnalysis analysis;
  std::vector<TimedStretch> stretches = line.StretchesIn(first, last);
  analysis.timesUsable = !stretches.empty();
  if (stretches.empty()) stretches.push_back({first, last});
  for (const ClockChange& c : line.ClockChanges())
    if (c.record > first && c.record <= last) analysis.clockChanges.push_back(c);
  NoteExcused(analysis, line, excused, first, last);
  RunParts(2, [&](std::size_t part) {
    const Loop loop = part == 0 ? Loop::Temperature : Loop::Humidity;
    analysis.notInUse[part] = NotInUse(data, loop, tolerances.band[part]);
    analysis.leftOut[part] = !analysis.notInUse[part] && !tolerances.judged[part];
    for (const TimedStretch& s : stretches) {
      if (analysis.notInUse[part] || analysis.leftOut[part]) break;
      const Clock clock(analysis.timesUsable ? &line : nullptr, s.first);
      AnalyseStretch(data, loop, s.first, s.last, tolerances, analysis.excused, clock, analysis.loops[part]);
    }
    int next = 1;
    for (Step& step : analysis.loops[part])
      if (step.judged) step.number = next++;
  });
  return analysis;
}

// The part of a step that lies in first..last, cut: its SV at the ends
// of that part (a soak keeps its own), its glitches there, never judged.
Step CutStep(const Step& whole, const TrendDataSet& data, const TimeLine& line, bool timed, std::size_t first,
             std::size_t last) {
  Step step;
  step.loop = whole.loop;
  step.kind = whole.kind;
  step.first = std::max(whole.first, first);
  step.last = std::min(whole.last, last);
  step.svFrom = whole.svFrom;
  step.svTo = whole.svTo;
  if (whole.kind == StepKind::Ramp || whole.kind == StepKind::Jump) {
    const std::vector<double>& sv = data.Series(SvSeries(whole.loop));
    if (step.first != whole.first && Finite(sv[step.first])) step.svFrom = sv[step.first];
    if (step.last != whole.last && Finite(sv[step.last])) step.svTo = sv[step.last];
  }
  step.duration = timed ? double(line.Elapsed(step.last) - line.Elapsed(step.first))
                        : double(step.last) - double(step.first);
  for (const RecordRun& g : whole.glitches)
    if (g.first >= step.first && g.first <= step.last) step.glitches.push_back(g);
  step.cut = true;
  return step;
}

// Whether a step's only record in first..last is one it shares with the
// step before or after it (steps meet at a record): that neighbour shows it.
bool OnlyTouches(const std::vector<Step>& steps, std::size_t k, std::size_t first, std::size_t last) {
  const std::size_t from = std::max(steps[k].first, first), to = std::min(steps[k].last, last);
  if (from != to) return false;
  const auto holds = [&](std::size_t j) { return steps[j].first <= from && from <= steps[j].last; };
  return (k > 0 && holds(k - 1)) || (k + 1 < steps.size() && holds(k + 1));
}

// The steps of one loop of the whole set that first..last shows, as the
// header says.
std::vector<Step> SelectLoop(const std::vector<Step>& steps, const TrendDataSet& data, const TimeLine& line,
                             bool timed, std::size_t first, std::size_t last, bool followed) {
  std::vector<Step> shown;
  const auto begin = std::partition_point(steps.begin(), steps.end(), [&](const Step& s) { return s.last < first; });
  std::vector<std::size_t> in;
  for (auto it = begin; it != steps.end() && it->first <= last; ++it) in.push_back(std::size_t(it - steps.begin()));
  bool anyLeft = false;
  for (std::size_t k : in) anyLeft = anyLeft || !OnlyTouches(steps, k, first, last);
  for (std::size_t k : in) {
    if (anyLeft && OnlyTouches(steps, k, first, last)) continue;
    const Step& s = steps[k];
    const bool goesOn = followed && k + 1 == steps.size() && s.last + 1 == data.Count();
    const bool whole = s.first >= first && s.last <= last;
    Step step = whole && !goesOn ? s : CutStep(s, data, line, timed, first, last);
    if (goesOn) step.cut = false, step.inProgress = true;
    shown.push_back(std::move(step));
  }
  return shown;
}

}  // namespace

StepAnalysis AnalyseSteps(const TrendDataSet& data, std::size_t first, std::size_t last,
                          const StepTolerances& tolerances, const std::vector<RecordRun>& excused) {
  if (data.Empty() || first > last || last >= data.Count()) return {};
  return SelectSteps(AnalyseWholeSet(data, tolerances, excused), data, first, last);
}

StepAnalysis AnalyseSteps(const TrendDataSet& data, const TimeLine& line, std::size_t first, std::size_t last,
                          const StepTolerances& tolerances, const std::vector<RecordRun>& excused) {
  if (data.Empty() || first > last || last >= data.Count() || line.Count() != data.Count()) return {};
  WholeSteps whole;
  whole.analysis = AnalyseRange(data, line, 0, data.Count() - 1, tolerances, excused);
  whole.line = line;
  return SelectSteps(whole, data, first, last);
}

WholeSteps AnalyseWholeSet(const TrendDataSet& data, const StepTolerances& tolerances,
                           const std::vector<RecordRun>& excused) {
  WholeSteps whole;
  whole.line = TimeLine(data);
  if (!data.Empty()) whole.analysis = AnalyseRange(data, whole.line, 0, data.Count() - 1, tolerances, excused);
  return whole;
}

StepAnalysis SelectSteps(const WholeSteps& whole, const TrendDataSet& data, std::size_t first, std::size_t last,
                         bool followed) {
  StepAnalysis shown;
  if (data.Empty() || first > last || last >= data.Count() || whole.line.Count() != data.Count()) return shown;
  const StepAnalysis& all = whole.analysis;
  shown.timesUsable = all.timesUsable;
  shown.notInUse = all.notInUse;
  shown.leftOut = all.leftOut;
  for (const ClockChange& c : all.clockChanges)
    if (c.record > first && c.record <= last) shown.clockChanges.push_back(c);
  NoteExcused(shown, whole.line, all.excused, first, last);
  for (std::size_t l = 0; l < 2; ++l)
    shown.loops[l] = SelectLoop(all.loops[l], data, whole.line, all.timesUsable, first, last, followed);
  return shown;
}

std::shared_ptr<const WholeSteps> WholeStepsCache::Of(const std::shared_ptr<const TrendDataSet>& data,
                                                      const StepTolerances& tolerances,
                                                      const std::vector<RecordRun>& excused) {
  if (!data) return nullptr;
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!kept_ || data_.lock() != data || count_ != data->Count() || !(tolerances_ == tolerances) ||
      excused_ != excused) {
    kept_.reset();  // the old set's steps go before the new ones are worked out
    kept_ = std::make_shared<const WholeSteps>(AnalyseWholeSet(*data, tolerances, excused));
    data_ = data;
    count_ = data->Count();
    tolerances_ = tolerances;
    excused_ = excused;
  }
  return kept_;
}

}  // namespace qx770
