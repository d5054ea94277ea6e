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
// records of first..end (0 when there is none), and the record whose step
// completed the sample (end when it is not complete).
std::pair<std::int64_t, std::size_t> CommonStep(const std::vector<std::int64_t>& t, std::size_t first,
                                                std::size_t end, std::int64_t none) {
  std::vector<std::int64_t> steps;
  std::size_t i = first + 1;
  for (; i < end && steps.size() < kIntervalSample; ++i)
    if (t[i] != none && t[i - 1] != none && t[i] > t[i - 1]) steps.push_back(t[i] - t[i - 1]);
  const std::size_t sampled = steps.size() == kIntervalSample ? i - 1 : end;
  if (steps.empty()) return {0, sampled};
  std::sort(steps.begin(), steps.end());
  std::int64_t best = steps[0];
  std::size_t bestRun = 0;
  for (std::size_t i = 0, j; i < steps.size(); i = j) {
    for (j = i; j < steps.size() && steps[j] == steps[i]; ++j) {
    }
    if (j - i > bestRun) best = steps[i], bestRun = j - i;
  }
  return {best, sampled};
}

// The first record of each part, beginning with 0.
std::vector<std::size_t> Firsts(const std::vector<std::size_t>& partFirsts) {
  std::vector<std::size_t> firsts = partFirsts;
  if (firsts.empty() || firsts[0] != 0) firsts.insert(firsts.begin(), 0);
  return firsts;
}

// The part that holds record i.
std::size_t PartOf(const std::vector<std::size_t>& firsts, std::size_t i) {
  return std::size_t(std::upper_bound(firsts.begin(), firsts.end(), i) - firsts.begin()) - 1;
}

std::vector<std::size_t> FirstsOf(const TrendDataSet& data) {
  std::vector<std::size_t> firsts;
  for (const SetPart& part : data.Parts) firsts.push_back(part.first);
  return firsts;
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
  Build(FirstsOf(data));
}

TimeLine::TimeLine(const std::vector<std::optional<std::int64_t>>& times, std::vector<std::size_t> partFirsts) {
  elapsed_.reserve(times.size());
  for (const auto& t : times) elapsed_.push_back(t.value_or(kNone));
  Build(partFirsts);
}

void TimeLine::Extend(const TrendDataSet& data, std::size_t firstChanged) {
  const std::vector<std::size_t> firsts = Firsts(FirstsOf(data));
  firstChanged = std::min({firstChanged, elapsed_.size(), data.Count()});
  const std::size_t from = RestartFor(firsts, firstChanged);
  elapsed_.resize(data.Count());
  for (std::size_t i = firstChanged; i < elapsed_.size(); ++i) elapsed_[i] = data.Labels.Seconds(i).value_or(kNone);
  Build(firsts, from);
}

void TimeLine::Extend(const std::vector<std::optional<std::int64_t>>& times,
                      const std::vector<std::size_t>& partFirsts, std::size_t firstChanged) {
  const std::vector<std::size_t> firsts = Firsts(partFirsts);
  firstChanged = std::min({firstChanged, elapsed_.size(), times.size()});
  const std::size_t from = RestartFor(firsts, firstChanged);
  elapsed_.resize(times.size());
  for (std::size_t i = firstChanged; i < elapsed_.size(); ++i) elapsed_[i] = times[i].value_or(kNone);
  Build(firsts, from);
}

// A record's clock change depends on the record after it: the one before
// the first changed record is decided again. A part whose interval sample
// reaches into the changed records is worked out anew from its first.
std::size_t TimeLine::RestartFor(const std::vector<std::size_t>& firsts, std::size_t firstChanged) {
  if (firstChanged == 0) return 0;
  std::size_t from = firstChanged - 1;
  const std::size_t k = PartOf(firsts, firstChanged);
  if (k >= sampled_.size() || sampled_[k] >= firstChanged) from = std::min(from, firsts[k]);
  const std::vector<std::int64_t> own = OwnTimes(from, firstChanged);
  std::copy(own.begin(), own.end(), elapsed_.begin() + std::ptrdiff_t(from));
  return from;
}

std::vector<std::int64_t> TimeLine::OwnTimes(std::size_t first, std::size_t end) const {
  std::vector<std::int64_t> own;
  own.reserve(end - first);
  auto s = std::upper_bound(stretches_.begin(), stretches_.end(), first,
                            [](std::size_t i, const TimedStretch& st) { return i < st.first; });
  if (s != stretches_.begin()) --s;
  auto c = changes_.end();
  std::int64_t shift = 0;  // of the changes in s up to the record
  for (std::size_t i = first; i < end; ++i) {
    if (elapsed_[i] == kNone) {
      own.push_back(kNone);
      continue;
    }
    if (c == changes_.end() || s->last < i) {
      while (s->last < i) ++s;
      c = std::upper_bound(changes_.begin(), changes_.end(), s->first,
                           [](std::size_t r, const ClockChange& ch) { return r < ch.record; });
      shift = 0;
    }
    for (; c != changes_.end() && c->record <= i; ++c) shift += c->shift;
    own.push_back(elapsed_[i] + shift);
  }
  return own;
}

// One pass per part: the interval from its first records, then the clock
// changes and the stretches, correcting the times as it goes. From a record
// past the first, the open stretch, its offset and the two times before
// are taken up from what was worked out before it.
void TimeLine::Build(const std::vector<std::size_t>& partFirsts, std::size_t from) {
  const std::vector<std::size_t> firsts = Firsts(partFirsts);
  std::optional<TimedStretch> open;
  std::int64_t offset = 0;  // taken off the labels' times since the stretch began
  // The labels' own times of the two records before i (elapsed_ is corrected up to i - 1).
  std::int64_t before2 = kNone, before1 = kNone;
  if (from > 0) {
    const std::vector<std::int64_t> own = OwnTimes(from >= 2 ? from - 2 : 0, from);
    before1 = own.back();
    if (own.size() == 2) before2 = own.front();
    auto s = std::upper_bound(stretches_.begin(), stretches_.end(), from - 1,
                              [](std::size_t i, const TimedStretch& st) { return i < st.first; });
    if (elapsed_[from - 1] != kNone) {
      --s;
      open = TimedStretch{s->first, from - 1};
      for (const ClockChange& c : changes_)
        if (c.record > s->first && c.record < from) offset += c.shift;
    }
    stretches_.erase(s, stretches_.end());
    std::erase_if(changes_, [from](const ClockChange& c) { return c.record >= from; });
  } else {
    stretches_.clear();
    changes_.clear();
  }
  const std::size_t k0 = PartOf(firsts, from), kept = from > firsts[k0] ? k0 + 1 : k0;
  intervals_.resize(std::min(intervals_.size(), kept));
  sampled_.resize(intervals_.size());
  const auto close = [&] {
    if (open) stretches_.push_back(*open);
    open.reset();
    offset = 0;
  };
  for (std::size_t k = k0; k < firsts.size(); ++k) {
    const std::size_t begin = firsts[k], end = k + 1 < firsts.size() ? firsts[k + 1] : elapsed_.size();
    if (k >= intervals_.size()) {
      const auto [common, sampled] = CommonStep(elapsed_, begin, end, kNone);
      intervals_.push_back(common);
      sampled_.push_back(sampled < end ? sampled : kUnsampled);
    }
    const std::int64_t interval = intervals_[k];
    for (std::size_t i = std::max(begin, from); i < end; ++i) {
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
