// The step analysis of programs run the way a controller runs them
// (support/ControllerPrograms.h): what it must find comes from the
// generator, the segments it wrote and the verdict the injected faults make.
#include <gtest/gtest.h>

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
