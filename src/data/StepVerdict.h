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
// Excused stretches inside the range (StepAnalysis::excused) are said after
// a verdict: "PASS: 19 of 19 steps, 1 stretch excused (0:08:00)", "FAIL:
// step 3, temperature, not settled; 2 stretches excused (0:14:00)" (their
// count and their length added up; "(40 records)" without usable times).
//
// What is not judged is said, never left out silently: each step that is
// shown but not judged says why (NotJudgedWhy), and the analysis as a whole
// gives notes (AnalysisNotes) for the dialog's head, its Copy and the
// report's subject.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/StepAnalysis.h"

namespace qx770 {

// The number of each step of one loop's list (steps in time order): the
// whole log's number (Step::number) for the judged ones, nothing for the
// others; a zoom's list thus starts where the zoom does, not at 1.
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

// "1 stretch excused (0:08:00)" of the analysis' excused stretches; empty
// when there are none.
std::string ExcusedWords(const StepAnalysis& analysis);

// Why a soak or ramp (or loop-off stretch) shown is not judged: "loop off",
// "in progress" (the last step of a followed log), "cut", "excused" (every record of it excused), "too short
// to judge" (a soak under a minute or three records), "no
// rate to compare" (a ramp without two PV readings at different times);
// empty for a judged step and for a jump (which is never judged).
std::string NotJudgedWhy(const Step& step);

// "SV glitch at <time>" or "3 SV glitches, first at <time>" for the
// glitches noted in a step (time: the label of the glitch's first record);
// empty when there are none.
std::string GlitchNote(const Step& step, const std::function<std::string(std::size_t)>& label);

// What the analysis says beside its steps, one "Label:\tvalue" line each,
// in this order: each loop not in use or left out by the user; each loop's loop-off stretches (from
// and to, the first few); steps cut and not judged, per loop; steps in
// progress at a followed log's end, per loop; glitches of SV
// noted in steps, per loop; the logged clock's changes (what, at which
// record's time). Labels give the records' time stamps. Empty when there
// is nothing to say.
std::vector<std::string> AnalysisNotes(const StepAnalysis& analysis,
                                       const std::function<std::string(std::size_t)>& label);

}  // namespace qx770
