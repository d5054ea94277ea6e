#pragma once
// TrendDataSet: the samples of one log file. Six value arrays in series order
// and the label of each sample ("<date> <time>"), all indexed 0 .. N-1.
#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/TimeLine.h"
#include "data/TimeStamps.h"

namespace qx770 {

inline constexpr int kSeriesCount = 6;
// Legend texts in series order; series 3..5 belong to the right (humidity) axis.
inline constexpr std::array<const char*, kSeriesCount> kSeriesLegends = {
    "TEMP. SV", "TEMP. PV", "TEMP. MV", "HUMI. SV", "HUMI. PV", "HUMI. MV"};

// One label as text, held by value. A time stamp in the fixed form is written
// out into the value itself; any other label is a view of the array's bytes,
// valid while the array is not changed. Keep the LabelText, not a
// std::string_view of it: `std::string_view v = labels[i];` dangles.
class LabelText {
 public:
  LabelText() = default;
  explicit LabelText(std::int64_t stampCode) : size_(kStampBytes) { WriteStamp(stampCode, own_); }
  explicit LabelText(std::string_view stored) : stored_(stored.data()), size_(stored.size()) {}

  std::string_view view() const { return std::string_view(stored_ ? stored_ : own_, size_); }
  operator std::string_view() const { return view(); }
  std::string str() const { return std::string(view()); }
  const char* data() const { return view().data(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  friend bool operator==(const LabelText& a, const LabelText& b) { return a.view() == b.view(); }
  friend bool operator==(const LabelText& a, std::string_view b) { return a.view() == b; }
  friend std::ostream& operator<<(std::ostream& out, const LabelText& label);

 private:
  const char* stored_ = nullptr;  // the array's bytes, or nothing for a stamp written into own_
  std::size_t size_ = 0;
  char own_[kStampBytes] = {};
};

// The labels of a data set, kept compact: 8 bytes a label. A time stamp in
// the fixed form "YYYY-MM-DD HH:MM:SS" (see TimeStamps.h) is kept as its
// stamp code, and its text is written out when asked for. Any other label
// keeps its bytes, behind a length, in one buffer of text; its entry is then
// -1 - the offset of that length. Every label reads back byte for byte as it
// was stored.
class LabelArray {
 public:
  std::size_t size() const { return codes_.size(); }
  bool empty() const { return codes_.empty(); }
  LabelText operator[](std::size_t i) const {
    const std::int64_t code = codes_[i];
    return code >= 0 ? LabelText(code) : LabelText(Stored(code));
  }
  void push_back(std::string_view label) {
    if (const auto code = StampCode(label)) codes_.push_back(*code);
    else PushText(label, {}, false);
  }
  // Appends "<date> <time>" without building a temporary string.
  void push_back(std::string_view date, std::string_view time) {
    if (const auto code = stamps_.Code(date, time)) codes_.push_back(*code);
    else PushText(date, time, true);
  }
  void clear() { text_.clear(); codes_.clear(); }
  // Keeps the first count labels (count <= size()).
  void truncate(std::size_t count);
  // Room for count labels, bytes of them kept as text.
  void reserve(std::size_t count, std::size_t bytes) { codes_.reserve(count); text_.reserve(bytes); }
  void append(const LabelArray& other, std::size_t first, std::size_t last);  // [first, last]
  // Seconds since 1970-01-01 00:00:00 (civil clock, no time zone) of label i,
  // when it is a time stamp "<date> <time>" (the time line's LabelTime);
  // nothing otherwise. Without reading text for a stamp in the fixed form.
  std::optional<std::int64_t> Seconds(std::size_t i) const {
    const std::int64_t code = codes_[i];
    if (code >= 0) return StampSeconds(code);
    return LabelTime(Stored(code));
  }
  // The two buffers behind the labels, as (start, bytes), for memory advice.
  std::array<std::pair<const void*, std::size_t>, 2> Buffers() const {
    return {{{text_.data(), text_.capacity()}, {codes_.data(), codes_.capacity() * sizeof(std::int64_t)}}};
  }

 private:
  // The bytes of the text label whose entry is code (< 0).
  std::string_view Stored(std::int64_t code) const;
  // Stores first (+ " " + second when joined) as a text label.
  void PushText(std::string_view first, std::string_view second, bool joined);

  std::string text_;                 // per text label: its length (7 bits a byte, low first), its bytes
  std::vector<std::int64_t> codes_;  // per label: a stamp code (>= 0) or -1 - an offset into text_
  StampReader stamps_;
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
