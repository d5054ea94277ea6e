#pragma once
// Numbers for log lines made by tests, with "." whatever the locale: the
// test programs run under the user's locale (QApplication sets it), where
// printf's "%.1f" may write "25,0", which a log never holds.
#include <charconv>
#include <string>

namespace qx770::test {

// v with exactly `decimals` decimals, "." for the point.
inline std::string Fixed(double v, int decimals) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return std::string(buf, r.ptr);
}

}  // namespace qx770::test
