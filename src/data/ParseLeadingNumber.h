#pragma once
// The one rule by which the program reads a number from text: log fields,
// grid cells, edit boxes, settings files and range labels all go through it.
//
//  - blanks (space, TAB, CR, LF) are skipped wherever they stand, even inside
//    the number ("1 2" reads 12);
//  - an optional sign, digits with at most one "." (always the decimal point,
//    whatever the locale; "," ends the number);
//  - an optional exponent: E or D in either case, optional sign, digits;
//  - reading stops at the first character that does not continue the number;
//  - no digits before the stop gives 0;
//  - "&H" / "&O" (either case) after the leading blanks read the following
//    digits as a hexadecimal / octal integer.
#include <string>
#include <string_view>

double ParseLeadingNumber(std::string_view text);

// The one way the program writes a number for people to read (grid cells,
// range boxes, the record list): up to 15 significant digits, "." as the
// decimal point whatever the locale, an exponent only for very large or small
// values ("1e+20", "1e-05"); zero is "0" whatever its sign, "inf", "-inf",
// "nan". Read back with ParseLeadingNumber it gives the value to 15 digits.
// Fewer significant digits round the value for a shorter text (differences
// and rates, whose last digits are only the noise of the subtraction).
std::string FormatNumber(double v, int significant = 15);
