#pragma once
// Conversions from a number to an integer round to the nearest integer, halves
// to the even neighbour (2.5 -> 2, 3.5 -> 4). Values outside the target type
// saturate at its limits; NaN gives 0.
#include <cstdint>

namespace qx770 {
std::int64_t RoundHalfEven(double value);
std::int32_t RoundHalfEvenInt32(double value);
std::int16_t RoundHalfEvenInt16(double value);
}  // namespace qx770
