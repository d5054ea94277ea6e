// Programs run the way a controller runs them: the controller writes SV
// from a list of segments (soaks, ramps, jumps, the loop off), a plant
// follows it with a first-order lag and a damped ring after each change of
// segment, the sensor adds one digit of noise (fixed seeds), and records are
// logged every 1 s, 10 s or 60 s. Faults are injected on top: SV glitches
// and flicker, clock changes, a door opened, a sensor off by 3 °C.
//
// What the analysis must find comes from the generator: the segments it
// wrote (records where its written SV starts and ends each one, durations
// in the program's own seconds) and the verdict the injected faults make.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <numbers>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "data/StepAnalysis.h"
#include "data/StepVerdict.h"

using namespace qx770;

namespace {

struct Segment {
  StepKind kind;
  double sv;        // a soak's SV, a ramp's or jump's target; 0 for off
  double seconds;   // 0 for a jump
};

struct Fault {
  enum Kind { None, Glitch, Flicker, ClockForward, ClockBack, Door, SensorOff } kind = None;
  std::size_t segment = 0;  // the soak it lies in (Door, SensorOff, Glitch, Flicker); clock faults: the segment too
};

struct Program {
  std::vector<Segment> temperature;
  std::vector<Segment> humidity;  // empty: a soak at 50.0 over the whole log
  int interval = 10;              // seconds between records
  Fault fault = {};
};

// One segment as the generator wrote it.
struct Written {
  StepKind kind;
  std::size_t first, last;
  double svFrom, svTo, seconds;
  std::size_t glitches = 0;
  double rate = 0;  // a ramp's programmed rate per minute
};

struct Generated {
  TrendDataSet data;
  std::array<std::vector<Written>, 2> segments;
  std::string reason;       // of the injected failure, empty when none
  std::size_t failing = 0;  // the temperature segment it lies in
  RecordRun door{1, 0};     // the records the door pulled down (none: first > last)
};

double Tenths(double v) { return std::round(v * 10) / 10; }

// "2026-03-29 00:00:00" + seconds.
std::string Stamp(long long seconds) {
  const std::chrono::year_month_day day{std::chrono::sys_days{std::chrono::year{2026} / 3 / 29} +
                                        std::chrono::days{seconds / 86400}};
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02lld:%02lld:%02lld", int(day.year()), unsigned(day.month()),
                unsigned(day.day()), seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
  return text;
}

std::string ClockText(long long seconds) { return Stamp(seconds).substr(11); }

// SV record by record for one loop's segments (every duration a multiple of
// the interval), and the segments as the written SV holds them: a soak or
// the loop off over its records; a ramp or jump from the last record written
// at its start value to the first written at its target. A ramp writes
// from + rate * t at each record after its start and its target at its end,
// which is the next segment's first record (or, before a jump, its own last).
std::vector<double> WriteSv(const std::vector<Segment>& program, int dt, std::vector<Written>& out,
                            std::vector<bool>& off) {
  std::vector<double> sv;
  double value = program.front().sv;
  const auto write = [&](double v, bool isOff) { sv.push_back(v), off.push_back(isOff); };
  for (std::size_t j = 0; j < program.size(); ++j) {
    const Segment& s = program[j];
    const std::size_t n = std::size_t(std::llround(s.seconds / dt));
    const double from = value;
    const std::size_t start = sv.size();
    if (s.kind == StepKind::Soak || s.kind == StepKind::Off) {
      value = s.kind == StepKind::Off ? 0.0 : s.sv;
      for (std::size_t k = 0; k < n; ++k) write(value, s.kind == StepKind::Off);
      out.push_back({s.kind, start, start + n - 1, value, value, 0});
      continue;
    }
    value = s.sv;
    if (s.kind == StepKind::Jump) {
      out.push_back({s.kind, start - 1, start, from, value, 0});
      continue;
    }
    const bool intoJump = j + 1 < program.size() && program[j + 1].kind == StepKind::Jump;
    for (std::size_t k = 1; k < n + (intoJump ? 1 : 0); ++k) write(Tenths(from + (value - from) * double(k) / double(n)), false);
    out.push_back({s.kind, start - 1, start + n - 1, from, value, 0, 0, (value - from) / s.seconds * 60});
  }
  // A ramp's staircase may hold its start value past its start, or reach
  // its target before its end: the soaks around it take those records.
  for (std::size_t k = 0; k < out.size(); ++k) {
    Written& w = out[k];
    if (w.kind != StepKind::Ramp) continue;
    while (sv[w.first + 1] == w.svFrom) ++w.first;
    while (sv[w.last - 1] == w.svTo && w.last - 1 > w.first) --w.last;
    if (k > 0) out[k - 1].last = w.first;
    if (k + 1 < out.size() && out[k + 1].kind == StepKind::Soak) out[k + 1].first = w.last;
  }
  for (Written& w : out) w.seconds = double(w.last - w.first) * dt;
  return sv;
}

// PV: a first-order lag (30 s) towards SV, a ring of 0.8 damped over 3
// minutes after each change of segment, one digit of noise; 23.0 while off.
std::vector<double> Plant(const std::vector<double>& sv, const std::vector<bool>& off, int dt, std::mt19937& rng) {
  std::uniform_int_distribution<int> digit(-1, 1);
  std::vector<double> pv;
  double state = sv.front(), sinceChange = 1e9;
  const double follow = 1 - std::exp(-dt / 30.0);
  for (std::size_t i = 0; i < sv.size(); ++i) {
    if (i > 0 && sv[i] != sv[i - 1]) sinceChange = 0;
    const double target = off[i] ? 23.0 : sv[i];
    state += (target - state) * follow;
    const double ring = 0.8 * std::exp(-sinceChange / 180) * std::sin(2 * std::numbers::pi * sinceChange / 240);
    pv.push_back(Tenths(state + ring + 0.1 * digit(rng)));
    sinceChange += dt;
  }
  return pv;
}

Generated Generate(const Program& p, unsigned seed) {
  std::mt19937 rng(seed);
  Generated g;
  std::vector<bool> tempOff, humiOff;
  std::vector<double> tsv = WriteSv(p.temperature, p.interval, g.segments[0], tempOff);
  const std::size_t n = tsv.size();
  const std::vector<Segment> humidity =
      p.humidity.empty() ? std::vector<Segment>{{StepKind::Soak, 50.0, double(n * p.interval)}} : p.humidity;
  std::vector<double> hsv = WriteSv(humidity, p.interval, g.segments[1], humiOff);
  std::vector<double> tpv = Plant(tsv, tempOff, p.interval, rng), hpv = Plant(hsv, humiOff, p.interval, rng);
  std::vector<long long> times(n);
  for (std::size_t i = 0; i < n; ++i) times[i] = 8 * 3600 + (long long)i * p.interval;
  const Written& at = g.segments[0][p.fault.segment];
  const std::size_t middle = (at.first + at.last) / 2;
  switch (p.fault.kind) {
    case Fault::None: break;
    case Fault::Glitch:  // one record 0.5 off
      tsv[middle] -= 0.5;
      ++g.segments[0][p.fault.segment].glitches;
      break;
    case Fault::Flicker:  // alternating 0.5 apart for four records
      for (std::size_t k = 0; k < 4; k += 2) tsv[middle + k] += 0.5;
      g.segments[0][p.fault.segment].glitches += 2;
      break;
    case Fault::ClockForward:
    case Fault::ClockBack:
      for (std::size_t i = middle; i < n; ++i) times[i] += p.fault.kind == Fault::ClockForward ? 3600 : -3600;
      break;
    case Fault::Door: {  // PV 9 °C down for six minutes, from the soak's middle
      const std::size_t records = std::size_t(360 / p.interval);
      for (std::size_t i = middle; i < middle + records; ++i) tpv[i] -= 9;
      g.door = {middle, middle + records - 1};
      g.reason = "out of tolerance at " + ClockText(times[middle]) + " for 0:06:00";
      g.failing = p.fault.segment;
      break;
    }
    case Fault::SensorOff:
      for (std::size_t i = at.first; i <= at.last; ++i) tpv[i] += 3;
      g.reason = "not settled";
      g.failing = p.fault.segment;
      break;
  }
  TrendDataSet& d = g.data;
  for (std::size_t i = 0; i < n; ++i) {
    d.TempSv.push_back(tempOff[i] ? 0.0 : tsv[i]);
    d.TempPv.push_back(tpv[i]);
    d.TempMv.push_back(tempOff[i] ? 0.0 : 40.0);
    d.HumiSv.push_back(humiOff[i] ? 0.0 : hsv[i]);
    d.HumiPv.push_back(hpv[i]);
    d.HumiMv.push_back(humiOff[i] ? 0.0 : 30.0);
    d.Labels.push_back(Stamp(times[i]));
  }
  d.Decimals = {1, 1, 1, 1, 1, 1};
  return g;
}

// The verdict the program makes: its soaks and ramps are judged (ramps at the
// log's ends are cut), numbered per loop; the injected failure names its
// step; nothing judged reads "No step to judge".
std::string Verdict(const Generated& g) {
  std::size_t judged = 0;
  int failingNumber = 0;
  for (std::size_t l = 0; l < 2; ++l) {
    const std::vector<Written>& w = g.segments[l];
    int number = 0;
    for (std::size_t k = 0; k < w.size(); ++k) {
      const bool end = k == 0 || k + 1 == w.size();
      const bool counted = w[k].kind == StepKind::Soak ? w[k].seconds >= 60 && w[k].last - w[k].first >= 2
                                                       : w[k].kind == StepKind::Ramp && !end;
      if (!counted) continue;
      ++judged, ++number;
      if (l == 0 && !g.reason.empty() && k == g.failing) failingNumber = number;
    }
  }
  if (judged == 0) return "No step to judge";
  if (!g.reason.empty()) return "FAIL: step " + std::to_string(failingNumber) + ", temperature, " + g.reason;
  return "PASS: " + std::to_string(judged) + " of " + std::to_string(judged) + (judged == 1 ? " step" : " steps");
}

constexpr StepKind kSoak = StepKind::Soak, kRamp = StepKind::Ramp, kJump = StepKind::Jump, kOff = StepKind::Off;

// Soak 25.0, ramp to 85.0 at 2 °C/min, soak, jump to 40.0, soak, ramp back to 25.0, soak.
std::vector<Segment> Cycle() {
  return {{kSoak, 25, 600}, {kRamp, 85, 1800}, {kSoak, 85, 1800}, {kJump, 40, 0},
          {kSoak, 40, 1200}, {kRamp, 25, 900},  {kSoak, 25, 600}};
}

struct Case {
  const char* name;
  Program program;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (int dt : {1, 10, 60}) cases.push_back({"clean", {Cycle(), {}, dt}});
  cases.push_back({"one-record SV glitch in a soak", {Cycle(), {}, 10, {Fault::Glitch, 2}}});
  cases.push_back({"SV flicker in a soak", {Cycle(), {}, 10, {Fault::Flicker, 4}}});
  cases.push_back({"clock set forward in a ramp", {Cycle(), {}, 10, {Fault::ClockForward, 1}}});
  cases.push_back({"clock set back in a soak", {Cycle(), {}, 60, {Fault::ClockBack, 2}}});
  cases.push_back({"humidity off for a cold phase",
                   {{{kSoak, 25, 600}, {kJump, -40, 0}, {kSoak, -40, 2400}, {kJump, 25, 0}, {kSoak, 25, 600}},
                    {{kSoak, 50, 600}, {kOff, 0, 2400}, {kSoak, 50, 600}},
                    10}});
  cases.push_back({"a ramp straight into a jump back",
                   {{{kSoak, 25, 600}, {kRamp, 85, 1200}, {kJump, 25, 0}, {kSoak, 25, 900}}, {}, 10}});
  cases.push_back({"a staircase of 0.1 a minute", {{{kSoak, 25, 600}, {kRamp, 26, 600}, {kSoak, 26, 600}}, {}, 10}});
  cases.push_back({"a short log", {{{kSoak, 25, 40}}, {{kSoak, 50, 40}}, 10}});
  cases.push_back({"a door opened in a settled soak", {Cycle(), {}, 10, {Fault::Door, 2}}});
  cases.push_back({"a sensor 3 °C off", {Cycle(), {}, 60, {Fault::SensorOff, 4}}});
  return cases;
}

}  // namespace

TEST(ControllerProgramsTest, StepsAndVerdictsAreTheProgramsOwn) {
  for (const Case& c : Cases()) {
    const Generated g = Generate(c.program, 20260329);
    const std::string what = std::string(c.name) + ", every " + std::to_string(c.program.interval) + " s";
    SCOPED_TRACE(what);
    const StepAnalysis a = AnalyseSteps(g.data, 0, g.data.Count() - 1, {});
    for (std::size_t l = 0; l < 2; ++l) {
      const std::vector<Step>& got = a.loops[l];
      const std::vector<Written>& want = g.segments[l];
      ASSERT_EQ(got.size(), want.size()) << "loop " << l;
      for (std::size_t k = 0; k < want.size(); ++k) {
        const std::string at = "loop " + std::to_string(l) + ", segment " + std::to_string(k);
        EXPECT_EQ(int(got[k].kind), int(want[k].kind)) << at;
        EXPECT_EQ(got[k].first, want[k].first) << at;
        EXPECT_EQ(got[k].last, want[k].last) << at;
        EXPECT_DOUBLE_EQ(got[k].svFrom, want[k].svFrom) << at;
        EXPECT_DOUBLE_EQ(got[k].svTo, want[k].svTo) << at;
        EXPECT_DOUBLE_EQ(got[k].duration, want[k].seconds) << at;
        EXPECT_EQ(got[k].glitches.size(), want[k].glitches) << at;
        if (want[k].kind == kRamp) {
          EXPECT_NEAR(got[k].programmedRate, want[k].rate, 0.001 * std::abs(want[k].rate)) << at;
        }
      }
    }
    EXPECT_EQ(JudgeSteps(a).text, Verdict(g));
    const bool clockChanged = c.program.fault.kind == Fault::ClockForward || c.program.fault.kind == Fault::ClockBack;
    EXPECT_EQ(a.clockChanges.size(), clockChanged ? 1u : 0u);
  }
}

namespace {

// Whether two steps carry the same figures and verdict.
void ExpectSameStep(const Step& got, const Step& whole, const std::string& at) {
  EXPECT_EQ(got.first, whole.first) << at;
  EXPECT_EQ(got.last, whole.last) << at;
  EXPECT_EQ(got.duration, whole.duration) << at;
  EXPECT_EQ(got.settledAt, whole.settledAt) << at;
  EXPECT_EQ(got.settlingTime, whole.settlingTime) << at;
  EXPECT_EQ(got.overshoot, whole.overshoot) << at;
  EXPECT_EQ(got.halfRange, whole.halfRange) << at;
  EXPECT_EQ(got.stdDev, whole.stdDev) << at;
  EXPECT_EQ(got.shareWithin, whole.shareWithin) << at;
  EXPECT_EQ(got.achievedRate, whole.achievedRate) << at;
  EXPECT_EQ(got.judged, whole.judged) << at;
  EXPECT_EQ(got.pass, whole.pass) << at;
  EXPECT_EQ(got.reason, whole.reason) << at;
  EXPECT_FALSE(got.cut) << at;
}

// A soak's figures worked out by hand in tenths of a degree, records in
// excused left out: settled at the first record of the first run inside the
// band (20 tenths) lasting a minute and three records; outside after it;
// overshoot above SV (PV comes from below); PV's spread after settling.
struct SoakByHand {
  std::size_t settledAt = 0, compared = 0, within = 0;
  bool settled = false, outsideAfter = false;
  long long overshoot = 0, min = LLONG_MAX, max = LLONG_MIN;
  std::vector<long long> tail;
};

SoakByHand WorkSoak(const TrendDataSet& d, const Written& w, RecordRun excused, int dt) {
  const auto tenths = [](double v) { return std::llround(v * 10); };
  const long long sv = tenths(w.svFrom);
  SoakByHand h;
  std::size_t runStart = 0;
  bool inRun = false;
  for (std::size_t i = w.first; i <= w.last; ++i) {
    if (i >= excused.first && i <= excused.last) continue;
    const long long dev = tenths(d.TempPv[i]) - sv;
    const bool in = std::llabs(dev) <= 20;
    ++h.compared;
    h.within += in;
    h.overshoot = std::max(h.overshoot, dev);
    if (h.settled) {
      h.outsideAfter = h.outsideAfter || !in;
      h.tail.push_back(tenths(d.TempPv[i]));
      continue;
    }
    if (!in) {
      inRun = false;
      continue;
    }
    if (!inRun) inRun = true, runStart = i;
    if (i - runStart + 1 >= 3 && (i - runStart) * std::size_t(dt) >= 60) {
      h.settled = true;
      h.settledAt = runStart;
      for (std::size_t k = runStart; k <= i; ++k)
        if (k < excused.first || k > excused.last) h.tail.push_back(tenths(d.TempPv[k]));
    }
  }
  for (long long v : h.tail) h.min = std::min(h.min, v), h.max = std::max(h.max, v);
  return h;
}

}  // namespace

// A zoom selects the whole log's steps: those wholly inside it read exactly
// as in the whole log (the generator's records, the whole log's figures), a
// soak it cuts is shown cut to it and not judged, and a step that only
// touches it at a shared record is left to its neighbour.
TEST(ControllerProgramsTest, AZoomShowsTheWholeLogsStepsAndCutsTheSoakItCuts) {
  struct Zoom {
    const char* name;
    Program program;
    std::size_t from, to;  // temperature segments: the zoom opens in the middle of from, ends with to
    bool cutsTheLast;      // and ends in the middle of to instead of at its last record
  };
  const Zoom zooms[] = {
      {"opens inside the soak at 85.0", {Cycle(), {}, 10}, 2, 4, false},
      {"ends inside the soak at 40.0", {Cycle(), {}, 10}, 1, 4, true},
      {"opens inside a soak, a door opened in the next", {Cycle(), {}, 10, {Fault::Door, 4}}, 2, 6, false},
      {"clock set back, opens inside the soak after it", {Cycle(), {}, 60, {Fault::ClockBack, 2}}, 2, 4, false},
  };
  for (const Zoom& z : zooms) {
    SCOPED_TRACE(z.name);
    const Generated g = Generate(z.program, 20260329);
    const std::vector<Written>& w = g.segments[0];
    const std::size_t first = (w[z.from].first + w[z.from].last) / 2;
    const std::size_t last = z.cutsTheLast ? (w[z.to].first + w[z.to].last) / 2 : w[z.to].last;
    const StepAnalysis whole = AnalyseSteps(g.data, 0, g.data.Count() - 1, {});
    const StepAnalysis zoom = AnalyseSteps(g.data, first, last, {});
    const std::vector<Step>& got = zoom.loops[0];
    ASSERT_EQ(got.size(), z.to - z.from + 1);
    for (std::size_t k = 0; k < got.size(); ++k) {
      const std::size_t segment = z.from + k;
      const std::string at = "segment " + std::to_string(segment);
      EXPECT_EQ(int(got[k].kind), int(w[segment].kind)) << at;
      const bool cut = k == 0 || (z.cutsTheLast && segment == z.to);
      if (!cut) {
        ExpectSameStep(got[k], whole.loops[0][segment], at);
        EXPECT_EQ(got[k].first, w[segment].first) << at;
        EXPECT_EQ(got[k].last, w[segment].last) << at;
        continue;
      }
      EXPECT_TRUE(got[k].cut) << at;
      EXPECT_FALSE(got[k].judged) << at;
      EXPECT_EQ(NotJudgedWhy(got[k]), "cut") << at;
      EXPECT_EQ(got[k].first, std::max(first, w[segment].first)) << at;
      EXPECT_EQ(got[k].last, std::min(last, w[segment].last)) << at;
    }
    // The fault's verdict, when the zoom holds its soak whole.
    const bool holdsTheFailure = !g.reason.empty() && g.failing > z.from && g.failing <= z.to;
    if (holdsTheFailure) EXPECT_NE(JudgeSteps(zoom).text.find(g.reason), std::string::npos);
  }
}

// While a log is followed its last step goes on: each loop's is shown in
// progress, not cut and not judged; the notes say so; the steps before it
// read as when the log is not followed.
TEST(ControllerProgramsTest, TheLastStepOfAFollowedLogIsInProgress) {
  const Generated g = Generate({Cycle(), {}, 10}, 20260329);
  const std::size_t n = g.data.Count();
  const WholeSteps whole = AnalyseWholeSet(g.data, {});
  struct Range {
    const char* name;
    std::size_t first;
  };
  for (const Range r : {Range{"the whole log", 0}, Range{"a zoom opening inside the last soak", n - 20}}) {
    SCOPED_TRACE(r.name);
    const StepAnalysis followed = SelectSteps(whole, g.data, r.first, n - 1, true);
    const StepAnalysis still = SelectSteps(whole, g.data, r.first, n - 1, false);
    for (std::size_t l = 0; l < 2; ++l) {
      const std::vector<Step>& steps = followed.loops[l];
      ASSERT_FALSE(steps.empty());
      const Step& going = steps.back();
      EXPECT_EQ(going.last, n - 1);
      EXPECT_EQ(going.first, std::max(r.first, g.segments[l].back().first));
      EXPECT_TRUE(going.inProgress);
      EXPECT_FALSE(going.cut);
      EXPECT_FALSE(going.judged);
      EXPECT_EQ(NotJudgedWhy(going), "in progress");
      for (std::size_t k = 0; k + 1 < steps.size(); ++k) ExpectSameStep(steps[k], still.loops[l][k], "step " + std::to_string(k));
    }
    const std::vector<std::string> notes = AnalysisNotes(followed, [](std::size_t) { return std::string("t"); });
    EXPECT_NE(std::find(notes.begin(), notes.end(),
                        "In progress:\ttemperature 1, humidity 1, not judged (the log is followed: its last step goes on)"),
              notes.end());
  }
}

// The door opened during a settled soak, as the test plan allows: excused
// (from a minute before it to 70 s after), the soak passes and the
// verdict says so; its figures are those worked out by hand without the
// excused records; the other steps and the series' own figures are as they
// were, and the tolerance figures of the whole log skip the excused records.
TEST(ControllerProgramsTest, AnExcusedDoorOpeningPasses) {
  const Program p{Cycle(), {}, 10, {Fault::Door, 2}};
  const Generated g = Generate(p, 20260329);
  const std::size_t n = g.data.Count();
  const RecordRun excused{g.door.first - 6, g.door.last + 7};  // 49 records 10 s apart: 0:08:00
  const StepAnalysis plain = AnalyseSteps(g.data, 0, n - 1, {});
  const StepAnalysis a = AnalyseSteps(g.data, 0, n - 1, {}, {excused});
  ASSERT_EQ(JudgeSteps(plain).text, Verdict(g));  // FAIL: the door
  ASSERT_EQ((excused.last - excused.first) * std::size_t(p.interval), 480u);
  Generated passing = g;
  passing.reason.clear();
  EXPECT_EQ(JudgeSteps(a).text, Verdict(passing) + ", 1 stretch excused (0:08:00)");

  const Written& w = g.segments[0][2];
  const SoakByHand h = WorkSoak(g.data, w, excused, p.interval);
  ASSERT_TRUE(h.settled);
  EXPECT_FALSE(h.outsideAfter);
  ASSERT_EQ(a.loops[0].size(), g.segments[0].size());
  const Step& soak = a.loops[0][2];
  EXPECT_TRUE(soak.pass) << soak.reason;
  EXPECT_EQ(soak.settledAt, std::optional<std::size_t>(h.settledAt));
  EXPECT_DOUBLE_EQ(soak.settlingTime, double((h.settledAt - w.first) * std::size_t(p.interval)));
  EXPECT_DOUBLE_EQ(soak.shareWithin, double(h.within) / double(h.compared));
  EXPECT_DOUBLE_EQ(soak.overshoot, double(h.overshoot) / 10);
  EXPECT_NEAR(soak.halfRange, double(h.max - h.min) / 20, 1e-9);
  double mean = 0, squares = 0;
  for (long long v : h.tail) mean += double(v) / 10 / double(h.tail.size());
  for (long long v : h.tail) squares += (double(v) / 10 - mean) * (double(v) / 10 - mean);
  EXPECT_NEAR(soak.stdDev, std::sqrt(squares / double(h.tail.size() - 1)), 1e-9);
  for (std::size_t l = 0; l < 2; ++l)
    for (std::size_t k = 0; k < a.loops[l].size(); ++k) {
      if (l == 0 && k == 2) continue;
      EXPECT_EQ(a.loops[l][k].shareWithin, plain.loops[l][k].shareWithin) << l << ", " << k;
      EXPECT_EQ(a.loops[l][k].pass, plain.loops[l][k].pass) << l << ", " << k;
    }

  // The whole log's tolerance figures, by hand; the series' own untouched.
  const ViewStats stats = ComputeViewStats(g.data, 0, n - 1, {2.0, 5.0}, {excused});
  const ViewStats plainStats = ComputeViewStats(g.data, 0, n - 1, {2.0, 5.0});
  std::size_t compared = 0, within = 0;
  long long largest = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (i >= excused.first && i <= excused.last) continue;
    const long long dev = std::llabs(std::llround(g.data.TempPv[i] * 10) - std::llround(g.data.TempSv[i] * 10));
    ++compared, within += dev <= 20, largest = std::max(largest, dev);
  }
  EXPECT_EQ(stats.loops[0].compared, compared);
  EXPECT_EQ(stats.loops[0].within, within);
  EXPECT_EQ(stats.loops[0].excused, excused.last - excused.first + 1);
  EXPECT_DOUBLE_EQ(stats.loops[0].maxDeviation, double(largest) / 10);
  EXPECT_EQ(stats.series[1].min, plainStats.series[1].min);  // the door's low PV stays in the data
  EXPECT_EQ(stats.series[1].mean, plainStats.series[1].mean);
}
