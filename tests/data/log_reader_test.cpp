/*
 * Feeds made-up log text to the line splitter, the buffer parser and the file reader and compares
 * what lands in the data set with values worked out by hand or with another route to the same
 * result. Line and Log build plain records, MixedLog varies the line ends, and LogWithLineEndAt
 * puts one line end at a chosen byte. The single-threaded buffer parse is the reference: parallel
 * parses and files read in pieces must give the same rows and counts. Dump turns a set into rows
 * for those comparisons, and the file tests write their input to a temporary folder first.
 */
#include "data/LogReader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "TempDir.h"
#include "support/SampleData.h"

namespace {

using qx770::LogReadResult;
using qx770::TrendDataSet;

// Every array of a data set, for comparing two sets as a whole.
std::vector<std::string> Dump(const TrendDataSet& set) {
  // Equal lengths are checked before the rows are built, since a label or value missing from one
  // array would shift the records after it. These checks do not stop the test, so the rows are
  // still returned and compared.
  EXPECT_EQ(set.Labels.size(), set.TempSv.size());
  for (int s = 0; s < qx770::kSeriesCount; ++s) EXPECT_EQ(set.Series(s).size(), set.Count());
  return qx770::test::Rows(set);
}

// The seconds have two digits only for n from 0 to 59: 7 gives 08:00:07, but 61 would give
// 08:00:1. Log and MixedLog therefore pass i % 60, and their time stamps repeat after 60 records.
std::string Line(int n, const std::string& values = "1\t2\t3\t4\t5\t6") {
  return std::to_string(n) + "\t2026-03-02\t08:00:" + (n < 10 ? "0" : "") + std::to_string(n % 60) + "\t" + values;
}

std::string Log(int lines) {
  std::string bytes;
  for (int i = 0; i < lines; ++i) bytes += Line(i % 60) + "\r\n";
  return bytes;
}

// Copies each view into a string of its own, so the result can be compared with the expected list
// as a whole.
std::vector<std::string> LinesOf(std::string_view bytes) {
  std::vector<std::string> lines;
  qx770::ForEachLogLine(bytes, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

// A line end at the end of the bytes opens no further line, and bytes after the last line end
// still form one. In "a\r\r\nb" the first CR ends "a" and the CR LF after it ends an empty line.
TEST(ForEachLogLine, EndsLinesAtCrLfOrLoneCrAndKeepsLoneLf) {
  const struct {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\nb\r\nc", {"a\nb", "c"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"\n", {"\n"}},
      {"\r\n", {""}},
      {"a\n\r\n\n", {"a\n", "\n"}},
      {"last", {"last"}},
  };
  for (const auto& c : cases) EXPECT_EQ(LinesOf(c.bytes), c.lines) << c.bytes;
}

// A value is read from the start of its field as far as it makes sense: "1,5" gives 1, "7E1 C"
// gives 70 and "&H10" gives 16. The lone LF is passed over inside a number, so "2\n3" gives 23.
TEST(ParseLogBuffer, ReadsLabelAndSixValuesFromEachLine) {
  TrendDataSet set;
  const LogReadResult r = qx770::ParseLogBuffer(
      "17\t2006-09-04\t13:13:28\t25.3\t24.9\t37.5\t60.0\t58.9\t42.1\r\n"
      "ignored\td\tt\t\t\t\t\t\t\r\n"                                // empty value fields: missing readings
      "x\td\tt\t-4.5 %\t1,5\t12abc\t7E1 C\t&H10\t.5\textra\tmore\r\n"  // trailing text, fields past the ninth
      "1\td\tt\t1\t2\n3\t4\t5\t6\t7",                                // a lone LF inside a field, no final line end
      set);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.records, 4u);
  EXPECT_EQ(r.skipped, 0u);
  // Just the six empty fields of the second line count as unreadable; a number with text behind it
  // does not.
  EXPECT_EQ(r.unreadable, 6u);
  ASSERT_EQ(set.Count(), 4u);
  EXPECT_EQ(set.Labels[0], "2006-09-04 13:13:28");
  EXPECT_EQ(set.Labels[1], "d t");
  const double none = std::numeric_limits<double>::quiet_NaN();
  const std::vector<std::vector<double>> expected = {{25.3, 24.9, 37.5, 60.0, 58.9, 42.1},
                                                     {none, none, none, none, none, none},
                                                     {-4.5, 1, 12, 70, 16, 0.5},
                                                     {1, 23, 4, 5, 6, 7}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    for (int s = 0; s < qx770::kSeriesCount; ++s) {
      // NaN is unequal to itself, so a missing reading has to be tested with isnan.
      if (std::isnan(expected[i][s])) EXPECT_TRUE(std::isnan(set.Series(s)[i])) << i << "/" << s;
      else EXPECT_DOUBLE_EQ(set.Series(s)[i], expected[i][s]) << i << "/" << s;
    }
  }
}

// The blank line, the eight-field line and "power fail" are the three skipped. Eight tabs alone
// make nine empty fields, which is a record; its label is just the space between an empty date and
// an empty time.
TEST(ParseLogBuffer, SkipsAndCountsLinesWithFewerThanNineFields) {
  TrendDataSet set;
  const LogReadResult r = qx770::ParseLogBuffer(
      Line(1) + "\r\n\r\n" + "1\t2\t3\t4\t5\t6\t7\t8\r\n" + "power fail\r\n" + Line(2) + "\r\n" + "\t\t\t\t\t\t\t\t", set);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.records, 3u);
  EXPECT_EQ(r.skipped, 3u);
  ASSERT_EQ(set.Count(), 3u);
  EXPECT_EQ(set.Labels[2], " ");
}

TEST(ParseLogBuffer, SurvivesOddBytesAndOddShapes) {
  const char raw[] = "1\t2026\0-03\t\xff\xfe\t1\0" "9\t2\t3\t4\t5\t6";
  // The length is given so that the NUL bytes inside stay in the string; minus one drops the
  // literal's own terminator.
  const std::string nul(raw, sizeof raw - 1);
  std::string wideLine = "1\td\tt";
  for (int i = 0; i < 1000; ++i) wideLine.append("\t").append(std::to_string(i));
  const std::string longField(1 << 20, '7');
  TrendDataSet set;
  const LogReadResult r = qx770::ParseLogBuffer(nul + "\r\n" + wideLine + "\r\n" + "1\t" + longField + "\tt\t" +
                                                    longField + "\t2\t3\t4\t5\t6\r\n" + std::string(300000, 'x'),
                                                set);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(set.Count(), 3u);
  EXPECT_EQ(r.skipped, 1u);
  EXPECT_EQ(set.Labels[0], std::string_view("2026\0-03 \xff\xfe", 11));
  // The number ends at the NUL: "1\0" followed by 9 reads as 1, not 19.
  EXPECT_EQ(set.TempSv[0], 1);
  EXPECT_EQ(set.TempPv[1], 1);
  EXPECT_EQ(set.HumiMv[1], 5);
  EXPECT_EQ(set.Labels[2].size(), longField.size() + 2);
  // A million sevens overflow a double and are kept as infinity, while the same text in the label
  // is stored in full.
  EXPECT_EQ(set.TempSv[2], INFINITY);
}

// Lines with every kind of line end, blank and short lines between them.
std::string MixedLog(int lines) {
  // The fourth ending leaves a lone LF in the last field; the fifth adds a blank line, which
  // counts as skipped.
  const char* ends[] = {"\r\n", "\r", "\r\n", "\n\r\n", "\r\r\n"};
  std::string bytes;
  for (int i = 0; i < lines; ++i) bytes += Line(i % 60, std::to_string(i) + "\t-1.5\t2\t3E1\t4\t5") + ends[i % 5];
  return bytes;
}

TEST(ParseLogBuffer, ThreadCountDoesNotChangeTheResult) {
  std::vector<std::string> inputs = {"", "\r\n", "x\r\n", "\r\n\r\n", "\n", "\r", Line(1) + "\r\n", Line(1) + "\r"};
  for (int pad = 0; pad < 24; ++pad) {  // moves every split point across CR, LF and CR LF
    inputs.push_back(std::string(pad, 'p') + "\r\n" + MixedLog(40 + pad));
  }
  for (const std::string& bytes : inputs) {
    TrendDataSet serial;
    const LogReadResult one = qx770::ParseLogBuffer(bytes, serial, 1);
    for (unsigned threads : {2u, 3u, 7u}) {
      TrendDataSet parallel;
      const LogReadResult many = qx770::ParseLogBuffer(bytes, parallel, threads);
      EXPECT_EQ(many.records, one.records);
      EXPECT_EQ(many.skipped, one.skipped) << bytes.size() << "/" << threads;
      EXPECT_EQ(Dump(parallel), Dump(serial)) << bytes.size() << "/" << threads;
    }
  }
}

// The second parse is the shorter one, so records left over from the first would show up as more
// than 10 rows.
TEST(ParseLogBuffer, ReplacesEverythingTheSetHeld) {
  TrendDataSet set;
  qx770::ParseLogBuffer(Log(1000), set);
  qx770::ParseLogBuffer(Log(10), set);
  EXPECT_EQ(Dump(set).size(), 10u);
}

class ReadLogFileTest : public TempDirTest {};

TEST_F(ReadLogFileTest, LongFileThenShortFileLeavesOnlyTheShortOne) {
  TrendDataSet set;
  ASSERT_TRUE(qx770::ReadLogFile(WriteFile("LONG.DAT", Log(1000)), set).ok);
  EXPECT_EQ(set.Count(), 1000u);
  const LogReadResult r = qx770::ReadLogFile(WriteFile("SHORT.DAT", Log(10)), set);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.records, 10u);
  EXPECT_EQ(Dump(set).size(), 10u);
}

// Having no records is not a failure: ok stays true, unlike for a file that cannot be opened or
// read.
TEST_F(ReadLogFileTest, EmptyFileAndFileOfShortLinesReadAsNoRecords) {
  for (const std::string bytes : {"", "\r\n\r\n", "a\tb\r\nshort"}) {
    TrendDataSet set;
    const LogReadResult r = qx770::ReadLogFile(WriteFile("E.DAT", bytes), set);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.records, 0u);
    EXPECT_TRUE(set.Empty());
  }
}

TEST_F(ReadLogFileTest, MissingFileOrFolderFailsWithTheSystemReasonAndKeepsTheData) {
  TrendDataSet set;
  qx770::ParseLogBuffer(Log(5), set);
  const struct {
    std::string path;
    int error;
  } cases[] = {{PathOf("NONE.DAT"), ENOENT}, {dir_.string(), EISDIR}};
  // Both failures run against the same set, so the five records must survive one after the other.
  for (const auto& c : cases) {
    const LogReadResult r = qx770::ReadLogFile(c.path, set);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, std::strerror(c.error));
    EXPECT_EQ(set.Count(), 5u);
  }
}

// The reader takes the file in pieces of 8 MiB; a line end may straddle two.
constexpr std::size_t kPiece = std::size_t{8} << 20;

// A log whose first line is padded so that `lineEnd` starts at byte `at`,
// followed by `rest`.
std::string LogWithLineEndAt(std::size_t at, const std::string& lineEnd, const std::string& rest) {
  // The tab opens a tenth field for the padding, leaving the label and six values as they were.
  // `at` must not be less than the length so far, or the unsigned subtraction wraps round.
  std::string bytes = Line(1) + "\t";
  bytes += std::string(at - bytes.size(), 'x') + lineEnd;
  return bytes + rest;
}

TEST_F(ReadLogFileTest, ReadsTheSameAsTheBufferParserAcrossPieceBoundaries) {
  const std::string more = MixedLog(50);
  const struct {
    std::size_t at;
    std::string lineEnd, rest;
  } cases[] = {{kPiece - 1, "\r\n", more}, {kPiece - 1, "\r\n", ""}, {kPiece - 1, "\r", more},
               {kPiece - 2, "\r\n", more},  {kPiece - 1, "\r\r\n", more}, {kPiece, "\r\n", more},
               {3 * kPiece, "\r\n", more}};  // the last: one line longer than a piece
  // With CR LF at kPiece - 1 the CR is the last byte of one piece and the LF the first of the
  // next; taking them for two line ends would raise the skipped count by one. At kPiece - 2 the
  // pair just fills the piece, and at kPiece it opens the next.
  for (const auto& c : cases) {
    const std::string bytes = LogWithLineEndAt(c.at, c.lineEnd, c.rest);
    TrendDataSet fromFile, fromBuffer;
    const LogReadResult r = qx770::ReadLogFile(WriteFile("BIG.DAT", bytes), fromFile);
    const LogReadResult b = qx770::ParseLogBuffer(bytes, fromBuffer, 1);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.records, b.records);
    EXPECT_EQ(r.skipped, b.skipped);
    EXPECT_EQ(Dump(fromFile), Dump(fromBuffer)) << c.at;
  }
}

// A shown log is usually still growing: appending an eighth more records to
// what was read (one piece, or many) must not move any array, as a move
// copies the whole set while the user waits.
TEST_F(ReadLogFileTest, LeavesRoomToAppendAnEighthMoreWithoutMovingTheArrays) {
  // At about 36 bytes a line, 1000 lines fit in one piece and 300,000, some 10.7 MB, need two.
  for (int lines : {1000, 300'000}) {
    TrendDataSet set;
    ASSERT_TRUE(qx770::ReadLogFile(WriteFile("GROWING.DAT", Log(lines)), set).ok);
    // The addresses are taken after the read and again after the append; an array that had to grow
    // would normally have a new one.
    std::vector<const void*> before;
    for (int s = 0; s < qx770::kSeriesCount; ++s) before.push_back(set.Series(s).data());
    for (const auto& [data, bytes] : set.Labels.Buffers()) before.push_back(data);
    TrendDataSet more;
    ASSERT_TRUE(qx770::ParseLogBuffer(Log(lines / 8), more, 1).ok);
    set.Append(more);
    std::vector<const void*> after;
    for (int s = 0; s < qx770::kSeriesCount; ++s) after.push_back(set.Series(s).data());
    for (const auto& [data, bytes] : set.Labels.Buffers()) after.push_back(data);
    EXPECT_EQ(after, before) << lines << " lines";
    EXPECT_EQ(set.Count(), std::size_t(lines + lines / 8));
  }
}

TEST_F(ReadLogFileTest, ReadsALongFileWithoutAnyLineEnd) {
  // The text spans three pieces with no line end in any, so the unfinished line must be carried
  // along and read as a record at the end of the file.
  const std::string bytes = Line(1) + "\t" + std::string(kPiece * 2 + 5, 'y');
  TrendDataSet set;
  const LogReadResult r = qx770::ReadLogFile(WriteFile("ONE.DAT", bytes), set);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(set.Count(), 1u);
}

TEST_F(ReadLogFileTest, ReportsProgressUpToTheWholeFile) {
  const std::string bytes = MixedLog(200000);
  std::vector<std::pair<std::size_t, std::size_t>> calls;
  TrendDataSet set;
  ASSERT_TRUE(qx770::ReadLogFile(WriteFile("P.DAT", bytes), set,
                                 [&](std::size_t done, std::size_t total) { calls.emplace_back(done, total); })
                  .ok);
  // Stops the test here if there were too few calls, as front and back need a non-empty list.
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls.front().first, 0u);
  EXPECT_EQ(calls.back(), std::make_pair(bytes.size(), bytes.size()));
  // Equal neighbours are allowed: progress may stand still but not go back.
  for (std::size_t i = 1; i < calls.size(); ++i) EXPECT_GE(calls[i].first, calls[i - 1].first);
}

}  // namespace
