// The step analysis of programs run the way a controller runs them
// (support/ControllerPrograms.h): what it must find comes from the
// generator, the segments it wrote and the verdict the injected faults make.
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
#include "support/ControllerPrograms.h"

using namespace qx770;
using namespace qx770::programs;

namespace {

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

// A zoom numbers its steps as the whole log does: step n is the same step
// in any zoom. The reference is the generator's: the n-th of its soaks and
// ramps that the whole log judges. Two cycles (the second going straight on
// from the first's last soak) with a sensor off in the second's soak at
// 85.0, and with the clock set forward in the first's soak at 40.0.
TEST(ControllerProgramsTest, AZoomKeepsTheWholeLogsStepNumbers) {
  std::vector<Segment> twice = Cycle();
  for (const Segment& s : Cycle()) twice.push_back(s);
  twice.erase(twice.begin() + 7);
  const Generated g = Generate({twice, {}, 10, {Fault::SensorOff, 8}}, 20260329);
  const Generated changed = Generate({twice, {}, 60, {Fault::ClockForward, 4}}, 20260329);
  const auto numbers = [](const Generated& gen) {  // by temperature segment; 0 for one not judged
    const std::vector<Written>& w = gen.segments[0];
    std::vector<int> n(w.size());
    for (std::size_t k = 0, next = 1; k < w.size(); ++k) {
      const bool end = k == 0 || k + 1 == w.size();
      if (w[k].kind == StepKind::Soak ? w[k].seconds >= 60 && w[k].last - w[k].first >= 2
                                      : w[k].kind == StepKind::Ramp && !end)
        n[k] = int(next++);
    }
    return n;
  };
  const struct {
    const char* name;
    const Generated& gen;
    std::size_t from, to;  // the zoom opens in the middle of segment from, ends in the middle of to
  } zooms[] = {
      {"the second cycle, with the failure", g, 6, 12},
      {"the failing soak and the jump after it", g, 7, 10},
      {"across the join of the cycles", g, 5, 8},
      {"the whole log but its ends", g, 0, 12},
      {"after the clock change", changed, 3, 10},
  };
  for (const auto& z : zooms) {
    SCOPED_TRACE(z.name);
    const std::vector<Written>& w = z.gen.segments[0];
    const std::vector<int> want = numbers(z.gen);
    const std::size_t first = (w[z.from].first + w[z.from].last) / 2, last = (w[z.to].first + w[z.to].last) / 2;
    const StepAnalysis zoom = AnalyseSteps(z.gen.data, first, last, {});
    const std::vector<Step>& got = zoom.loops[0];
    const std::vector<std::optional<int>> shown = StepNumbers(got);
    std::size_t judged = 0;
    for (std::size_t k = 0; k < got.size(); ++k) {
      if (!got[k].judged) continue;
      ++judged;
      const auto segment = std::find_if(w.begin(), w.end(), [&](const Written& s) { return s.first == got[k].first; });
      ASSERT_NE(segment, w.end()) << "a judged step at record " << got[k].first;
      EXPECT_EQ(shown[k], want[std::size_t(segment - w.begin())]) << "record " << got[k].first;
    }
    EXPECT_EQ(judged, std::size_t(std::count_if(want.begin() + std::ptrdiff_t(z.from) + 1,
                                                 want.begin() + std::ptrdiff_t(z.to), [](int n) { return n > 0; })));
    // The verdict names the failing soak by the whole log's number.
    if (&z.gen == &g && z.from < 8 && z.to > 8) EXPECT_EQ(JudgeSteps(zoom).text, Verdict(g));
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
