// The verdict line of a step analysis and the numbers it names, over step
// lists written out by hand: numbers count the judged steps of each loop
// only, and the failure named is the first in time over both loops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/StepVerdict.h"

using namespace qx770;

namespace {

// A judged step with its number in the whole log.
Step Judged(Loop loop, int number, std::size_t first, bool pass, const char* reason = "") {
  Step s;
  s.number = number;
  s.loop = loop;
  s.kind = StepKind::Soak;
  s.first = first;
  s.last = first + 9;
  s.judged = true;
  s.pass = pass;
  s.reason = reason;
  return s;
}

Step Jump(Loop loop, std::size_t first) {
  Step s;
  s.loop = loop;
  s.kind = StepKind::Jump;
  s.first = s.last = first;
  return s;
}

constexpr Loop T = Loop::Temperature, H = Loop::Humidity;

TEST(StepVerdictTest, NamesTheFirstFailureInTimeWithItsLoopsNumber) {
  struct Case {
    const char* what;
    std::vector<Step> temperature, humidity;
    std::string text;
    bool pass;
  };
  const std::vector<Case> cases = {
      {"all pass",
       {Judged(T, 1, 0, true), Jump(T, 10), Judged(T, 2, 11, true)},
       {Judged(H, 1, 0, true)},
       "PASS: 3 of 3 steps",
       true},
      {"one step", {Judged(T, 1, 0, true)}, {}, "PASS: 1 of 1 step", true},
      {"jumps only", {Jump(T, 0)}, {Jump(H, 5)}, "No step to judge", false},
      {"nothing", {}, {}, "No step to judge", false},
      // Jumps carry no number: the third judged temperature step is step 3.
      {"jump not counted",
       {Judged(T, 1, 0, true), Jump(T, 10), Judged(T, 2, 11, true), Jump(T, 20), Judged(T, 3, 21, false, "not settled")},
       {Judged(H, 1, 0, true)},
       "FAIL: step 3, temperature, not settled",
       false},
      {"humidity fails first",
       {Judged(T, 1, 0, true), Judged(T, 2, 10, false, "left tolerance")},
       {Judged(H, 1, 0, true), Judged(H, 2, 5, true), Judged(H, 3, 8, false, "rate off by 23 %")},
       "FAIL: step 3, humidity, rate off by 23 %",
       false},
      {"same record: temperature first",
       {Judged(T, 1, 0, true), Judged(T, 2, 7, false, "not settled")},
       {Judged(H, 1, 7, false, "left tolerance")},
       "FAIL: step 2, temperature, not settled",
       false},
      {"no reason given", {Judged(T, 1, 0, false)}, {}, "FAIL: step 1, temperature", false},
      // A zoom names the whole log's number.
      {"in a zoom",
       {Judged(T, 14, 300, true), Judged(T, 15, 310, false, "not settled")},
       {Judged(H, 6, 290, true)},
       "FAIL: step 15, temperature, not settled",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StepAnalysis analysis;
    analysis.loops[0] = c.temperature;
    analysis.loops[1] = c.humidity;
    const StepVerdict verdict = JudgeSteps(analysis);
    EXPECT_EQ(verdict.text, c.text);
    EXPECT_EQ(verdict.pass, c.pass);
  }
}

// A zoom's steps carry the whole log's numbers; a step the zoom cuts (no
// longer judged) has none.
TEST(StepVerdictTest, NumbersAreTheWholeLogs) {
  Step cut = Judged(T, 13, 0, true);
  cut.judged = false, cut.cut = true, cut.number.reset();
  const std::vector<Step> steps = {cut, Judged(T, 14, 10, true), Jump(T, 20), Judged(T, 15, 21, false)};
  const std::vector<std::optional<int>> expected = {std::nullopt, 14, std::nullopt, 15};
  EXPECT_EQ(StepNumbers(steps), expected);
}

// Steps are matched by number: a compared run with a jump of its own before
// its first soak, and one step fewer; then a zoom onto steps 14 and 15
// against a compared stretch holding its steps 15 and 16.
TEST(StepVerdictTest, StepsOfTheSameNumberSkipJumpsOnEitherSide) {
  const std::vector<Step> shown = {Jump(T, 0), Judged(T, 1, 1, true), Judged(T, 2, 11, false), Jump(T, 20),
                                   Judged(T, 3, 21, true)};
  const std::vector<Step> compared = {Judged(T, 1, 0, true), Jump(T, 9), Jump(T, 10), Judged(T, 2, 12, true)};
  using Match = std::vector<std::optional<std::size_t>>;
  EXPECT_EQ(StepsOfTheSameNumber(shown, compared), (Match{std::nullopt, 0, 3, std::nullopt, std::nullopt}));
  EXPECT_EQ(StepsOfTheSameNumber({Judged(T, 14, 300, true), Judged(T, 15, 310, true)},
                                 {Jump(T, 290), Judged(T, 15, 295, true), Judged(T, 16, 305, true)}),
            (Match{std::nullopt, 1}));
  EXPECT_EQ(StepsOfTheSameNumber(shown, {}), Match(5));
  EXPECT_EQ(StepsOfTheSameNumber({}, compared), Match{});
}

}  // namespace

// What is not judged is said: each step shown but not judged says why, and
// the analysis' notes name loops not in use, loop-off stretches, cut steps,
// glitches and clock changes (the first three of a kind, then a count).
TEST(StepVerdictTest, SaysWhatIsNotJudgedAndWhy) {
  Step off = Jump(H, 10);
  off.kind = StepKind::Off;
  off.last = 40;
  Step cut = Jump(T, 0);
  cut.kind = StepKind::Ramp;
  cut.cut = true;
  Step brief = Jump(T, 5);
  brief.kind = StepKind::Soak;
  Step glitchy = Judged(T, 1, 20, true);
  glitchy.glitches = {{22, 22}, {25, 26}};
  EXPECT_EQ(NotJudgedWhy(off), "loop off");
  EXPECT_EQ(NotJudgedWhy(cut), "cut");
  EXPECT_EQ(NotJudgedWhy(brief), "too short to judge");
  EXPECT_EQ(NotJudgedWhy(glitchy), "");
  EXPECT_EQ(NotJudgedWhy(Jump(T, 3)), "");
  const auto label = [](std::size_t i) { return "t" + std::to_string(i); };
  EXPECT_EQ(GlitchNote(glitchy, label), "2 SV glitches, first at t22");
  glitchy.glitches.resize(1);
  EXPECT_EQ(GlitchNote(glitchy, label), "SV glitch at t22");

  StepAnalysis a;
  a.loops[0] = {cut, brief, glitchy};
  std::vector<Step> offs;
  for (std::size_t k = 0; k < 4; ++k) {
    off.first = 100 * k, off.last = 100 * k + 50;
    offs.push_back(off);
  }
  a.loops[1] = offs;
  a.clockChanges = {{70, 3600}};
  EXPECT_EQ(AnalysisNotes(a, label),
            (std::vector<std::string>{
                "Humidity off:\t4 stretches with SV 0.0 and MV 0, not judged: t0 to t50; t100 to t150; t200 to t250; "
                "and 1 more",
                "Cut steps:\ttemperature 1, not judged (cut by the range, the log's end or a break in its times)",
                "SV glitches:\ttemperature 1, read as the step around them and noted in it",
                "Clock changes:\tclock set forward 1 h at t70 (record 71), taken out of durations"}));
  StepAnalysis unused;
  unused.notInUse[1] = true;
  EXPECT_EQ(AnalysisNotes(unused, label),
            (std::vector<std::string>{
                "Humidity:\tnot in use (SV 0.0, or PV never near SV with MV 0, over the whole log): not judged"}));
  EXPECT_TRUE(AnalysisNotes(StepAnalysis{}, label).empty());
}
