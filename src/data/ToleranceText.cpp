#include "data/ToleranceText.h"

#include <charconv>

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
}  // namespace

std::optional<double> ParseTolerance(std::string_view text) { return PlainNumber(text, kMaxTolerance); }

std::optional<double> ParseSettlingMinutes(std::string_view text) {
  const auto minutes = PlainNumber(text, kMaxSettlingMinutes);
  if (!minutes || !(*minutes > 0)) return std::nullopt;
  return minutes;
}

}  // namespace qx770
