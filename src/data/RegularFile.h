#pragma once
// The few file calls the log readers need that differ between systems.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace qx770 {

// Opens path for reading without ever waiting: a FIFO or a device under a
// log's name would hold a plain open until someone writes to it. Only regular
// files (and links to them) are opened; otherwise reason says why.
std::FILE* OpenRegularFile(const std::string& path, std::string& reason);

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The file's size now (it may have grown since it was opened); -1 on error.
std::int64_t FileSizeNow(std::FILE* file);
// Up to count bytes from offset into out (replaced); false on a read error.
bool ReadFileAt(std::FILE* file, std::uint64_t offset, std::size_t count, std::string& out);

}  // namespace qx770
