#pragma once
// The one way the program writes a number for people to read. A style names
// how: up to n significant digits (grid cells, range boxes, the record list,
// settings files), a fixed number of decimals (statistics, rates, values with
// the decimals their log holds), or a count with thousands separators.
// Every style writes "." as the decimal point whatever the locale and never
// writes a negative zero ("0", "0.00", never "-0.00").
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct NumberStyle {
  enum class Kind { Significant, Fixed, Count };
  Kind kind = Kind::Significant;
  int digits = 15;

  // Up to n significant digits; an exponent only for very large or small
  // values ("1e+20", "1e-05"). Fewer digits round the value for a shorter
  // text (differences, whose last digits are only the noise of the subtraction).
  static constexpr NumberStyle Significant(int n = 15) { return {Kind::Significant, n}; }
  // Exactly n decimals, rounded to nearest: 25 -> "25.0" with n = 1.
  static constexpr NumberStyle Fixed(int n) { return {Kind::Fixed, n}; }
  // A whole number with "," between groups of three digits: "3,600".
  static constexpr NumberStyle Count() { return {Kind::Count, 0}; }
};

// "inf", "-inf" and "nan" in every style.
std::string FormatNumber(double v, NumberStyle style);
// The general style: up to `significant` digits. Read back with
// ParseLeadingNumber it gives the value to that many digits.
inline std::string FormatNumber(double v, int significant = 15) {
  return FormatNumber(v, NumberStyle::Significant(significant));
}
std::string FormatCount(std::uint64_t n);

// part of whole as a percentage with one decimal and a "%" ("39.6%"). Never
// "100.0%" while part < whole, nor "0.0%" while part > 0: a share that would
// round there shows the nearest step short of it ("99.9%", "0.1%").
std::string FormatShare(std::uint64_t part, std::uint64_t whole);

// The fewest decimals (up to max) that write v exactly as its shortest text
// does: 0.1 -> 1, 2 -> 0, 0.05 -> 2.
int DecimalsOf(double v, int max = 9);

// The decimals most values of a series are written with: the most common
// DecimalsOf (up to most) over at most kUsualDecimalsSamples finite values
// spread evenly over it, leaving out whole values (a "25.0" reads back as 25,
// its decimals lost): most when every value sampled is whole. On a tie, the
// more decimals.
inline constexpr std::size_t kUsualDecimalsSamples = 512;
int UsualDecimals(const std::vector<double>& series, int most);
