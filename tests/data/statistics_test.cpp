// Statistics of the records in view, against a plain reference: two-pass
// mean and variance, and the stretches found by walking the records with the
// tolerance written out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <limits>
#include <random>
#include <vector>

#include "data/LogReader.h"
#include "data/Statistics.h"

using namespace qx770;

namespace {

// A decimal text as a double, whatever the process' locale.
double CDouble(const std::string& text) {
  // A text that from_chars can't read leaves v as it is, so the result is then 0.
  double v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}


constexpr double kInf = std::numeric_limits<double>::infinity();

// A data set whose temperature loop is given; humidity copies it + 50.
TrendDataSet Loops(const std::vector<double>& sv, const std::vector<double>& pv) {
  // pv needs at least as many values as sv, since sv alone sets the record count. Shifting SV and
  // PV by the same 50 keeps their difference, bar rounding, so one expected row can serve both
  // loops. A NaN or infinity stays one after the shift.
  TrendDataSet d;
  for (std::size_t i = 0; i < sv.size(); ++i) {
    d.TempSv.push_back(sv[i]);
    d.TempPv.push_back(pv[i]);
    d.TempMv.push_back(double(i));
    d.HumiSv.push_back(sv[i] + 50);
    d.HumiPv.push_back(pv[i] + 50);
    d.HumiMv.push_back(100 - double(i));
    d.Labels.push_back("2026-03-02", "08:00:00");
  }
  return d;
}

// Both ends are inclusive, and values that are not finite drop out of the count as well as the
// sums. For 25, infinity, 27 the count is 2, the mean 26, the squares sum to 2 and the deviation
// is sqrt(2 / 1).
SeriesStats Reference(const std::vector<double>& v, std::size_t first, std::size_t last) {
  std::vector<double> x;
  for (std::size_t i = first; i <= last; ++i)
    if (std::isfinite(v[i])) x.push_back(v[i]);
  SeriesStats s;
  s.count = x.size();
  // With no finite value min_element would return end(), which must not be dereferenced; the other
  // figures keep their defaults.
  if (x.empty()) return s;
  s.min = *std::min_element(x.begin(), x.end());
  s.max = *std::max_element(x.begin(), x.end());
  double sum = 0;
  for (double e : x) sum += e;
  s.mean = sum / double(x.size());
  double sq = 0;
  for (double e : x) sq += (e - s.mean) * (e - s.mean);
  // Sample deviation, dividing by n - 1; a single value would divide by zero, so its spread is set
  // to 0.
  s.stdDev = x.size() > 1 ? std::sqrt(sq / double(x.size() - 1)) : 0;
  return s;
}

// Mean and deviation depend on the order and method of summing, so they get a margin that grows
// with their size; the added 1 keeps it usable near zero. Count, minimum and maximum involve no
// summing and are held tighter.
void ExpectSeries(const SeriesStats& got, const SeriesStats& want, const char* what) {
  EXPECT_EQ(got.count, want.count) << what;
  EXPECT_DOUBLE_EQ(got.min, want.min) << what;
  EXPECT_DOUBLE_EQ(got.max, want.max) << what;
  EXPECT_NEAR(got.mean, want.mean, 1e-9 * (1 + std::abs(want.mean))) << what;
  EXPECT_NEAR(got.stdDev, want.stdDev, 1e-9 * (1 + want.stdDev)) << what;
}

// "25.15" as a whole number of hundredths (2515), by hand from its digits.
long long Hundredths(const std::string& text) {
  // The sign is kept apart from the digits because the whole part of "-0.5" is 0 and could not
  // carry it. The text must not be empty and may have two decimals at most.
  const bool negative = text[0] == '-';
  long long whole = 0, cents = 0;
  std::size_t i = negative ? 1 : 0;
  for (; i < text.size() && text[i] != '.'; ++i) whole = whole * 10 + (text[i] - '0');
  int decimals = 0;
  // The first ++i steps over the point. A text without one, such as "0", has i at its end already,
  // so the loop never runs and cents stays 0.
  for (++i; i < text.size(); ++i, ++decimals) cents = cents * 10 + (text[i] - '0');
  // A single decimal counts tenths: "25.1" gives cents 1, made 10 here, and so 2510.
  if (decimals == 1) cents *= 10;
  return (negative ? -1 : 1) * (whole * 100 + cents);
}

// Kept as text so that the log and the whole-number reference both start from the same digits.
struct Pair {
  const char* sv;
  const char* pv;
};

// longestStart is a zero-based record and means something only when longest is above 0.
struct IntegerLoop {
  std::size_t within = 0, longest = 0, longestStart = 0;
  long long maxHundredths = 0;
};

// The loop's figures worked out in hundredths, as whole numbers.
IntegerLoop IntegerReference(const std::vector<Pair>& pairs, const std::string& tolerance) {
  IntegerLoop r;
  const long long allowed = Hundredths(tolerance);
  std::size_t run = 0;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const long long dev = std::llabs(Hundredths(pairs[i].pv) - Hundredths(pairs[i].sv));
    r.maxHundredths = std::max(r.maxHundredths, dev);
    r.within += dev <= allowed;
    run = dev > allowed ? run + 1 : 0;
    // The strict comparison keeps the first of equally long stretches. A run of 3 ending at i = 10
    // starts at 10 + 1 - 3 = 8.
    if (run > r.longest) r.longest = run, r.longestStart = i + 1 - run;
  }
  return r;
}

}  // namespace

// Readings on and around the edge of the tolerance, one-decimal and
// two-decimal logs, both loops, a different tolerance per loop: the share and
// the stretches match a count in whole hundredths. In binary 25.1 - 25.0 is
// 0.10000000000000142; a reading exactly on the edge is inside.
TEST(StatisticsTest, ToleranceEdgeMatchesWholeNumberReference) {
  // With tolerance 0.1, records 2, 5, 8, 9, 10, 13 and 15 are outside: 11 of 18 within, the
  // longest stretch 3 records from record 8, the largest deviation 210 hundredths (85.0 against
  // 82.9).
  const std::vector<Pair> oneDecimal = {
      {"25.0", "25.1"}, {"25.0", "24.9"}, {"25.0", "25.2"}, {"25.3", "25.4"}, {"25.3", "25.2"}, {"25.3", "25.5"},
      {"-40.0", "-39.9"}, {"-40.0", "-40.1"}, {"85.0", "87.0"}, {"85.0", "82.9"}, {"85.0", "83.0"}, {"25.1", "25.1"},
      {"0.1", "0.2"}, {"0.3", "0.1"}, {"150.0", "150.1"}, {"150.0", "150.3"}, {"25.0", "25.1"}, {"25.0", "25.1"}};
  const std::vector<Pair> twoDecimals = {
      {"50.25", "50.35"}, {"50.25", "50.15"}, {"50.25", "50.36"}, {"50.25", "50.30"}, {"85.00", "85.10"},
      {"85.00", "84.95"}, {"85.00", "86.25"}, {"85.00", "83.75"}, {"12.34", "12.44"}, {"12.34", "12.24"},
      {"0.01", "0.02"},   {"90.50", "90.60"}, {"90.50", "90.61"}, {"90.50", "90.50"}, {"33.33", "33.43"}};
  // Tolerance 0 admits only PV equal to SV, and 0.05 is finer than a one-decimal log can show, so
  // there a deviation of 0.1 is outside.
  const struct {
    const char* temp;
    const char* humi;
  } tolerances[] = {{"0.1", "0.1"}, {"0.2", "0.05"}, {"2.0", "1.25"}, {"0", "0.01"}, {"0.05", "0.11"}, {"2.1", "0"}};
  // Each log: the first pair list in the temperature loop, the second in the
  // humidity loop, record by record (the shorter list starts again).
  for (const bool swapped : {false, true}) {
    const std::vector<Pair>& temp = swapped ? twoDecimals : oneDecimal;
    const std::vector<Pair>& humi = swapped ? oneDecimal : twoDecimals;
    const std::size_t n = std::max(temp.size(), humi.size());
    std::vector<Pair> tempRows, humiRows;
    std::string log;
    for (std::size_t i = 0; i < n; ++i) {
      // The lists hold 18 and 15 pairs, so n is 18 and records 15 to 17 take the shorter list's
      // pairs 0 to 2 again.
      tempRows.push_back(temp[i % temp.size()]);
      humiRows.push_back(humi[i % humi.size()]);
      log += std::to_string(i + 1) + "\t2026-03-02\t08:00:00\t" + tempRows[i].sv + "\t" + tempRows[i].pv + "\t40.0\t" +
             humiRows[i].sv + "\t" + humiRows[i].pv + "\t60.0\r\n";
    }
    TrendDataSet d;
    // Stops the test on failure, because the views below run to record n - 1 and need every line
    // read.
    ASSERT_TRUE(ParseLogBuffer(log, d, 1).ok);
    ASSERT_EQ(d.Count(), n);
    for (const auto& tol : tolerances) {
      const ViewStats s = ComputeViewStats(d, 0, n - 1, {CDouble(tol.temp), CDouble(tol.humi)});
      const IntegerLoop want[2] = {IntegerReference(tempRows, tol.temp), IntegerReference(humiRows, tol.humi)};
      for (int l = 0; l < 2; ++l) {
        const std::string what = std::string(swapped ? "two-decimal temperature" : "one-decimal temperature") +
                                  ", loop " + std::to_string(l) + ", tolerances " + tol.temp + "/" + tol.humi;
        EXPECT_EQ(s.loops[l].compared, n) << what;
        EXPECT_EQ(s.loops[l].within, want[l].within) << what;
        EXPECT_EQ(s.loops[l].longestOutside, want[l].longest) << what;
        // Without a stretch outside there is no start to compare.
        if (want[l].longest) {
          EXPECT_EQ(s.loops[l].longestOutsideStart, want[l].longestStart) << what;
        }
        // Exact equality on purpose: 85.0 - 82.9 in binary falls just short of 2.1, so a plain
        // difference would not match 210 / 100.
        EXPECT_EQ(s.loops[l].maxDeviation, double(want[l].maxHundredths) / 100) << what;
      }
    }
  }
}

TEST(StatisticsTest, ToleranceTable) {
  // Deviations |PV - SV| per record, tolerance 2.0.
  const struct {
    const char* name;
    std::vector<double> pv;  // SV is 25 throughout
    // In the infinity row, records 0 and 1 form a stretch of 2 and records 3 to 5 one of 3.
    // Bridging the gap would give a longer stretch starting at 0.
    std::size_t within, compared, longest, longestStart;
    double maxDeviation;
  } cases[] = {
      {"all in", {25, 26, 27, 23, 25}, 5, 5, 0, 0, 2.0},
      {"none in", {28, 20, 30, 19, 35}, 0, 5, 5, 0, 10.0},
      {"stretch at the start", {30, 30, 30, 25, 26, 30}, 2, 6, 3, 0, 5.0},
      {"stretch at the end", {25, 30, 25, 30, 31, 32}, 2, 6, 3, 3, 7.0},
      {"first of two equal stretches", {30, 30, 25, 30, 30}, 1, 5, 2, 0, 5.0},
      {"exactly the tolerance is in", {27, 23, 27.000001}, 2, 3, 1, 2, 2.000001},
      {"a non-finite PV ends a stretch and is not compared", {30, 30, kInf, 30, 30, 30}, 0, 5, 3, 3, 5.0},
      {"NaN likewise", {30, std::nan(""), 30}, 0, 2, 1, 0, 5.0},
      {"one record", {26}, 1, 1, 0, 0, 1.0},
  };
  for (const auto& c : cases) {
    const std::vector<double> sv(c.pv.size(), 25.0);
    const TrendDataSet d = Loops(sv, c.pv);
    const ViewStats s = ComputeViewStats(d, 0, d.Count() - 1, {2.0, 2.0});
    for (Loop loop : {Loop::Temperature, Loop::Humidity}) {
      const LoopStats& l = s.loops[int(loop)];
      EXPECT_EQ(l.within, c.within) << c.name;
      EXPECT_EQ(l.compared, c.compared) << c.name;
      EXPECT_EQ(l.longestOutside, c.longest) << c.name;
      if (c.longest) {
        EXPECT_EQ(l.longestOutsideStart, c.longestStart) << c.name;
      }
      // A margin is needed here: 27.000001 - 25 and the values shifted by 50 are rounded in
      // binary.
      EXPECT_NEAR(l.maxDeviation, c.maxDeviation, 1e-9) << c.name;
    }
  }
}

TEST(StatisticsTest, SeriesMatchTheTwoPassReferenceOverAnyStretch) {
  std::mt19937 random(20261217);  // fixed seed: the same data every run
  std::normal_distribution<double> noise(0, 0.7);
  std::vector<double> sv, pv;
  for (int i = 0; i < 5000; ++i) {
    sv.push_back(i < 2500 ? 85.0 : -40.0);
    // The 9 added every 700 records puts clear outliers into PV, on top of the SV drop from 85 to
    // -40 at record 2500.
    pv.push_back(sv.back() + noise(random) + (i % 700 == 0 ? 9 : 0));
  }
  pv[17] = kInf;
  pv[18] = -kInf;
  // Set after PV was derived from SV, so PV at record 4000 stays finite and only the SV series
  // loses a sample.
  sv[4000] = std::nan("");
  const TrendDataSet d = Loops(sv, pv);
  // 2400..2600 straddles the SV drop. The one-record view 18 leaves the PV series with a count of
  // 0 and view 4000 does so for SV, while the other series still count 1.
  const struct {
    std::size_t first, last;
  } views[] = {{0, 4999}, {0, 0},       {10, 20},   {2400, 2600}, {4999, 4999},
               {3999, 4001}, {17, 30}, {18, 18}, {4000, 4000}};  // the last three start where a sample is not finite
  for (const auto& v : views) {
    const ViewStats s = ComputeViewStats(d, v.first, v.last, {2.0, 5.0});
    for (int series = 0; series < kSeriesCount; ++series)
      ExpectSeries(s.series[series], Reference(d.Series(series), v.first, v.last),
                   (std::to_string(v.first) + ".." + std::to_string(v.last) + " series " +
                    std::to_string(series)).c_str());
  }
}

TEST(StatisticsTest, ConstantSeriesFarFromZeroHaveNoSpread) {
  // Samples of 1e6 + 0.1: a naive sum of squares would show a spread.
  const std::vector<double> v(200000, 1e6 + 0.1);
  const TrendDataSet d = Loops(v, v);
  const ViewStats s = ComputeViewStats(d, 0, d.Count() - 1, {2.0, 5.0});
  // The squares sum to about 2e17, where neighbouring doubles lie 32 apart, so subtracting two
  // such sums could not be relied on to give exactly 0.
  EXPECT_EQ(s.series[0].stdDev, 0);
  EXPECT_DOUBLE_EQ(s.series[0].mean, 1e6 + 0.1);
  EXPECT_EQ(s.loops[0].within, 200000u);
}

TEST(StatisticsTest, EmptyOrOutOfRangeViewsGiveNothing) {
  const TrendDataSet empty;
  // Record 0 does not exist in an empty set, so even the smallest view is out of range.
  EXPECT_EQ(ComputeViewStats(empty, 0, 0, {2, 5}).series[0].count, 0u);
  const TrendDataSet d = Loops({25, 25}, {25, 26});
  // First after last counts as an empty view.
  EXPECT_EQ(ComputeViewStats(d, 1, 0, {2, 5}).loops[0].compared, 0u);
  // Record 2 is one past the end of two records; the view is not cut down to the two that exist
  // but gives a count of 0.
  EXPECT_EQ(ComputeViewStats(d, 0, 2, {2, 5}).loops[0].compared, 0u);
}
