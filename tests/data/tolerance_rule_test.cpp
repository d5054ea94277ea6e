// The stretches outside the tolerance that the chart's tolerance band marks,
// against runs written out by hand: readings exactly on the edge are inside,
// at the resolution the log writes its values with.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "data/LogReader.h"
#include "data/ToleranceRule.h"

using namespace qx770;

namespace {

// A log whose two loops both hold the given SV and PV texts, record by record.
TrendDataSet LogOf(const std::string& sv, const std::vector<std::string>& pv) {
  std::string log;
  for (std::size_t i = 0; i < pv.size(); ++i)
    log += std::to_string(i + 1) + "\t2026-03-02\t08:00:00\t" + sv + "\t" + pv[i] + "\t40.0\t" + sv + "\t" + pv[i] +
           "\t60.0\r\n";
  TrendDataSet d;
  EXPECT_TRUE(ParseLogBuffer(log, d, 1).ok);
  return d;
}

}  // namespace

TEST(ToleranceRuleTest, OutsideRunsOfHandMadeLogs) {
  const struct {
    const char* name;
    const char* sv;
    std::vector<std::string> pv;
    double tolerance;
    std::size_t first, last;
    std::vector<RecordRun> want;
  } cases[] = {
      {"on the edge is inside", "25.0", {"25.0", "27.0", "27.1", "22.9", "23.0", "27.1"}, 2.0, 0, 5, {{2, 3}, {5, 5}}},
      {"the same, records 3..5 only",
       "25.0",
       {"25.0", "27.0", "27.1", "22.9", "23.0", "27.1"},
       2.0,
       3,
       5,
       {{3, 3}, {5, 5}}},
      {"a tolerance finer than the log", "25.0", {"25.0", "25.1", "24.9", "25.0"}, 0.05, 0, 3, {{1, 2}}},
      {"no tolerance at all", "25.0", {"25.0", "25.0", "25.1"}, 0, 0, 2, {{2, 2}}},
      {"two decimals", "50.25", {"50.35", "50.36", "50.15", "50.14"}, 0.1, 0, 3, {{1, 1}, {3, 3}}},
      {"a stretch to the last record", "25.0", {"25.0", "30.0", "30.0"}, 2.0, 0, 2, {{1, 2}}},
      {"all inside", "-40.0", {"-40.0", "-39.9", "-40.1"}, 0.1, 0, 2, {}},
  };
  for (const auto& c : cases) {
    const TrendDataSet d = LogOf(c.sv, c.pv);
    for (Loop loop : {Loop::Temperature, Loop::Humidity})
      EXPECT_EQ(OutsideRuns(d, loop, c.tolerance, c.first, c.last), c.want) << c.name << ", loop " << int(loop);
  }
}

// A record whose SV or PV is not finite is not compared: it ends a stretch.
TEST(ToleranceRuleTest, ARecordNotComparedEndsAStretch) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  TrendDataSet d;
  const double pv[] = {30, inf, 30, 30, nan, 25, 30};
  const double sv[] = {25, 25, 25, nan, 25, 25, 25};
  for (int i = 0; i < 7; ++i) {
    d.TempSv.push_back(sv[i]);
    d.TempPv.push_back(pv[i]);
    d.Labels.push_back("2026-03-02", "08:00:00");
  }
  EXPECT_EQ(OutsideRuns(d, Loop::Temperature, 2.0, 0, 6), (std::vector<RecordRun>{{0, 0}, {2, 2}, {6, 6}}));
}
