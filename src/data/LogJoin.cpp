/*
 * Joins logs in two passes: a short look at each log finds its first time stamp and average line
 * length, then the logs are appended whole in the order found. ReadJoinedLogs drives this: PeekLog
 * supplies what JoinOrder sorts by, the logs are read one after another into a local set, and a
 * TimeLine over the finished set serves SamplingInterval and MarkGaps. MarkGaps has to run before
 * gap lengths are taken, because it fills the set's Gaps. The caller's set is replaced last, so it
 * keeps its contents when no log could be read. JoinNotes turns the result and the joined set into
 * text.
 */
#include "data/LogJoin.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string_view>
#include <system_error>

#include "data/LineChunks.h"
#include "data/LogLines.h"
#include "data/MarkerSpan.h"
#include "data/NumberFormat.h"
#include "data/Platform.h"
#include "data/TimeLine.h"

namespace qx770 {

namespace {

constexpr std::size_t kPeekBytes = std::size_t{64} << 10;

// What a look at a log's first lines tells before it is read.
struct Peek {
  bool ok = false;
  std::string error;
  std::uint64_t size = 0;
  std::optional<std::int64_t> first;  // the first usable time stamp
  double bytesPerLine = 0;            // in its first piece; 0 when unknown
};

// The time stamp of a line when it is a record with a usable one: fields 1
// and 2 as a label.
std::optional<std::int64_t> LineSeconds(std::string_view line) {
  if (!IsRecordLine(std::size_t(std::count(line.begin(), line.end(), '\t')))) return std::nullopt;
  // The TAB count checked above guarantees that these searches succeed, so npos needs no check. If
  // field 0 is one character and the date is 2026-03-29, date is 2 and time is 13, which leaves 13
  // - 1 - 2 = 10 characters for the date.
  const std::size_t date = line.find('\t') + 1;
  const std::size_t time = line.find('\t', date) + 1;
  std::string label(line.substr(date, time - 1 - date));
  label.push_back(' ');
  label.append(line.substr(time, line.find('\t', time) - time));
  return LabelTime(label);
}

// Reads the log's lines until the first record with a usable time stamp (the
// whole log when it has none).
Peek PeekLog(const std::filesystem::path& path) {
  Peek peek;
  FilePtr file(OpenRegularFile(path, peek.error));
  if (!file) return peek;
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  peek.size = ec ? 0 : size;
  LineChunks chunks(
      [f = file.get()](char* dst, std::size_t n) -> std::ptrdiff_t {
        const std::size_t got = std::fread(dst, 1, n, f);
        // A short read is the normal end of the file unless the stream reports an error; only then
        // is -1 returned.
        return got < n && std::ferror(f) ? -1 : static_cast<std::ptrdiff_t>(got);
      },
      kPeekBytes);
  // The time stamp is tested before Next, so no further piece is read once one is found.
  for (std::string_view lines; !peek.first && chunks.Next(lines);) {
    std::size_t count = 0;
    ForEachLogLine(lines, [&](std::string_view line) {
      // Counting goes on after the time stamp is found, because the average below needs every line
      // of the piece.
      ++count;
      if (!peek.first) peek.first = LineSeconds(line);
    });
    // Only the first piece with lines sets the average. 65,000 bytes in 1,000 lines give 65 bytes
    // a line, so ReadJoinedLogs expects 100,000 lines from a log of 6,500,000 bytes.
    if (peek.bytesPerLine == 0 && count > 0) peek.bytesPerLine = double(lines.size()) / double(count);
  }
  if (chunks.Failed()) {
    peek.error = std::strerror(errno ? errno : EIO);
    return peek;
  }
  peek.ok = true;
  return peek;
}

// Case-blind name order, as the file list shows names.
bool NameBefore(const std::string& a, const std::string& b) {
  const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : int(c); };
  // Names that differ only in ASCII case are ordered by their bytes, so RUN.DAT comes before
  // run.dat and only identical names tie.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [&](char x, char y) { return lower(x) < lower(y); }) ||
         (!std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                        [&](char x, char y) { return lower(x) < lower(y); }) &&
          a < b);
}

// The join order of logs (indices into logs), as the header describes it.
std::vector<std::size_t> JoinOrder(const std::vector<JoinedLog>& logs) {
  // Example: A starts at 200, B has no time stamp, C starts at 100. By name, B is attached to A;
  // by time, C comes before A; the result is C, A, B.
  std::vector<std::size_t> byName(logs.size());
  std::iota(byName.begin(), byName.end(), 0);
  std::stable_sort(byName.begin(), byName.end(),
                   [&](std::size_t a, std::size_t b) { return NameBefore(logs[a].name, logs[b].name); });
  // Each log without a time stamp goes after the timed log before it by name.
  std::vector<std::vector<std::size_t>> after(logs.size() + 1);  // [logs.size()]: at the head
  // Until the first timed log by name is met, untimed logs collect in the extra last slot, which
  // is put at the head of the order.
  std::size_t anchor = logs.size();
  for (std::size_t i : byName) {
    if (logs[i].firstSeconds)
      anchor = i;
    else
      after[anchor].push_back(i);
  }
  std::vector<std::size_t> timed;
  for (std::size_t i = 0; i < logs.size(); ++i)
    if (logs[i].firstSeconds) timed.push_back(i);
  // The sort must be stable, and timed must be filled in index order, so that logs with equal
  // first times keep the order given.
  std::stable_sort(timed.begin(), timed.end(),
                   [&](std::size_t a, std::size_t b) { return *logs[a].firstSeconds < *logs[b].firstSeconds; });
  std::vector<std::size_t> order = after[logs.size()];
  for (std::size_t i : timed) {
    order.push_back(i);
    order.insert(order.end(), after[i].begin(), after[i].end());
  }
  return order;
}

// The records of part k: [first, end).
std::pair<std::size_t, std::size_t> PartRecords(const TrendDataSet& set, std::size_t k) {
  // The last part has no successor to bound it and runs to the end of the set. A log without
  // records gives an empty range.
  const std::size_t end = k + 1 < set.Parts.size() ? set.Parts[k + 1].first : set.Count();
  return {set.Parts[k].first, end};
}

void AddNote(std::string& notes, const std::string& note) {
  if (!notes.empty()) notes += "; ";
  notes += note;
}

std::string NameList(const std::vector<std::string>& names) {
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) list += (i == 0 ? "" : ", ") + names[i];
  return list;
}

}  // namespace

std::optional<std::int64_t> SamplingInterval(const TimeLine& line) {
  std::vector<std::int64_t> intervals;
  for (std::size_t k = 0; k < line.Parts(); ++k)
    if (line.Interval(k) > 0) intervals.push_back(line.Interval(k));
  if (intervals.empty()) return std::nullopt;
  // With an even number of intervals this picks the upper of the two middle ones: for 1 and 10 the
  // index is 1 and the result is 10.
  const auto middle = intervals.begin() + std::ptrdiff_t(intervals.size() / 2);
  std::nth_element(intervals.begin(), middle, intervals.end());
  return *middle;
}

std::vector<std::size_t> MarkGaps(TrendDataSet& set, const TimeLine& line) {
  std::vector<std::size_t> overlaps;
  set.Gaps.clear();
  std::optional<std::size_t> lastEnd;      // last timed record of the last part with one
  std::int64_t lastInterval = 0;           // that part's interval
  for (std::size_t k = 0; k < set.Parts.size(); ++k) {
    const auto [begin, end] = PartRecords(set, k);
    // An empty part leaves lastEnd as it is, so the next part is measured against the last timed
    // record found earlier.
    if (begin == end) continue;
    const std::optional<std::size_t> start = line.TimedRecord(begin, end - 1, true);
    // The log's own interval decides; one too short to have any, the one before.
    const std::int64_t interval = line.Interval(k) > 0 ? line.Interval(k) : lastInterval;
    if (k > 0 && start && lastEnd) {
      // With an interval of 10 s, a step of 30 s is no gap and one of 31 s is. A step of 0 already
      // counts as an overlap. While no interval is known, no gap is marked.
      const std::int64_t step = *line.ClockTime(*start) - *line.ClockTime(*lastEnd);
      if (step <= 0)
        overlaps.push_back(k);
      else if (interval > 0 && step > kGapIntervals * interval && begin > 0)
        set.Gaps.push_back(begin);
    }
    if (const std::optional<std::size_t> stop = line.TimedRecord(begin, end - 1, false)) {
      lastEnd = stop;
      // The inherited interval is passed on too, so several short logs in a row all use the last
      // one known.
      lastInterval = interval;
    }
  }
  return overlaps;
}

JoinResult ReadJoinedLogs(const std::vector<std::filesystem::path>& paths, TrendDataSet& out,
                          const ReadProgress& progress) {
  JoinResult result;
  std::vector<JoinedLog> logs;
  std::uint64_t totalBytes = 0;
  double estimated = 0;
  for (const std::filesystem::path& path : paths) {
    // The temporary from u8string lives until the end of this declaration, long enough for name to
    // copy its bytes.
    JoinedLog log{path, reinterpret_cast<const char*>(path.filename().u8string().c_str()), std::nullopt, {}};
    Peek peek = PeekLog(path);
    if (!peek.ok) {
      log.result.error = peek.error;
      result.leftOut.push_back(std::move(log));
      continue;
    }
    log.firstSeconds = peek.first;
    totalBytes += peek.size;
    if (peek.bytesPerLine > 0) estimated += double(peek.size) / peek.bytesPerLine;
    logs.push_back(std::move(log));
  }
  const std::vector<std::size_t> order = JoinOrder(logs);
  std::optional<std::size_t> lastTimed;
  for (std::size_t i : order)
    if (logs[i].firstSeconds) {
      // Indices follow the order given, so a timed log with a lower index than the timed log
      // before it was moved. Placing untimed logs by name does not count.
      result.resorted = result.resorted || (lastTimed && i < *lastTimed);
      lastTimed = i;
    }

  TrendDataSet data;
  // Room for all the logs at once, as a single log of their size gets it.
  if (estimated > 0) ReserveRecords(data, std::size_t(estimated));
  std::uint64_t done = 0;
  for (std::size_t i : order) {
    JoinedLog& log = logs[i];
    const std::size_t first = data.Count();
    const std::uint64_t base = done;
    log.result = AppendLogFile(log.path, data, [&](std::size_t d, std::size_t) {
      // The total is raised to the bytes done when a log has grown since it was peeked at, so
      // progress never exceeds it.
      if (progress) progress(std::size_t(base + d), std::size_t(std::max(totalBytes, base + d)));
    });
    // AppendLogFile has already cut the set back to its earlier count, so the next log starts at
    // the same record, and no part is added for this one.
    if (!log.result.ok) {
      result.leftOut.push_back(std::move(log));
      continue;
    }
    done += log.result.bytes;
    data.Parts.push_back({log.name, first});
    result.skipped += log.result.skipped;
    result.unreadable += log.result.unreadable;
    if (log.result.lfLineEndsOnly) result.lfOnly.push_back(log.name);
    if (!log.firstSeconds) result.untimed.push_back(log.name);
    result.joined.push_back(std::move(log));
  }
  if (!result.ok()) return result;
  const TimeLine line(data);
  result.interval = SamplingInterval(line);
  for (std::size_t k : MarkGaps(data, line))
    result.overlaps.emplace_back(data.Parts[k - 1].name, data.Parts[k].name);
  // Gaps holds no record 0, so gap - 1 is valid. When either neighbour has no clock time the gap
  // gets no length, and JoinNotes names it without one.
  for (std::size_t gap : data.Gaps) {
    const auto before = line.ClockTime(gap - 1), after = line.ClockTime(gap);
    if (before && after) result.gapSeconds.emplace_back(gap, *after - *before);
  }
  result.records = data.Count();
  out = std::move(data);
  return result;
}

std::string JoinNotes(const JoinResult& result, const TrendDataSet& joined) {
  std::string notes;
  for (const JoinedLog& log : result.leftOut)
    AddNote(notes, log.name + " could not be read (" + log.result.error + "), the others are joined");
  if (result.resorted) AddNote(notes, "logs out of order: sorted by their first time stamps");
  if (!result.untimed.empty())
    AddNote(notes, NameList(result.untimed) + (result.untimed.size() == 1 ? " has" : " have") +
                       " no usable time stamps: placed by name");
  for (const auto& [earlier, later] : result.overlaps)
    AddNote(notes, earlier + " and " + later + " overlap in time: overlap kept in file order");
  for (std::size_t gap : joined.Gaps) {
    // Both lookups go by the gap's first record, the key shared by gapSeconds, Gaps and Parts;
    // either may find nothing and its words are then left out.
    const auto length = std::find_if(result.gapSeconds.begin(), result.gapSeconds.end(),
                                     [gap](const auto& g) { return g.first == gap; });
    const auto part =
        std::find_if(joined.Parts.begin(), joined.Parts.end(), [gap](const SetPart& p) { return p.first == gap; });
    std::string note = "gap";
    if (length != result.gapSeconds.end()) note += " of " + FormatDuration(length->second);
    if (part != joined.Parts.end()) note += " before " + part->name;
    AddNote(notes, note);
  }
  if (!result.lfOnly.empty())
    AddNote(notes, NameList(result.lfOnly) + " use" + (result.lfOnly.size() == 1 ? "s" : "") +
                       " LF line ends only, read as one line");
  if (const std::string counts = LineNotes(result.skipped, result.unreadable); !counts.empty()) AddNote(notes, counts);
  return notes;
}

}  // namespace qx770
