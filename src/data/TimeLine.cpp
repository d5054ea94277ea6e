#include "data/TimeLine.h"

#include <algorithm>
#include <string>

#include "data/TimeStamps.h"
#include "data/TrendDataSet.h"

namespace qx770 {

namespace {
constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 86400;
constexpr std::size_t kIntervalSample = 1001;  // steps looked at for a part's interval

// The most common positive step between consecutive times of the first
// records of first..end; 0 when there is none.
std::int64_t CommonStep(const std::vector<std::int64_t>& t, std::size_t first, std::size_t end, std::int64_t none) {
  std::vector<std::int64_t> steps;
  for (std::size_t i = first + 1; i < end && steps.size() < kIntervalSample; ++i)
    if (t[i] != none && t[i - 1] != none && t[i] > t[i - 1]) steps.push_back(t[i] - t[i - 1]);
  if (steps.empty()) return 0;
  std::sort(steps.begin(), steps.end());
  std::int64_t best = steps[0];
  std::size_t bestRun = 0;
  for (std::size_t i = 0, j; i < steps.size(); i = j) {
    for (j = i; j < steps.size() && steps[j] == steps[i]; ++j) {
    }
    if (j - i > bestRun) best = steps[i], bestRun = j - i;
  }
  return best;
}
}  // namespace

namespace {
constexpr std::int64_t kHalfDay = 12 * kHour;

// The half-day words a clock label may carry, before the time (as Korean
// Windows writes it, in CP949 or UTF-8) or after it ("8:00:00 PM").
struct HalfDayWord {
  std::string_view text;
  bool afternoon;
};
constexpr HalfDayWord kHalfDayWords[] = {
    {"\xBF\xC0\xC0\xFC", false}, {"\xBF\xC0\xC8\xC4", true},              // 오전, 오후 in CP949
    {"\xEC\x98\xA4\xEC\xA0\x84", false}, {"\xEC\x98\xA4\xED\x9B\x84", true},  // the same in UTF-8
    {"AM", false}, {"PM", true}, {"am", false}, {"pm", true}};

// The label's time on a 12-hour clock: a half-day word standing alone
// between the date and the time or after the time, the hour 1..12 (12 is
// the half day's first hour).
std::optional<std::int64_t> HalfDayTime(std::string_view label) {
  for (const HalfDayWord& word : kHalfDayWords) {
    const std::size_t at = label.find(word.text);
    if (at == std::string_view::npos || at == 0 || label[at - 1] != ' ') continue;
    const std::size_t end = at + word.text.size();
    if (end < label.size() && label[end] != ' ' && label[end] != '\r') continue;
    std::string rest(label.substr(0, at));
    rest += label.substr(end);
    const std::optional<std::int64_t> t = LabelSeconds(rest);
    if (!t) return std::nullopt;
    const std::int64_t inDay = (*t % kDay + kDay) % kDay, hour = inDay / kHour;
    if (hour < 1 || hour > 12) return std::nullopt;
    return *t - inDay + inDay % kHalfDay + (word.afternoon ? kHalfDay : 0);
  }
  return std::nullopt;
}
}  // namespace

std::optional<std::int64_t> LabelTime(std::string_view label) {
  if (const std::optional<std::int64_t> t = LabelSeconds(label)) return t;
  return HalfDayTime(label);
}

TimeLine::TimeLine(const TrendDataSet& data) {
  elapsed_.resize(data.Count());
  for (std::size_t i = 0; i < elapsed_.size(); ++i) elapsed_[i] = data.Labels.Seconds(i).value_or(kNone);
  std::vector<std::size_t> firsts;
  for (const SetPart& part : data.Parts) firsts.push_back(part.first);
  Build(firsts);
}

TimeLine::TimeLine(const std::vector<std::optional<std::int64_t>>& times, std::vector<std::size_t> partFirsts) {
  elapsed_.reserve(times.size());
  for (const auto& t : times) elapsed_.push_back(t.value_or(kNone));
  Build(partFirsts);
}

// One pass per part: the interval from its first records, then the clock
// changes and the stretches, correcting the times as it goes.
void TimeLine::Build(const std::vector<std::size_t>& partFirsts) {
  std::vector<std::size_t> firsts = partFirsts;
  if (firsts.empty() || firsts[0] != 0) firsts.insert(firsts.begin(), 0);
  std::optional<TimedStretch> open;
  std::int64_t offset = 0;  // taken off the labels' times since the stretch began
  const auto close = [&] {
    if (open) stretches_.push_back(*open);
    open.reset();
    offset = 0;
  };
  // The labels' own times of the two records before i (elapsed_ is corrected up to i - 1).
  std::int64_t before2 = kNone, before1 = kNone;
  for (std::size_t k = 0; k < firsts.size(); ++k) {
    const std::size_t begin = firsts[k], end = k + 1 < firsts.size() ? firsts[k + 1] : elapsed_.size();
    const std::int64_t interval = CommonStep(elapsed_, begin, end, kNone);
    intervals_.push_back(interval);
    for (std::size_t i = begin; i < end; ++i) {
      const std::int64_t t = elapsed_[i];
      if (t == kNone) {
        close();
      } else {
        if (open && before1 != kNone) {
          const std::int64_t step = t - before1, shift = step - interval;
          const bool regularBefore = i < begin + 2 || (before2 != kNone && before1 - before2 == interval);
          const bool regularAfter = i + 1 >= end || (elapsed_[i + 1] != kNone && elapsed_[i + 1] - t == interval);
          if (i > begin && interval > 0 && (shift == kHour || shift == -kHour) && regularBefore && regularAfter) {
            changes_.push_back({i, shift});
            offset += shift;
          } else if (step < 0) {
            close();
          }
        }
        if (!open) open = TimedStretch{i, i};
        open->last = i;
        elapsed_[i] = t - offset;
      }
      before2 = before1;
      before1 = t;
    }
  }
  close();
}

std::optional<std::int64_t> TimeLine::Between(std::size_t a, std::size_t b) const {
  const std::size_t low = std::min(a, b), high = std::max(a, b);
  const auto it = std::upper_bound(stretches_.begin(), stretches_.end(), low,
                                   [](std::size_t i, const TimedStretch& s) { return i < s.first; });
  if (it == stretches_.begin() || std::prev(it)->last < high) return std::nullopt;
  return elapsed_[b] - elapsed_[a];
}

std::optional<std::int64_t> TimeLine::ClockTime(std::size_t i) const {
  if (i >= elapsed_.size() || !Timed(i)) return std::nullopt;
  const auto stretch = std::prev(std::upper_bound(stretches_.begin(), stretches_.end(), i,
                                                  [](std::size_t r, const TimedStretch& s) { return r < s.first; }));
  std::int64_t t = elapsed_[i];
  for (const ClockChange& c : changes_)
    if (c.record > stretch->first && c.record <= i) t += c.shift;
  return t;
}

std::optional<std::size_t> TimeLine::TimedRecord(std::size_t first, std::size_t last, bool forward) const {
  const std::vector<TimedStretch> in = StretchesIn(first, last);
  if (in.empty()) return std::nullopt;
  return forward ? in.front().first : in.back().last;
}

std::vector<TimedStretch> TimeLine::StretchesIn(std::size_t first, std::size_t last) const {
  std::vector<TimedStretch> in;
  auto it = std::upper_bound(stretches_.begin(), stretches_.end(), first,
                             [](std::size_t i, const TimedStretch& s) { return i < s.first; });
  if (it != stretches_.begin()) --it;
  for (; it != stretches_.end() && it->first <= last; ++it)
    if (it->last >= first) in.push_back({std::max(it->first, first), std::min(it->last, last)});
  return in;
}

const char* ClockChangeWords(const ClockChange& change) {
  return change.shift > 0 ? "clock set forward 1 h" : "clock set back 1 h";
}

}  // namespace qx770
