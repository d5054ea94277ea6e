#pragma once
// Numbers for log lines made by tests, with "." whatever the locale: the
// test programs run under the user's locale (QApplication sets it), where
// printf's "%.1f" may write "25,0", which a log never holds.
#include <charconv>
#include <string>
#include <string_view>

namespace qx770::test {

// v with exactly `decimals` decimals, "." for the point.
inline std::string Fixed(double v, int decimals) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return std::string(buf, r.ptr);
}

// The number a log field starts with, read with "." for the point (0 when
// it starts with none).
inline double Number(std::string_view text) {
  double v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

}  // namespace qx770::test
