#pragma once
// The quick half of ParseLeadingNumber, inline so that the log reader's inner
// loop reads its plain decimal fields without a call: most .DAT values look
// like "23.4" or "-40.0". Anything else goes to the full rule.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

namespace qx770::detail {

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsExponentLetter(char c) { return c == 'e' || c == 'E' || c == 'd' || c == 'D'; }

// Powers of ten that a double holds exactly.
inline constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
inline constexpr int kMaxExactPower = 22;
inline constexpr std::uint64_t kMaxExactMantissa = std::uint64_t{1} << 53;
inline constexpr int kMantissaDigits = 19;  // always fit in 64 bits

// digits x 10^exponent when both factors are exact doubles: one multiplication
// or division then rounds exactly as a full decimal conversion would.
inline bool ExactProduct(std::uint64_t digits, long long exponent, double& value) {
  if (digits > kMaxExactMantissa || exponent < -kMaxExactPower || exponent > kMaxExactPower) return false;
  const double m = static_cast<double>(digits);
  value = exponent < 0 ? m / kExactPowers[-exponent] : m * kExactPowers[exponent];
  return true;
}

// Reads a run of digits into digits (wrapping past 19 digits; the caller
// checks the count) and returns where the run ends.
inline const char* ReadDigits(const char* p, const char* end, std::uint64_t& digits) {
  for (; p != end; ++p) {
    const unsigned d = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (d > 9) break;
    digits = digits * 10 + d;
  }
  return p;
}

// A plain decimal field ("23.45", "-4.5", "25.0C") that the full rule would
// read the same way, read in place. False sends the text to the full rule.
// decimals: the digits after its point.
inline bool TryPlainDecimal(std::string_view text, double& value, int& decimals) {
  const char* p = text.data();
  const char* end = p + text.size();
  const bool negative = p != end && *p == '-';
  p += negative;
  std::uint64_t digits = 0;
  const char* intEnd = ReadDigits(p, end, digits);
  const char* fracEnd = intEnd;
  if (intEnd != end && *intEnd == '.') fracEnd = ReadDigits(intEnd + 1, end, digits);
  const long long decimals_ = fracEnd == intEnd ? 0 : fracEnd - intEnd - 1;
  const long long count = (intEnd - p) + decimals_;
  if (count == 0 || count > kMantissaDigits) return false;
  if (fracEnd != end && (IsBlank(*fracEnd) || IsDigit(*fracEnd) || *fracEnd == '.' || IsExponentLetter(*fracEnd))) {
    return false;
  }
  if (!ExactProduct(digits, -decimals_, value)) return false;
  if (negative) value = -value;
  decimals = static_cast<int>(decimals_);
  return true;
}

// The full rule: blanks anywhere, "+", exponents, "&H" / "&O". found: the
// text held a digit of a number (else the value is 0).
double ParseFullRule(std::string_view text);
double ParseFullRule(std::string_view text, bool& found);
int DecimalsWritten(std::string_view text);

// The number and the decimals it is written with (see DecimalsWritten).
inline double ParseLeadingNumberInline(std::string_view text, int& decimals) {
  double value = 0.0;
  if (!TryPlainDecimal(text, value, decimals)) {
    value = ParseFullRule(text);
    decimals = DecimalsWritten(text);
  }
  return value + 0.0;  // "-0" reads as plain 0
}

// A log field: as ParseLeadingNumberInline, but a field without a number
// ("abc", "", "-") is a missing reading, NaN. unreadable counts such fields
// and those that overflow a double (they read as infinity).
inline double ParseLogFieldInline(std::string_view text, int& decimals, std::size_t& unreadable) {
  double value = 0.0;
  if (TryPlainDecimal(text, value, decimals)) return value + 0.0;
  bool found = false;
  value = ParseFullRule(text, found);
  decimals = found ? DecimalsWritten(text) : 0;
  if (!found) value = std::numeric_limits<double>::quiet_NaN();
  unreadable += !std::isfinite(value);
  return value + 0.0;
}

inline double ParseLeadingNumberInline(std::string_view text) {
  int decimals = 0;
  return ParseLeadingNumberInline(text, decimals);
}

}  // namespace qx770::detail
