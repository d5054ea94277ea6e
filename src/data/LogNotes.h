#pragma once
// Notes on a log: a moment or a stretch of its time with a line of text
// ("door opened to look at the samples"), kept in a plain UTF-8 text file
// beside the log, named as the log's file name plus ".notes" (RUN1.DAT.notes),
// so that they travel with the log and a test sequencer or an editor can
// write them while the test runs.
//
// The file: one note a line, four fields separated by tabs:
//   start <TAB> end <TAB> flags <TAB> text
// - start, end: times as the log's labels show them, a date, a blank and a
//   time ("2026-03-29 07:39:00"); any text LabelTime reads is taken. end is
//   empty for a moment. A stretch whose end comes before its start is a bad
//   line.
// - flags: empty, or "excused": the stretch is left out of the tolerance
//   figures and the verdict (a moment cannot be excused: a bad line).
// - text: the rest of the line (a tab in it is kept as part of the text).
// Lines end in CR LF or LF; a line starting with '#' is a comment, an empty
// (or all-blank) line is kept as it is. Any other line that is not a note is
// bad: it is named (by its line number) and kept exactly as it was, in its
// place, whenever the program writes the file. Nothing of a file the program
// did not understand is ever lost.
//
// Records. A note belongs to the records whose times lie inside it: from the
// first record at or after start to the last record at or before end. A
// moment belongs to the first record at or after it (within the log's
// times); a note outside the log's times, or a stretch between two records,
// belongs to no record.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/ToleranceRule.h"

namespace qx770 {

class TimeLine;
struct TrendDataSet;

struct LogNote {
  std::string start;  // as written: a label's text
  std::string end;    // empty for a moment
  bool excused = false;
  std::string text;
  bool IsStretch() const { return !end.empty(); }
  bool operator==(const LogNote&) const = default;
};

// One line of a notes file as read: a note, or a line kept as it is
// (comment, blank, bad).
struct NotesLine {
  std::optional<LogNote> note;
  std::string kept;  // the line as it was, without its line ending, when note is empty
  bool bad = false;  // a line that is neither a note, a comment nor blank
  bool operator==(const NotesLine&) const = default;
};

struct NotesFile {
  std::vector<NotesLine> lines;  // in file order
  bool crlf = false;             // the file's lines end in CR LF (written back the same way)

  std::vector<LogNote> Notes() const;             // the notes, in file order
  std::vector<std::size_t> BadLineNumbers() const;  // 1-based
  // Adds a note after the last line; replaces or removes the index-th note
  // (index into Notes()); kept lines stay where they are.
  void Add(const LogNote& note);
  void Replace(std::size_t index, const LogNote& note);
  void Remove(std::size_t index);
  bool operator==(const NotesFile&) const = default;
};

// The notes file's name for a log file name: "RUN1.DAT" -> "RUN1.DAT.notes".
std::string NotesFileName(std::string_view logFileName);

// Reads a notes file's bytes (UTF-8, a BOM at the start is dropped).
NotesFile ParseNotes(std::string_view content);
// The file's bytes: every line as it was read (notes rewritten from their
// fields, tabs and line breaks in a note's text turned into blanks), each
// ending in the file's line ending.
std::string WriteNotes(const NotesFile& file);

// The records of a note (see above); nothing when it belongs to none or a
// time does not read.
std::optional<RecordRun> NoteRecords(const LogNote& note, const TrendDataSet& data);

// The records of the excused stretches among notes, merged and in order.
std::vector<RecordRun> ExcusedRecords(const std::vector<LogNote>& notes, const TrendDataSet& data);

}  // namespace qx770
