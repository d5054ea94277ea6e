// Cycles found in programs that repeat, run the way a controller runs them
// (support/ControllerPrograms.h): the expected cycles, their boundaries and
// the failing one come from the program the test wrote, never from the
// analysis.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "data/Cycles.h"
#include "data/LogReader.h"
#include <filesystem>
#include "data/StepAnalysis.h"
#include "support/ControllerPrograms.h"
#include "support/TestSeed.h"

using namespace qx770;
using namespace qx770::programs;

namespace {

constexpr StepKind kSoak = StepKind::Soak, kRamp = StepKind::Ramp, kJump = StepKind::Jump, kOff = StepKind::Off;

// A written program with the segment index at which each cycle begins.
struct CyclingProgram {
  Program program;
  std::vector<std::size_t> cycleStarts;  // segments; one more: where the tail begins
  std::size_t elementsPerCycle = 0;
};

// Lead-in soak at 23.0, then `cycles` times: soak 25.0, ramp to 85.0 at
// 2 °C/min, soak, ramp to -35.0, soak, jump back; a tail soak at 25.0.
CyclingProgram TemperatureCycling(int cycles, int dt) {
  CyclingProgram c;
  std::vector<Segment>& t = c.program.temperature;
  t = {{kSoak, 23, 1200}, {kJump, 25, 0}};
  for (int k = 0; k < cycles; ++k) {
    c.cycleStarts.push_back(t.size());
    t.insert(t.end(), {{kSoak, 25, 600}, {kRamp, 85, 1800}, {kSoak, 85, 1800}, {kRamp, -35, 3600},
                       {kSoak, -35, 1800}, {kJump, 25, 0}});
  }
  c.cycleStarts.push_back(t.size());
  t.push_back({kSoak, 25, 900});
  c.program.interval = dt;
  c.elementsPerCycle = 5;
  return c;
}

StepAnalysis Analyse(const TrendDataSet& data) { return AnalyseSteps(data, 0, data.Count() - 1, {}); }

std::array<int, 2> Decimals(const TrendDataSet& data) {
  return {data.Decimals[std::size_t(SvSeries(Loop::Temperature))], data.Decimals[std::size_t(SvSeries(Loop::Humidity))]};
}

// The cycles' records as the program wrote them: from its first segment's
// first record to the next cycle's (or the tail's).
void ExpectBoundaries(const CycleAnalysis& found, const Generated& g, const CyclingProgram& c) {
  ASSERT_EQ(found.cycles.size(), c.cycleStarts.size() - 1);
  for (std::size_t k = 0; k + 1 < c.cycleStarts.size(); ++k) {
    const std::size_t first = g.segments[0][c.cycleStarts[k]].first;
    const std::size_t last = g.segments[0][c.cycleStarts[k + 1]].first;
    EXPECT_NEAR(double(found.cycles[k].first), double(first), 1.0) << "cycle " << k + 1;
    EXPECT_NEAR(double(found.cycles[k].last), double(last), 1.0) << "cycle " << k + 1;
  }
}

}  // namespace

// Thirty cycles at three sampling intervals, clean and with a door opened
// in one cycle's hot soak: the cycles, their figures and the verdict.
TEST(CyclesTest, AGeneratedCyclingProgramIsJudgedPerCycle) {
  constexpr int kCycles = 30, kFailing = 17;  // the door opens in cycle 17, counted from 1
  for (int dt : {1, 10, 60})
    for (bool door : {false, true}) {
      SCOPED_TRACE("every " + std::to_string(dt) + " s" + (door ? ", door opened" : ""));
      CyclingProgram c = TemperatureCycling(kCycles, dt);
      const std::size_t hotSoak = c.cycleStarts[kFailing - 1] + 2;  // the third segment of the cycle
      if (door) c.program.fault = {Fault::Door, hotSoak};
      const Generated g = Generate(c.program, 20270104);
      const StepAnalysis a = Analyse(g.data);
      const CycleAnalysis found = FindCycles(a, Decimals(g.data));
      ASSERT_TRUE(found.Found());
      EXPECT_EQ(found.loop, Loop::Temperature);
      EXPECT_EQ(found.period, c.elementsPerCycle);
      EXPECT_DOUBLE_EQ(found.hotSv, 85.0);
      EXPECT_DOUBLE_EQ(found.coldSv, -35.0);
      ExpectBoundaries(found, g, c);
      for (std::size_t k = 0; k < found.cycles.size(); ++k) {
        const Cycle& cycle = found.cycles[k];
        const std::vector<Written>& w = g.segments[0];
        SCOPED_TRACE("cycle " + std::to_string(k + 1));
        EXPECT_DOUBLE_EQ(cycle.duration, double(w[c.cycleStarts[k + 1]].first - w[c.cycleStarts[k]].first) * dt);
        EXPECT_DOUBLE_EQ(cycle.hotSoak, w[c.cycleStarts[k] + 2].seconds);
        EXPECT_DOUBLE_EQ(cycle.coldSoak, w[c.cycleStarts[k] + 4].seconds);
        ASSERT_TRUE(cycle.rateUp && cycle.rateDown);
        EXPECT_NEAR(*cycle.rateUp, 2.0, 0.2);
        EXPECT_NEAR(*cycle.rateDown, -2.0, 0.2);
        EXPECT_FALSE(cycle.cut);
        EXPECT_TRUE(cycle.judged);
        EXPECT_EQ(cycle.pass, !(door && k + 1 == kFailing));
      }
      // Outside the cycles: the lead-in soak, the tail soak and humidity's one soak.
      const std::string want = door ? "FAIL: cycle " + std::to_string(kFailing) + ", step 3, temperature, " + g.reason
                                    : "PASS: 30 of 30 cycles, 3 of 3 other steps";
      const CycleVerdict verdict = JudgeCycles(a, found);
      EXPECT_EQ(verdict.text, want);
      if (door) {
        EXPECT_EQ(CycleHeadline(verdict), "FAIL: 1 of 30 cycles; first: " + want.substr(6));
      }
    }
}

// A program that does not repeat has no cycles, and its verdict is the steps' own.
TEST(CyclesTest, WithoutRepeatsTheVerdictIsTheSteps) {
  Program p{{{kSoak, 25, 600}, {kRamp, 85, 1800}, {kSoak, 85, 1800}, {kJump, 40, 0}, {kSoak, 40, 1200}}, {}, 10};
  const Generated g = Generate(p, 1);
  const StepAnalysis a = Analyse(g.data);
  const CycleAnalysis found = FindCycles(a, Decimals(g.data));
  EXPECT_FALSE(found.Found());
  EXPECT_EQ(JudgeCycles(a, found).text, JudgeSteps(a).text);
}

// Random cycling programs: random soaks, ramps or jumps between them, random
// sampling, one-record SV glitches in random soaks, the loop switched off
// after the last soak of random cycles, a door opened in one random cycle,
// and the range ending in a random cycle's soak (a test still running).
TEST(CyclesTest, RandomCyclingProgramsAreFoundWhole) {
  std::mt19937 rng(test::TestSeed());
  const auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const int cycles = pick(3, 12), soaks = pick(2, 4), dt = std::array{10, 30, 60}[std::size_t(pick(0, 2))];
    std::vector<double> sv;  // soak SVs at least 10 °C apart, ramped between at 1 °C/min
    while (int(sv.size()) < soaks) {
      const double v = pick(-40, 150);
      const bool apart = std::all_of(sv.begin(), sv.end(), [v](double o) { return std::abs(v - o) >= 10; });
      if (apart && std::abs(v - 23.0) >= 10) sv.push_back(v);
    }
    std::vector<bool> ramped(std::size_t(soaks + 1));
    for (std::size_t j = 0; j < ramped.size(); ++j) ramped[j] = pick(0, 1) == 1;
    ramped.back() = false;  // the way back to the first soak is a jump or the loop off
    CyclingProgram c;
    std::vector<Segment>& t = c.program.temperature;
    t = {{kSoak, 23, 1200}, {kJump, sv[0], 0}};
    std::vector<std::size_t> soakSegments;  // each cycle's soaks
    std::vector<int> soakNumber;            // its number among the cycle's soaks and ramps
    for (int k = 0; k < cycles; ++k) {
      c.cycleStarts.push_back(t.size());
      int element = 0;
      for (int j = 0; j < soaks; ++j) {
        soakSegments.push_back(t.size());
        soakNumber.push_back(++element);
        t.push_back({kSoak, sv[std::size_t(j)], double(pick(20, 40) * 60)});
        if (j + 1 < soaks) {
          const double rise = std::abs(sv[std::size_t(j) + 1] - sv[std::size_t(j)]);
          if (ramped[std::size_t(j)]) ++element;
          t.push_back(ramped[std::size_t(j)] ? Segment{kRamp, sv[std::size_t(j) + 1], rise * 60}
                                             : Segment{kJump, sv[std::size_t(j) + 1], 0});
        }
      }
      if (pick(0, 3) == 0)
        t.push_back({kOff, 0, 600});
      else
        t.push_back({kJump, sv[0], 0});
      c.elementsPerCycle = std::size_t(element);
    }
    c.cycleStarts.push_back(t.size());
    t.push_back({kSoak, sv[0], 1200});
    c.program.interval = dt;
    Generated g = Generate(c.program, unsigned(rng()));
    TrendDataSet& d = g.data;
    const std::vector<Written>& w = g.segments[0];
    for (std::size_t s : soakSegments)
      if (pick(0, 2) == 0) d.TempSv[(w[s].first + w[s].last) / 2] += 0.5;  // a one-record glitch
    // The range ends in the middle of a soak of a cycle after the failing one, or at the log's end.
    const bool running = cycles > 3 && pick(0, 1) == 1;
    const int failing = pick(0, running ? cycles - 2 : cycles - 1), failingSoak = pick(0, soaks - 1);
    const Written& door = w[soakSegments[std::size_t(failing * soaks + failingSoak)]];
    for (std::size_t i = (door.first + door.last) / 2, n = 0; n < std::size_t(360 / dt); ++i, ++n) d.TempPv[i] -= 9;
    const int endCycle = running ? pick(std::max(failing + 1, 2), cycles - 1) : cycles;
    std::size_t last = d.Count() - 1;
    if (running) {
      const Written& endSoak = w[soakSegments[std::size_t(endCycle * soaks + pick(0, soaks - 1))]];
      last = (endSoak.first + endSoak.last) / 2 + 5;  // past a glitch there
    }
    const StepAnalysis a = AnalyseSteps(d, 0, last, {});
    const CycleAnalysis found = FindCycles(a, Decimals(d));
    ASSERT_TRUE(found.Found());
    EXPECT_EQ(found.period, c.elementsPerCycle);
    ASSERT_EQ(found.cycles.size(), std::size_t(running ? endCycle + 1 : cycles));
    for (int k = 0; k < int(found.cycles.size()); ++k) {
      const Cycle& cycle = found.cycles[std::size_t(k)];
      EXPECT_NEAR(double(cycle.first), double(w[c.cycleStarts[std::size_t(k)]].first), 1.0) << "cycle " << k + 1;
      const bool cut = running && k == endCycle;
      EXPECT_EQ(cycle.cut, cut) << "cycle " << k + 1;
      EXPECT_EQ(cycle.judged, !cut) << "cycle " << k + 1;
      if (!cut) {
        EXPECT_EQ(cycle.pass, k != failing) << "cycle " << k + 1;
      }
    }
    const std::string verdict = JudgeCycles(a, found).text;
    const std::string want = "FAIL: cycle " + std::to_string(failing + 1) + ", step " +
                             std::to_string(soakNumber[std::size_t(failing * soaks + failingSoak)]) + ", temperature, out of tolerance";
    EXPECT_EQ(verdict.substr(0, want.size()), want);
  }
}

// samples/cycle_test.dat, read from its SV column (10 s records): a soak at
// 25.0 for 10 minutes, then five times ramp to 85.0, soak 30 minutes, ramp
// to -40.0, soak 30 minutes, ramp to 25.0, soak 20 minutes (the first
// cycle's soak at 25.0 is the 10-minute lead soak); the log ends 90 s into
// a sixth soak at 25.0, which is a step of the tail. Each cycle starts at
// the first record at 25.0 (rows 1, 751, 1561, 2371, 3181), the last ends
// where the tail's soak starts (row 3991).
TEST(CyclesTest, TheBundledCycleSampleHoldsFiveCycles) {
  TrendDataSet data;
  ASSERT_TRUE(ReadLogFile(std::filesystem::path(QX770_SOURCE_DIR) / "samples" / "cycle_test.dat", data).ok);
  const StepAnalysis a = Analyse(data);
  const CycleAnalysis found = FindCycles(a, Decimals(data));
  ASSERT_TRUE(found.Found());
  EXPECT_EQ(found.loop, Loop::Temperature);
  EXPECT_EQ(found.period, 6u);
  EXPECT_DOUBLE_EQ(found.hotSv, 85.0);
  EXPECT_DOUBLE_EQ(found.coldSv, -40.0);
  const std::vector<std::size_t> rows{1, 751, 1561, 2371, 3181, 3991};
  ASSERT_EQ(found.cycles.size(), 5u);
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(found.cycles[k].first, rows[k] - 1) << "cycle " << k + 1;
    EXPECT_EQ(found.cycles[k].last, rows[k + 1] - 1) << "cycle " << k + 1;
    EXPECT_DOUBLE_EQ(found.cycles[k].duration, double(rows[k + 1] - rows[k]) * 10) << "cycle " << k + 1;
    EXPECT_DOUBLE_EQ(found.cycles[k].hotSoak, 1800) << "cycle " << k + 1;  // rows 151..331 and alike
    EXPECT_DOUBLE_EQ(found.cycles[k].coldSoak, 1800) << "cycle " << k + 1;
  }
}
