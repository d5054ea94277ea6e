#pragma once
// TrendDataSet: the samples of one log file. Six value arrays in series order
// and the label of each sample ("<date> <time>"), all indexed 0 .. N-1.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qx770 {

inline constexpr int kSeriesCount = 6;
// Legend texts in series order; series 3..5 belong to the right (humidity) axis.
inline constexpr std::array<const char*, kSeriesCount> kSeriesLegends = {
    "TEMP. SV", "TEMP. PV", "TEMP. MV", "HUMI. SV", "HUMI. PV", "HUMI. MV"};

// Labels kept compact: every label's bytes live in one buffer, addressed by
// offsets, so a million samples cost one allocation rather than a million.
class LabelArray {
 public:
  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(bytes_).substr(begin, ends_[i] - begin);
  }
  void push_back(std::string_view label) {
    bytes_.append(label);
    ends_.push_back(bytes_.size());
  }
  // Appends "<date> <time>" without building a temporary string.
  void push_back(std::string_view date, std::string_view time) {
    bytes_.append(date);
    bytes_.push_back(' ');
    bytes_.append(time);
    ends_.push_back(bytes_.size());
  }
  void clear() { bytes_.clear(); ends_.clear(); }
  // Keeps the first count labels (count <= size()).
  void truncate(std::size_t count) {
    ends_.resize(count);
    bytes_.resize(count == 0 ? 0 : ends_.back());
  }
  void reserve(std::size_t count, std::size_t bytes) { ends_.reserve(count); bytes_.reserve(bytes); }
  void append(const LabelArray& other, std::size_t first, std::size_t last);  // [first, last]
  // Seconds since 1970-01-01 00:00:00 (civil clock, no time zone) of label i,
  // when it is a time stamp "<date> <time>"; nothing otherwise.
  std::optional<std::int64_t> Seconds(std::size_t i) const;
  // The two buffers behind the labels, as (start, bytes), for memory advice.
  std::array<std::pair<const void*, std::size_t>, 2> Buffers() const {
    return {{{bytes_.data(), bytes_.capacity()}, {ends_.data(), ends_.capacity() * sizeof(std::uint64_t)}}};
  }

 private:
  std::string bytes_;
  std::vector<std::uint64_t> ends_;
};

// Decimals[s]: the most decimals a value of series s is written with in its
// log ("25.0" gives 1); kDecimalsUnknown for a set not read from a log.
inline constexpr int kDecimalsUnknown = -1;

// One log of a set joined from several: its file name and the first of its
// records in the set.
struct SetPart {
  std::string name;  // without folder, UTF-8
  std::size_t first = 0;
  bool operator==(const SetPart&) const = default;
};

struct TrendDataSet {
  std::vector<double> TempSv, TempPv, TempMv, HumiSv, HumiPv, HumiMv;
  LabelArray Labels;
  std::array<int, kSeriesCount> Decimals{kDecimalsUnknown, kDecimalsUnknown, kDecimalsUnknown,
                                         kDecimalsUnknown, kDecimalsUnknown, kDecimalsUnknown};
  // A set joined from several logs: the logs in their order (empty for a
  // single log), and the records before which the time jumps further than
  // the sampling explains (a gap: the lines break there). Slice, Append and
  // Truncate keep both.
  std::vector<SetPart> Parts;
  std::vector<std::size_t> Gaps;

  std::size_t Count() const { return Labels.size(); }
  bool Empty() const { return Labels.empty(); }
  // Series s (0..5) in series order.
  const std::vector<double>& Series(int s) const;
  std::vector<double>& Series(int s);
  // Records first..last (inclusive, first <= last < Count()) as a new set;
  // the parts it touches (the first one starting at 0) and the gaps inside.
  TrendDataSet Slice(std::size_t first, std::size_t last) const;
  // Appends the records of other after the last one (they join the last
  // part; other's own parts and gaps come along).
  void Append(const TrendDataSet& other);
  // Keeps the first count records (count <= Count()), and the parts and gaps
  // that start at most there (records appended next belong to them).
  void Truncate(std::size_t count);
};

}  // namespace qx770
