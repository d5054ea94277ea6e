/*
 * Recognises log text that is a plain number, a calendar date or a clock time and turns it into
 * the number a cell stores. Each reader checks the shape of the whole text before it converts and
 * gives false for anything that does not fit, so the caller can keep it as text. The number reader
 * drops blanks around the text, while the date and time readers need the exact length. The readers
 * share no state and do not depend on the order they are tried in.
 */
#include "output/WorkbookCells.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace qx770 {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' '; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::size_t SkipDigits(std::string_view s, std::size_t i) {
  while (i < s.size() && IsDigit(s[i])) ++i;
  return i;
}

int TwoDigits(std::string_view s, std::size_t at) { return (s[at] - '0') * 10 + (s[at + 1] - '0'); }

bool DigitsAt(std::string_view s, std::initializer_list<std::size_t> positions) {
  for (std::size_t p : positions)
    if (!IsDigit(s[p])) return false;
  return true;
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(int y, int m, int d) {
  // Years are counted from March, so a leap day falls at the end of its year. For 1900-03-01 the
  // year stays 1900, era is 4, yoe 300 and doy 0, which gives -25508.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = static_cast<int>(y - era * 400);
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

}  // namespace

bool ReadPlainNumber(std::string_view field, double& value) {
  const std::string_view s = Trim(field);
  std::size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
  const std::size_t intEnd = SkipDigits(s, i);
  std::size_t end = intEnd;
  bool digits = intEnd > i;
  if (end < s.size() && s[end] == '.') {
    const std::size_t fracEnd = SkipDigits(s, end + 1);
    digits = digits || fracEnd > end + 1;
    end = fracEnd;
  }
  if (!digits) return false;
  if (end < s.size() && (s[end] == 'e' || s[end] == 'E')) {
    std::size_t e = end + 1;
    if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
    const std::size_t expEnd = SkipDigits(s, e);
    if (expEnd == e) return false;
    end = expEnd;
  }
  if (end != s.size()) return false;
  // from_chars takes a leading minus but no plus. The checks above have already turned away words
  // such as inf and nan, which it would accept; a value too large for a double, such as 1e999,
  // fails here.
  const std::string_view number = s[0] == '+' ? s.substr(1) : s;
  const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  return ec == std::errc() && ptr == number.data() + number.size() && std::isfinite(value);
}

bool ReadIsoDate(std::string_view s, double& day) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-' || !DigitsAt(s, {0, 1, 2, 3, 5, 6, 8, 9}))
    return false;
  const int y = TwoDigits(s, 0) * 100 + TwoDigits(s, 2);
  const int m = TwoDigits(s, 5);
  const int d = TwoDigits(s, 8);
  if (y < 1900 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
  // Day 1 is 1900-01-01; the 1900 system also counts a 29 February 1900, so
  // days from 1 March 1900 on are one higher.
  const std::int64_t n = DaysFromCivil(y, m, d) - DaysFromCivil(1899, 12, 31);
  // 1900-02-28 gives n = 59 and stays 59; 1900-03-01 gives 60 and becomes 61, so 60 itself is
  // never produced.
  day = static_cast<double>(n < 60 ? n : n + 1);
  return true;
}

bool ReadClockTime(std::string_view s, double& fraction) {
  if (s.size() != 8 || s[2] != ':' || s[5] != ':' || !DigitsAt(s, {0, 1, 3, 4, 6, 7})) return false;
  const int h = TwoDigits(s, 0), m = TwoDigits(s, 3), sec = TwoDigits(s, 6);
  if (h > 23 || m > 59 || sec > 59) return false;
  fraction = (h * 3600 + m * 60 + sec) / 86400.0;
  return true;
}

}  // namespace qx770
