/*
 * Parses a notes file into lines, writes it back, and maps notes to the records of a log.
 * ParseNotes sends each line through ReadLine, which makes it a note or keeps its text, and
 * WriteNotes walks the same list, so comments and bad lines hold their places. Edits address notes
 * by their index among notes, which NoteLine turns into a line index. NoteRecords compares a
 * note's times with the record labels, and ExcusedRecords merges the runs it returns for excused
 * stretches.
 */
#include "data/LogNotes.h"

#include <algorithm>
#include <array>

#include "data/TimeLine.h"
#include "data/TrendDataSet.h"

namespace qx770 {

namespace {
constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kExcused = "excused";

bool AllBlank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// The first three tab-separated fields and the rest; nothing when the line
// has fewer than four fields.
std::optional<std::array<std::string_view, 4>> SplitFields(std::string_view line) {
  std::array<std::string_view, 4> fields;
  // Only the first three tabs split the line; later ones stay in the text field.
  for (std::size_t k = 0; k < 3; ++k) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return std::nullopt;
    fields[k] = line.substr(0, tab);
    line.remove_prefix(tab + 1);
  }
  fields[3] = line;
  return fields;
}

// The note a line holds, when it is one.
std::optional<LogNote> ReadNote(std::string_view line) {
  const auto fields = SplitFields(line);
  if (!fields) return std::nullopt;
  const auto& [start, end, flags, text] = *fields;
  const auto startTime = LabelTime(start);
  if (!startTime) return std::nullopt;
  if (!end.empty()) {
    const auto endTime = LabelTime(end);
    // An end equal to the start is accepted and still makes a stretch, not a moment.
    if (!endTime || *endTime < *startTime) return std::nullopt;
  }
  if (!flags.empty() && (flags != kExcused || end.empty())) return std::nullopt;
  // The times are stored as written, not as parsed, so WriteNotes gives back the same text.
  return LogNote{std::string(start), std::string(end), !flags.empty(), std::string(text)};
}

NotesLine ReadLine(std::string_view line) {
  if (!line.empty() && line.front() == '#') return {std::nullopt, std::string(line), false};
  // This has to come before ReadNote: a line of nothing but tabs would fail there and be reported
  // as bad.
  if (AllBlank(line)) return {std::nullopt, std::string(line), false};
  if (auto note = ReadNote(line)) return {std::move(note), {}, false};
  return {std::nullopt, std::string(line), true};
}

// A field as written: tabs and line breaks become blanks.
std::string Field(std::string_view text) {
  // A tab left inside a field would shift the fields after it on the next read, and a line break
  // would split the note in two.
  std::string out(text);
  std::replace_if(
      out.begin(), out.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
  return out;
}

// The index into lines of the index-th note; lines.size() when there is none.
std::size_t NoteLine(const std::vector<NotesLine>& lines, std::size_t index) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].note && index-- == 0) return i;
  return lines.size();
}

// The time of record i, from its label.
std::optional<std::int64_t> RecordTime(const TrendDataSet& data, std::size_t i) { return data.Labels.Seconds(i); }

// The first record at or after a moment, when the moment lies within the
// log's times (no later than its last record, and no earlier than its first).
std::optional<RecordRun> MomentRecord(std::int64_t moment, const TrendDataSet& data) {
  // With records at 100, 110 and 120, a moment at 105 gives record 1 and one at 100 gives record
  // 0. At 95 the first timed record is already later, and at 130 the loop runs out; both give
  // nothing.
  bool before = false;  // a timed record before the moment
  for (std::size_t i = 0; i < data.Count(); ++i) {
    const auto t = RecordTime(data, i);
    if (!t) continue;
    if (*t < moment)
      before = true;
    else if (before || *t == moment)
      return RecordRun{i, i};
    else
      return std::nullopt;
  }
  return std::nullopt;
}
}  // namespace

std::vector<LogNote> NotesFile::Notes() const {
  std::vector<LogNote> notes;
  for (const NotesLine& line : lines)
    if (line.note) notes.push_back(*line.note);
  return notes;
}

std::vector<std::size_t> NotesFile::BadLineNumbers() const {
  std::vector<std::size_t> numbers;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].bad) numbers.push_back(i + 1);
  return numbers;
}

void NotesFile::Add(const LogNote& note) { lines.push_back({note, {}, false}); }

void NotesFile::Replace(std::size_t index, const LogNote& note) {
  const std::size_t i = NoteLine(lines, index);
  // An index past the last note changes nothing, here and in Remove.
  if (i < lines.size()) lines[i].note = note;
}

void NotesFile::Remove(std::size_t index) {
  const std::size_t i = NoteLine(lines, index);
  if (i < lines.size()) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
}

std::string NotesFileName(std::string_view logFileName) { return std::string(logFileName) + ".notes"; }

NotesFile ParseNotes(std::string_view content) {
  NotesFile file;
  if (content.substr(0, kBom.size()) == kBom) content.remove_prefix(kBom.size());
  bool first = true;
  while (!content.empty()) {
    const std::size_t lf = content.find('\n');
    std::string_view line = content.substr(0, lf);
    const bool ended = lf != std::string_view::npos;
    // A CR is taken off only in front of an LF; at the end of an unended last line it stays in the
    // text.
    const bool cr = ended && !line.empty() && line.back() == '\r';
    if (cr) line.remove_suffix(1);
    // The first line alone decides the ending, and WriteNotes then uses it for every line, also in
    // a file with mixed endings.
    if (first && ended) file.crlf = cr;
    first = false;
    file.lines.push_back(ReadLine(line));
    content.remove_prefix(ended ? lf + 1 : content.size());
  }
  return file;
}

std::string WriteNotes(const NotesFile& file) {
  const std::string_view ending = file.crlf ? "\r\n" : "\n";
  std::string out;
  for (const NotesLine& line : file.lines) {
    if (const auto& n = line.note) {
      out += Field(n->start) + '\t' + Field(n->end) + '\t';
      // The flag is dropped for a moment, because ReadNote would reject an excused line without an
      // end.
      if (n->excused && n->IsStretch()) out += kExcused;
      out += '\t' + Field(n->text);
    } else {
      out += line.kept;
    }
    out += ending;
  }
  return out;
}

std::optional<RecordRun> NoteRecords(const LogNote& note, const TrendDataSet& data) {
  const auto start = LabelTime(note.start);
  const auto end = note.IsStretch() ? LabelTime(note.end) : start;
  if (!start || !end || *end < *start) return std::nullopt;
  if (!note.IsStretch()) return MomentRecord(*start, data);
  std::optional<std::size_t> first;
  std::size_t last = 0;
  // The loop does not stop at the first record past the end, since times in a joined set can step
  // back where logs overlap. The run spans first to last, including records between them that have
  // no time or lie outside the stretch.
  for (std::size_t i = 0; i < data.Count(); ++i) {
    const auto t = RecordTime(data, i);
    if (!t || *t < *start || *t > *end) continue;
    if (!first) first = i;
    last = i;
  }
  if (!first) return std::nullopt;
  return RecordRun{*first, last};
}

std::vector<RecordRun> ExcusedRecords(const std::vector<LogNote>& notes, const TrendDataSet& data) {
  std::vector<RecordRun> runs;
  for (const LogNote& note : notes)
    if (note.excused && note.IsStretch())
      if (const auto run = NoteRecords(note, data)) runs.push_back(*run);
  std::sort(runs.begin(), runs.end(), [](const RecordRun& a, const RecordRun& b) { return a.first < b.first; });
  std::vector<RecordRun> merged;
  for (const RecordRun& run : runs) {
    // Runs sorted by first need comparing only with the last merged one. 2-5 and 6-9 touch and
    // become 2-9, while 2-5 and 7-9 stay apart; max keeps 2-9 whole when 3-4 lies inside it.
    if (!merged.empty() && run.first <= merged.back().last + 1)
      merged.back().last = std::max(merged.back().last, run.last);
    else
      merged.push_back(run);
  }
  return merged;
}

}  // namespace qx770
