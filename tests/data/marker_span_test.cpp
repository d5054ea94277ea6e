// What lies between two marked records.
#include <gtest/gtest.h>

#include <cmath>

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
  // Records 2 and 3 share a time stamp, record 4 has none that can be read, and record 5 lies a
  // day and two minutes after record 0: 86520 seconds, or 1442 minutes.
  TrendDataSet set;
  const char* labels[] = {"2026-03-02 08:00:00", "2026-03-02 08:00:30", "2026-03-02 08:02:00",
                          "2026-03-02 08:02:00", "not a time",          "2026-03-03 08:02:00"};
  for (const char* l : labels) set.Labels.push_back(l);
  set.TempPv = {19.5, 20.1, 25.5, 26, 30, 21};
  set.HumiPv = {48, 47.4, 51.6, 50, 49, 60};
  // The other four series are constant, so their difference is zero; indexes 1 and 4 are TempPv
  // and HumiPv.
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
  // Differences are b minus a. Swapping the markers flips both the difference and the time, so the
  // rate keeps its sign: -6.0 over -2 minutes is still 3.0 per minute.
  for (const auto& c : cases) {
    const MarkerSpan span = ComputeMarkerSpan(set, c.a, c.b);
    const std::string at = std::to_string(c.a) + "->" + std::to_string(c.b);
    EXPECT_EQ(span.records, c.records) << at;
    EXPECT_EQ(span.seconds, c.seconds) << at;
    // Decimal inputs such as 20.1 - 19.5 are not exact in binary, hence the tolerance.
    EXPECT_NEAR(span.difference[1], c.tempDiff, 1e-12) << at;
    EXPECT_NEAR(span.difference[4], c.humiDiff, 1e-12) << at;
    EXPECT_EQ(span.difference[0], 0.0) << at;
    // Stops the test on a mismatch, since reading an empty optional below would be undefined.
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

}  // namespace
}  // namespace qx770
