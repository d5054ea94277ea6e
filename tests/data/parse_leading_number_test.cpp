/*
 * Pins down how text becomes a number and how numbers become text again. Parsing is held to a
 * table of hand-worked cases and then, bit for bit, to the standard library's conversion. Rounding
 * is tested at ties and at the limits of its integer types. The formatting tests cover significant
 * digits, fixed decimals, grouped counts and shares, and read some results back through the
 * parser, so a change to either side can show up there.
 */
#include "data/ParseLeadingNumber.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "data/Rounding.h"

namespace {

struct NumberCase {
  std::string text;
  double expected;
};

TEST(ParseLeadingNumber, ReadsByTheNumberRule) {
  // Blanks, tabs and line ends are dropped even between digits, so "- 1 2 . 5" is -12.5. D works
  // as an exponent letter like E, and an exponent without digits is ignored: "3E+" is 3. The &H
  // and &O prefixes take no sign. In the last case the 401 digits alone would overflow, so the
  // exponent has to be taken into account before the result is judged too large: 1e400 times
  // 1e-400 is 1.
  const NumberCase cases[] = {
      {"25.3", 25.3},
      {"-4.5", -4.5},
      {"-4.5 %", -4.5},
      {"+7", 7},
      {"  \t 12", 12},
      {"1 2", 12},
      {"- 1 2 . 5", -12.5},
      {"1\r\n2", 12},
      {"1.2.3", 1.2},
      {".5", 0.5},
      {"-.5", -0.5},
      {"5.", 5},
      {"1,5", 1},
      {"1.5E3", 1500},
      {"1.5e-3", 0.0015},
      {"2D2", 200},
      {"2d+2", 200},
      {"2 E 2", 200},
      {"3E", 3},
      {"3E+", 3},
      {"3Ex", 3},
      {"3ED", 3},
      {"12abc", 12},
      {"25.0C", 25},
      {"&H1F", 31},
      {"&hff", 255},
      {"&O17", 15},
      {"&o8", 0},
      {" &H 1 0", 16},
      {"&HG", 0},
      {"&", 0},
      {"&X12", 0},
      {"-&H10", 0},
      {"abc", 0},
      {"", 0},
      {"   ", 0},
      {"-", 0},
      {"+-3", 0},
      {".", 0},
      {"E5", 0},
      {"0e999", 0},
      {"1e-999", 0},
      {"123456789012345678901234567890", 1.2345678901234568e29},
      {"0.1", 0.1},
      {"1" + std::string(400, '0') + "e-400", 1},
  };
  for (const NumberCase& c : cases) {
    EXPECT_DOUBLE_EQ(ParseLeadingNumber(c.text), c.expected) << '"' << c.text << '"';
  }
}

// The in-place path for plain fields, the path for text with blanks and the
// library's correctly rounded conversion must agree to the last bit.
TEST(ParseLeadingNumber, EveryPathRoundsLikeAFullDecimalConversion) {
  // These sit where rounding is hardest: 9007199254740993 is 2^53 + 1, halfway between two
  // doubles; 1e22 is the largest power of ten a double holds exactly and 1e23 is not exact; others
  // lie at the largest, smallest normal and smallest subnormal values.
  std::vector<std::string> texts = {"0.1", "0.3", "2.675", "9007199254740993", "9007199254740992.5",
                                    "1234567890123456789", "12345678901234567890", "0.000000000000000000001",
                                    "1.7976931348623157e308", "4.9e-324", "2.2250738585072011e-308", "1e22", "1e23"};
  // The fixed seed gives the same 20,000 texts on each run, so a failure can be repeated. The
  // shift by 0 to 39 bits varies the digit count, and the point may fall before the first digit or
  // after the last.
  std::uint64_t state = 42;
  for (int i = 0; i < 20000; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    std::string digits = std::to_string(state >> (state % 40));
    const std::size_t point = (state >> 7) % (digits.size() + 1);
    texts.push_back(digits.substr(0, point) + "." + digits.substr(point));
  }
  for (const std::string& text : texts) {
    double expected = 0;
    std::from_chars(text.data(), text.data() + text.size(), expected);
    EXPECT_EQ(ParseLeadingNumber(text), expected) << text;
    // The blank is meant to take the text off the plain-field path; from_chars accepts no leading
    // blank, so the expected value comes from the text without it.
    EXPECT_EQ(ParseLeadingNumber(" " + text), expected) << text;
    EXPECT_EQ(ParseLeadingNumber("-" + text), -expected) << text;
  }
}

TEST(ParseLeadingNumber, HugeExponentsGiveInfinityNotGarbage) {
  EXPECT_EQ(ParseLeadingNumber("1e999"), INFINITY);
  EXPECT_EQ(ParseLeadingNumber("-1e999"), -INFINITY);
  // The exponent itself has more digits than a 64-bit integer can hold, so it must be capped while
  // being read; a wrapped value could give any result.
  EXPECT_EQ(ParseLeadingNumber("1e99999999999999999999999"), INFINITY);
  EXPECT_EQ(ParseLeadingNumber("1e-99999999999999999999999"), 0.0);
}

// Zero and negative zero compare equal, so an equality test would miss the difference; the sign
// bit shows it.
TEST(ParseLeadingNumber, ZeroIsNeverNegative) {
  for (const char* text : {"-0", "-0.0", "- 0", "-0e5", "-"}) {
    EXPECT_FALSE(std::signbit(ParseLeadingNumber(text))) << text;
  }
}

TEST(ParseLeadingNumber, ReadsPastNulBytesAndHighBytesSafely) {
  // The literal is split because "\034" would be read as one octal escape. The length of 5 keeps
  // the NUL and the digits after it, which must not be read.
  EXPECT_EQ(ParseLeadingNumber(std::string("12\0" "34", 5)), 12);
  EXPECT_EQ(ParseLeadingNumber("\xff\xfe" "12"), 0);
  EXPECT_EQ(ParseLeadingNumber("7\xc3\x28"), 7);
  EXPECT_EQ(ParseLeadingNumber(std::string(100000, '9')), INFINITY);
}

// A tie goes to the even side: 2.5 gives 2 and 3.5 gives 4. 4503599627370495.5 is just below 2^52,
// about the largest size at which a double still holds a half. Values out of range stop at the
// nearest limit, and NaN gives 0.
TEST(RoundHalfEven, RoundsHalvesToTheEvenNeighbour) {
  const struct {
    double value;
    std::int64_t expected;
  } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.5, 2}, {-0.5, 0},
               {2.4999999, 2}, {2.5000001, 3}, {-1.2, -1}, {-1.7, -2}, {0, 0}, {7, 7},
               {4503599627370495.5, 4503599627370496}, {1e300, INT64_MAX}, {-1e300, INT64_MIN},
               {INFINITY, INT64_MAX}, {-INFINITY, INT64_MIN}, {NAN, 0}};
  for (const auto& c : cases) EXPECT_EQ(qx770::RoundHalfEven(c.value), c.expected) << c.value;
}

TEST(RoundHalfEven, NarrowTypesSaturateAtTheirLimits) {
  EXPECT_EQ(qx770::RoundHalfEvenInt32(2147483647.4), 2147483647);
  // The tie would round to the even 2147483648, one past the limit, so it saturates. By contrast
  // 32766.5 below is an ordinary tie and goes to the even 32766.
  EXPECT_EQ(qx770::RoundHalfEvenInt32(2147483647.5), 2147483647);
  EXPECT_EQ(qx770::RoundHalfEvenInt32(-2147483648.5), -2147483648);
  EXPECT_EQ(qx770::RoundHalfEvenInt32(-3e9), -2147483648);
  EXPECT_EQ(qx770::RoundHalfEvenInt32(NAN), 0);
  EXPECT_EQ(qx770::RoundHalfEvenInt16(32766.5), 32766);
  EXPECT_EQ(qx770::RoundHalfEvenInt16(40000), 32767);
  EXPECT_EQ(qx770::RoundHalfEvenInt16(-40000), -32768);
  EXPECT_EQ(qx770::RoundHalfEvenInt16(-2.5), -2);
}

// The texts a person sees in the grids, range boxes and record list.
TEST(FormatNumber, WritesUpToFifteenSignificantDigitsWithAPoint) {
  // Digits past the fifteenth are rounded away, so 25.000000000000004 shows as 25. A sixteen-digit
  // whole number no longer fits and switches to exponent form, as does 1e-5, while 1e-4 stays
  // plain. Zero and NaN show no sign.
  const struct {
    double value;
    const char* text;
  } cases[] = {{0.0, "0"}, {-0.0, "0"}, {1.0, "1"}, {-1.5, "-1.5"}, {0.1, "0.1"}, {25.000000000000004, "25"},
               {0.30000000000000004, "0.3"}, {123456789012345.0, "123456789012345"},
               {1234567890123456.0, "1.23456789012346e+15"}, {1e20, "1e+20"}, {1e-4, "0.0001"}, {1e-5, "1e-05"},
               {12345.678, "12345.678"}, {INFINITY, "inf"}, {-INFINITY, "-inf"}, {NAN, "nan"}, {-NAN, "nan"}};
  for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.value), c.text) << c.value;
  for (const double v : {0.1, -2.75, 1e-7, 98765.4321, 1e300})
    EXPECT_DOUBLE_EQ(ParseLeadingNumber(FormatNumber(v)), v) << "reads back";
}

}  // namespace

namespace {
// Fewer digits hide the noise a subtraction leaves in the last places.
TEST(FormatNumber, FewerSignificantDigitsRound) {
  // The subtraction gives about 0.6000000000000014: ten digits hide the tail, the default fifteen
  // still show it.
  EXPECT_EQ(FormatNumber(20.1 - 19.5, 10), "0.6");
  EXPECT_EQ(FormatNumber(20.1 - 19.5), "0.600000000000001");
  EXPECT_EQ(FormatNumber(1.5 / 1442, 6), "0.00104022");
  EXPECT_EQ(FormatNumber(-2.0 / 3, 6), "-0.666667");
  EXPECT_EQ(FormatNumber(123456789, 6), "1.23457e+08");
}
}  // namespace

namespace {
// The named styles, against texts written out by hand: fixed decimals (the
// statistics, rates and values with their log's decimals) never show a
// negative zero, counts group their thousands, and a share never rounds to
// all or nothing while the records say otherwise.
TEST(FormatNumber, NamedStyles) {
  // The sign is settled after rounding: -0.004 with two decimals becomes "0.00", but -0.005001
  // rounds to "-0.01" and keeps its minus. The same holds for a count of -0.3.
  const struct {
    double value;
    NumberStyle style;
    const char* text;
  } cases[] = {{25, NumberStyle::Fixed(1), "25.0"},         {-0.004, NumberStyle::Fixed(2), "0.00"},
               {-0.0, NumberStyle::Fixed(2), "0.00"},       {-0.005001, NumberStyle::Fixed(2), "-0.01"},
               {2.675, NumberStyle::Fixed(2), "2.67"},  // the double below 2.675
               {6.12e-05, NumberStyle::Fixed(4), "0.0001"}, {-1e-9, NumberStyle::Fixed(0), "0"},
               {3600, NumberStyle::Count(), "3,600"},       {10000000, NumberStyle::Count(), "10,000,000"},
               {999, NumberStyle::Count(), "999"},          {-1234567, NumberStyle::Count(), "-1,234,567"},
               {-0.3, NumberStyle::Count(), "0"},           {INFINITY, NumberStyle::Fixed(2), "inf"}};
  for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.value, c.style), c.text) << c.value;

  // 9999 of 10000 is 99.99% and would round to 100.0%, so it is held at 99.9%; 1 of 10000 is 0.01%
  // and is raised to 0.1%. The exact ends, 0 and the whole, show as 0.0% and 100.0%.
  const struct {
    std::uint64_t part, whole;
    const char* text;
  } shares[] = {{396, 1000, "39.6%"}, {1, 3, "33.3%"},     {2, 3, "66.7%"},       {1999, 2000, "99.9%"},
                {9999, 10000, "99.9%"}, {1, 10000, "0.1%"}, {0, 10000, "0.0%"},    {10000, 10000, "100.0%"},
                {1, 2000, "0.1%"},     {3, 8, "37.5%"},     {1, 1, "100.0%"}};
  for (const auto& s : shares) EXPECT_EQ(FormatShare(s.part, s.whole), s.text) << s.part << "/" << s.whole;
}

// The decimals a field is written with, as the log reader records them.
TEST(FormatNumber, DecimalsWrittenAndDecimalsOf) {
  // Trailing zeros count, so "-4.50" has two. A negative exponent adds places, 2.5E-2 being 0.025
  // with three, and a positive one takes them away but not below zero.
  const struct {
    const char* text;
    int decimals;
  } written[] = {{"25.0", 1}, {"25", 0}, {"-4.50", 2}, {" 1 2.3 4", 2}, {"2.5E-2", 3}, {"2.5E+3", 0},
                 {"&H1F", 0}, {"abc", 0}, {"25.0C", 1}, {".125", 3}};
  for (const auto& w : written) EXPECT_EQ(DecimalsWritten(w.text), w.decimals) << w.text;
  // Works from the value, where a written trailing zero is lost: 2.0 gives 0 although the text
  // "25.0" gives 1. A third has no finite decimal form and comes out as nine.
  EXPECT_EQ(DecimalsOf(0.1), 1);
  EXPECT_EQ(DecimalsOf(2.0), 0);
  EXPECT_EQ(DecimalsOf(0.05), 2);
  EXPECT_EQ(DecimalsOf(1.0 / 3), 9);
}
}  // namespace
