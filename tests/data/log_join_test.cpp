// Several logs joined into one set, checked against a reference built here
// from the files' lines with a plain split.
#include "data/LogJoin.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "TempDir.h"
#include "support/LogNumbers.h"
#include "support/SampleData.h"

namespace {

using qx770::JoinResult;
using qx770::SetPart;
using qx770::TrendDataSet;
using qx770::test::Fixed;
using qx770::test::Number;
using qx770::test::Rows;

// A record line `seconds` after 2026-03-02 00:00:00.
std::string Line(int no, int seconds, double value) {
  // The six values are written with 1, 2, 0, 0, 1 and 0 decimals, which the first test expects
  // back in Decimals. Seconds past a day roll the date on: 90061 becomes 2026-03-03 01:01:01.
  char buf[160];
  std::snprintf(buf, sizeof buf, "%d\t2026-03-%02d\t%02d:%02d:%02d\t%s\t%s\t%d\t%d\t%s\t%d\r\n", no,
                2 + seconds / 86400, seconds / 3600 % 24, seconds / 60 % 60, seconds % 60, Fixed(value, 1).c_str(),
                Fixed(value + 0.25, 2).c_str(), no % 100, 50 + no % 9, Fixed(value / 2, 1).c_str(), no % 50);
  return buf;
}

// count records every `step` seconds from `start` (seconds after midnight).
std::string Log(int count, int start, int step, double base = 20) {
  std::string text;
  // Numbering restarts at 1 on each call and the values repeat every seven records, so neither
  // tells where a record lies in a joined set; the time stamps do.
  for (int i = 0; i < count; ++i) text += Line(i + 1, start + i * step, base + i % 7);
  return text;
}

// The reference: the records of text by a plain split (CR LF lines, TAB
// fields, at least nine of them), as "<date> <time>|v1|...|v6".
std::vector<std::string> SplitRecords(const std::string& text) {
  std::vector<std::string> rows;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    // A last line without a line end runs to the end of the text; start then lands past the size
    // and the loop stops.
    if (end == std::string::npos) end = text.size();
    std::vector<std::string> fields;
    std::stringstream line(text.substr(start, end - start));
    for (std::string f; std::getline(line, f, '\t');) fields.push_back(f);
    // Nine fields are the number, the date, the time and six values.
    if (fields.size() >= 9) {
      std::string row = fields[1];
      row.append(" ").append(fields[2]);
      // Values are compared as numbers, not as the text in the file.
      for (int f = 3; f < 9; ++f) row.append("|").append(std::to_string(Number(fields[f])));
      rows.push_back(row);
    }
    start = end + 2;
  }
  return rows;
}

// Joins files of the temporary folder into one set that outlives the call, so a test can join
// again and see what the second call did to the first result.
class LogJoinTest : public TempDirTest {
 protected:
  // Passes the names on in the order given, as the overlap and sorting cases depend on it.
  JoinResult Join(const std::vector<std::string>& names) {
    std::vector<std::filesystem::path> paths;
    for (const std::string& n : names) paths.push_back(dir_ / n);
    return qx770::ReadJoinedLogs(paths, set);
  }
  TrendDataSet set;
};

TEST_F(LogJoinTest, TheSetIsTheFilesRecordsInTheOrderOfTheirFirstTimeStamps) {
  // Given in name order; by time the order is B, C, A. Short lines are
  // skipped; the last line of C has no line end.
  const std::string a = Log(40, 5 * 3600, 15);
  // Holds 30 records with a short line between them. The pause of nearly an hour before the last
  // five lies inside one log, so no gap is expected there.
  const std::string b = Log(25, 1 * 3600, 15) + "x\tshort\r\n" + Log(5, 2 * 3600, 15);
  std::string c = Log(30, 3 * 3600, 15);
  // Drops the final CR LF.
  c.resize(c.size() - 2);
  WriteFile("A.DAT", a), WriteFile("B.DAT", b), WriteFile("C.DAT", c);

  const JoinResult r = Join({"A.DAT", "B.DAT", "C.DAT"});
  ASSERT_TRUE(r.ok());
  std::vector<std::string> expected = SplitRecords(b);
  // The cast gives both pointers one type, without which the braced list would not compile.
  for (const std::string* text : {static_cast<const std::string*>(&c), &a})
    for (const std::string& row : SplitRecords(*text)) expected.push_back(row);
  EXPECT_EQ(Rows(set), expected);
  // B and C hold 30 records each, so the parts start at 0, 30 and 60.
  EXPECT_EQ(set.Parts, (std::vector<SetPart>{{"B.DAT", 0}, {"C.DAT", 30}, {"A.DAT", 60}}));
  EXPECT_EQ(r.records, 100u);
  EXPECT_EQ(r.skipped, 1u);
  EXPECT_TRUE(r.resorted);
  EXPECT_EQ(set.Decimals, (std::array<int, 6>{1, 2, 0, 0, 1, 0}));
  // The logs follow one another more than three intervals (45 s) apart.
  EXPECT_EQ(set.Gaps, (std::vector<std::size_t>{30, 60}));
}

TEST_F(LogJoinTest, AGapLiesWhereTheNextLogStartsMoreThanThreeIntervalsLater) {
  // Ten records a minute apart from 08:00; the next log starts `after`
  // seconds after the first one's last record (08:09:00).
  const struct {
    // The limit itself is no gap: with an interval of 60 s, 180 s passes and 181 s does not.
    int after;
    bool gap;
  } cases[] = {{60, false}, {180, false}, {181, true}, {3600, true}, {86400 * 2, true}};
  for (const auto& c : cases) {
    WriteFile("1.DAT", Log(10, 8 * 3600, 60));
    WriteFile("2.DAT", Log(10, 8 * 3600 + 9 * 60 + c.after, 60));
    const JoinResult r = Join({"1.DAT", "2.DAT"});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.interval, std::optional<std::int64_t>(60)) << c.after;
    EXPECT_EQ(set.Parts, (std::vector<SetPart>{{"1.DAT", 0}, {"2.DAT", 10}})) << c.after;
    EXPECT_EQ(set.Gaps, c.gap ? std::vector<std::size_t>{10} : std::vector<std::size_t>{}) << c.after;
    EXPECT_EQ(qx770::JoinNotes(r, set).find("gap") != std::string::npos, c.gap) << qx770::JoinNotes(r, set);
  }
  // The interval is the median: one long pause inside a log does not move it.
  std::string paused = Log(5, 8 * 3600, 60) + Log(5, 10 * 3600, 60);
  // The steps inside this log are eight of 60 s and one of 6960 s (08:04 to 10:00). Their mean is
  // about 827 s, so with a mean the 200 s before the next log would be no gap; with the median of
  // 60 s it is one.
  WriteFile("1.DAT", paused);
  WriteFile("2.DAT", Log(10, 10 * 3600 + 4 * 60 + 200, 60));
  ASSERT_TRUE(Join({"1.DAT", "2.DAT"}).ok());
  EXPECT_EQ(set.Gaps, std::vector<std::size_t>{10});
}

TEST_F(LogJoinTest, EachLogsOwnIntervalDecidesTheGapBeforeIt) {
  // Parts one after another: each starts `after` seconds after the last
  // record of the one before, with its own interval and count of records.
  struct Part {
    int count, step, after;
  };
  const struct {
    const char* what;
    std::vector<Part> parts;
    std::vector<std::size_t> gaps;  // first records of the parts after a gap
    const char* note;               // in the notes; "" for no gap
  } cases[] = {
      {"a 1 s log, then a 10 s log 10 s later", {{60, 1, 0}, {60, 10, 10}}, {}, ""},
      {"a 10 s log, then a 1 s log 10 s later", {{60, 10, 0}, {60, 1, 10}}, {60}, "gap of 00:00:10 before 2.DAT"},
      {"a 25 s hole between two 1 s logs, a 10 s log the majority",
       {{400, 10, 0}, {30, 1, 1}, {30, 1, 25}},
       {430},
       "gap of 00:00:25 before 3.DAT"},
      {"1 s logs 3 s apart, a 10 s log the majority", {{400, 10, 0}, {30, 1, 1}, {30, 1, 3}}, {}, ""},
      {"a 60 s log after a 1 s log, 3 minutes later", {{60, 1, 0}, {10, 60, 180}}, {}, ""},
      {"a one-record log takes the interval before it", {{60, 1, 0}, {1, 60, 5}}, {60}, "gap of 00:00:05 before 2.DAT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> names;
    int start = 8 * 3600, last = 0;
    for (std::size_t k = 0; k < c.parts.size(); ++k) {
      const Part& p = c.parts[k];
      start = k == 0 ? start : last + p.after;
      names.push_back(std::to_string(k + 1) + ".DAT");
      WriteFile(names.back(), Log(p.count, start, p.step));
      last = start + (p.count - 1) * p.step;
    }
    const JoinResult r = Join(names);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(set.Gaps, c.gaps);
    const std::string notes = qx770::JoinNotes(r, set);
    if (*c.note)
      EXPECT_NE(notes.find(c.note), std::string::npos) << notes;
    else
      EXPECT_EQ(notes.find("gap"), std::string::npos) << notes;
  }
}

TEST_F(LogJoinTest, BadInputIsJoinedAsFarAsItGoesAndSaidSo) {
  const std::string early = Log(10, 1 * 3600, 60), late = Log(10, 2 * 3600, 60);
  std::string untimed;
  // These lines have all nine fields, so they count as records, but their date and time cannot be
  // read. Such a log goes by its name among the sorted ones: B.DAT lands behind A.DAT, even when
  // C.DAT comes first by time.
  for (int i = 0; i < 4; ++i) untimed += std::to_string(i) + "\tday\tnight\t1\t2\t3\t4\t5\t6\r\n";
  // GONE.DAT is never written and DIR.DAT becomes a folder; their bytes are ignored. An empty note
  // means that the join must have nothing to report.
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes in the order given
    std::vector<SetPart> parts;
    const char* note;  // a part of the notes
  } cases[] = {
      {"overlap",
       {{"A.DAT", early}, {"B.DAT", early}},
       {{"A.DAT", 0}, {"B.DAT", 10}},
       "A.DAT and B.DAT overlap in time: overlap kept in file order"},
      {"out of order",
       {{"A.DAT", late}, {"B.DAT", early}},
       {{"B.DAT", 0}, {"A.DAT", 10}},
       "logs out of order: sorted by their first time stamps"},
      {"no usable times",
       {{"C.DAT", early}, {"B.DAT", untimed}, {"A.DAT", late}},
       {{"C.DAT", 0}, {"A.DAT", 10}, {"B.DAT", 20}},
       "B.DAT has no usable time stamps: placed by name"},
      {"untimed first by name",
       {{"B.DAT", early}, {"A.DAT", untimed}},
       {{"A.DAT", 0}, {"B.DAT", 4}},
       "A.DAT has no usable time stamps: placed by name"},
      {"deleted",
       {{"A.DAT", early}, {"GONE.DAT", ""}, {"C.DAT", late}},
       {{"A.DAT", 0}, {"C.DAT", 10}},
       "GONE.DAT could not be read (No such file or directory), the others are joined"},
      {"not a file", {{"A.DAT", early}, {"DIR.DAT", ""}}, {{"A.DAT", 0}}, "DIR.DAT could not be read (Is a directory)"},
      {"single", {{"A.DAT", early}}, {{"A.DAT", 0}}, ""},
  };
  for (const auto& c : cases) {
    // The cases reuse file names, so each starts from an empty folder.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::vector<std::string> names;
    std::string allBytes;
    for (const auto& [name, bytes] : c.files) {
      names.push_back(name);
      if (name == "DIR.DAT")
        std::filesystem::create_directory(dir_ / name);
      else if (name != "GONE.DAT")
        WriteFile(name, bytes);
    }
    const JoinResult r = Join(names);
    ASSERT_TRUE(r.ok()) << c.what;
    EXPECT_EQ(set.Parts, c.parts) << c.what;
    std::vector<std::string> expected;
    // The expected rows follow the expected parts, so a file in the wrong place fails here too,
    // not just in the part list.
    for (const SetPart& part : c.parts)
      for (const auto& [name, bytes] : c.files)
        if (name == part.name)
          for (const std::string& row : SplitRecords(bytes)) expected.push_back(row);
    EXPECT_EQ(Rows(set), expected) << c.what;
    const std::string notes = qx770::JoinNotes(r, set);
    if (*c.note == 0)
      EXPECT_EQ(notes, "") << c.what;
    else
      EXPECT_NE(notes.find(c.note), std::string::npos) << c.what << ": " << notes;
  }
}

TEST_F(LogJoinTest, NothingReadableLeavesTheSetAsItWas) {
  WriteFile("A.DAT", Log(3, 3600, 60));
  ASSERT_TRUE(Join({"A.DAT"}).ok());
  const JoinResult r = Join({"GONE.DAT", "ALSO_GONE.DAT"});
  EXPECT_FALSE(r.ok());
  // Each unreadable file is listed, while the three records of the earlier join stay.
  EXPECT_EQ(r.leftOut.size(), 2u);
  EXPECT_EQ(set.Count(), 3u);
}

TEST(SetParts, SliceAppendAndTruncateKeepThePartsAndGaps) {
  TrendDataSet set;
  for (int i = 0; i < 10; ++i) {
    set.Labels.push_back("2026-03-02", std::to_string(i));
    for (int s = 0; s < qx770::kSeriesCount; ++s) set.Series(s).push_back(i);
  }
  // A owns records 0 to 3, B 4 to 6 and C 7 to 9; the gap lies before record 7.
  set.Parts = {{"A", 0}, {"B", 4}, {"C", 7}};
  set.Gaps = {7};
  // Starts inside B, so B begins at 0 in the slice. C and its gap move from 7 to 7 - 5 = 2.
  const TrendDataSet middle = set.Slice(5, 8);
  EXPECT_EQ(middle.Parts, (std::vector<SetPart>{{"B", 0}, {"C", 2}}));
  EXPECT_EQ(middle.Gaps, std::vector<std::size_t>{2});
  const TrendDataSet inside = set.Slice(1, 3);
  EXPECT_EQ(inside.Parts, (std::vector<SetPart>{{"A", 0}}));
  EXPECT_TRUE(inside.Gaps.empty());
  EXPECT_TRUE(set.Slice(7, 9).Gaps.empty());  // the gap lies before the slice

  TrendDataSet grown = set;
  grown.Append(middle);  // records 10..13: B's from 10, C's from 12
  // Appended parts and gaps shift by the ten records already there. B and C are listed a second
  // time rather than merged with the earlier ones.
  EXPECT_EQ(grown.Parts, (std::vector<SetPart>{{"A", 0}, {"B", 4}, {"C", 7}, {"B", 10}, {"C", 12}}));
  EXPECT_EQ(grown.Gaps, (std::vector<std::size_t>{7, 12}));

  TrendDataSet cut = set;
  // C's start equals the new count, so the part stays with no records, and its gap stays too.
  cut.Truncate(7);  // C keeps its place for records appended next
  EXPECT_EQ(cut.Parts, set.Parts);
  EXPECT_EQ(cut.Gaps, set.Gaps);
  // Now 7 lies beyond the count of 5, so C and the gap go, while B keeps record 4.
  cut.Truncate(5);
  EXPECT_EQ(cut.Parts, (std::vector<SetPart>{{"A", 0}, {"B", 4}}));
  EXPECT_TRUE(cut.Gaps.empty());
}

}  // namespace
