#pragma once
// Numbers for log lines made by tests, with "." whatever the locale: the
// test programs run under the user's locale (QApplication sets it), where
// printf's "%.1f" may write "25,0", which a log never holds.
#include <charconv>
#include <cstdio>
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

// count records a minute apart from `hour`:00 on 2026-03-02, numbered from firstNo.
inline std::string Minutes(int hour, int count, int firstNo = 1) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    char line[128];
    std::snprintf(line, sizeof line, "%d\t2026-03-02\t%02d:%02d:00\t%d.5\t%d.0\t40\t50\t%d.5\t30\r\n", firstNo + i,
                  hour + i / 60, i % 60, 20 + hour, 21 + i % 5, 48 + i % 4);
    text += line;
  }
  return text;
}

}  // namespace qx770::test
