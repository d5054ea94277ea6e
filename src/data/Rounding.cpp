#include "data/Rounding.h"

#include <cmath>
#include <limits>

namespace qx770 {

namespace {

// Nearest integer as a double, halves to the even neighbour, whatever the
// floating-point rounding mode is.
double NearestEven(double value) {
  const double floor = std::floor(value);
  const double rest = value - floor;  // exact for every finite double
  if (rest > 0.5) return floor + 1.0;
  if (rest < 0.5) return floor;
  return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

template <typename Int>
Int RoundSaturating(double value) {
  if (std::isnan(value)) return 0;
  const double r = NearestEven(value);
  // The limits of Int as doubles: min is a power of two (exact), max + 1 too.
  constexpr double kLow = static_cast<double>(std::numeric_limits<Int>::min());
  constexpr double kHighPlusOne = -kLow;
  if (r < kLow) return std::numeric_limits<Int>::min();
  if (r >= kHighPlusOne) return std::numeric_limits<Int>::max();
  return static_cast<Int>(r);
}

}  // namespace

std::int64_t RoundHalfEven(double value) { return RoundSaturating<std::int64_t>(value); }
std::int32_t RoundHalfEvenInt32(double value) { return RoundSaturating<std::int32_t>(value); }
std::int16_t RoundHalfEvenInt16(double value) { return RoundSaturating<std::int16_t>(value); }

}  // namespace qx770
