#pragma once
// The time line of a data set: the one reading of its labels as times, and
// what follows from it. The axis, the markers, the steps, the join and the
// alignment ask it; none of them reads a label as a time itself.
//
// - A label's time is LabelTime (the civil clock, no time zone, seconds
//   since 1970-01-01 00:00:00): "<date> <time>" naming a real day and time.
// - Each log's sampling interval (per part of a joined set): the most common
//   step between consecutive times of its first records.
// - A clock change: a jump of exactly one hour forward or back between two
//   records (the step is the interval + 3600 or the interval - 3600) where
//   the steps into the first and out of the second (where there are such
//   records in the part) are the regular interval. The controller's clock
//   moved, the chamber did not: elapsed time runs on by one interval there.
// - Usable stretches: runs of records with times that never go back, clock
//   changes taken out. A record with no time, or a time earlier than the one
//   before it by anything but a clock change, ends a stretch; a record with
//   no time lies in none.
// Elapsed(i) is the record's time with the clock changes before it (in its
// stretch) taken out, so that differences within one stretch are real
// durations across a clock change.
// A time line grows with its data set (Extend): it then equals one built
// anew for the grown set, at a cost of the changed records (and, while a
// part's interval is still being sampled, of that part's records).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qx770 {

struct TrendDataSet;

// Seconds since 1970-01-01 00:00:00 of a label "<date> <time>"; nothing when
// it names no real day and time. The one parser of label times. The time is
// on the 24-hour clock, or on the 12-hour clock with a half-day word as
// Windows writes it: "2026-03-02 오전 8:00:00" and "2026-03-02 오후 3:15:00"
// (CP949 or UTF-8; 오전 before noon, 오후 after), or "8:00:00 AM"/"PM".
std::optional<std::int64_t> LabelTime(std::string_view label);

struct ClockChange {
  std::size_t record = 0;  // the first record on the new clock
  std::int64_t shift = 0;  // +3600: set forward, -3600: set back
  bool operator==(const ClockChange&) const = default;
};

struct TimedStretch {
  std::size_t first = 0, last = 0;  // records, inclusive
  bool operator==(const TimedStretch&) const = default;
};

class TimeLine {
 public:
  TimeLine() = default;
  explicit TimeLine(const TrendDataSet& data);
  // From each record's time (nothing for none) and the first record of each
  // part of a joined set (empty or {0, ...} for one log).
  TimeLine(const std::vector<std::optional<std::int64_t>>& times, std::vector<std::size_t> partFirsts);
  // The set grew at its end, or its records from firstChanged on were
  // rewritten (those before it, and the parts that begin before it, are as
  // they were): the time line follows, as if built anew for it.
  void Extend(const TrendDataSet& data, std::size_t firstChanged);
  void Extend(const std::vector<std::optional<std::int64_t>>& times, const std::vector<std::size_t>& partFirsts,
              std::size_t firstChanged);

  std::size_t Count() const { return elapsed_.size(); }
  bool Timed(std::size_t i) const { return elapsed_[i] != kNone; }
  // Seconds of record i with the clock changes before it taken out
  // (meaningful when Timed, and compared within one stretch).
  std::int64_t Elapsed(std::size_t i) const { return elapsed_[i]; }
  // The label's own time of record i (clock changes left in): what the
  // logged clock read; nothing when it has no time.
  std::optional<std::int64_t> ClockTime(std::size_t i) const;
  // The first (or, !forward, last) timed record of records first..last; nothing when none is.
  std::optional<std::size_t> TimedRecord(std::size_t first, std::size_t last, bool forward) const;
  // Seconds from a to b when both lie in one stretch; nothing otherwise.
  std::optional<std::int64_t> Between(std::size_t a, std::size_t b) const;
  // The stretches that overlap first..last, clipped to it, in order.
  std::vector<TimedStretch> StretchesIn(std::size_t first, std::size_t last) const;
  const std::vector<TimedStretch>& Stretches() const { return stretches_; }
  const std::vector<ClockChange>& ClockChanges() const { return changes_; }
  // The sampling interval of part k in seconds; 0 when it has no two timed records.
  std::int64_t Interval(std::size_t part) const { return part < intervals_.size() ? intervals_[part] : 0; }
  std::size_t Parts() const { return intervals_.size(); }
  bool operator==(const TimeLine&) const = default;

 private:
  static constexpr std::int64_t kNone = INT64_MIN;
  static constexpr std::size_t kUnsampled = SIZE_MAX;
  // Works out records from..end anew, elapsed_ holding the labels' own times
  // there; what lies before from stays.
  void Build(const std::vector<std::size_t>& partFirsts, std::size_t from = 0);
  // Where Build starts again for records changed from firstChanged on, with
  // elapsed_ before it put back to the labels' own times from there.
  std::size_t RestartFor(const std::vector<std::size_t>& firsts, std::size_t firstChanged);
  // The labels' own times of records first..end - 1 (kNone for none).
  std::vector<std::int64_t> OwnTimes(std::size_t first, std::size_t end) const;

  std::vector<std::int64_t> elapsed_;  // per record; the label's time until Build corrects it
  std::vector<TimedStretch> stretches_;
  std::vector<ClockChange> changes_;
  std::vector<std::int64_t> intervals_;
  // Per part, the record whose step completed its interval's sample
  // (kUnsampled while it is not complete): later records do not change it.
  std::vector<std::size_t> sampled_;
};

// "clock set forward 1 h" or "clock set back 1 h".
const char* ClockChangeWords(const ClockChange& change);

}  // namespace qx770
