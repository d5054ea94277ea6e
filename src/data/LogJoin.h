#pragma once
// Several logs of one test read as one data set ("Join").
//
// Order: by each log's first usable time stamp (its first record whose label
// LabelTime reads); logs with the same first time keep the order given. A
// log without any usable time stamp is placed by name: right after the log
// with a time stamp whose name comes before its own in name order (first
// when none does).
//
// The set holds every record of every log read, in that order; its Parts name
// the logs and their first records. Times come from the set's time line
// (TimeLine). Between two logs whose times are both known, a gap lies when
// the second starts more than three of its own sampling intervals after the
// first ended (each log's interval decides the gap before it: a 1 s log
// followed 10 s later by a 10 s log has none; a log too short for an
// interval takes the one before it). A log that starts no later than the
// one before it ended overlaps it: both are kept whole, in this order.
//
// A log that cannot be read is left out and named; the others are joined.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "data/LogReader.h"
#include "data/TimeLine.h"
#include "data/TrendDataSet.h"

namespace qx770 {

inline constexpr std::int64_t kGapIntervals = 3;

struct JoinedLog {
  std::filesystem::path path;
  std::string name;                          // the file name, UTF-8
  std::optional<std::int64_t> firstSeconds;  // its first usable time stamp
  LogReadResult result;                      // !result.ok: left out, result.error says why
};

struct JoinResult {
  std::vector<JoinedLog> joined;                              // the logs read, in the set's order
  std::vector<JoinedLog> leftOut;                             // those that could not be read
  bool resorted = false;                                      // the logs with time stamps were given in another order
  std::vector<std::string> untimed;                           // logs without a usable time stamp (placed by name)
  std::vector<std::pair<std::string, std::string>> overlaps;  // (earlier, later) logs whose times overlap
  std::optional<std::int64_t> interval;                       // the median of the logs' intervals, when known
  std::vector<std::pair<std::size_t, std::int64_t>> gapSeconds;  // per gap: its first record, its length
  std::size_t records = 0;
  std::size_t skipped = 0;          // lines with fewer than nine fields, in all logs
  std::size_t unreadable = 0;       // value fields that are NaN or infinite, in all logs
  std::vector<std::string> lfOnly;  // logs with LF line ends only (each one line)
  bool ok() const { return !joined.empty(); }
};

// Reads the logs at paths (in the order given) and joins them into out, which
// is replaced when at least one was read. progress gets the bytes done of all
// the logs' bytes.
JoinResult ReadJoinedLogs(const std::vector<std::filesystem::path>& paths, TrendDataSet& out,
                          const ReadProgress& progress = {});

// What the join did besides the plain case, for the status bar, sentences
// separated by "; " (empty when there is nothing to say): logs left out,
// order changed, logs placed by name, overlaps, gaps, skipped lines.
std::string JoinNotes(const JoinResult& result, const TrendDataSet& joined);

// The median of the parts' own sampling intervals (TimeLine::Interval);
// nothing without two usable time stamps in a part.
std::optional<std::int64_t> SamplingInterval(const TimeLine& line);

// Marks set.Gaps at the parts' starts where the time from the part before
// exceeds kGapIntervals of the part's own intervals; returns the parts
// (indices) whose times overlap the part before.
std::vector<std::size_t> MarkGaps(TrendDataSet& set, const TimeLine& line);

}  // namespace qx770
