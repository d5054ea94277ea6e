// What lies between two marked records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "data/MarkerSpan.h"

namespace qx770 {
namespace {

// The sign stands before the whole text, days included, and the day part appears from 86400
// seconds on. For example, -90061 is one day plus 3661 seconds, giving "-1 d 01:01:01".
TEST(FormatDuration, HoursMinutesSecondsAndDays) {
  const struct {
    std::int64_t seconds;
    const char* text;
  } cases[] = {{0, "00:00:00"},
               {59, "00:00:59"},
               {3723, "01:02:03"},
               {-5, "-00:00:05"},
               {86399, "23:59:59"},
               {86400, "1 d 00:00:00"},
               {2 * 86400 + 11045, "2 d 03:04:05"},
               {-90061, "-1 d 01:01:01"}};
  for (const auto& c : cases) EXPECT_EQ(FormatDuration(c.seconds), c.text) << c.seconds;
}

// Differences and rates against values worked out by hand.
TEST(ComputeMarkerSpan, DifferencesAndRatesPerMinute) {
  TrendDataSet set;
  const char* labels[] = {"2026-03-02 08:00:00", "2026-03-02 08:00:30", "2026-03-02 08:02:00",
                          "2026-03-02 08:02:00", "not a time",          "2026-03-03 08:02:00"};
  for (const char* l : labels) set.Labels.push_back(l);
  set.TempPv = {19.5, 20.1, 25.5, 26, 30, 21};
  set.HumiPv = {48, 47.4, 51.6, 50, 49, 60};
  for (int s : {0, 2, 3, 5}) set.Series(s).assign(6, 1.0);
  const struct {
    std::size_t a, b;
    std::int64_t records;
    std::optional<std::int64_t> seconds;
    double tempDiff, humiDiff;
    std::optional<double> tempRate, humiRate;
  } cases[] = {
      {0, 2, 2, 120, 6.0, 3.6, 3.0, 1.8},
      {2, 0, -2, -120, -6.0, -3.6, 3.0, 1.8},
      {0, 1, 1, 30, 0.6, -0.6, 1.2, -1.2},
      {2, 3, 1, 0, 0.5, -1.6, std::nullopt, std::nullopt},  // same time stamp: no rate
      {1, 1, 0, 0, 0.0, 0.0, std::nullopt, std::nullopt},
      {0, 4, 4, std::nullopt, 10.5, 1.0, std::nullopt, std::nullopt},  // label is no time stamp
      {0, 5, 5, 86520, 1.5, 12.0, 1.5 / 1442, 12.0 / 1442},
  };
  for (const auto& c : cases) {
    const MarkerSpan span = ComputeMarkerSpan(set, TimeLine(set), c.a, c.b);
    const std::string at = std::to_string(c.a) + "->" + std::to_string(c.b);
    EXPECT_EQ(span.records, c.records) << at;
    EXPECT_EQ(span.seconds, c.seconds) << at;
    EXPECT_NEAR(span.difference[1], c.tempDiff, 1e-12) << at;
    EXPECT_NEAR(span.difference[4], c.humiDiff, 1e-12) << at;
    EXPECT_EQ(span.difference[0], 0.0) << at;
    ASSERT_EQ(span.perMinute[1].has_value(), c.tempRate.has_value()) << at;
    ASSERT_EQ(span.perMinute[4].has_value(), c.humiRate.has_value()) << at;
    if (c.tempRate) {
      EXPECT_NEAR(*span.perMinute[1], *c.tempRate, 1e-12) << at;
    }
    if (c.humiRate) {
      EXPECT_NEAR(*span.perMinute[4], *c.humiRate, 1e-12) << at;
    }
  }
}

// Across a change of the logged clock the span is the time that passed: one
// interval a record. A log at one-minute intervals whose clock is set
// forward at 02:00 (01:59 then 03:00) and back at 03:00 the next night
// (02:59 then 02:00); its record 30 has no time, which parts the stretches.
TEST(ComputeMarkerSpan, ClockChangesTakenOut) {
  TrendDataSet set;
  char label[32];
  const auto add = [&](int day, int hour, int minute) {
    std::snprintf(label, sizeof label, "2026-03-%02d %02d:%02d:00", day, hour, minute);
    set.Labels.push_back(label);
  };
  for (int m = 0; m < 20; ++m) add(29, 1, 40 + m);  // 0..19: 01:40..01:59
  for (int m = 0; m < 10; ++m) add(29, 3, m);       // 20..29: 03:00..03:09, set forward
  set.Labels.push_back("no time");                  // 30
  for (int m = 0; m < 10; ++m) add(30, 2, 50 + m);  // 31..40: 02:50..02:59 the next night (until 02:59)
  for (int m = 0; m < 10; ++m) add(30, 2, m);       // 41..50: 02:00..02:09, set back
  for (int s = 0; s < kSeriesCount; ++s) set.Series(s).assign(set.Count(), 1.0);
  set.TempPv[10] = 20.0, set.TempPv[25] = 21.5;
  const struct {
    std::size_t a, b;
    std::int64_t seconds;  // one minute a record within a stretch, else the clocks' difference
  } cases[] = {
      {10, 25, 15 * 60},                    // 01:50 to 03:05: a quarter of an hour, not 1:15
      {25, 10, -15 * 60},
      {0, 29, 29 * 60},
      {19, 20, 60},                         // the change itself is one interval
      {35, 45, 10 * 60},                    // 02:54 to 02:04 after set back: ten minutes, not -0:50
      {31, 50, 19 * 60},
      {25, 45, 23 * 3600 - 60},             // across the untimed record: 03:05 to 02:04 the next day as read
  };
  const TimeLine line(set);
  for (const auto& c : cases) {
    const MarkerSpan span = ComputeMarkerSpan(set, line, c.a, c.b);
    EXPECT_EQ(span.seconds, c.seconds) << c.a << "->" << c.b;
  }
  const MarkerSpan quarter = ComputeMarkerSpan(set, line, 10, 25);
  EXPECT_NEAR(*quarter.perMinute[1], 1.5 / 15, 1e-12);
}

}  // namespace
}  // namespace qx770
