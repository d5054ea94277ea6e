#pragma once
// The two rules every reader of a QX770 log keeps, in one place.
//
// Line ends: a line ends at CR LF or at a lone CR; a lone LF stays in the
// line. A CR that is the last byte seen may still get its LF from bytes not
// read yet.
//
// Records: a line is a record when it has at least nine TAB-separated fields
// (eight TABs); a shorter line (blank, or cut short by a power failure) is
// skipped and counted.
#include <cstddef>
#include <string_view>

namespace qx770 {

constexpr int kRecordFields = 9;

// Whether a line with `tabs` TABs holds a record.
constexpr bool IsRecordLine(std::size_t tabs) { return tabs + 1 >= std::size_t(kRecordFields); }

// Start of the line after the line end whose CR is at cr, in [cr, end).
inline const char* AfterLineEnd(const char* cr, const char* end) {
  ++cr;
  return cr != end && *cr == '\n' ? cr + 1 : cr;
}

// Just past the last line end in bytes, npos when there is none. A CR as the
// last byte counts only with crAtEndCounts: the caller then has to watch for
// an LF as the next byte, which belongs to that line end.
inline std::size_t LastLineEnd(std::string_view bytes, bool crAtEndCounts) {
  std::size_t cr = bytes.rfind('\r');
  if (cr != std::string_view::npos && cr + 1 == bytes.size() && !crAtEndCounts)
    cr = cr == 0 ? std::string_view::npos : bytes.rfind('\r', cr - 1);
  if (cr == std::string_view::npos) return cr;
  return std::size_t(AfterLineEnd(bytes.data() + cr, bytes.data() + bytes.size()) - bytes.data());
}

}  // namespace qx770
