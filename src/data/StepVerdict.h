#pragma once
// How the steps of an analysis are numbered and the one-line verdict over
// them, as the test report prints them.
//
// Only judged steps (soaks and ramps) are numbered and counted: per loop, in
// time order, from 1. Jumps carry no number. The verdict is
//   "PASS: 7 of 7 steps"                         every judged step passed,
//   "FAIL: step 3, temperature, not settled"     the first failing step in time
//                                                 order over both loops (the
//                                                 temperature step first when
//                                                 both start at one record),
//   "No step to judge"                           nothing was judged (never PASS).
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "data/StepAnalysis.h"

namespace qx770 {

// The number of each step of one loop's list (steps in time order): 1, 2, ...
// for the judged ones, nothing for the others.
std::vector<std::optional<int>> StepNumbers(const std::vector<Step>& steps);

// For each step of shown, the step of compared with the same number (both
// lists of one loop, numbered as StepNumbers numbers them): its index in
// compared; nothing for an unnumbered step or a number compared lacks.
std::vector<std::optional<std::size_t>> StepsOfTheSameNumber(const std::vector<Step>& shown,
                                                             const std::vector<Step>& compared);

// "temperature" or "humidity".
const char* LoopWord(Loop loop);

struct StepVerdict {
  std::size_t judged = 0, passed = 0;  // over both loops
  bool pass = false;                   // judged > 0 and every judged step passed
  std::string text;                    // the verdict line
};

StepVerdict JudgeSteps(const StepAnalysis& analysis);

}  // namespace qx770
