#pragma once
// The one reading of a tolerance a user gives, whatever gives it: the
// "Tolerances" dialog, --tolerance and --rate-tolerance, and Tolerance.CFG.
//
// A tolerance is written as digits with "." for decimals ("2", "1.5", ".5",
// "10.", "0.125"), with at most kToleranceDecimals decimals, from 0 to
// kMaxTolerance; no sign, comma, exponent or blank inside it. A longest
// settling time is such a number of minutes above 0 and up to
// kMaxSettlingMinutes. The dialog's boxes take the same range and decimals,
// so that what a file or the command line gives shows as it is.
#include <optional>
#include <string_view>

namespace qx770 {

inline constexpr double kMaxTolerance = 1000;
inline constexpr double kMaxSettlingMinutes = 10000;
inline constexpr int kToleranceDecimals = 3;

// The tolerance of text; nothing for any other text.
std::optional<double> ParseTolerance(std::string_view text);
// The longest settling time in minutes of text; nothing for any other text
// (0 included: no limit is written as an empty line).
std::optional<double> ParseSettlingMinutes(std::string_view text);

// Whether a value given as a number (a setting held in memory) is one the
// texts above give: written with kToleranceDecimals decimals, it reads back
// as itself by the same rule.
bool IsTolerance(double value);
bool IsSettlingMinutes(double minutes);

}  // namespace qx770
