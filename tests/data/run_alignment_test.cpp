// Lining a compared run up with the shown one: the offsets and places of
// each alignment rule, and the compared record read at a shown record, all
// against hand-made logs worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "data/RunAlignment.h"

namespace qx770 {
namespace {

// A log of records at the given seconds after 2026-03-02 08:00:00 (or with
// the given labels), with the given temperature and humidity SVs (the last
// one repeated to the end).
struct LogTable {
  std::vector<int> seconds;
  std::vector<double> tempSv{25.0};
  std::vector<double> humiSv{50.0};
  std::vector<std::string> labels{};  // instead of seconds when given
};

TrendDataSet Make(const LogTable& run) {
  TrendDataSet set;
  const std::size_t n = run.labels.empty() ? run.seconds.size() : run.labels.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (run.labels.empty()) {
      const int t = 8 * 3600 + run.seconds[i];
      char text[32];
      std::snprintf(text, sizeof text, "2026-03-02 %02d:%02d:%02d", t / 3600, t / 60 % 60, t % 60);
      set.Labels.push_back(text);
    } else {
      set.Labels.push_back(run.labels[i]);
    }
    set.TempSv.push_back(run.tempSv[std::min(i, run.tempSv.size() - 1)]);
    set.HumiSv.push_back(run.humiSv[std::min(i, run.humiSv.size() - 1)]);
    for (auto* v : {&set.TempPv, &set.TempMv, &set.HumiPv, &set.HumiMv}) v->push_back(double(i));
  }
  return set;
}

std::vector<int> Every(int interval, int count, int from = 0) {
  std::vector<int> t;
  for (int i = 0; i < count; ++i) t.push_back(from + i * interval);
  return t;
}

// A temperature SV of 20 that steps to 30 at record at.
std::vector<double> SvSteppingAt(std::size_t at) {
  std::vector<double> sv(at, 20.0);
  sv.push_back(30.0);
  return sv;
}

TEST(RunAlignment, OffsetsAndPlacesByRule) {
  constexpr std::optional<Loop> kNoLoop;
  const std::vector<std::string> untimed{"a", "b", "c", "d", "e", "f"};
  const struct {
    const char* what;
    LogTable shown, compared;
    AlignMode mode;
    AlignMode applied;
    bool byRecords;
    std::optional<Loop> loop;
    double offset;
    std::vector<double> places;
  } cases[] = {
      {"elapsed, both every minute",
       {Every(60, 5)},
       {Every(60, 4)},
       AlignMode::ElapsedTime,
       AlignMode::ElapsedTime,
       false,
       kNoLoop,
       0,
       {0, 1, 2, 3}},
      {"elapsed, the compared run starts an hour later in the day",
       {Every(60, 5)},
       {Every(60, 3, 3600)},
       AlignMode::ElapsedTime,
       AlignMode::ElapsedTime,
       false,
       kNoLoop,
       0,
       {0, 1, 2}},
      // 15 s records on a 10 s axis: 15 s is record 1.5.
      {"elapsed, 10 s shown and 15 s compared",
       {Every(10, 7)},
       {Every(15, 4)},
       AlignMode::ElapsedTime,
       AlignMode::ElapsedTime,
       false,
       kNoLoop,
       0,
       {0, 1.5, 3, 4.5}},
      // Shown at 0, 10, 40, 50 s (mean interval 50/3 s): 20 s lies a third
      // of the way from 10 to 40; 60 and 80 s lie 10 and 30 s past the end.
      {"elapsed, shown irregular",
       {{0, 10, 40, 50}},
       {Every(20, 5)},
       AlignMode::ElapsedTime,
       AlignMode::ElapsedTime,
       false,
       kNoLoop,
       0,
       {0, 1 + 1.0 / 3, 2, 3.6, 4.8}},
      // Shown program starts at record 3 (180 s), compared at record 5
      // (150 s): offset -30 s, compared record j (30 j s) at 30 j + 30 s.
      {"program start, temperature",
       {Every(60, 5), {25, 25, 25, 60}},
       {Every(30, 7), {25, 25, 25, 25, 25, 60}},
       AlignMode::ProgramStart,
       AlignMode::ProgramStart,
       false,
       Loop::Temperature,
       -30,
       {0.5, 1, 1.5, 2, 2.5, 3, 3.5}},
      // Temperature SV moves in the shown run only: humidity decides,
      // shown record 1 (60 s) and compared record 4 (240 s).
      {"program start, humidity",
       {Every(60, 4), {25, 40}, {50, 85}},
       {Every(60, 6), {25}, {50, 50, 50, 50, 85}},
       AlignMode::ProgramStart,
       AlignMode::ProgramStart,
       false,
       Loop::Humidity,
       180,
       {-3, -2, -1, 0, 1, 2}},
      {"program start, no SV moves: by elapsed time",
       {Every(60, 3)},
       {Every(60, 3), {25, 30}},
       AlignMode::ProgramStart,
       AlignMode::ElapsedTime,
       false,
       kNoLoop,
       0,
       {0, 1, 2}},
      {"elapsed, compared without time stamps: by record",
       {Every(60, 5)},
       {{}, {25}, {50}, untimed},
       AlignMode::ElapsedTime,
       AlignMode::ElapsedTime,
       true,
       kNoLoop,
       0,
       {0, 1, 2, 3, 4, 5}},
      // Program starts at shown record 3 and compared record 1.
      {"program start, shown without time stamps: by record",
       {{}, {25, 25, 25, 60}, {50}, untimed},
       {Every(60, 4), {25, 60}},
       AlignMode::ProgramStart,
       AlignMode::ProgramStart,
       true,
       Loop::Temperature,
       -2,
       {2, 3, 4, 5}},
      {"elapsed, shown time going back: by record",
       {{0, 60, 30, 90}},
       {Every(60, 3)},
       AlignMode::ElapsedTime,
       AlignMode::ElapsedTime,
       true,
       kNoLoop,
       0,
       {0, 1, 2}},
      {"elapsed, shown spanning no time: by record",
       {{0, 0, 0}},
       {Every(60, 2)},
       AlignMode::ElapsedTime,
       AlignMode::ElapsedTime,
       true,
       kNoLoop,
       0,
       {0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const RunAlignment a = AlignRuns(Make(c.shown), Make(c.compared), c.mode);
    EXPECT_EQ(a.mode, c.applied);
    EXPECT_EQ(a.byRecords, c.byRecords);
    EXPECT_EQ(a.startLoop, c.loop);
    EXPECT_DOUBLE_EQ(a.offset, c.offset);
    ASSERT_EQ(a.places.size(), c.places.size());
    for (std::size_t j = 0; j < c.places.size(); ++j) EXPECT_NEAR(a.places[j], c.places[j], 1e-12) << j;
  }
}

// Beyond the shown run only the kPlacedBeyond compared records nearest it
// are placed (at its mean interval); the rest lie at -/+infinity.
TEST(RunAlignment, OnlyTheNearestBeyondTheShownRunArePlaced) {
  const double near = double(kPlacedBeyond);
  const struct {
    const char* what;
    LogTable shown, compared;
    AlignMode mode;
    std::size_t lastInfiniteBefore, firstInfiniteAfter;  // 0: none
    std::vector<std::pair<std::size_t, double>> places;  // by hand
  } cases[] = {
      // Shown at 0, 10, 20 s (mean 10 s), compared every second: records 0..20
      // inside, 21.. past the end at 2 + (j - 20) / 10.
      {"past the end", {Every(10, 3)}, {Every(1, 2000)}, AlignMode::ElapsedTime, 0, 21 + kPlacedBeyond,
       {{20, 2.0}, {21, 2.1}, {20 + kPlacedBeyond, 2.0 + near / 10}}},
      // Programs start at 60 s and 1100 s: offset 1040 s; compared record j
      // at j - 1040 s, before the start at (j - 1040) / 60 (the mean).
      {"before the start", {Every(60, 2), {25, 60}}, {Every(1, 1200), SvSteppingAt(1100)},
       AlignMode::ProgramStart, 1040 - kPlacedBeyond - 1, 0,
       {{1040 - kPlacedBeyond, -near / 60}, {1039, -1.0 / 60}, {1099, 59.0 / 60}, {1199, 1 + 99.0 / 60}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const RunAlignment a = AlignRuns(Make(c.shown), Make(c.compared), c.mode);
    ASSERT_EQ(a.mode, c.mode);
    for (std::size_t j = 0; j < a.places.size(); ++j) {
      if (c.lastInfiniteBefore && j <= c.lastInfiniteBefore)
        ASSERT_EQ(a.places[j], -INFINITY) << j;
      else if (c.firstInfiniteAfter && j >= c.firstInfiniteAfter)
        ASSERT_EQ(a.places[j], INFINITY) << j;
      else
        ASSERT_TRUE(std::isfinite(a.places[j])) << j;
    }
    for (const auto& [j, place] : c.places) EXPECT_NEAR(a.places[j], place, 1e-9) << j;
  }
}

TEST(RunAlignment, ProgramStartIsTheFirstChangedSv) {
  const TrendDataSet set = Make({Every(60, 6), {NAN, 25, 25, NAN, 25, 30}, {50, 50, 50, 55}});
  EXPECT_EQ(ProgramStart(set, Loop::Temperature), 5u);  // not-a-number is no change
  EXPECT_EQ(ProgramStart(set, Loop::Humidity), 3u);
  EXPECT_EQ(ProgramStart(Make({Every(60, 3)}), Loop::Temperature), std::nullopt);
}

// The compared record listed at shown records, picked by hand.
TEST(RunAlignment, ComparedRecordAtShownRecords) {
  const TrendDataSet tenSeconds = Make({Every(10, 7), {25, 25, 25, 60}});
  const struct {
    const char* what;
    LogTable compared;
    AlignMode mode;
    std::vector<std::optional<std::size_t>> atShown;  // for shown records 0..6
  } cases[] = {
      // Compared at 0, 15, 30, 45 s; shown 10 s is 5 s from 15 s; 50 and
      // 60 s lie past the compared run's end.
      {"15 s records", {Every(15, 4)}, AlignMode::ElapsedTime, {0, 1, 1, 2, 3, std::nullopt, std::nullopt}},
      // 20 s records: 10 s is as near to 0 s as to 20 s, the earlier wins.
      {"20 s records", {Every(20, 4)}, AlignMode::ElapsedTime, {0, 0, 1, 1, 2, 2, 3}},
      // Program starts: shown record 3 (30 s), compared record 2 (40 s):
      // offset +10 s, so shown 0 s reads compared 10 s, and 60 s compared
      // 70 s, past its end.
      {"program start", {Every(20, 4), {25, 25, 60}}, AlignMode::ProgramStart, {0, 1, 1, 2, 2, 3, std::nullopt}},
      // By records: program starts at shown record 3 and compared record 1.
      {"untimed",
       {{}, {25, 60}, {50}, {"a", "b", "c"}},
       AlignMode::ProgramStart,
       {std::nullopt, std::nullopt, 0, 1, 2, std::nullopt, std::nullopt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TrendDataSet compared = Make(c.compared);
    const RunAlignment a = AlignRuns(tenSeconds, compared, c.mode);
    for (std::size_t i = 0; i < c.atShown.size(); ++i)
      EXPECT_EQ(ComparedRecordAt(tenSeconds, compared, a, i), c.atShown[i]) << "shown record " << i;
  }
}

// The compared records whose places lie within a stretch of shown records,
// edges included.
TEST(RunAlignment, ComparedStretchTakesThePlacesWithinTheShownRecords) {
  RunAlignment a;
  a.places = {-1.5, -0.5, 0.0, 0.5, 1.0, 2.5, 2.5, 4.0, 7.0};
  using Stretch = std::optional<std::pair<std::size_t, std::size_t>>;
  struct Case {
    std::size_t first, last;
    Stretch expected;
  };
  for (const Case& c :
       {Case{0, 4, Stretch({2, 7})}, Case{1, 2, Stretch({4, 4})}, Case{2, 3, Stretch({5, 6})}, Case{5, 6, Stretch()},
        Case{7, 9, Stretch({8, 8})}, Case{8, 20, Stretch()}, Case{0, 0, Stretch({2, 2})}}) {
    SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
    EXPECT_EQ(ComparedStretch(a, c.first, c.last), c.expected);
  }
  EXPECT_EQ(ComparedStretch(RunAlignment{}, 0, 10), Stretch());
}

}  // namespace
}  // namespace qx770

namespace qx770 {
namespace {

// A log growing record by record: appends re-align only what they move, and
// give what a full alignment of the grown log gives.
TEST(RunAlignment, AppendsGiveWhatAFullAlignmentGives) {
  const struct {
    const char* what;
    LogTable shown, compared;
    AlignMode mode;
    std::vector<std::size_t> steps;  // the shown log's records after each append
    std::size_t rewrite;             // records from this one on are rewritten (first append); 0: none
    bool extends;                    // whether the appends are worked incrementally
  } cases[] = {
      {"elapsed, same interval", {Every(10, 60)}, {Every(10, 40)}, AlignMode::ElapsedTime, {5, 6, 20, 39, 45, 60}, 0,
       true},
      {"elapsed, compared longer: placed past the end", {Every(10, 30)}, {Every(7, 100)}, AlignMode::ElapsedTime,
       {3, 4, 17, 30}, 0, true},
      {"elapsed, times repeat at the join", {{0, 10, 10, 10, 20, 30, 30, 40}}, {Every(5, 12)},
       AlignMode::ElapsedTime, {3, 4, 7, 8}, 0, true},
      {"program start, compared starts later: placed before the start",
       {Every(10, 50), {20, 20, 20, 30}}, {Every(10, 50), {20, 20, 20, 20, 20, 20, 20, 30}},
       AlignMode::ProgramStart, {5, 6, 20, 50}, 0, true},
      {"elapsed, compared far longer: only the nearest placed past the end", {Every(10, 30)}, {Every(1, 3000)},
       AlignMode::ElapsedTime, {3, 4, 17, 30}, 0, true},
      {"program start, compared starts far later: only the nearest placed before the start",
       {Every(10, 50), {20, 20, 20, 30}}, {Every(1, 3000), SvSteppingAt(2000)}, AlignMode::ProgramStart,
       {5, 6, 20, 50}, 0, true},
      {"last records rewritten", {Every(10, 40)}, {Every(10, 40)}, AlignMode::ElapsedTime, {20, 40}, 15, true},
      {"program start not yet in the shown log", {Every(10, 40), {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 30}},
       {Every(10, 40), {20, 20, 30}}, AlignMode::ProgramStart, {5, 8, 20}, 0, false},
      {"a record without a time", {Every(10, 20), {25.0}, {50.0}, {}}, {Every(10, 20)}, AlignMode::ElapsedTime,
       {5, 20}, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LogTable shownTable = c.shown;
    if (std::string(c.what) == "a record without a time") {
      for (int i = 0; i < 20; ++i) shownTable.labels.push_back(i == 12 ? std::string("no time") : [&] {
        char text[32];
        std::snprintf(text, sizeof text, "2026-03-02 08:%02d:%02d", i * 10 / 60, i * 10 % 60);
        return std::string(text);
      }());
    }
    const TrendDataSet full = Make(shownTable), compared = Make(c.compared);
    const auto comparedTimes = ElapsedSeconds(compared, false);
    const auto prefix = [&](std::size_t n, bool rewritten) {
      TrendDataSet part = full.Slice(0, n - 1);
      if (rewritten) {  // the records from c.rewrite on were first read with other times
        LogTable t = shownTable;
        for (std::size_t i = c.rewrite; i < n; ++i) t.seconds[i] += 3;
        t.seconds.resize(n);
        part = Make(t);
      }
      return part;
    };
    TrendDataSet grown = prefix(c.steps[0], c.rewrite > 0);
    RunAlignment a = AlignRuns(grown, compared, comparedTimes, c.mode);
    std::vector<std::int64_t> shownTimes = *ElapsedSeconds(grown, true);
    for (std::size_t k = 1; k < c.steps.size(); ++k) {
      const std::size_t firstChanged = k == 1 && c.rewrite ? c.rewrite : c.steps[k - 1];
      grown = prefix(c.steps[k], false);
      const RunAlignment expected = AlignRuns(grown, compared, comparedTimes, c.mode);
      RunAlignment extended = a;
      const bool worked = ExtendAlignment(extended, shownTimes, grown, firstChanged, comparedTimes, c.mode);
      EXPECT_EQ(worked, c.extends) << "to " << c.steps[k] << " records";
      if (!worked) {
        a = expected;
        const auto times = ElapsedSeconds(grown, true);
        shownTimes = times ? *times : std::vector<std::int64_t>{};
        continue;
      }
      EXPECT_EQ(extended.mode, expected.mode);
      EXPECT_EQ(extended.offset, expected.offset);
      EXPECT_EQ(shownTimes, *ElapsedSeconds(grown, true));
      ASSERT_EQ(extended.places.size(), expected.places.size());
      for (std::size_t j = 0; j < expected.places.size(); ++j)
        ASSERT_DOUBLE_EQ(extended.places[j], expected.places[j]) << "record " << j << ", " << c.steps[k] << " shown";
      a = extended;
    }
  }
}

}  // namespace
}  // namespace qx770
