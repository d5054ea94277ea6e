#pragma once
// The time stamps of a log's records: a record's label is "<date> <time>",
// read on the civil clock (no time zone), in seconds since 1970-01-01 00:00:00.
//
// Two readings, one rule:
// - LabelSeconds reads any label that names a real day and time, written
//   loosely (1..4 digit year, 1..2 digit fields, seconds optional, blanks
//   around the time).
// - A stamp in the usual fixed form "YYYY-MM-DD HH:MM:SS" ("/" or "." may
//   stand for "-", the same both times; zero-padded; one blank) packs into one
//   number that gives back the same 19 bytes (StampCode / WriteStamp). The
//   data set keeps such labels as that number.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace qx770 {

// Seconds since 1970-01-01 00:00:00 of a label "<date> <time>": the date as
// year, month, day with "-", "/" or "." between them, the time as hours,
// minutes and optional seconds with ":" between them. Nothing when the label
// is not such a time stamp (or names no real day or time).
std::optional<std::int64_t> LabelSeconds(std::string_view label);

// Days from 1970-01-01 to the civil date y-m-d (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d);
// The civil date of a day counted from 1970-01-01, inverse of DaysFromCivil.
void CivilFromDays(std::int64_t days, int& y, int& m, int& d);
// Whether y-m-d names a real day (m 1..12, d within the month).
bool RealDay(int y, int m, int d);

// ---- The fixed form, packed -------------------------------------------------

inline constexpr std::size_t kStampBytes = 19;  // "2026-03-02 08:00:00"

// The code of date + " " + time when that is a real day and time in the fixed
// form; nothing otherwise. A code is >= 0 and below 2^42.
std::optional<std::int64_t> StampCode(std::string_view date, std::string_view time);
// The code of a whole label in the fixed form; nothing otherwise.
std::optional<std::int64_t> StampCode(std::string_view label);
// The 19 bytes of the stamp with that code.
void WriteStamp(std::int64_t code, char* out);
// Seconds since 1970-01-01 00:00:00 of the stamp with that code.
inline constexpr std::int64_t kStampEpoch = 62167219200;  // seconds from 0000-01-01 to 1970-01-01
constexpr std::int64_t StampSeconds(std::int64_t code) { return (code >> 2) - kStampEpoch; }

// StampCode for one record after another: a log's records mostly share
// their date with the one before, so the date read last is remembered.
class StampReader {
 public:
  std::optional<std::int64_t> Code(std::string_view date, std::string_view time) {
    if (date.size() != 10 || time.size() != 8) return std::nullopt;
    if (dateCode_ < 0 || std::memcmp(date.data(), date_, 10) != 0) {
      if (!ReadDate(date.data())) return std::nullopt;
    }
    const char* t = time.data();
    const int hour = TwoDigits(t), minute = TwoDigits(t + 3), second = TwoDigits(t + 6);
    if (t[2] != ':' || t[5] != ':' || (hour | minute | second) < 0 || hour > 23 || minute > 59 || second > 59)
      return std::nullopt;
    return dateCode_ + std::int64_t(hour * 3600 + minute * 60 + second) * 4;
  }

 private:
  // The two digits at p as a number; -1 when they are not two digits.
  static int TwoDigits(const char* p) {
    const unsigned a = unsigned(static_cast<unsigned char>(p[0])) - '0';
    const unsigned b = unsigned(static_cast<unsigned char>(p[1])) - '0';
    return a < 10 && b < 10 ? int(a * 10 + b) : -1;
  }
  // Reads the 10 bytes of a date at p into date_ and dateCode_; false (and
  // nothing remembered) when they are no real day in the fixed form.
  bool ReadDate(const char* p);

  char date_[10] = {};
  std::int64_t dateCode_ = -1;  // the code of date_ at 00:00:00, -1 for none
};

}  // namespace qx770
