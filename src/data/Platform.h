#pragma once
// The few things the core asks of the operating system that the C++ library
// cannot say portably. Every call specific to one system lives in
// Platform.cpp and nowhere else in src/; each function has a portable
// fallback, so another system is a matter of filling in its branch.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace qx770 {

// Opens path for reading in binary mode without ever waiting: a FIFO or a
// device under a log's name would hold a plain open until someone writes to
// it. Only regular files (and links to them) are opened; otherwise null, with
// the system's reason (or "not a regular file") in reason.
std::FILE* OpenRegularFile(const std::filesystem::path& path, std::string& reason);

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The file's size now (it may have grown since it was opened); -1 on error.
std::int64_t FileSizeNow(std::FILE* file);
// Up to count bytes from offset into out (replaced); false on a read error.
// Offsets past 2 GiB work on every system (64-bit seeks).
bool ReadFileAt(std::FILE* file, std::uint64_t offset, std::size_t count, std::string& out);

// Asks for huge pages under a big array: a million samples then fill in a few
// dozen page faults instead of tens of thousands. Only a hint; a no-op where
// the system has no such advice.
void AdviseHugePages(const void* data, std::size_t bytes);

}  // namespace qx770
