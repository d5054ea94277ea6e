// The time line against tables of label times: intervals, clock changes
// forward and back, times that go back by other amounts, records with no
// time, and joined parts logged at different intervals.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "data/TimeLine.h"
#include "data/TrendDataSet.h"

using namespace qx770;

namespace {

using Times = std::vector<std::optional<std::int64_t>>;

// Records every step seconds from t0, with the given shifts added from the
// given records on (a shift of the logged clock) and records with no time.
Times Regular(std::size_t n, std::int64_t step, std::vector<std::pair<std::size_t, std::int64_t>> shifts = {},
              std::vector<std::size_t> untimed = {}) {
  Times t;
  std::int64_t shift = 0;
  for (std::size_t i = 0; i < n; ++i) {
    for (const auto& [at, by] : shifts)
      if (at == i) shift += by;
    t.push_back(std::int64_t(1'000'000 + i * step) + shift);
  }
  for (std::size_t i : untimed) t[i].reset();
  return t;
}

Times Joined(const Times& a, const Times& b) {
  Times t = a;
  t.insert(t.end(), b.begin(), b.end());
  return t;
}

struct Case {
  const char* name;
  Times times;
  std::vector<std::size_t> parts;
  std::vector<std::int64_t> intervals;
  std::vector<ClockChange> changes;
  std::vector<TimedStretch> stretches;
  std::int64_t firstToLast;  // Between(first of the first stretch, last of the last), or -1 for none
};

}  // namespace

TEST(TimeLineTest, IntervalsClockChangesAndStretches) {
  const Times tenSeconds = Regular(20, 10), minute = Regular(10, 60);
  Times minuteLater = minute;
  for (auto& t : minuteLater) *t += 20 * 10 + 600;  // ten minutes after the first part's end
  const std::vector<Case> cases = {
      {"regular", tenSeconds, {}, {10}, {}, {{0, 19}}, 190},
      {"set forward 1 h", Regular(20, 10, {{8, 3600}}), {}, {10}, {{8, 3600}}, {{0, 19}}, 190},
      {"set back 1 h", Regular(20, 10, {{8, -3600}}), {}, {10}, {{8, -3600}}, {{0, 19}}, 190},
      {"forward, then back", Regular(30, 15, {{5, 3600}, {20, -3600}}), {}, {15}, {{5, 3600}, {20, -3600}},
       {{0, 29}}, 29 * 15},
      {"back 30 min: a new stretch", Regular(20, 10, {{8, -1800}}), {}, {10}, {}, {{0, 7}, {8, 19}}, -1},
      {"an hour gap with irregular records around: no change",
       Regular(20, 10, {{7, 3}, {8, 3600}, {9, 4}}), {}, {10}, {}, {{0, 19}}, 190 + 3607},
      {"a record with no time", Regular(20, 10, {}, {5}), {}, {10}, {}, {{0, 4}, {6, 19}}, -1},
      {"no times", Times(5), {}, {0}, {}, {}, -1},
      {"joined, 10 s and 1 min", Joined(tenSeconds, minuteLater), {0, 20}, {10, 60}, {}, {{0, 29}},
       19 * 10 + 610 + 9 * 60},
      {"joined, second part earlier", Joined(tenSeconds, minute), {0, 20}, {10, 60}, {}, {{0, 19}, {20, 29}}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TimeLine line(c.times, c.parts);
    for (std::size_t k = 0; k < c.intervals.size(); ++k) EXPECT_EQ(line.Interval(k), c.intervals[k]);
    EXPECT_EQ(line.ClockChanges(), c.changes);
    EXPECT_EQ(line.Stretches(), c.stretches);
    const std::optional<std::int64_t> span =
        c.stretches.empty() ? std::nullopt : line.Between(c.stretches.front().first, c.stretches.back().last);
    EXPECT_EQ(span.value_or(-1), c.firstToLast);
  }
}

TEST(TimeLineTest, ElapsedRunsOnAcrossAClockChange) {
  const TimeLine line(Regular(12, 60, {{6, 3600}}), {});
  for (std::size_t i = 1; i < 12; ++i) EXPECT_EQ(*line.Between(i - 1, i), 60) << i;
  EXPECT_EQ(line.StretchesIn(3, 8), (std::vector<TimedStretch>{{3, 8}}));
}

TEST(TimeLineTest, OneParserOfLabelTimes) {
  struct Label {
    const char* text;
    std::optional<std::int64_t> seconds;  // from 2026-03-02 00:00:00
  };
  constexpr std::int64_t kMarch2 = 1772409600;
  const std::vector<Label> labels = {
      {"2026-03-02 08:00:00", 8 * 3600},  {"2026-3-2 8:00:00", 8 * 3600}, {"2026/03/02 08:00", 8 * 3600},
      {"2026.03.02  08:00:05", 8 * 3600 + 5}, {"2026-02-31 08:00:00", std::nullopt},
      {"2026-03-02 24:00:00", std::nullopt},  {"08:00:00", std::nullopt}, {"", std::nullopt}};
  for (const Label& l : labels) {
    const auto t = LabelTime(l.text);
    EXPECT_EQ(t.has_value(), l.seconds.has_value()) << l.text;
    if (t && l.seconds) {
      EXPECT_EQ(*t - kMarch2, *l.seconds) << l.text;
    }
  }
}

// Korean Windows writes the time on a 12-hour clock after a half-day word,
// in CP949: 오전 (before noon, bytes BF C0 C0 FC) and 오후 (after, BF C0 C8 C4).
TEST(TimeLineTest, TwelveHourClockLabels) {
  struct Label {
    std::string text;
    std::optional<std::int64_t> seconds;  // from 2026-03-02 00:00:00
  };
  constexpr std::int64_t kMarch2 = 1772409600;
  const std::string am = "\xBF\xC0\xC0\xFC", pm = "\xBF\xC0\xC8\xC4";
  const std::string amUtf8 = "\xEC\x98\xA4\xEC\xA0\x84", pmUtf8 = "\xEC\x98\xA4\xED\x9B\x84";
  const std::vector<Label> labels = {
      {"2026-03-02 " + am + " 8:00:00", 8 * 3600},
      {"2026-03-02 " + pm + " 3:15:00", 15 * 3600 + 15 * 60},
      {"2026-03-02 " + am + " 12:30:00", 30 * 60},           // the first hour after midnight
      {"2026-03-02 " + pm + " 12:30:00", 12 * 3600 + 30 * 60},  // the first hour after noon
      {"2026-03-02 " + pm + " 11:59:59", 86399},
      {"2026-03-02 " + pmUtf8 + " 1:00", 13 * 3600},
      {"2026-03-02 " + amUtf8 + " 09:05:00", 9 * 3600 + 300},
      {"2026-03-02 3:15:00 PM", 15 * 3600 + 15 * 60},
      {"2026-03-02 12:00:00 AM", 0},
      {"2026-03-02 " + pm + " 13:00:00", std::nullopt},  // no 13 on a 12-hour clock
      {"2026-03-02 " + am + " 0:30:00", std::nullopt},
      {"2026-03-02 " + pm + "3:15:00", std::nullopt},  // the word stands alone
      {"2026-03-02 " + pm, std::nullopt},
      {pm + " 3:15:00", std::nullopt},
      {"2026-02-30 " + pm + " 3:15:00", std::nullopt},
  };
  for (const Label& l : labels) {
    const auto t = LabelTime(l.text);
    EXPECT_EQ(t.has_value(), l.seconds.has_value()) << l.text;
    if (t && l.seconds) {
      EXPECT_EQ(*t - kMarch2, *l.seconds) << l.text;
    }
  }
  // A log's labels read as the time line reads them: B - A is known.
  TrendDataSet set;
  set.Labels.push_back("2026-03-02 " + am + " 11:50:00");
  set.Labels.push_back("2026-03-02 " + pm + " 12:10:00");
  EXPECT_EQ(set.Labels.Seconds(1).value_or(0) - set.Labels.Seconds(0).value_or(0), 20 * 60);
}

// A time line grown by appends (and by a rewritten end) equals one built for
// the grown records at once: cut at every record, so that a cut falls on
// each clock change, next to records with no time, at a join, before and
// after a part's interval sample is complete.
TEST(TimeLineTest, ExtendedEqualsBuiltAnew) {
  Times sampleLate = Regular(12, 10);  // a dozen steps of 10 s, then 1200 of 60 s: the interval turns
  for (const auto& t : Regular(1200, 60)) sampleLate.push_back(*t + 10'000);
  // Past a part's first 1001 steps its interval is settled, and a grown
  // time line takes up what it had: the events lie there.
  constexpr std::size_t L = 1005;
  Times second = Regular(L + 15, 60, {{L + 7, 3600}});
  for (auto& t : second) *t += (L + 40) * 10 + 600;
  struct Grown {
    const char* name;
    Times times;
    std::vector<std::size_t> parts;
  };
  const std::vector<Grown> cases = {
      {"forward, then back", Regular(L + 40, 15, {{L + 5, 3600}, {L + 20, -3600}}), {}},
      {"a change at the last record, then irregular", Regular(L + 20, 10, {{L + 10, 3600}, {L + 11, 3}}), {}},
      {"records with no time around a change", Regular(L + 30, 10, {{L + 9, 3600}}, {L + 8, L + 15, L + 16}), {}},
      {"back 30 min: a new stretch", Regular(L + 30, 10, {{L + 12, -1800}}), {}},
      {"joined, 10 s and 1 min with changes", Joined(Regular(L + 40, 10, {{L + 20, -3600}}), second), {0, L + 40}},
      {"joined, a one-record part", Joined(Joined(Regular(L + 10, 10), Regular(1, 10)), second), {0, L + 10, L + 11}},
      {"forward in a short log", Regular(30, 10, {{9, 3600}}, {15}), {}},
      {"the interval sample completes late", sampleLate, {}},
  };
  for (const Grown& c : cases) {
    SCOPED_TRACE(c.name);
    const TimeLine whole(c.times, c.parts);
    const std::size_t n = c.times.size();
    for (std::size_t cut = 0; cut <= n; ++cut) {
      SCOPED_TRACE(cut);
      const Times head(c.times.begin(), c.times.begin() + std::ptrdiff_t(cut));
      std::vector<std::size_t> headParts;
      for (std::size_t p : c.parts)
        if (p < cut) headParts.push_back(p);
      TimeLine grown(head, headParts);
      grown.Extend(c.times, c.parts, cut);
      EXPECT_EQ(grown, whole);
      // The last record rewritten: its old time an hour off, which read as a change.
      if (cut < 2 || !c.times[cut - 1]) continue;
      Times rewritten = head;
      *rewritten.back() += 3600;
      TimeLine again(rewritten, headParts);
      again.Extend(c.times, c.parts, cut - 1);
      EXPECT_EQ(again, whole);
    }
  }
  // In pieces of a hundred records, as a followed log grows.
  TimeLine pieces;
  for (std::size_t cut = 0; cut < sampleLate.size(); cut += 100) {
    const std::size_t end = std::min(cut + 100, sampleLate.size());
    pieces.Extend(Times(sampleLate.begin(), sampleLate.begin() + std::ptrdiff_t(end)), {}, cut);
  }
  EXPECT_EQ(pieces, TimeLine(sampleLate, {}));
}
