/*
 * Turns the distance between two records into figures, and a length of time into text.
 * ComputeMarkerSpan settles the elapsed seconds first, because the rates per minute divide by
 * them.
 */
#include "data/MarkerSpan.h"

#include <cstdio>
#include <cstdlib>

#include "data/TimeLine.h"

namespace qx770 {

std::string FormatDuration(std::int64_t seconds) {
  const bool negative = seconds < 0;
  // Negated as unsigned, since the lowest int64 has no positive counterpart. 93784 gives 1 d
  // 02:03:04.
  const std::uint64_t s = negative ? 0 - std::uint64_t(seconds) : std::uint64_t(seconds);
  char text[64];
  const unsigned long long days = s / 86400, h = s / 3600 % 24, m = s / 60 % 60, sec = s % 60;
  if (days > 0)
    std::snprintf(text, sizeof text, "%s%llu d %02llu:%02llu:%02llu", negative ? "-" : "", days, h, m, sec);
  else
    std::snprintf(text, sizeof text, "%s%02llu:%02llu:%02llu", negative ? "-" : "", h, m, sec);
  return text;
}

MarkerSpan ComputeMarkerSpan(const TrendDataSet& data, const TimeLine& line, std::size_t a, std::size_t b) {
  MarkerSpan span;
  span.records = std::int64_t(b) - std::int64_t(a);
  span.seconds = line.Between(a, b);
  if (!span.seconds) {
    const auto ta = line.ClockTime(a), tb = line.ClockTime(b);
    if (ta && tb) span.seconds = *tb - *ta;
  }
  for (int s = 0; s < kSeriesCount; ++s) {
    const std::vector<double>& v = data.Series(s);
    span.difference[s] = v[b] - v[a];
    // A change of 1.5 over 30 s gives 3 per minute; with b earlier than a, the negative time flips
    // the rate's sign.
    if (span.seconds && *span.seconds != 0) span.perMinute[s] = span.difference[s] / (double(*span.seconds) / 60.0);
  }
  return span;
}

}  // namespace qx770
