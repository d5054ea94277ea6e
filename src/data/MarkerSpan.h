#pragma once
// What lies between two records of a log: the time between their time stamps
// and, per series, the change of the value and its rate per minute. The
// chart's markers A and B show it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/TimeStamps.h"
#include "data/TrendDataSet.h"

namespace qx770 {

// A length of time for people to read: "01:02:03", "-00:00:05",
// "2 d 03:04:05".
std::string FormatDuration(std::int64_t seconds);

struct MarkerSpan {
  std::int64_t records = 0;                       // b - a
  std::optional<std::int64_t> seconds;            // from a's time stamp to b's; nothing when one does not read
  std::array<double, kSeriesCount> difference{};  // value at b minus value at a
  // difference per minute; nothing when the time is unknown or 0
  std::array<std::optional<double>, kSeriesCount> perMinute{};
};

// From record a to record b (both < data.Count()).
MarkerSpan ComputeMarkerSpan(const TrendDataSet& data, std::size_t a, std::size_t b);

}  // namespace qx770
