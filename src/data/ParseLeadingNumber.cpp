#include "data/ParseLeadingNumber.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsExponentLetter(char c) { return c == 'e' || c == 'E' || c == 'd' || c == 'D'; }

// Walks text by the number rule, skipping blanks; every call of Next() gives
// the next non-blank character (or '\0' past the end) without consuming it.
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
  int v = -1;
  if (IsDigit(c)) v = c - '0';
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  return v < base ? v : -1;
}

// "&H1F" / "&O17": the digits after the prefix as an integer.
double ParseRadixInteger(Cursor& cur, int base) {
  double value = 0;
  for (int d; (d = DigitValue(cur.Peek(), base)) >= 0; cur.Take()) value = value * base + d;
  return value;
}

// The cleaned text handed to from_chars: sign, mantissa digits, "e", exponent.
struct CleanNumber {
  std::string text;
  long long decimalExponent = 0;  // rough power of ten, to tell overflow from underflow
  bool negative = false;
  bool nonZero = false;
};

// Reads an exponent ("E+12", "d-3") when one with digits follows; otherwise
// leaves the cursor before the letter so the number before it stands.
void ReadExponent(Cursor& cur, CleanNumber& num) {
  const std::size_t start = cur.Pos();
  if (!IsExponentLetter(cur.Peek())) return;
  cur.Take();
  bool negative = false;
  if (cur.Peek() == '+' || cur.Peek() == '-') {
    negative = cur.Peek() == '-';
    cur.Take();
  }
  if (!IsDigit(cur.Peek())) {
    cur.Rewind(start);
    return;
  }
  long long exponent = 0;
  for (; IsDigit(cur.Peek()); cur.Take()) {
    if (exponent < 100000000) exponent = exponent * 10 + (cur.Peek() - '0');
  }
  num.text += negative ? "e-" : "e";
  num.text += std::to_string(exponent);
  num.decimalExponent += negative ? -exponent : exponent;
}

// Collects sign, digits with one point and the exponent; false when no digit.
bool ReadDecimal(Cursor& cur, CleanNumber& num) {
  if (cur.Peek() == '+' || cur.Peek() == '-') {
    num.negative = cur.Peek() == '-';
    if (num.negative) num.text += '-';
    cur.Take();
  }
  bool anyDigit = false, point = false;
  bool& nonZeroSeen = num.nonZero;
  for (char c; (c = cur.Peek()) != '\0'; cur.Take()) {
    if (IsDigit(c)) {
      anyDigit = true;
      nonZeroSeen = nonZeroSeen || c != '0';
      if (nonZeroSeen && !point) ++num.decimalExponent;
      if (!nonZeroSeen && point) --num.decimalExponent;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    num.text += c;
  }
  if (!anyDigit) return false;
  ReadExponent(cur, num);
  return true;
}

double ParseFullRule(std::string_view text) {
  Cursor cur(text);
  if (cur.Peek() == '&') {
    const std::size_t amp = cur.Pos();
    cur.Take();
    const char kind = cur.Peek();
    if (kind == 'h' || kind == 'H' || kind == 'o' || kind == 'O') {
      cur.Take();
      return ParseRadixInteger(cur, kind == 'h' || kind == 'H' ? 16 : 8);
    }
    cur.Rewind(amp);
  }
  CleanNumber num;
  num.text.reserve(32);
  if (!ReadDecimal(cur, num)) return 0.0;
  if (!num.nonZero) return 0.0;
  double value = 0.0;
  const char* begin = num.text.data();
  const char* end = begin + num.text.size();
  const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    value = num.decimalExponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    if (num.negative) value = -value;
  }
  return value;
}

// A plain decimal field ("23.45", "-4.5") that the full rule would read the
// same way: parsed in place without building a cleaned copy.
bool TryPlainDecimal(std::string_view text, double& value) {
  const char* p = text.data();
  const char* end = p + text.size();
  if (p != end && *p == '-') ++p;
  const char* digits = p;
  bool point = false;
  for (; p != end; ++p) {
    if (*p == '.' && !point) point = true;
    else if (!IsDigit(*p)) break;
  }
  const std::ptrdiff_t count = p - digits - (point ? 1 : 0);
  if (count <= 0) return false;
  if (p != end) {
    const char c = *p;
    if (IsBlank(c) || IsDigit(c) || c == '.' || IsExponentLetter(c)) return false;
  }
  return std::from_chars(text.data(), p, value, std::chars_format::fixed).ec == std::errc();
}

}  // namespace

double ParseLeadingNumber(std::string_view text) {
  double value = 0.0;
  if (!TryPlainDecimal(text, value)) value = ParseFullRule(text);
  return value + 0.0;  // "-0" reads as plain 0
}
