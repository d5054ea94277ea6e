#include "data/LogReader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "data/ParseLeadingNumber.h"

namespace qx770 {

namespace {

// The file is read in pieces of this size; a line longer than that grows the
// buffer until the line fits.
constexpr std::size_t kChunkBytes = std::size_t{8} << 20;
// Below this a piece is parsed on the calling thread alone.
constexpr std::size_t kParallelMinBytes = std::size_t{1} << 20;
constexpr int kFieldCount = 9;
// A typical label, "2026-03-02 08:00:00", is 19 bytes.
constexpr std::size_t kLabelBytesGuess = 20;

const char* FindByte(const char* begin, const char* end, char c) {
  if (begin == end) return nullptr;
  return static_cast<const char*>(std::memchr(begin, c, static_cast<std::size_t>(end - begin)));
}

// Start of the line that follows the line end at cr (CR, or CR LF).
const char* AfterLineEnd(const char* cr, const char* end) {
  ++cr;
  return cr != end && *cr == '\n' ? cr + 1 : cr;
}

// Splits line at its TABs into fields 0..8; false when it has fewer than nine.
bool SplitFields(const char* p, const char* end, std::string_view (&fields)[kFieldCount]) {
  for (int f = 0; f < kFieldCount - 1; ++f) {
    const char* tab = FindByte(p, end, '\t');
    if (!tab) return false;
    fields[f] = std::string_view(p, static_cast<std::size_t>(tab - p));
    p = tab + 1;
  }
  const char* tab = FindByte(p, end, '\t');
  fields[kFieldCount - 1] = std::string_view(p, static_cast<std::size_t>((tab ? tab : end) - p));
  return true;
}

void AddLine(const char* begin, const char* end, TrendDataSet& into, std::size_t& skipped) {
  std::string_view f[kFieldCount];
  if (!SplitFields(begin, end, f)) {
    ++skipped;
    return;
  }
  into.Labels.push_back(f[1], f[2]);
  into.TempSv.push_back(ParseLeadingNumber(f[3]));
  into.TempPv.push_back(ParseLeadingNumber(f[4]));
  into.TempMv.push_back(ParseLeadingNumber(f[5]));
  into.HumiSv.push_back(ParseLeadingNumber(f[6]));
  into.HumiPv.push_back(ParseLeadingNumber(f[7]));
  into.HumiMv.push_back(ParseLeadingNumber(f[8]));
}

// Appends every line of [p, end) to into; p must be at a line start.
void ParseLines(const char* p, const char* end, TrendDataSet& into, std::size_t& skipped) {
  while (p != end) {
    const char* cr = FindByte(p, end, '\r');
    AddLine(p, cr ? cr : end, into, skipped);
    p = cr ? AfterLineEnd(cr, end) : end;
  }
}

std::size_t CountLineEnds(const char* p, const char* end) {
  std::size_t count = 0;
  while ((p = FindByte(p, end, '\r')) != nullptr) {
    ++count;
    ++p;
  }
  return count;
}

void Reserve(TrendDataSet& set, std::size_t lines) {
  for (int s = 0; s < kSeriesCount; ++s) set.Series(s).reserve(lines);
  set.Labels.reserve(lines, lines * kLabelBytesGuess);
}

void Append(TrendDataSet& into, const TrendDataSet& part) {
  if (part.Empty()) return;
  for (int s = 0; s < kSeriesCount; ++s) {
    into.Series(s).insert(into.Series(s).end(), part.Series(s).begin(), part.Series(s).end());
  }
  into.Labels.append(part.Labels, 0, part.Count() - 1);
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

// Parses bytes on `threads` threads and appends the lines to into in order.
// The calling thread takes the first piece straight into `into`.
void ParseParallel(std::string_view bytes, TrendDataSet& into, std::size_t& skipped, unsigned threads) {
  const char* begin = bytes.data();
  const std::vector<const char*> bounds = SplitAtLineStarts(begin, begin + bytes.size(), std::max(1u, threads));
  const std::size_t extra = bounds.size() - 2;
  std::vector<TrendDataSet> parts(extra);
  std::vector<std::size_t> partSkipped(extra, 0);
  std::vector<std::exception_ptr> errors(extra);
  {
    std::vector<std::jthread> workers;
    workers.reserve(extra);
    for (std::size_t k = 0; k < extra; ++k) {
      workers.emplace_back([&, k] {
        try {
          Reserve(parts[k], CountLineEnds(bounds[k + 1], bounds[k + 2]) + 1);
          ParseLines(bounds[k + 1], bounds[k + 2], parts[k], partSkipped[k]);
        } catch (...) {
          errors[k] = std::current_exception();
        }
      });
    }
    ParseLines(bounds[0], bounds[1], into, skipped);
  }
  for (std::size_t k = 0; k < extra; ++k) {
    if (errors[k]) std::rethrow_exception(errors[k]);
    Append(into, parts[k]);
    skipped += partSkipped[k];
  }
}

unsigned DefaultThreads() { return std::max(1u, std::thread::hardware_concurrency()); }

// End of the last line in buf[0, size) whose line end is known to be complete:
// a CR as the very last byte may still be followed by an LF in the next piece.
std::size_t CompleteLinesEnd(const char* buf, std::size_t size) {
  for (std::size_t i = size; i-- > 0;) {
    if (buf[i] != '\r') continue;
    if (i + 1 == size) continue;
    return buf[i + 1] == '\n' ? i + 2 : i + 1;
  }
  return 0;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

LogReadResult Failure(int error) {
  LogReadResult result;
  result.error = std::strerror(error);
  return result;
}

// Reads the open file piece by piece, parsing each piece as it arrives.
LogReadResult ReadPieces(std::FILE* file, std::size_t total, TrendDataSet& into, const ReadProgress& progress) {
  LogReadResult result;
  std::size_t capacity = kChunkBytes, have = 0, done = 0;
  std::unique_ptr<char[]> buf(new char[capacity]);
  bool first = true;
  for (bool eof = false; !eof;) {
    if (have == capacity) {  // one line fills the whole buffer
      std::unique_ptr<char[]> bigger(new char[capacity * 2]);
      std::memcpy(bigger.get(), buf.get(), have);
      buf = std::move(bigger);
      capacity *= 2;
    }
    const std::size_t n = std::fread(buf.get() + have, 1, capacity - have, file);
    eof = have + n < capacity;
    if (eof && std::ferror(file)) return Failure(errno ? errno : EIO);
    have += n;
    done += n;
    const std::size_t cut = eof ? have : CompleteLinesEnd(buf.get(), have);
    if (first && cut > 0) {
      const std::size_t lines = CountLineEnds(buf.get(), buf.get() + cut) + 1;
      Reserve(into, eof ? lines : lines + lines * (std::max(total, done) / cut) + 16);
      first = false;
    }
    ParseParallel({buf.get(), cut}, into, result.skipped, cut >= kParallelMinBytes ? DefaultThreads() : 1);
    std::memmove(buf.get(), buf.get() + cut, have - cut);
    have -= cut;
    if (progress) progress(done, std::max(total, done));
  }
  result.ok = true;
  result.records = into.Count();
  return result;
}

}  // namespace

LogReadResult ReadLogFile(const std::string& path, TrendDataSet& out, const ReadProgress& progress) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return Failure(EISDIR);
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return Failure(errno);
  std::setvbuf(file.get(), nullptr, _IONBF, 0);  // big reads go straight to the buffer
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  const std::size_t total = ec ? 0 : static_cast<std::size_t>(size);
  if (progress) progress(0, total);
  try {
    TrendDataSet data;
    LogReadResult result = ReadPieces(file.get(), total, data, progress);
    if (result.ok) out = std::move(data);
    return result;
  } catch (const std::bad_alloc&) {
    return Failure(ENOMEM);
  }
}

LogReadResult ParseLogBuffer(std::string_view bytes, TrendDataSet& out, unsigned threads) {
  LogReadResult result;
  TrendDataSet data;
  Reserve(data, CountLineEnds(bytes.data(), bytes.data() + bytes.size()) + 1);
  ParseParallel(bytes, data, result.skipped, threads == 0 ? DefaultThreads() : threads);
  result.ok = true;
  result.records = data.Count();
  out = std::move(data);
  return result;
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
