// The soak at -40.0 °C of samples/cycle_test.dat that starts at 14:20:00
// (records 481..661, from 1), in the whole log and in zooms onto it. The
// expected overshoot is worked out here from the file's lines, in tenths.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/LogReader.h"
#include "data/StepAnalysis.h"
#include "data/StepVerdict.h"

using namespace qx770;

namespace {

const char* const kLog = QX770_SOURCE_DIR "/samples/cycle_test.dat";

// Temperature SV and PV of each line, in tenths, as the file writes them.
struct Tenths {
  std::vector<long> sv, pv;
  std::vector<std::string> times;
};

long ReadTenths(const std::string& field) {
  const bool negative = field.front() == '-';
  const std::string digits = field.substr(negative ? 1 : 0);
  const std::size_t dot = digits.find('.');
  const long value = std::stol(digits.substr(0, dot)) * 10 + std::stol(digits.substr(dot + 1));
  return negative ? -value : value;
}

Tenths ReadLines() {
  Tenths t;
  std::ifstream in(kLog);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::stringstream s(line);
    for (std::string f; std::getline(s, f, '\t');) fields.push_back(f);
    t.times.push_back(fields[2]);
    t.sv.push_back(ReadTenths(fields[3]));
    t.pv.push_back(ReadTenths(fields[4]));
  }
  return t;
}

}  // namespace

TEST(SampleStepsTest, TheColdSoakReadsTheSameInTheWholeLogAndInAZoom) {
  const Tenths t = ReadLines();
  // The soak: the records at -40.0 from 14:20:00 on. SV came down into it,
  // so its overshoot is the furthest PV went below SV.
  const std::size_t first = std::size_t(std::find(t.times.begin(), t.times.end(), "14:20:00") - t.times.begin());
  ASSERT_EQ(first, 480u);
  ASSERT_EQ(t.sv[first], -400);
  ASSERT_GT(t.sv[first - 1], -400);
  std::size_t last = first;
  while (last + 1 < t.sv.size() && t.sv[last + 1] == -400) ++last;
  ASSERT_EQ(last, 660u);
  long below = 0;
  for (std::size_t i = first; i <= last; ++i) below = std::max(below, t.sv[i] - t.pv[i]);
  const double overshoot = double(below) / 10;
  ASSERT_EQ(below, 22);

  TrendDataSet data;
  ASSERT_TRUE(ReadLogFile(kLog, data).ok);
  struct Range {
    const char* name;
    std::size_t first, last;
    bool cut;
  };
  const Range ranges[] = {
      {"the whole log", 0, data.Count() - 1, false},
      {"a zoom onto the soak, records 481-661", first, last, false},
      {"a zoom with a record either side", first - 1, last + 1, false},
      {"a zoom opening inside the soak", first + 30, last + 50, true},
  };
  for (const Range& r : ranges) {
    SCOPED_TRACE(r.name);
    const StepAnalysis a = AnalyseSteps(data, r.first, r.last, {});
    const std::vector<Step>& steps = a.loops[std::size_t(Loop::Temperature)];
    const auto soak = std::find_if(steps.begin(), steps.end(), [&](const Step& s) {
      return s.kind == StepKind::Soak && s.last == std::min(last, r.last) && s.first == std::max(first, r.first);
    });
    ASSERT_NE(soak, steps.end());
    EXPECT_EQ(soak->cut, r.cut);
    EXPECT_EQ(soak->judged, !r.cut);
    if (!r.cut) EXPECT_DOUBLE_EQ(soak->overshoot, overshoot);
  }
}
