#include "data/MarkerSpan.h"

#include <cstdio>
#include <cstdlib>

namespace qx770 {
namespace {

// Reads an unsigned decimal of 1..max digits at text[pos], moving pos on.
std::optional<int> ReadField(std::string_view text, std::size_t& pos, std::size_t maxDigits) {
  std::size_t digits = 0;
  int value = 0;
  while (pos < text.size() && digits < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + (text[pos++] - '0');
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  return value;
}

bool Skip(std::string_view text, std::size_t& pos, std::string_view separators) {
  if (pos >= text.size() || separators.find(text[pos]) == std::string_view::npos) return false;
  ++pos;
  return true;
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + std::int64_t(doe) - 719468;
}

bool RealDay(int y, int m, int d) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12 || d < 1) return false;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= kDays[m - 1] + (m == 2 && leap);
}

}  // namespace

std::optional<std::int64_t> LabelSeconds(std::string_view label) {
  std::size_t pos = 0;
  while (pos < label.size() && label[pos] == ' ') ++pos;
  const auto year = ReadField(label, pos, 4);
  if (!year || !Skip(label, pos, "-/.")) return std::nullopt;
  const auto month = ReadField(label, pos, 2);
  if (!month || !Skip(label, pos, "-/.")) return std::nullopt;
  const auto day = ReadField(label, pos, 2);
  if (!day || !Skip(label, pos, " ")) return std::nullopt;
  while (pos < label.size() && label[pos] == ' ') ++pos;
  const auto hour = ReadField(label, pos, 2);
  if (!hour || !Skip(label, pos, ":")) return std::nullopt;
  const auto minute = ReadField(label, pos, 2);
  if (!minute) return std::nullopt;
  std::optional<int> second = 0;
  if (Skip(label, pos, ":") && !(second = ReadField(label, pos, 2))) return std::nullopt;
  while (pos < label.size() && (label[pos] == ' ' || label[pos] == '\r')) ++pos;
  if (pos != label.size() || !RealDay(*year, *month, *day) || *hour > 23 || *minute > 59 || *second > 59)
    return std::nullopt;
  return DaysFromCivil(*year, unsigned(*month), unsigned(*day)) * 86400 + *hour * 3600 + *minute * 60 + *second;
}

std::string FormatDuration(std::int64_t seconds) {
  const bool negative = seconds < 0;
  const std::uint64_t s = negative ? 0 - std::uint64_t(seconds) : std::uint64_t(seconds);
  char text[64];
  const unsigned long long days = s / 86400, h = s / 3600 % 24, m = s / 60 % 60, sec = s % 60;
  if (days > 0)
    std::snprintf(text, sizeof text, "%s%llu d %02llu:%02llu:%02llu", negative ? "-" : "", days, h, m, sec);
  else
    std::snprintf(text, sizeof text, "%s%02llu:%02llu:%02llu", negative ? "-" : "", h, m, sec);
  return text;
}

MarkerSpan ComputeMarkerSpan(const TrendDataSet& data, std::size_t a, std::size_t b) {
  MarkerSpan span;
  span.records = std::int64_t(b) - std::int64_t(a);
  const auto ta = LabelSeconds(data.Labels[a]), tb = LabelSeconds(data.Labels[b]);
  if (ta && tb) span.seconds = *tb - *ta;
  for (int s = 0; s < kSeriesCount; ++s) {
    const std::vector<double>& v = data.Series(s);
    span.difference[s] = v[b] - v[a];
    if (span.seconds && *span.seconds != 0) span.perMinute[s] = span.difference[s] / (double(*span.seconds) / 60.0);
  }
  return span;
}

}  // namespace qx770
