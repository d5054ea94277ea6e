/*
 * Turns a finished analysis into words: the verdict line, the reason a single step is not judged,
 * and the notes beside the steps. JudgeSteps has Judge count the judged steps of both loops and
 * find the earliest failure, then adds the excused stretches to the line. AnalysisNotes walks the
 * loops on its own, and its notes do not affect the verdict. Nothing is kept between calls; record
 * indices become text through the label function the caller passes in.
 */
#include "data/StepVerdict.h"

#include <algorithm>
#include <array>
#include <utility>

namespace qx770 {

// One entry comes back per step, so index i means the same step in both lists. A step that is not
// judged gives nothing, even if it carries a number.
std::vector<std::optional<int>> StepNumbers(const std::vector<Step>& steps) {
  std::vector<std::optional<int>> numbers;
  numbers.reserve(steps.size());
  for (const Step& step : steps) numbers.push_back(step.judged ? step.number : std::nullopt);
  return numbers;
}

// Works in two passes: the numbered steps of compared are gathered as (number, index) pairs, then
// each number of shown is looked up by binary search. With compared numbered none, 4, none, 5 the
// pairs are (4, 1) and (5, 3), so a shown step 5 matches index 3 and a shown step 6 stays empty.
std::vector<std::optional<std::size_t>> StepsOfTheSameNumber(const std::vector<Step>& shown,
                                                             const std::vector<Step>& compared) {
  std::vector<std::pair<int, std::size_t>> byNumber;  // (number, index in compared), numbers rising
  const std::vector<std::optional<int>> theirs = StepNumbers(compared), numbers = StepNumbers(shown);
  // The pairs are not sorted here: the search below relies on compared being in time order, with
  // its numbers rising.
  for (std::size_t j = 0; j < compared.size(); ++j)
    if (theirs[j]) byNumber.emplace_back(*theirs[j], j);
  std::vector<std::optional<std::size_t>> match(shown.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (!numbers[i]) continue;
    // Index 0 makes the key the smallest pair with this number, so the search lands on the
    // number's first entry, or on a higher number or the end when there is none.
    const auto it = std::lower_bound(byNumber.begin(), byNumber.end(), std::pair{*numbers[i], std::size_t(0)});
    if (it != byNumber.end() && it->first == *numbers[i]) match[i] = it->second;
  }
  return match;
}

const char* LoopWord(Loop loop) { return loop == Loop::Temperature ? "temperature" : "humidity"; }

namespace {
// step points into the analysis' own list, so a Failure may be used only while that list lives
// unchanged.
struct Failure {
  const Step* step;
  int number;
};

// The first failing judged step of one loop, with its number.
std::optional<Failure> FirstFailure(const std::vector<Step>& steps) {
  // A judged step must have its number set, as the number of a failing one is read below without a
  // test.
  const std::vector<std::optional<int>> numbers = StepNumbers(steps);
  for (std::size_t i = 0; i < steps.size(); ++i)
    if (steps[i].judged && !steps[i].pass) return Failure{&steps[i], *numbers[i]};
  return std::nullopt;
}
}  // namespace

namespace {
StepVerdict Judge(const StepAnalysis& analysis) {
  StepVerdict verdict;
  for (const std::vector<Step>& steps : analysis.loops)
    for (const Step& step : steps)
      if (step.judged) {
        ++verdict.judged;
        if (step.pass) ++verdict.passed;
      }
  // Must come before the test for failures: with nothing judged there is no failure either, and
  // the text would read "PASS: 0 of 0 steps".
  if (verdict.judged == 0) {
    verdict.text = "No step to judge";
    return verdict;
  }
  const std::optional<Failure> temperature = FirstFailure(analysis.loops[int(Loop::Temperature)]);
  const std::optional<Failure> humidity = FirstFailure(analysis.loops[int(Loop::Humidity)]);
  if (!temperature && !humidity) {
    verdict.pass = true;
    verdict.text = "PASS: " + std::to_string(verdict.passed) + " of " + std::to_string(verdict.judged) +
                   (verdict.judged == 1 ? " step" : " steps");
    return verdict;
  }
  // At least one loop has failed here, so without a temperature failure humidity holds one. The
  // strict comparison gives temperature the line when both steps start at the same record.
  const bool humidityFirst = !temperature || (humidity && humidity->step->first < temperature->step->first);
  const Failure& first = humidityFirst ? *humidity : *temperature;
  verdict.text = "FAIL: step " + std::to_string(first.number) + ", " +
                 LoopWord(humidityFirst ? Loop::Humidity : Loop::Temperature);
  if (!first.step->reason.empty()) verdict.text += ", " + first.step->reason;
  return verdict;
}
}  // namespace

std::string ExcusedWords(const StepAnalysis& analysis) {
  const std::size_t n = analysis.excused.size();
  if (n == 0) return {};
  return std::to_string(n) + (n == 1 ? " stretch" : " stretches") + " excused (" +
         SpanText(analysis.excusedDuration, analysis.timesUsable) + ")";
}

StepVerdict JudgeSteps(const StepAnalysis& analysis) {
  StepVerdict verdict = Judge(analysis);
  const std::string excused = ExcusedWords(analysis);
  // A failure's text is already split by commas, so a semicolon sets the excused stretches apart
  // from its reason. "No step to judge" stays as it is.
  if (verdict.judged > 0 && !excused.empty()) verdict.text += (verdict.pass ? ", " : "; ") + excused;
  return verdict;
}

// The order of the tests decides when several flags are set: a cut step whose records are all
// excused reads "cut", and a loop-off stretch reads "loop off" even at the end of a followed log.
std::string NotJudgedWhy(const Step& step) {
  if (step.judged || step.kind == StepKind::Jump) return {};
  if (step.kind == StepKind::Off) return "loop off";
  if (step.inProgress) return "in progress";
  if (step.cut) return "cut";
  if (step.excused) return "excused";
  return step.kind == StepKind::Soak ? "too short to judge" : "no rate to compare";
}

std::string GlitchNote(const Step& step, const std::function<std::string(std::size_t)>& label) {
  const std::size_t n = step.glitches.size();
  if (n == 0) return {};
  const std::string at = label(step.glitches.front().first);
  return n == 1 ? "SV glitch at " + at : std::to_string(n) + " SV glitches, first at " + at;
}

namespace {

constexpr std::size_t kListed = 3;  // stretches or changes named in a note; the rest are counted

const char* LoopTitle(Loop loop) { return loop == Loop::Temperature ? "Temperature" : "Humidity"; }

// "temperature 2, humidity 1" of counts per loop, leaving out a loop with none.
std::string PerLoop(const std::array<std::size_t, 2>& n) {
  std::string text;
  for (Loop loop : {Loop::Temperature, Loop::Humidity}) {
    if (n[std::size_t(loop)] == 0) continue;
    if (!text.empty()) text += ", ";
    text += std::string(LoopWord(loop)) + " " + std::to_string(n[std::size_t(loop)]);
  }
  return text;
}

// "a to b; c to d; and 2 more" of the first few of items, each as text.
std::string Listed(std::size_t count, const std::function<std::string(std::size_t)>& item) {
  // For five items the first three are joined by "; " and "; and 2 more" follows; item is not
  // called for the rest.
  std::string text;
  for (std::size_t k = 0; k < std::min(count, kListed); ++k) text += (k ? "; " : "") + item(k);
  if (count > kListed) text += "; and " + std::to_string(count - kListed) + " more";
  return text;
}

std::string OffNote(const std::vector<Step>& steps, const std::function<std::string(std::size_t)>& label) {
  // Gathered first so that the count can open the note and Listed can reach the stretches by
  // position.
  std::vector<const Step*> off;
  for (const Step& s : steps)
    if (s.kind == StepKind::Off) off.push_back(&s);
  if (off.empty()) return {};
  const std::string count = off.size() == 1 ? "1 stretch" : std::to_string(off.size()) + " stretches";
  return count + " with SV 0.0 and MV 0, not judged: " +
         Listed(off.size(), [&](std::size_t k) { return label(off[k]->first) + " to " + label(off[k]->last); });
}

}  // namespace

std::vector<std::string> AnalysisNotes(const StepAnalysis& analysis,
                                       const std::function<std::string(std::size_t)>& label) {
  std::vector<std::string> notes;
  std::array<std::size_t, 2> cut{}, going{}, glitches{};
  for (Loop loop : {Loop::Temperature, Loop::Humidity}) {
    const std::size_t l = std::size_t(loop);
    if (analysis.notInUse[l])
      notes.push_back(std::string(LoopTitle(loop)) +
                      ":\tnot in use (SV 0.0, or PV never near SV with MV 0, over the whole log): not judged");
    if (analysis.leftOut[l]) notes.push_back(std::string(LoopTitle(loop)) + ":\tnot judged: left out by the user");
    if (const std::string off = OffNote(analysis.loops[l], label); !off.empty())
      notes.push_back(std::string(LoopTitle(loop)) + " off:\t" + off);
    for (const Step& s : analysis.loops[l]) {
      // A loop-off stretch is left out of both counts, since OffNote already reports it as not
      // judged.
      cut[l] += s.cut && s.kind != StepKind::Off;
      going[l] += s.inProgress && s.kind != StepKind::Off;
      // Counts glitches, not steps: a step with three adds three.
      glitches[l] += s.glitches.size();
    }
  }
  // The sum is tested first because PerLoop gives an empty text when both counts are zero, which
  // would leave a note without figures.
  if (cut[0] + cut[1] > 0)
    notes.push_back("Cut steps:\t" + PerLoop(cut) + ", not judged (cut by the range, the log's end or a break in its times)");
  if (going[0] + going[1] > 0)
    notes.push_back("In progress:\t" + PerLoop(going) + ", not judged (the log is followed: its last step goes on)");
  if (glitches[0] + glitches[1] > 0)
    notes.push_back("SV glitches:\t" + PerLoop(glitches) + ", read as the step around them and noted in it");
  const std::vector<ClockChange>& changes = analysis.clockChanges;
  if (!changes.empty())
    notes.push_back("Clock changes:\t" + Listed(changes.size(), [&](std::size_t k) {
                      // Record indices start at 0 but are shown counted from 1, so index 120 reads
                      // "record 121"; label still gets the index itself.
                      return std::string(ClockChangeWords(changes[k])) + " at " + label(changes[k].record) +
                             " (record " + std::to_string(changes[k].record + 1) + "), taken out of durations";
                    }));
  return notes;
}

}  // namespace qx770
