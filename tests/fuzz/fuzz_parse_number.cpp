// Fuzz target: ParseLeadingNumber against a slow reference of the number rule.
//
// The reference walks the text by the rule (blanks anywhere, sign, digits with
// one ".", an exponent only when digits follow it), keeps the characters that
// make the number, and converts them with strtod in the "C" locale, which
// rounds correctly. The program's reader must give the same double.
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "data/ParseLeadingNumber.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsExponentLetter(char c) { return c == 'e' || c == 'E' || c == 'd' || c == 'D'; }

// The characters of text without its blanks.
std::string WithoutBlanks(std::string_view text) {
  std::string out;
  for (char c : text)
    if (!IsBlank(c)) out += c;
  return out;
}

// The leading number of compact text (no blanks) as strtod-ready text; empty
// when there is no digit before the stop.
std::string NumberText(const std::string& s) {
  std::size_t i = 0;
  std::string out;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) out += s[i++];
  bool digit = false, point = false;
  for (; i < s.size(); ++i) {
    if (IsDigit(s[i])) digit = true;
    else if (s[i] == '.' && !point) point = true;
    else break;
    out += s[i];
  }
  if (!digit) return {};
  if (i < s.size() && IsExponentLetter(s[i])) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent += s[j++];
    if (j < s.size() && IsDigit(s[j])) {
      while (j < s.size() && IsDigit(s[j])) exponent += s[j++];
      out += exponent;
    }
  }
  return out;
}

double Reference(std::string_view text) {
  const std::string number = NumberText(WithoutBlanks(text));
  if (number.empty()) return 0.0;
  return std::strtod(number.c_str(), nullptr) + 0.0;
}

bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const double value = ParseLeadingNumber(text);
  // "&H" / "&O" integers have their own reading; only check they are finite
  // or a plain overflow.
  const std::string compact = WithoutBlanks(text);
  if (!compact.empty() && compact.front() == '&') {
    if (std::isnan(value)) std::abort();
    return 0;
  }
  const double expected = Reference(text);
  if (!Same(value, expected)) {
    std::fprintf(stderr, "ParseLeadingNumber gave %.17g, the rule gives %.17g\n", value, expected);
    std::abort();
  }
  // Leading blanks never change the result.
  if (!Same(ParseLeadingNumber(" \t" + std::string(text)), value)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::setlocale(LC_ALL, "C");
  return 0;
}
