// Time stamps read from labels, and labels kept as numbers that read back
// byte for byte. Seconds are worked out by hand from days since 1970-01-01.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/LogReader.h"
#include "data/TimeStamps.h"
#include "data/TrendDataSet.h"

namespace qx770 {
namespace {

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t k20260302 = 20514 * kDay;  // 2026-03-02 00:00:00
constexpr std::int64_t k2000 = 10957 * kDay;      // 2000-01-01: 30 years, 7 of them leap (1972..1996)

TEST(LabelSeconds, ReadsDateAndTimeOrNothing) {
  const struct {
    const char* label;
    std::optional<std::int64_t> seconds;
  } cases[] = {
      {"1970-01-01 00:00:00", 0},
      {"2026-03-02 08:00:00", k20260302 + 8 * 3600},
      {"2026/03/02 08:00:05", k20260302 + 8 * 3600 + 5},
      {"2026.3.2 8:00", k20260302 + 8 * 3600},
      {"2026-03-02  23:59:59\r", k20260302 + kDay - 1},
      {"2024-02-29 00:00:00", 19782 * kDay},  // leap day
      {"1969-12-31 23:59:59", -1},
      {"2026-02-29 00:00:00", std::nullopt},  // no such day
      {"2026-13-01 00:00:00", std::nullopt},
      {"2026-03-02 24:00:00", std::nullopt},
      {"2026-03-02 08:60:00", std::nullopt},
      {"2026-03-02", std::nullopt},
      {"08:00:00", std::nullopt},
      {"2026-03-02 08:00:00 x", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(LabelSeconds(c.label), c.seconds) << c.label;
}

// Labels in the fixed form and beside it: each reads back as it was given,
// pushed whole or as date and time, and Seconds() gives its time or nothing.
TEST(LabelArray, OddLabelsReadBackByteForByteWithTheirSeconds) {
  using namespace std::string_literals;
  const std::string longLabel = "2026-03-02 " + std::string(300, '9');
  const struct {
    std::string label;
    std::optional<std::int64_t> seconds;
  } cases[] = {
      {"2026-03-02 08:00:00", k20260302 + 28800},
      {"2026/03/02 08:00:00", k20260302 + 28800},
      {"2026.03.02 08:00:00", k20260302 + 28800},
      {"1999-12-31 23:59:59", k2000 - 1},
      {"2000-01-01 00:00:00", k2000},
      {"2000-02-29 12:00:00", k2000 + (31 + 28) * kDay + 43200},  // 2000 is a leap year (by 400)
      {"1900-02-29 00:00:00", std::nullopt},                      // 1900 is not (by 100)
      {"2023-02-29 00:00:00", std::nullopt},
      {"2024-02-29 00:00:00", 19782 * kDay},
      {"2026-02-30 00:00:00", std::nullopt},
      {"2026-03-02 24:00:00", std::nullopt},
      {"2026-3-5 8:00:00", k20260302 + 3 * kDay + 28800},
      {"2026-03-02 08:00", k20260302 + 28800},
      {"2026-03/02 08:00:00", k20260302 + 28800},  // mixed separators: read, not packed
      {"2026-03-02 08:00:00 ", k20260302 + 28800},
      {"2026-03-02  08:00:00", k20260302 + 28800},
      {"2026-03-02 08:00:00\r", k20260302 + 28800},
      {" 2026-03-02 08:00:00", k20260302 + 28800},
      {"2026-03-02T08:00:00", std::nullopt},
      {"2026-03-02 \xB0\xA1", std::nullopt},
      {"\xB0\xA1", std::nullopt},
      {"2026-03-02 08:0\xB0\xA1", std::nullopt},
      {"2026-03-02 08:00:00\0"s, std::nullopt},
      {"", std::nullopt},
      {" ", std::nullopt},
      {longLabel, std::nullopt},
      {"0000-01-01 00:00:00", -719528 * kDay},  // the first stamp the fixed form packs
      {"9999-12-31 23:59:59", 253402300799},
      {"1969-12-31 23:59:59", -1},
  };
  LabelArray whole, split;
  for (const auto& c : cases) {
    whole.push_back(c.label);
    const std::size_t blank = c.label.find(' ');
    if (blank == std::string::npos) split.push_back(c.label);
    else split.push_back(std::string_view(c.label).substr(0, blank), std::string_view(c.label).substr(blank + 1));
  }
  ASSERT_EQ(whole.size(), std::size(cases));
  ASSERT_EQ(split.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string& label = cases[i].label;
    EXPECT_EQ(std::string(whole[i]), label) << i;
    EXPECT_EQ(std::string(split[i]), label) << i;
    EXPECT_EQ(whole.Seconds(i), cases[i].seconds) << label;
    EXPECT_EQ(split.Seconds(i), cases[i].seconds) << label;
  }
}

// Appending ranges and cutting back, over labels kept as numbers and as text,
// against a plain list of strings.
TEST(LabelArray, AppendAndTruncateKeepMixedLabels) {
  const std::vector<std::string> source = {"2026-03-02 08:00:00", "odd 1",  "2026-03-02 08:00:10",
                                           std::string(200, 'L'), "",       "2026/03/02 08:00:20",
                                           "2026-3-2 8:00:30",   "odd 2",  "2026.03.02 08:00:40"};
  LabelArray from;
  for (const std::string& l : source) from.push_back(l);
  const std::vector<std::string> start = {"text first", "2026-03-01 23:59:59"};
  for (std::size_t first = 0; first < source.size(); ++first) {
    for (std::size_t last = first; last < source.size(); ++last) {
      LabelArray labels;
      std::vector<std::string> expected = start;
      for (const std::string& l : start) labels.push_back(l);
      labels.append(from, first, last);
      expected.insert(expected.end(), source.begin() + std::ptrdiff_t(first), source.begin() + std::ptrdiff_t(last) + 1);
      const std::string at = std::to_string(first) + ".." + std::to_string(last);
      ASSERT_EQ(labels.size(), expected.size()) << at;
      for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(std::string(labels[i]), expected[i]) << at;
      // Cut back to each length, then grow again: what was cut is gone.
      for (std::size_t keep = 0; keep <= expected.size(); ++keep) {
        LabelArray cut = labels;
        cut.truncate(keep);
        cut.push_back("after");
        cut.append(from, 1, 1);
        ASSERT_EQ(cut.size(), keep + 2) << at << " keep " << keep;
        for (std::size_t i = 0; i < keep; ++i) EXPECT_EQ(std::string(cut[i]), expected[i]) << at << " keep " << keep;
        EXPECT_EQ(std::string(cut[keep]), "after") << at << " keep " << keep;
        EXPECT_EQ(std::string(cut[keep + 1]), "odd 1") << at << " keep " << keep;
      }
    }
  }
}

// Each line of a sample log, split plainly at CR LF and TAB: the label of
// every record is its date field, a blank and its time field.
TEST(LabelArray, SampleLogsReadBackTheirDatesAndTimes) {
  const std::filesystem::path folder = std::filesystem::path(QX770_SOURCE_DIR) / "samples";
  int logs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> expected;
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t end = std::min(bytes.find("\r\n", at), bytes.size());
      std::vector<std::string> fields;
      for (std::size_t f = at;;) {
        const std::size_t tab = bytes.find('\t', f);
        fields.push_back(bytes.substr(f, std::min(tab, end) - f));
        if (tab >= end) break;
        f = tab + 1;
      }
      if (fields.size() >= 9) expected.push_back(fields[1] + " " + fields[2]);
      at = end + 2;
    }
    TrendDataSet set;
    ASSERT_TRUE(ReadLogFile(entry.path(), set).ok) << entry.path();
    ASSERT_EQ(set.Count(), expected.size()) << entry.path();
    ASSERT_GT(set.Count(), 0u);
    for (std::size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(std::string(set.Labels[i]), expected[i]) << entry.path() << " record " << i;
    }
    ++logs;
  }
  EXPECT_GT(logs, 0);
}

}  // namespace
}  // namespace qx770
