#pragma once
// Settings files are replaced in one step: the bytes go to a temporary file
// beside the target, are flushed to disk, and the temporary file is renamed
// over the target. A crash or a full disk leaves the old file, never a part.
#include <string>
#include <string_view>

namespace qx770 {
bool AtomicWriteFile(const std::string& path, std::string_view bytes, std::string* error = nullptr);
// Reads a whole file (up to maxBytes); false when it cannot be opened or read,
// or is larger than maxBytes.
bool ReadWholeFile(const std::string& path, std::string& out, std::size_t maxBytes,
                   std::string* error = nullptr);
}  // namespace qx770
