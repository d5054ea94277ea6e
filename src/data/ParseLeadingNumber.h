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

#include "data/NumberFormat.h"  // FormatNumber, for the readers of numbers that also write them

double ParseLeadingNumber(std::string_view text);

// The decimals a number is written with, by the rule above: digits after the
// point less the exponent, at least 0 ("25.0" -> 1, "2.5E-2" -> 3, "&H1F" -> 0).
int DecimalsWritten(std::string_view text);
