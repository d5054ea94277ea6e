#include "data/ParseLeadingNumber.h"

#include "data/NumberFastPath.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace qx770::detail {

namespace {

// Walks text by the number rule; Peek() gives the next non-blank character
// ('\0' past the end) without consuming it.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}
  char Peek() {
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }
  void Take() { ++pos_; }
  std::size_t Pos() const { return pos_; }
  void Rewind(std::size_t pos) { pos_ = pos; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

int DigitValue(char c, int base) {
  int v = base;
  if (IsDigit(c)) v = c - '0';
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  return v < base ? v : -1;
}

// "&H1F" / "&O17": the digits after the prefix as an integer.
double ReadRadixInteger(Cursor& cur, int base) {
  double value = 0;
  for (int d; (d = DigitValue(cur.Peek(), base)) >= 0; cur.Take()) value = value * base + d;
  return value;
}

// A number as read: the cleaned text for from_chars, and when it has few
// enough digits also its digits and power of ten for the exact quick product.
struct Number {
  std::string text;
  std::uint64_t digits = 0;
  int digitCount = 0;
  long long exponent = 0;      // power of ten applied to digits
  long long magnitude = 0;     // roughly the power of ten of the value
  long long fractionDigits = 0;  // as written, after the point
  long long written = 0;         // the exponent as written
  bool negative = false;
  bool nonZero = false;
};

// Reads an exponent ("E+12", "d-3") when one with digits follows; otherwise
// leaves the cursor before the letter so the number before it stands.
void ReadExponent(Cursor& cur, Number& num) {
  const std::size_t start = cur.Pos();
  if (!IsExponentLetter(cur.Peek())) return;
  cur.Take();
  const bool negative = cur.Peek() == '-';
  if (cur.Peek() == '+' || negative) cur.Take();
  if (!IsDigit(cur.Peek())) {
    cur.Rewind(start);
    return;
  }
  long long exponent = 0;
  for (; IsDigit(cur.Peek()); cur.Take()) {
    if (exponent < 100000000) exponent = exponent * 10 + (cur.Peek() - '0');
  }
  if (negative) exponent = -exponent;
  num.text += 'e';
  num.text += std::to_string(exponent);
  num.exponent += exponent;
  num.magnitude += exponent;
  num.written = exponent;
}

void AddDigit(Number& num, char c, bool afterPoint) {
  num.text += c;
  num.nonZero = num.nonZero || c != '0';
  if (num.digitCount < kMantissaDigits) {
    num.digits = num.digits * 10 + static_cast<std::uint64_t>(c - '0');
    if (afterPoint) --num.exponent;
  } else if (!afterPoint) {
    ++num.exponent;  // a digit left out of `digits` still counts ten
  }
  ++num.digitCount;
  num.fractionDigits += afterPoint;
  if (num.nonZero && !afterPoint) ++num.magnitude;
  if (!num.nonZero && afterPoint) --num.magnitude;
}

// Collects sign, digits with one point and the exponent; false when no digit.
bool ReadDecimal(Cursor& cur, Number& num) {
  if (cur.Peek() == '+' || cur.Peek() == '-') {
    num.negative = cur.Peek() == '-';
    if (num.negative) num.text += '-';
    cur.Take();
  }
  bool anyDigit = false, point = false;
  for (char c; (c = cur.Peek()) != '\0'; cur.Take()) {
    if (IsDigit(c)) {
      anyDigit = true;
      AddDigit(num, c, point);
    } else if (c == '.' && !point) {
      point = true;
      num.text += c;
    } else {
      break;
    }
  }
  if (!anyDigit) return false;
  ReadExponent(cur, num);
  return true;
}

double Convert(const Number& num) {
  if (!num.nonZero) return 0.0;
  double value = 0.0;
  if (num.digitCount <= kMantissaDigits && ExactProduct(num.digits, num.exponent, value)) {
    return num.negative ? -value : value;
  }
  const char* begin = num.text.data();
  const auto [ptr, ec] = std::from_chars(begin, begin + num.text.size(), value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    value = num.magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    if (num.negative) value = -value;
  }
  return value;
}

}  // namespace

double ParseFullRule(std::string_view text, bool& found) {
  Cursor cur(text);
  found = false;
  if (cur.Peek() == '&') {
    cur.Take();
    const char kind = cur.Peek();
    if (kind == 'h' || kind == 'H' || kind == 'o' || kind == 'O') {
      cur.Take();
      const int base = kind == 'h' || kind == 'H' ? 16 : 8;
      found = DigitValue(cur.Peek(), base) >= 0;
      return ReadRadixInteger(cur, base);
    }
    return 0.0;
  }
  Number num;
  found = ReadDecimal(cur, num);
  return found ? Convert(num) : 0.0;
}

double ParseFullRule(std::string_view text) {
  bool found = false;
  return ParseFullRule(text, found);
}

int DecimalsWritten(std::string_view text) {
  Cursor cur(text);
  Number num;
  if (cur.Peek() == '&' || !ReadDecimal(cur, num)) return 0;
  return int(std::clamp<long long>(num.fractionDigits - num.written, 0, 17));
}

}  // namespace qx770::detail

int DecimalsWritten(std::string_view text) { return qx770::detail::DecimalsWritten(text); }

double ParseLeadingNumber(std::string_view text) { return qx770::detail::ParseLeadingNumberInline(text); }

