#pragma once
// The few things the core asks of the operating system that the C++ library
// cannot say portably. Every call specific to one system lives in
// Platform.cpp and nowhere else in src/; each function has a portable
// fallback, so another system is a matter of filling in its branch.
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>

namespace qx770 {

// Opens path for reading in binary mode without ever waiting: a FIFO or a
// device under a log's name would hold a plain open until someone writes to
// it. Only regular files (and links to them) are opened; otherwise null, with
// the system's reason (or "not a regular file") in reason.
std::FILE* OpenRegularFile(const std::filesystem::path& path, std::string& reason);

// Asks for huge pages under a big array: a million samples then fill in a few
// dozen page faults instead of tens of thousands. Only a hint; a no-op where
// the system has no such advice.
void AdviseHugePages(const void* data, std::size_t bytes);

}  // namespace qx770
