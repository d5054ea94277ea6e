#include "data/LogFollow.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "data/LogLines.h"
#include "data/LogReader.h"
#include "data/Platform.h"

namespace qx770 {

namespace {

constexpr std::size_t kHeadBytes = 64;
constexpr std::size_t kBackStep = 64 * 1024;  // the search for the last line end, per read
constexpr std::size_t kParallelFromBytes = std::size_t{1} << 20;

// Just past the last line end in bytes, npos when there is none. A CR that
// is the last byte may still get its LF: lfMayFollow tells.
std::size_t CompleteEnd(std::string_view bytes, bool& lfMayFollow) {
  const std::size_t end = LastLineEnd(bytes, true);
  lfMayFollow = end != std::string_view::npos && end == bytes.size() && bytes.back() == '\r';
  return end;
}

// Whether the head seen before is still the file's head (the shorter of the
// two decides).
bool SameHead(const std::string& before, const std::string& now) {
  const std::size_t n = std::min(before.size(), now.size());
  return before.compare(0, n, now, 0, n) == 0;
}

FollowResult& Failure(FollowResult& result, std::string reason) {
  result.status = FollowStatus::Failed;
  result.error = std::move(reason);
  return result;
}

bool Fail(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  return false;
}

}  // namespace

bool StartFollowing(const std::filesystem::path& path, std::uint64_t bytes, LogTail& tail, std::string* error) {
  std::string reason;
  FilePtr file(OpenRegularFile(path, reason));
  if (!file) return Fail(error, reason);
  LogTail start;
  start.size = bytes;
  if (!ReadFileAt(file.get(), 0, std::size_t(std::min<std::uint64_t>(bytes, kHeadBytes)), start.head))
    return Fail(error, "read error");
  // The last line end, searched for backwards a window at a time; the TABs
  // after it tell whether a full read stored the unfinished line.
  std::string window;
  std::size_t tabs = 0;
  for (std::uint64_t end = bytes; end > 0;) {
    const std::uint64_t begin = end > kBackStep ? end - kBackStep : 0;
    if (!ReadFileAt(file.get(), begin, std::size_t(end - begin), window)) return Fail(error, "read error");
    const std::size_t at = CompleteEnd(window, start.lfMayFollow);
    const std::string_view after = std::string_view(window).substr(at == std::string_view::npos ? 0 : at);
    tabs += std::size_t(std::count(after.begin(), after.end(), '\t'));
    if (at != std::string_view::npos) {
      start.complete = begin + at;
      // A CR at a window's end: its LF, if any, is the next byte of the file.
      if (start.lfMayFollow && start.complete < bytes) {
        std::string next;
        if (!ReadFileAt(file.get(), start.complete, 1, next)) return Fail(error, "read error");
        if (next == "\n") ++start.complete;
        start.lfMayFollow = false;
      }
      break;
    }
    end = begin;
  }
  start.lastLineStored = IsRecordLine(tabs);
  tail = std::move(start);
  return true;
}

FollowResult FollowLog(const std::filesystem::path& path, LogTail& tail, TrendDataSet& added, std::size_t maxBytes) {
  FollowResult result;
  added = TrendDataSet();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    result.status = ec && ec != std::errc::no_such_file_or_directory ? FollowStatus::Failed : FollowStatus::Missing;
    result.error = ec ? ec.message() : std::string();
    return result;
  }
  std::string reason;
  FilePtr file(OpenRegularFile(path, reason));
  const std::int64_t size = file ? FileSizeNow(file.get()) : -1;
  std::string head;
  if (!file || size < 0 || !ReadFileAt(file.get(), 0, std::size_t(std::min<std::int64_t>(size, kHeadBytes)), head))
    return Failure(result, file ? "read error" : reason);
  // The line end the last read stopped after must still be there.
  std::string endByte;
  if (tail.complete > 0 && std::uint64_t(size) >= tail.complete &&
      !ReadFileAt(file.get(), tail.complete - 1, 1, endByte))
    return Failure(result, "read error");
  const bool endMoved = tail.complete > 0 && (endByte.empty() || (endByte[0] != '\r' && endByte[0] != '\n'));
  if (std::uint64_t(size) < tail.size || !SameHead(tail.head, head) || endMoved) {
    result.status = FollowStatus::Rewritten;
    return result;
  }
  if (head.size() > tail.head.size()) tail.head = head;
  if (std::uint64_t(size) == tail.size) return result;

  // Only bytes not looked at before are searched for a line end: the bytes
  // between the last complete line and tail.size hold none.
  std::uint64_t from = tail.size;
  std::string fresh;
  std::size_t end = std::string_view::npos;
  bool lfMayFollow = false;
  while (from < std::uint64_t(size)) {
    if (!ReadFileAt(file.get(), from, std::size_t(std::min<std::uint64_t>(std::uint64_t(size) - from, maxBytes)), fresh))
      return Failure(result, "read error");
    if (fresh.empty()) break;
    if (tail.lfMayFollow && fresh.front() == '\n') ++tail.complete;  // the LF of a CR LF seen in two parts
    tail.lfMayFollow = false;
    end = CompleteEnd(fresh, lfMayFollow);
    if (end != std::string_view::npos) break;
    from += fresh.size();  // an unfinished line so far
  }
  if (end == std::string_view::npos) {
    tail.size = std::max(tail.size, from);
    return result;
  }
  const std::uint64_t lineEnd = from + end;
  std::string lines;
  if (!ReadFileAt(file.get(), tail.complete, std::size_t(lineEnd - tail.complete), lines))
    return Failure(result, "read error");
  const LogReadResult parsed = ParseLogBuffer(lines, added, lines.size() >= kParallelFromBytes ? 0 : 1);
  result.status = FollowStatus::Appended;
  result.skipped = parsed.skipped;
  result.dropLast = tail.lastLineStored;
  tail.lastLineStored = false;
  tail.complete = lineEnd;
  tail.lfMayFollow = lfMayFollow;
  tail.size = from + fresh.size();
  result.more = tail.size < std::uint64_t(size);
  return result;
}

}  // namespace qx770
