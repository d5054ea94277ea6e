/*
 * Opens regular files for binary reading and hands back a reason when it can't, then sizes and
 * reads them through 64-bit offsets. The POSIX branch opens first and checks the descriptor it
 * got; the other branch checks the path before opening. FileSizeNow leaves the position at the
 * end, which doesn't disturb ReadFileAt because that seeks on each call.
 */
#include "data/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qx770 {

namespace {
constexpr const char* kNotARegularFile = "not a regular file";
}  // namespace

std::FILE* OpenRegularFile(const std::string& path, std::string& reason) {
#if defined(__unix__) || defined(__APPLE__)
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return nullptr;
  }
  // Zeroed so the S_ISDIR test below has a defined mode even when fstat fails.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    reason = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : kNotARegularFile;
    ::close(fd);
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // On success the stream owns fd, and fclose closes both.
  std::FILE* file = ::fdopen(fd, "rb");
  if (!file) {
    // Read errno before close, which may change it.
    reason = std::strerror(errno);
    ::close(fd);
  }
  return file;
#else
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    reason = std::strerror(EISDIR);
    return nullptr;
  }
  if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec)) {
    reason = kNotARegularFile;
    return nullptr;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) reason = std::strerror(errno);
  return file;
#endif
}

namespace {
bool SeekTo(std::FILE* file, std::int64_t offset, int whence) {
#if defined(_WIN32)
  return ::_fseeki64(file, offset, whence) == 0;
#else
  return ::fseeko(file, static_cast<off_t>(offset), whence) == 0;
#endif
}

std::int64_t Position(std::FILE* file) {
#if defined(_WIN32)
  return ::_ftelli64(file);
#else
  return static_cast<std::int64_t>(::ftello(file));
#endif
}
}  // namespace

std::int64_t FileSizeNow(std::FILE* file) {
  return SeekTo(file, 0, SEEK_END) ? Position(file) : -1;
}

bool ReadFileAt(std::FILE* file, std::uint64_t offset, std::size_t count, std::string& out) {
  out.resize(count);
  if (!SeekTo(file, static_cast<std::int64_t>(offset), SEEK_SET)) return false;
  const std::size_t got = count == 0 ? 0 : std::fread(out.data(), 1, count, file);
  out.resize(got);
  // Reaching the end early still succeeds, with out cut to the bytes read.
  return got == count || !std::ferror(file);
}

}  // namespace qx770
