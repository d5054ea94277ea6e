// The verdict line of a step analysis and the numbers it names, over step
// lists written out by hand: numbers count the judged steps of each loop
// only, and the failure named is the first in time over both loops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/StepVerdict.h"

using namespace qx770;

namespace {

Step Judged(Loop loop, std::size_t first, bool pass, const char* reason = "") {
  Step s;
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
       {Judged(T, 0, true), Jump(T, 10), Judged(T, 11, true)},
       {Judged(H, 0, true)},
       "PASS: 3 of 3 steps",
       true},
      {"one step", {Judged(T, 0, true)}, {}, "PASS: 1 of 1 step", true},
      {"jumps only", {Jump(T, 0)}, {Jump(H, 5)}, "No step to judge", false},
      {"nothing", {}, {}, "No step to judge", false},
      // Jumps carry no number: the third judged temperature step is step 3.
      {"jump not counted",
       {Judged(T, 0, true), Jump(T, 10), Judged(T, 11, true), Jump(T, 20), Judged(T, 21, false, "not settled")},
       {Judged(H, 0, true)},
       "FAIL: step 3, temperature, not settled",
       false},
      {"humidity fails first",
       {Judged(T, 0, true), Judged(T, 10, false, "left tolerance")},
       {Judged(H, 0, true), Judged(H, 5, true), Judged(H, 8, false, "rate off by 23 %")},
       "FAIL: step 3, humidity, rate off by 23 %",
       false},
      {"same record: temperature first",
       {Judged(T, 0, true), Judged(T, 7, false, "not settled")},
       {Judged(H, 7, false, "left tolerance")},
       "FAIL: step 2, temperature, not settled",
       false},
      {"no reason given", {Judged(T, 0, false)}, {}, "FAIL: step 1, temperature", false},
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

TEST(StepVerdictTest, NumbersOnlyJudgedStepsInOrder) {
  const std::vector<Step> steps = {Jump(T, 0), Judged(T, 1, true), Jump(T, 10), Judged(T, 11, false),
                                   Judged(T, 20, true)};
  const std::vector<std::optional<int>> numbers = StepNumbers(steps);
  const std::vector<std::optional<int>> expected = {std::nullopt, 1, std::nullopt, 2, 3};
  EXPECT_EQ(numbers, expected);
}

// Steps are matched by number: a compared run with a jump of its own before
// its first soak, and one step fewer.
TEST(StepVerdictTest, StepsOfTheSameNumberSkipJumpsOnEitherSide) {
  const std::vector<Step> shown = {Jump(T, 0), Judged(T, 1, true), Judged(T, 11, false), Jump(T, 20),
                                   Judged(T, 21, true)};
  const std::vector<Step> compared = {Judged(T, 0, true), Jump(T, 9), Jump(T, 10), Judged(T, 12, true)};
  using Match = std::vector<std::optional<std::size_t>>;
  EXPECT_EQ(StepsOfTheSameNumber(shown, compared), (Match{std::nullopt, 0, 3, std::nullopt, std::nullopt}));
  EXPECT_EQ(StepsOfTheSameNumber(shown, {}), Match(5));
  EXPECT_EQ(StepsOfTheSameNumber({}, compared), Match{});
}

}  // namespace
