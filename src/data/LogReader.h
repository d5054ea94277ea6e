#pragma once
// Reading a QX770 .DAT log into a TrendDataSet.
//
// A line ends at CR LF or at a lone CR; a lone LF stays in the line. The last
// line needs no line end. Fields are split at every TAB. Field 1 and field 2
// make the label ("<date> <time>"), fields 3..8 the six values read with
// ParseLeadingNumber. A value field without a number ("abc", an empty field)
// is a missing reading: it is stored as NaN, never as 0, so that every
// figure and verdict leaves it out; such fields and those too large for a
// double (stored as infinity) are counted as unreadable. A line with fewer
// than nine fields (a blank line, a line cut short by a power failure) is
// skipped and counted.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "data/TrendDataSet.h"

namespace qx770 {

struct LogReadResult {
  bool ok = false;            // the file was opened and read to its end
  std::string error;          // the system's reason when !ok
  std::size_t records = 0;    // samples stored
  std::size_t skipped = 0;    // lines with fewer than nine fields
  std::size_t unreadable = 0; // value fields of the records stored that are NaN or infinite
  bool lfLineEndsOnly = false;  // no CR in the file, but LFs: it reads as one line
  std::uint64_t bytes = 0;    // bytes read (where following the file starts)
};

// Progress callback: bytes done, bytes total. Called from the reading thread
// at most a few hundred times per file; may be empty.
using ReadProgress = std::function<void(std::size_t done, std::size_t total)>;

// Reads the whole file at path into out (out is replaced only when ok).
LogReadResult ReadLogFile(const std::filesystem::path& path, TrendDataSet& out,
                          const ReadProgress& progress = {});

// Reads the file at path and appends its records to out, after those it
// holds; result.records counts the records appended. When the read fails out
// is as it was. Room for what the file holds is made unless out has it.
LogReadResult AppendLogFile(const std::filesystem::path& path, TrendDataSet& out, const ReadProgress& progress = {});

// Makes room in set for about `records` records in all, as a read makes it
// for a file of that many (with room to grow).
void ReserveRecords(TrendDataSet& set, std::size_t records);

// Parses an in-memory log; the same rules as ReadLogFile. threads = 0 picks
// the machine's core count; the result does not depend on it.
LogReadResult ParseLogBuffer(std::string_view bytes, TrendDataSet& out, unsigned threads = 0);

// The value fields of records that are NaN or infinite: those a read
// counts as unreadable (LogReadResult::unreadable), counted in what it stored.
std::size_t UnreadableFields(const TrendDataSet& records);

// What a read notes besides its records: "2 incomplete lines skipped",
// "1 field could not be read" (both joined by "; "), empty when neither.
std::string LineNotes(std::size_t skipped, std::size_t unreadable);

// Calls onLine for every line of bytes by the line rule above (without its
// line end). Shared by the reader and the workbook export.
void ForEachLogLine(std::string_view bytes, const std::function<void(std::string_view)>& onLine);

}  // namespace qx770
