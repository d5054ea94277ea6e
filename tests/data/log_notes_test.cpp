// Notes beside a log: reading and writing the notes file, and the records a
// note belongs to.
#include <gtest/gtest.h>

#include "data/LogNotes.h"
#include "data/TrendDataSet.h"

namespace qx770 {
namespace {

NotesLine Note(const char* start, const char* end, bool excused, const char* text) {
  return {LogNote{start, end, excused, text}, {}, false};
}
NotesLine Kept(const char* line) { return {std::nullopt, line, false}; }
NotesLine Bad(const char* line) { return {std::nullopt, line, true}; }

TEST(ParseNotes, EachKindOfLine) {
  const struct {
    const char* line;
    NotesLine read;
  } cases[] = {
      {"2026-03-29 07:39:00\t\t\tdoor opened", Note("2026-03-29 07:39:00", "", false, "door opened")},
      {"2026-03-29 07:39:00\t2026-03-29 08:00:00\t\tdefrost",
       Note("2026-03-29 07:39:00", "2026-03-29 08:00:00", false, "defrost")},
      {"2026-03-29 07:39:00\t2026-03-29 08:00:00\texcused\tdoor open, samples out",
       Note("2026-03-29 07:39:00", "2026-03-29 08:00:00", true, "door open, samples out")},
      // the text is the rest of the line, a tab in it included; it may be empty
      {"2026-03-29 07:39:00\t\t\ta\tb", Note("2026-03-29 07:39:00", "", false, "a\tb")},
      {"2026-03-29 07:39:00\t\t\t", Note("2026-03-29 07:39:00", "", false, "")},
      // any time LabelTime reads, kept as written
      {"2026/3/29 7:39\t\t\tloose", Note("2026/3/29 7:39", "", false, "loose")},
      {"2026-03-29 07:39:00\t2026-03-29 07:39:00\texcused\tzero length",
       Note("2026-03-29 07:39:00", "2026-03-29 07:39:00", true, "zero length")},
      {"# a comment\twith a tab", Kept("# a comment\twith a tab")},
      {"#", Kept("#")},
      {"", Kept("")},
      {"  \t ", Kept("  \t ")},
      {"2026-03-29 08:00:00\t2026-03-29 07:39:00\t\tend before start",
       Bad("2026-03-29 08:00:00\t2026-03-29 07:39:00\t\tend before start")},
      {"2026-03-29 07:39:00\t\texcused\ta moment cannot be excused",
       Bad("2026-03-29 07:39:00\t\texcused\ta moment cannot be excused")},
      {"2026-03-29 07:39:00\t2026-03-29 08:00:00\tEXCUSED\tunknown flag",
       Bad("2026-03-29 07:39:00\t2026-03-29 08:00:00\tEXCUSED\tunknown flag")},
      {"2026-02-30 07:39:00\t\t\tno such day", Bad("2026-02-30 07:39:00\t\t\tno such day")},
      {"2026-03-29 07:39:00\tsoon\t\tend not a time", Bad("2026-03-29 07:39:00\tsoon\t\tend not a time")},
      {"2026-03-29 07:39:00\t\tthree fields", Bad("2026-03-29 07:39:00\t\tthree fields")},
      {"door opened", Bad("door opened")},
      {" # not at the start", Bad(" # not at the start")},
  };
  for (const auto& c : cases) {
    for (const char* ending : {"\n", "\r\n", ""}) {
      if (!*c.line && !*ending) continue;  // no bytes at all: no line
      const NotesFile file = ParseNotes(std::string(c.line) + ending);
      ASSERT_EQ(file.lines.size(), 1u) << c.line;
      EXPECT_EQ(file.lines[0], c.read) << c.line << " ending "
                                       << (ending[0] == '\r' ? "CR LF"
                                           : ending[0]       ? "LF"
                                                             : "none");
      EXPECT_EQ(file.crlf, ending[0] == '\r') << c.line;
    }
  }
}

TEST(ParseNotes, DropsABomAndNumbersTheBadLines) {
  const NotesFile file = ParseNotes("\xEF\xBB\xBF# notes\r\nbad one\r\n\r\n2026-03-29 07:39:00\t\t\tok\r\nbad two\r\n");
  EXPECT_TRUE(file.crlf);
  EXPECT_EQ(file.lines[0], Kept("# notes"));
  EXPECT_EQ(file.BadLineNumbers(), (std::vector<std::size_t>{2, 5}));
  EXPECT_EQ(file.Notes(), (std::vector<LogNote>{{"2026-03-29 07:39:00", "", false, "ok"}}));
  EXPECT_TRUE(ParseNotes("").lines.empty());
  EXPECT_TRUE(ParseNotes("\xEF\xBB\xBF").lines.empty());
}

// Whatever the program did not understand comes back byte for byte, in its
// place, after the notes around it were changed.
TEST(WriteNotes, KeepsEveryLineItDidNotUnderstand) {
  for (const std::string eol : {"\n", "\r\n"}) {
    const std::string kept1 = "# written by the sequencer" + eol + "  \t" + eol;
    const std::string bad = "2026-03-29 9:00\tnever\t\tbad end \xC3\xA9" + eol + "garbage\t\t\t\t" + eol;
    const std::string first = "2026-03-29 07:39:00\t\t\tfirst" + eol;
    const std::string second = "2026-03-29 08:00:00\t2026-03-29 08:30:00\texcused\tsecond" + eol;
    NotesFile file = ParseNotes(kept1 + first + bad + second + "#end" + eol);
    EXPECT_EQ(WriteNotes(file), kept1 + first + bad + second + "#end" + eol);

    file.Replace(1, {"2026-03-29 08:00:00", "2026-03-29 08:45:00", false, "second,\tedited\r\nhere"});
    file.Remove(0);
    file.Add({"2026-03-29 10:00:00", "", false, "third"});
    EXPECT_EQ(WriteNotes(file), kept1 + bad + "2026-03-29 08:00:00\t2026-03-29 08:45:00\t\tsecond, edited  here" + eol +
                                    "#end" + eol + "2026-03-29 10:00:00\t\t\tthird" + eol);
    EXPECT_EQ(ParseNotes(WriteNotes(file)).BadLineNumbers(), (std::vector<std::size_t>{3, 4}));
  }
}

// Records every 10 minutes from 08:00; a record without a time at 3; a
// joined set's second log from record 6 at 12:00 (a gap of 2 h 10 min).
TrendDataSet Records() {
  TrendDataSet data;
  for (const char* label :
       {"2026-03-29 08:00:00", "2026-03-29 08:10:00", "2026-03-29 08:20:00", "no time", "2026-03-29 08:40:00",
        "2026-03-29 08:50:00", "2026-03-29 11:00:00", "2026-03-29 11:10:00", "2026-03-29 11:20:00"})
    data.Labels.push_back(label);
  for (int s = 0; s < kSeriesCount; ++s) data.Series(s).assign(data.Count(), 20.0);
  data.Parts = {{"RUN1.DAT", 0}, {"RUN2.DAT", 6}};
  return data;
}

TEST(NoteRecords, RecordsInsideTheNote) {
  const TrendDataSet data = Records();
  const struct {
    const char* start;
    const char* end;
    std::optional<RecordRun> records;
  } cases[] = {
      {"2026-03-29 08:10:00", "", RecordRun{1, 1}},  // a moment on a record
      {"2026-03-29 08:00:00", "", RecordRun{0, 0}},  // the first record
      {"2026-03-29 11:20:00", "", RecordRun{8, 8}},  // the last record
      {"2026-03-29 08:05:00", "", RecordRun{1, 1}},  // between records: the next one
      {"2026-03-29 08:25:00", "", RecordRun{4, 4}},  // past the record without a time
      {"2026-03-29 07:59:59", "", std::nullopt},     // before the log
      {"2026-03-29 11:20:01", "", std::nullopt},     // after the log
      {"2026-03-29 09:30:00", "", RecordRun{6, 6}},  // in the joined set's gap: the second log's first record
      {"2026/3/29 8:10", "", RecordRun{1, 1}},       // written loosely
      {"soon", "", std::nullopt},
      {"2026-03-29 08:10:00", "2026-03-29 08:40:00", RecordRun{1, 4}},
      {"2026-03-29 08:05:00", "2026-03-29 08:45:00", RecordRun{1, 4}},
      {"2026-03-29 08:11:00", "2026-03-29 08:19:00", std::nullopt},     // between two records
      {"2026-03-29 07:00:00", "2026-03-29 08:15:00", RecordRun{0, 1}},  // begins before the log
      {"2026-03-29 11:15:00", "2026-03-29 13:00:00", RecordRun{8, 8}},  // ends after it
      {"2026-03-29 06:00:00", "2026-03-29 07:00:00", std::nullopt},     // wholly before it
      {"2026-03-29 08:50:00", "2026-03-29 11:00:00", RecordRun{5, 6}},  // across the joined boundary
      {"2026-03-29 09:00:00", "2026-03-29 10:00:00", std::nullopt},     // inside the gap
      {"2026-03-29 08:40:00", "2026-03-29 08:10:00", std::nullopt},     // end before start
      {"2026-03-29 08:10:00", "later", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NoteRecords({c.start, c.end, false, "x"}, data), c.records) << c.start << " .. " << c.end;
  EXPECT_EQ(NoteRecords({"2026-03-29 08:10:00", "", false, "x"}, TrendDataSet{}), std::nullopt);
}

TEST(ExcusedRecords, OnlyExcusedStretchesMergedInOrder) {
  const TrendDataSet data = Records();
  const std::vector<LogNote> notes = {
      {"2026-03-29 11:10:00", "2026-03-29 11:20:00", true, "late"},
      {"2026-03-29 08:00:00", "2026-03-29 08:10:00", true, "a"},
      {"2026-03-29 08:20:00", "2026-03-29 08:40:00", true, "touches a"},  // records 2..4, next to 0..1
      {"2026-03-29 08:30:00", "2026-03-29 08:50:00", true, "overlaps"},   // 4..5
      {"2026-03-29 11:00:00", "2026-03-29 11:05:00", false, "not excused"},
      {"2026-03-29 11:00:00", "", true, "a moment is never excused"},
      {"2026-03-29 09:00:00", "2026-03-29 10:00:00", true, "no records"},
  };
  EXPECT_EQ(ExcusedRecords(notes, data), (std::vector<RecordRun>{{0, 5}, {7, 8}}));
}

TEST(NotesFileName, BesideTheLog) { EXPECT_EQ(NotesFileName("RUN1.DAT"), "RUN1.DAT.notes"); }

}  // namespace
}  // namespace qx770
