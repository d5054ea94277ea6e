/*
 * Wraps the system calls for opening, measuring and reading files, with a branch per kind of
 * system. OpenRegularFile turns away what it finds not to be a regular file and hands the caller a
 * stream to close. FileSizeNow and ReadFileAt both move that stream's position, so each seeks for
 * itself first and they can be called in either order. AdviseHugePages stands apart and acts only
 * on Linux.
 */
#include "data/Platform.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <sys/mman.h>
#endif

namespace qx770 {

namespace {
constexpr const char* kNotARegularFile = "not a regular file";
}  // namespace

#if defined(__unix__) || defined(__APPLE__)

std::FILE* OpenRegularFile(const std::filesystem::path& path, std::string& reason) {
  // Non-blocking, so opening a FIFO returns at once; fstat then tells what it is.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    reason = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : kNotARegularFile;
    ::close(fd);
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = ::fdopen(fd, "rb");
  if (!file) {
    // errno is read before close, which may overwrite it. A failed fdopen leaves fd open, so it
    // has to be closed here.
    reason = std::strerror(errno);
    ::close(fd);
  }
  return file;
}

#else

std::FILE* OpenRegularFile(const std::filesystem::path& path, std::string& reason) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    reason = std::strerror(EISDIR);
    return nullptr;
  }
  // A path that does not exist passes this test, so the open below fails and supplies the system's
  // reason.
  if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec)) {
    reason = kNotARegularFile;
    return nullptr;
  }
#ifdef _WIN32
  std::FILE* file = ::_wfopen(path.c_str(), L"rb");  // wide, so any folder name opens
#else
  std::FILE* file = std::fopen(path.c_str(), "rb");
#endif
  if (!file) reason = std::strerror(errno);
  return file;
}

#endif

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

std::int64_t FileSizeNow(std::FILE* file) { return SeekTo(file, 0, SEEK_END) ? Position(file) : -1; }

bool ReadFileAt(std::FILE* file, std::uint64_t offset, std::size_t count, std::string& out) {
  out.resize(count);
  if (!SeekTo(file, static_cast<std::int64_t>(offset), SEEK_SET)) return false;
  const std::size_t got = count == 0 ? 0 : std::fread(out.data(), 1, count, file);
  out.resize(got);
  // A short read at the end of the file still succeeds, with out cut to the bytes that arrived.
  return got == count || !std::ferror(file);
}

void AdviseHugePages([[maybe_unused]] const void* data, [[maybe_unused]] std::size_t bytes) {
#ifdef __linux__
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  // Rounds the start up and the end down to 2 MiB steps, so only whole steps inside the array are
  // advised: 5 MiB starting at 1 MiB gives 2 to 6 MiB.
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHuge - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

}  // namespace qx770
