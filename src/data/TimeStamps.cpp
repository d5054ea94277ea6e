/*
 * Converts between civil dates, day counts, loosely written labels and packed stamps. LabelSeconds
 * parses field by field while StampReader checks fixed positions, but both test the date with
 * RealDay and count its days with DaysFromCivil. WriteStamp takes a packed code apart again
 * through CivilFromDays. The date a StampReader remembers is the only state kept between calls,
 * and the free StampCode functions start from a fresh reader.
 */
#include "data/TimeStamps.h"

namespace qx770 {
namespace {

// Reads an unsigned decimal of 1..max digits at text[pos], moving pos on.
std::optional<int> ReadField(std::string_view text, std::size_t& pos, std::size_t maxDigits) {
  std::size_t digits = 0;
  int value = 0;
  // Digits beyond maxDigits stay unread, so the caller's next separator check rejects them: in
  // "2026-123-01" the month reads as 12 and the 3 is no separator.
  while (pos < text.size() && digits < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + (text[pos++] - '0');
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  return value;
}

// Leaves pos alone when it fails, which lets LabelSeconds try for optional seconds.
bool Skip(std::string_view text, std::size_t& pos, std::string_view separators) {
  if (pos >= text.size() || separators.find(text[pos]) == std::string_view::npos) return false;
  ++pos;
  return true;
}

// The separator codes of the fixed form's date, in code order.
constexpr char kDateSeparators[4] = {'-', '/', '.', '-'};

// The codes are indices into kDateSeparators and must keep its order; the fourth entry there keeps
// any two-bit index in range.
int SeparatorCode(char c) { return c == '-' ? 0 : c == '/' ? 1 : c == '.' ? 2 : -1; }

void PutTwoDigits(char* out, int v) {
  out[0] = char('0' + v / 10);
  out[1] = char('0' + v % 10);
}

constexpr std::int64_t kDay = 86400;

}  // namespace

std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // The year is counted from March, so January and February belong to the year before and a leap
  // day falls at the year's end.
  y -= m <= 2;
  // Division truncates towards zero; taking off 399 first rounds negative years down, so yoe stays
  // within 0..399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  // With March as month 0, (153 * month + 2) / 5 is the number of days before the month: April
  // gives 155 / 5 = 31.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A 400-year era has 146097 days. For 1970-01-01, era 4 and doe 135080 give 584388 + 135080 -
  // 719468 = 0.
  return era * 146097 + std::int64_t(doe) - 719468;
}

void CivilFromDays(std::int64_t days, int& y, int& m, int& d) {
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int doe = int(z - era * 146097);
  // Takes out the leap days before dividing by 365. The last term matters on an era's final day:
  // doe 146096 gives 145999 / 365 = 399, where 146000 would give 400.
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = int(yoe + era * 400) + (m <= 2);
}

bool RealDay(int y, int m, int d) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12 || d < 1) return false;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= kDays[m - 1] + (m == 2 && leap);
}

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
  // Without a second colon the seconds stay 0; a colon with no digit after it rejects the label.
  if (Skip(label, pos, ":") && !(second = ReadField(label, pos, 2))) return std::nullopt;
  while (pos < label.size() && (label[pos] == ' ' || label[pos] == '\r')) ++pos;
  if (pos != label.size() || !RealDay(*year, *month, *day) || *hour > 23 || *minute > 59 || *second > 59)
    return std::nullopt;
  return DaysFromCivil(*year, unsigned(*month), unsigned(*day)) * kDay + *hour * 3600 + *minute * 60 + *second;
}

// code = (seconds since 0000-01-01 00:00:00) * 4 + the separator's code.
bool StampReader::ReadDate(const char* p) {
  // Forgets the old date first, so a failed read cannot leave its code in use.
  dateCode_ = -1;
  const int separator = SeparatorCode(p[4]);
  const int century = TwoDigits(p), year = TwoDigits(p + 2), month = TwoDigits(p + 5), day = TwoDigits(p + 8);
  // TwoDigits returns -1 for a bad pair, and one negative operand makes the whole OR negative.
  if (separator < 0 || p[7] != p[4] || (century | year | month | day) < 0) return false;
  const int y = century * 100 + year;
  if (!RealDay(y, month, day)) return false;
  std::memcpy(date_, p, sizeof date_);
  // The separator takes the low two bits, so Code can add a time of day as seconds * 4 without
  // disturbing it.
  dateCode_ = (DaysFromCivil(y, unsigned(month), unsigned(day)) * kDay + kStampEpoch) * 4 + separator;
  return true;
}

std::optional<std::int64_t> StampCode(std::string_view date, std::string_view time) {
  return StampReader().Code(date, time);
}

std::optional<std::int64_t> StampCode(std::string_view label) {
  if (label.size() != kStampBytes || label[10] != ' ') return std::nullopt;
  return StampCode(label.substr(0, 10), label.substr(11));
}

void WriteStamp(std::int64_t code, char* out) {
  const std::int64_t seconds = code >> 2;  // since 0000-01-01, never negative
  const int inDay = int(seconds % kDay);
  int y, m, d;
  // kStampEpoch is a whole number of days (719528), so the division is exact and the day count is
  // again relative to 1970-01-01.
  CivilFromDays(seconds / kDay - kStampEpoch / kDay, y, m, d);
  const char separator = kDateSeparators[code & 3];
  PutTwoDigits(out, y / 100);
  PutTwoDigits(out + 2, y % 100);
  out[4] = out[7] = separator;
  PutTwoDigits(out + 5, m);
  PutTwoDigits(out + 8, d);
  out[10] = ' ';
  PutTwoDigits(out + 11, inDay / 3600);
  out[13] = out[16] = ':';
  PutTwoDigits(out + 14, inDay / 60 % 60);
  PutTwoDigits(out + 17, inDay % 60);
}

}  // namespace qx770
