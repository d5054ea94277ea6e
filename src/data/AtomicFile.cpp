#include "data/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#define QX770_FSYNC(fd) _commit(fd)
#else
#include <unistd.h>
#define QX770_FSYNC(fd) fsync(fd)
#endif

namespace qx770 {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

bool Fail(std::string* error, const std::string& reason) {
  if (error) *error = reason;
  return false;
}

bool FailErrno(std::string* error) { return Fail(error, std::strerror(errno)); }

// Writes bytes to a new file at path and flushes them to disk.
bool WriteAndSync(const std::string& path, std::string_view bytes, std::string* error) {
  std::FILE* raw = std::fopen(path.c_str(), "wb");
  if (!raw) return FailErrno(error);
  FilePtr file(raw);
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), raw) != bytes.size()) {
    return FailErrno(error);
  }
  if (std::fflush(raw) != 0 || QX770_FSYNC(fileno(raw)) != 0) return FailErrno(error);
  if (std::fclose(file.release()) != 0) return FailErrno(error);
  return true;
}

}  // namespace

bool AtomicWriteFile(const std::string& path, std::string_view bytes, std::string* error) {
  // One temporary name per target: a write cut short by a crash leaves at most
  // this one file, which the next write reuses. Anything else under the name
  // (a folder, say) is not ours to touch.
  const std::string temp = path + ".tmp";
  std::error_code ec;
  if (std::filesystem::exists(temp, ec) && !std::filesystem::is_regular_file(temp, ec))
    return Fail(error, std::strerror(EEXIST));
  if (!WriteAndSync(temp, bytes, error)) {
    std::filesystem::remove(temp, ec);
    return false;
  }
  std::filesystem::rename(temp, path, ec);  // replaces the target in one step
  if (ec) {
    std::filesystem::remove(temp, ec);
    return Fail(error, ec.message());
  }
  return true;
}

bool ReadWholeFile(const std::string& path, std::string& out, std::size_t maxBytes, std::string* error) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return Fail(error, std::strerror(EISDIR));
  std::FILE* raw = std::fopen(path.c_str(), "rb");
  if (!raw) return FailErrno(error);
  FilePtr file(raw);
  std::string bytes;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (!ec && size <= maxBytes) bytes.reserve(static_cast<std::size_t>(size));
  char chunk[65536];
  for (;;) {
    const std::size_t n = std::fread(chunk, 1, sizeof chunk, raw);
    if (bytes.size() + n > maxBytes) return Fail(error, std::strerror(EFBIG));
    bytes.append(chunk, n);
    if (n < sizeof chunk) break;
  }
  if (std::ferror(raw)) return FailErrno(error);
  out = std::move(bytes);
  return true;
}

}  // namespace qx770
