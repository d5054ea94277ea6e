#pragma once
// Following a log that grows at its end while a test runs: only the bytes
// after the last complete line are read, and only complete lines become
// records. The line rule is ReadLogFile's (a line ends at CR LF or a lone
// CR). A last line without its line end waits for it; it is not counted as
// skipped. A file that shrank or whose first bytes changed was replaced or
// rewritten: the caller reads it again in full.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "data/TrendDataSet.h"

namespace qx770 {

// How far a followed log has been read.
struct LogTail {
  std::uint64_t size = 0;        // bytes of the file looked at so far
  std::uint64_t complete = 0;    // just past the last complete line
  bool lfMayFollow = false;      // that line ended in a CR as the last byte seen: an LF next still ends it
  bool lastLineStored = false;   // a full read stored the unfinished line after complete as the last record
  std::string head;              // the file's first bytes as seen, to tell a replaced file
};

// Where following starts once ReadLogFile has read `bytes` bytes of path (its
// result's bytes). False with a reason when the file cannot be read.
bool StartFollowing(const std::filesystem::path& path, std::uint64_t bytes, LogTail& tail, std::string* error = nullptr);

enum class FollowStatus {
  Unchanged,  // nothing new, or only an unfinished line
  Appended,   // complete lines read into `added`
  Rewritten,  // the file shrank or its first bytes changed: read it again in full
  Missing,    // the file is gone (or its folder is)
  Failed,     // it is there but could not be read; error says why
};

struct FollowResult {
  FollowStatus status = FollowStatus::Unchanged;
  std::string error;
  std::size_t skipped = 0;  // complete lines with fewer than nine fields
  bool dropLast = false;    // the set's last record was that unfinished line: drop it before appending
  bool more = false;        // stopped after maxBytes: more complete lines may wait, call again
};

// Reads what was appended to path since tail into added (replaced) and moves
// tail on. About maxBytes are read per call (more when one line is longer).
FollowResult FollowLog(const std::filesystem::path& path, LogTail& tail, TrendDataSet& added, std::size_t maxBytes);

}  // namespace qx770
