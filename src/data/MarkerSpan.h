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

#include "data/TimeLine.h"
#include "data/TimeStamps.h"
#include "data/TrendDataSet.h"

namespace qx770 {

// A length of time for people to read: "01:02:03", "-00:00:05",
// "2 d 03:04:05".
std::string FormatDuration(std::int64_t seconds);

struct MarkerSpan {
  std::int64_t records = 0;  // b - a
  // From a to b on the set's time line: the logged clock's changes taken
  // out when both lie in one usable stretch, else from a's time stamp to
  // b's as the clock read them; nothing when one does not read.
  std::optional<std::int64_t> seconds;
  std::array<double, kSeriesCount> difference{};  // value at b minus value at a
  // difference per minute; nothing when the time is unknown or 0
  std::array<std::optional<double>, kSeriesCount> perMinute{};
};

// From record a to record b (both < data.Count()), line being the set's time line.
MarkerSpan ComputeMarkerSpan(const TrendDataSet& data, const TimeLine& line, std::size_t a, std::size_t b);

}  // namespace qx770
