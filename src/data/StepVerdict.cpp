#include "data/StepVerdict.h"

namespace qx770 {

std::vector<std::optional<int>> StepNumbers(const std::vector<Step>& steps) {
  std::vector<std::optional<int>> numbers;
  numbers.reserve(steps.size());
  int next = 1;
  for (const Step& step : steps) numbers.push_back(step.judged ? std::optional<int>(next++) : std::nullopt);
  return numbers;
}

std::vector<std::optional<std::size_t>> StepsOfTheSameNumber(const std::vector<Step>& shown,
                                                             const std::vector<Step>& compared) {
  std::vector<std::size_t> byNumber;  // [n - 1]: the index in compared of its step n
  for (std::size_t i = 0; i < compared.size(); ++i)
    if (compared[i].judged) byNumber.push_back(i);
  const std::vector<std::optional<int>> numbers = StepNumbers(shown);
  std::vector<std::optional<std::size_t>> match(shown.size());
  for (std::size_t i = 0; i < shown.size(); ++i)
    if (numbers[i] && std::size_t(*numbers[i]) <= byNumber.size()) match[i] = byNumber[std::size_t(*numbers[i] - 1)];
  return match;
}

const char* LoopWord(Loop loop) { return loop == Loop::Temperature ? "temperature" : "humidity"; }

namespace {
struct Failure {
  const Step* step;
  int number;
};

// The first failing judged step of one loop, with its number.
std::optional<Failure> FirstFailure(const std::vector<Step>& steps) {
  const std::vector<std::optional<int>> numbers = StepNumbers(steps);
  for (std::size_t i = 0; i < steps.size(); ++i)
    if (steps[i].judged && !steps[i].pass) return Failure{&steps[i], *numbers[i]};
  return std::nullopt;
}
}  // namespace

StepVerdict JudgeSteps(const StepAnalysis& analysis) {
  StepVerdict verdict;
  for (const std::vector<Step>& steps : analysis.loops)
    for (const Step& step : steps)
      if (step.judged) {
        ++verdict.judged;
        if (step.pass) ++verdict.passed;
      }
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
  const bool humidityFirst = !temperature || (humidity && humidity->step->first < temperature->step->first);
  const Failure& first = humidityFirst ? *humidity : *temperature;
  verdict.text = "FAIL: step " + std::to_string(first.number) + ", " +
                 LoopWord(humidityFirst ? Loop::Humidity : Loop::Temperature);
  if (!first.step->reason.empty()) verdict.text += ", " + first.step->reason;
  return verdict;
}

}  // namespace qx770
