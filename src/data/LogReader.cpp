#include "data/LogReader.h"

#include <algorithm>
#include <cmath>
#include <bit>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>
#include <vector>

#include "data/LineChunks.h"
#include "data/LogLines.h"
#include "data/NumberFastPath.h"
#include "data/NumberFormat.h"
#include "data/ParallelWork.h"
#include "data/Platform.h"


namespace qx770 {

namespace {

// The file is read in pieces of this size; a line longer than that grows the
// buffer until the line fits.
constexpr std::size_t kChunkBytes = std::size_t{8} << 20;
// Below this a piece is parsed on the calling thread alone.
constexpr std::size_t kParallelMinBytes = std::size_t{1} << 20;
// Room for every label kept as text (19 bytes and its length, as
// "2026-3-2 8:00:00 " might be); labels in the fixed form take none of it,
// and reserved pages never written cost no memory.
constexpr std::size_t kLabelBytesGuess = 20;

const char* FindByte(const char* begin, const char* end, char c) {
  if (begin == end) return nullptr;
  return static_cast<const char*>(std::memchr(begin, c, static_cast<std::size_t>(end - begin)));
}

// Bit 8i+7 set for every byte i of the 8 at p that is a TAB or a CR.
std::uint64_t DelimiterMask(const char* p) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    constexpr std::uint64_t kTabs = 0x0909090909090909ull, kCrs = 0x0D0D0D0D0D0D0D0Dull;
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    const auto zeroBytes = [](std::uint64_t v) { return ~(((v & kLow7) + kLow7) | v | kLow7); };
    return zeroBytes(word ^ kTabs) | zeroBytes(word ^ kCrs);
  } else {
    std::uint64_t mask = 0;
    for (int i = 0; i < 8; ++i) {
      if (p[i] == '\t' || p[i] == '\r') mask |= std::uint64_t{0x80} << (8 * i);
    }
    return mask;
  }
}

// What the lines of a piece gave besides records.
struct LineCounts {
  std::size_t skipped = 0, unreadable = 0;
};

// Collects one line's fields while the parser walks its TABs and CRs.
class LineBuilder {
 public:
  LineBuilder(const char* start, TrendDataSet& into, LineCounts& counts) : into_(into), counts_(counts) {
    Start(start);
  }

  void Tab(const char* tab) {
    if (tabs_ < kRecordFields) starts_[++tabs_] = tab + 1;
  }
  // Ends the line at lineEnd; the next line starts at next.
  void End(const char* lineEnd, const char* next) {
    Store(lineEnd);
    Start(next);
  }
  const char* LineStart() const { return starts_[0]; }

 private:
  void Start(const char* p) {
    starts_[0] = p;
    tabs_ = 0;
  }
  std::string_view Field(int f, const char* lineEnd) const {
    const char* end = f < tabs_ ? starts_[f + 1] - 1 : lineEnd;
    return std::string_view(starts_[f], static_cast<std::size_t>(end - starts_[f]));
  }
  void Store(const char* lineEnd) {
    if (!IsRecordLine(std::size_t(tabs_))) {
      ++counts_.skipped;
      return;
    }
    into_.Labels.push_back(Field(1, lineEnd), Field(2, lineEnd));
    Value(into_.TempSv, 0, lineEnd);
    Value(into_.TempPv, 1, lineEnd);
    Value(into_.TempMv, 2, lineEnd);
    Value(into_.HumiSv, 3, lineEnd);
    Value(into_.HumiPv, 4, lineEnd);
    Value(into_.HumiMv, 5, lineEnd);
  }
  // Series s from field 3 + s, and the decimals it is written with.
  void Value(std::vector<double>& series, int s, const char* lineEnd) {
    int decimals = 0;
    series.push_back(detail::ParseLogFieldInline(Field(3 + s, lineEnd), decimals, counts_.unreadable));
    into_.Decimals[s] = std::max(into_.Decimals[s], decimals);
  }

  TrendDataSet& into_;
  LineCounts& counts_;
  const char* starts_[kRecordFields + 1];  // field starts; [9] is just past the ninth TAB
  int tabs_ = 0;                         // TABs seen, at most nine
};

// Appends every line of [p, end) to into; p must be at a line start. One pass
// finds the TABs and CRs eight bytes at a time.
void ParseLines(const char* p, const char* end, TrendDataSet& into, LineCounts& counts) {
  LineBuilder line(p, into, counts);
  const auto onDelimiter = [&](const char* d) {
    if (*d == '\t') line.Tab(d);
    else line.End(d, AfterLineEnd(d, end));
  };
  for (; end - p >= 8; p += 8) {
    for (std::uint64_t mask = DelimiterMask(p); mask != 0; mask &= mask - 1) {
      onDelimiter(p + (std::countr_zero(mask) >> 3));
    }
  }
  for (; p != end; ++p) {
    if (*p == '\t' || *p == '\r') onDelimiter(p);
  }
  if (line.LineStart() < end) line.End(end, end);
}

std::size_t CountLineEnds(const char* p, const char* end) {
  std::size_t count = 0;
  while ((p = FindByte(p, end, '\r')) != nullptr) {
    ++count;
    ++p;
  }
  return count;
}

// A log that is shown is usually still being written: room for an eighth
// more records, so that following it appends without copying the arrays for
// a long while. Reserved pages that are never written cost no memory.
std::size_t WithRoomToGrow(std::size_t records) { return records + records / 8 + 4096; }

void Reserve(TrendDataSet& set, std::size_t lines) {
  for (int s = 0; s < kSeriesCount; ++s) {
    std::vector<double>& series = set.Series(s);
    series.reserve(lines);
    AdviseHugePages(series.data(), series.capacity() * sizeof(double));
  }
  set.Labels.reserve(lines, lines * kLabelBytesGuess);
  for (const auto& [data, bytes] : set.Labels.Buffers()) AdviseHugePages(data, bytes);
}

// Cuts [begin, end) into `parts` pieces, each starting at a line start.
std::vector<const char*> SplitAtLineStarts(const char* begin, const char* end, unsigned parts) {
  std::vector<const char*> bounds{begin};
  const std::size_t size = static_cast<std::size_t>(end - begin);
  for (unsigned k = 1; k < parts; ++k) {
    const char* cr = FindByte(std::max(bounds.back(), begin + size / parts * k), end, '\r');
    bounds.push_back(cr ? AfterLineEnd(cr, end) : end);
  }
  bounds.push_back(end);
  return bounds;
}

// Parses pieces of a log on several threads and appends their lines to `into`
// in order. The calling thread takes the first share of a piece straight into
// `into`; the other shares go to scratch sets that are kept for the next piece.
class ParallelParser {
 public:
  explicit ParallelParser(TrendDataSet& into) : into_(into) {}

  void Parse(std::string_view bytes, LogReadResult& counts, unsigned threads) {
    const char* begin = bytes.data();
    const std::vector<const char*> bounds = SplitAtLineStarts(begin, begin + bytes.size(), std::max(1u, threads));
    const std::size_t extra = bounds.size() - 2;
    if (scratch_.size() < extra) scratch_.resize(extra);
    std::vector<LineCounts> partCounts(extra);
    LineCounts first;
    RunParts(extra + 1, [&](std::size_t k) {
      if (k == 0) return ParseLines(bounds[0], bounds[1], into_, first);
      TrendDataSet& part = scratch_[k - 1];
      Clear(part);
      Reserve(part, CountLineEnds(bounds[k], bounds[k + 1]) + 1);
      ParseLines(bounds[k], bounds[k + 1], part, partCounts[k - 1]);
    });
    Add(counts, first);
    for (std::size_t k = 0; k < extra; ++k) {
      into_.Append(scratch_[k]);
      Add(counts, partCounts[k]);
    }
  }

 private:
  static void Add(LogReadResult& to, const LineCounts& counts) {
    to.skipped += counts.skipped;
    to.unreadable += counts.unreadable;
  }
  static void Clear(TrendDataSet& set) {
    for (int s = 0; s < kSeriesCount; ++s) set.Series(s).clear();
    set.Labels.clear();
  }

  TrendDataSet& into_;
  std::vector<TrendDataSet> scratch_;
};

// A file that holds no CR but does hold LFs was written with LF line ends
// (on Linux, by an editor); by the line rule it is one line.
bool LfLineEndsOnly(const char* bytes, std::size_t size) {
  return size > 0 && !std::memchr(bytes, '\r', size) && std::memchr(bytes, '\n', size);
}

LogReadResult Failure(std::string reason) {
  LogReadResult result;
  result.error = std::move(reason);
  return result;
}
LogReadResult Failure(int error) { return Failure(std::string(std::strerror(error))); }

// Reads the open file piece by piece, parsing each piece as it arrives.
LogReadResult ReadPieces(std::FILE* file, std::size_t total, TrendDataSet& into, const ReadProgress& progress) {
  LogReadResult result;
  const std::size_t before = into.Count();
  LineChunks chunks(
      [file](char* dst, std::size_t n) -> std::ptrdiff_t {
        const std::size_t got = std::fread(dst, 1, n, file);
        return got < n && std::ferror(file) ? -1 : static_cast<std::ptrdiff_t>(got);
      },
      kChunkBytes);
  bool first = true;
  ParallelParser parser(into);
  for (std::string_view lines; chunks.Next(lines);) {
    const std::size_t done = chunks.BytesRead();
    // Nothing was held back before the end: the piece holds the whole file.
    if (first && chunks.AtEnd()) result.lfLineEndsOnly = LfLineEndsOnly(lines.data(), lines.size());
    if (first && !lines.empty()) {
      const std::size_t count = CountLineEnds(lines.data(), lines.data() + lines.size()) + 1;
      const std::size_t expected = chunks.AtEnd() ? count : count + count * (std::max(total, done) / lines.size());
      // Appended to a set with room for it (a join), the set is left as it is.
      if (into.TempSv.capacity() < into.Count() + expected) Reserve(into, into.Count() + WithRoomToGrow(expected));
      first = false;
    }
    parser.Parse(lines, result, lines.size() >= kParallelMinBytes ? CoreCount() : 1);
    if (progress) progress(done, std::max(total, done));
  }
  if (chunks.Failed()) return Failure(errno ? errno : EIO);
  result.ok = true;
  result.records = into.Count() - before;
  result.bytes = chunks.BytesRead();
  return result;
}

// Opens path and reads it into `into` after the records it holds.
LogReadResult ReadFileInto(const std::filesystem::path& path, TrendDataSet& into, const ReadProgress& progress) {
  std::string reason;
  FilePtr file(OpenRegularFile(path, reason));
  if (!file) return Failure(reason);
  std::error_code ec;
  std::setvbuf(file.get(), nullptr, _IONBF, 0);  // big reads go straight to the buffer
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  const std::size_t total = ec ? 0 : static_cast<std::size_t>(size);
  if (progress) progress(0, total);
  try {
    return ReadPieces(file.get(), total, into, progress);
  } catch (const std::bad_alloc&) {
    return Failure(ENOMEM);
  }
}

}  // namespace

LogReadResult ReadLogFile(const std::filesystem::path& path, TrendDataSet& out, const ReadProgress& progress) {
  TrendDataSet data;
  LogReadResult result = ReadFileInto(path, data, progress);
  if (result.ok) out = std::move(data);
  return result;
}

void ReserveRecords(TrendDataSet& set, std::size_t records) { Reserve(set, WithRoomToGrow(records)); }

LogReadResult AppendLogFile(const std::filesystem::path& path, TrendDataSet& out, const ReadProgress& progress) {
  const std::size_t before = out.Count();
  const auto decimals = out.Decimals;
  LogReadResult result = ReadFileInto(path, out, progress);
  if (!result.ok) {
    out.Truncate(before);
    out.Decimals = decimals;
  }
  return result;
}

LogReadResult ParseLogBuffer(std::string_view bytes, TrendDataSet& out, unsigned threads) {
  LogReadResult result;
  TrendDataSet data;
  Reserve(data, CountLineEnds(bytes.data(), bytes.data() + bytes.size()) + 1);
  ParallelParser(data).Parse(bytes, result, threads == 0 ? CoreCount() : threads);
  result.ok = true;
  result.lfLineEndsOnly = LfLineEndsOnly(bytes.data(), bytes.size());
  result.records = data.Count();
  out = std::move(data);
  return result;
}

std::size_t UnreadableFields(const TrendDataSet& records) {
  std::size_t n = 0;
  for (int s = 0; s < kSeriesCount; ++s)
    for (double v : records.Series(s)) n += !std::isfinite(v);
  return n;
}

std::string LineNotes(std::size_t skipped, std::size_t unreadable) {
  std::string notes;
  if (skipped > 0) notes = FormatCount(skipped) + " incomplete lines skipped";
  if (unreadable > 0) {
    if (!notes.empty()) notes += "; ";
    notes += FormatCount(unreadable) + (unreadable == 1 ? " field" : " fields") + " could not be read";
  }
  return notes;
}

void ForEachLogLine(std::string_view bytes, const std::function<void(std::string_view)>& onLine) {
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  while (p != end) {
    const char* cr = FindByte(p, end, '\r');
    onLine(std::string_view(p, static_cast<std::size_t>((cr ? cr : end) - p)));
    p = cr ? AfterLineEnd(cr, end) : end;
  }
}

}  // namespace qx770
