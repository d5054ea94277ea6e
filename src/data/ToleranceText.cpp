#include "data/ToleranceText.h"

#include <charconv>
#include <cmath>

namespace qx770 {

namespace {
// Digits with at most one "." and at least one digit, and no more than
// kToleranceDecimals after the ".".
bool PlainDecimal(std::string_view text) {
  std::size_t digits = 0, decimals = 0;
  bool point = false;
  for (const char c : text) {
    if (c == '.') {
      if (point) return false;
      point = true;
    } else if (c >= '0' && c <= '9') {
      ++digits;
      if (point) ++decimals;
    } else {
      return false;
    }
  }
  return digits > 0 && decimals <= kToleranceDecimals;
}

std::optional<double> PlainNumber(std::string_view text, double max) {
  if (!PlainDecimal(text)) return std::nullopt;
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || !(v <= max)) return std::nullopt;
  return v;
}
// value with kToleranceDecimals decimals, read back by parse: value itself
// (but for the last bits a computation such as seconds / 60 leaves).
template <class Parse>
bool ReadsBackAsItself(double value, Parse parse) {
  if (!std::isfinite(value)) return false;
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, kToleranceDecimals);
  if (ec != std::errc()) return false;
  const std::optional<double> read = parse(std::string_view(text, std::size_t(end - text)));
  return read && std::fabs(*read - value) <= 1e-9 * std::fmax(1.0, std::fabs(value));
}
}  // namespace

bool IsTolerance(double value) { return ReadsBackAsItself(value, ParseTolerance); }
bool IsSettlingMinutes(double minutes) { return ReadsBackAsItself(minutes, ParseSettlingMinutes); }

std::optional<double> ParseTolerance(std::string_view text) { return PlainNumber(text, kMaxTolerance); }

std::optional<double> ParseSettlingMinutes(std::string_view text) {
  const auto minutes = PlainNumber(text, kMaxSettlingMinutes);
  if (!minutes || !(*minutes > 0)) return std::nullopt;
  return minutes;
}

}  // namespace qx770
