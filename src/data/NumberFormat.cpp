/*
 * Writes numbers as text and finds how many decimals values need. FormatNumber picks the
 * conversion by style, then strips the sign from a result that rounded to zero. UsualDecimals
 * samples a series through DecimalsOf and tallies the answers. The floating-point conversions go
 * through std::to_chars, which ignores the locale.
 */
#include "data/NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace {

std::string Chars(double v, std::chars_format format, int precision) {
  char text[400];  // room for the widest fixed text of a double
  return std::string(text, std::to_chars(text, text + sizeof text, v, format, precision).ptr);
}

// "-0", "-0.00", ...: a negative value that rounded to zero.
bool NegativeZero(std::string_view text) {
  return text.size() > 1 && text[0] == '-' && text.find_first_not_of("0.", 1) == std::string_view::npos;
}

}  // namespace

std::string FormatCount(std::uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever a multiple of three digits is left: in 3600 before the 6, giving
    // 3,600.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string FormatNumber(double v, NumberStyle style) {
  // NaN has to leave here: it would pass the size check under Count and reach an integer
  // conversion that is undefined for it.
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  std::string text;
  switch (style.kind) {
    case NumberStyle::Kind::Significant:
      text = Chars(v, std::chars_format::general, std::clamp(style.digits, 1, 17));
      break;
    case NumberStyle::Kind::Fixed:
      text = Chars(v, std::chars_format::fixed, std::clamp(style.digits, 0, 17));
      break;
    case NumberStyle::Kind::Count: {
      const double whole = std::nearbyint(v);
      // The limit lies just under 2^64 (about 1.845e19), so the conversion below cannot overflow;
      // larger values get up to 15 significant digits.
      if (std::abs(whole) >= 1.8e19) return Chars(whole, std::chars_format::general, 15);
      text = FormatCount(std::uint64_t(std::abs(whole)));
      if (whole < 0) text.insert(text.begin(), '-');
      break;
    }
  }
  if (NegativeZero(text)) text.erase(0, 1);
  return text;
}

std::string FormatShare(std::uint64_t part, std::uint64_t whole) {
  if (whole == 0) return std::string();
  part = std::min(part, whole);
  // Tenths of a percent, rounded half up, in integers: round(1000 * part / whole).
  // (Counts of records stay far below the 2^64 / 2000 this allows.)
  std::uint64_t tenths = (2000 * part + whole) / (2 * whole);
  // 1999 of 2000 rounds to 1000 tenths and is held at 99.9%; 1 of 3000 rounds to 0 and is raised
  // to 0.1%.
  if (part < whole) tenths = std::min<std::uint64_t>(tenths, 999);
  if (part > 0) tenths = std::max<std::uint64_t>(tenths, 1);
  std::string text = std::to_string(tenths / 10);
  text += '.';
  text += char('0' + tenths % 10);
  text += '%';
  return text;
}

int DecimalsOf(double v, int max) {
  if (!std::isfinite(v)) return 0;
  char shortest[400];
  // Without a precision, to_chars writes the fewest digits that read back as v, so 0.1 gives one
  // decimal.
  const char* end = std::to_chars(shortest, shortest + sizeof shortest, v, std::chars_format::fixed).ptr;
  const std::string_view s(shortest, std::size_t(end - shortest));
  const std::size_t point = s.find('.');
  return point == std::string_view::npos ? 0 : std::min(max, int(s.size() - point - 1));
}

int UsualDecimals(const std::vector<double>& series, int most) {
  most = std::max(0, most);
  std::vector<std::size_t> seen(std::size_t(most) + 1, 0);
  const std::size_t step = std::max<std::size_t>(1, series.size() / kUsualDecimalsSamples);
  for (std::size_t i = 0; i < series.size(); i += step)
    if (std::isfinite(series[i])) ++seen[std::size_t(DecimalsOf(series[i], most))];
  int usual = most;
  // Going downwards with a strict comparison lets the larger count of decimals win a tie; the
  // second test moves off a start nobody used. Whole values sit in seen[0], which the loop never
  // reaches.
  for (int d = most; d >= 1; --d)
    if (seen[std::size_t(d)] > seen[std::size_t(usual)] || seen[std::size_t(usual)] == 0) usual = d;
  return seen[std::size_t(usual)] > 0 ? usual : most;
}
