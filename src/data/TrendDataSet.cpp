/*
 * Keeps a log's labels in compact form and copies, joins and cuts ranges of records. In LabelArray
 * a negative entry of codes_ leads to a length-prefixed text in text_, and other entries are
 * packed stamps that need no text. Slice, Append and Truncate apply one change to the series, the
 * labels, Parts and Gaps together, because all of them are tied to the same record indices.
 */
#include "data/TrendDataSet.h"

#include <algorithm>
#include <cassert>
#include <ostream>

namespace qx770 {

namespace {

// Offset 0 is stored as -1, so a text entry is never mistaken for a stamp code, which is at least
// 0.
std::size_t OffsetOf(std::int64_t textCode) { return std::size_t(-1 - textCode); }

}  // namespace

std::ostream& operator<<(std::ostream& out, const LabelText& label) { return out << label.view(); }

// Decodes the length seven bits a byte, lowest first, until a byte below 0x80: 0xAC 0x02 is 44 +
// (2 << 7) = 300. The view points into text_, so a change to that buffer can leave it dangling.
std::string_view LabelArray::Stored(std::int64_t code) const {
  std::size_t at = OffsetOf(code), length = 0;
  for (int shift = 0;; shift += 7) {
    const unsigned char byte = static_cast<unsigned char>(text_[at++]);
    length |= std::size_t(byte & 0x7F) << shift;
    if (byte < 0x80) break;
  }
  return std::string_view(text_).substr(at, length);
}

void LabelArray::PushText(std::string_view first, std::string_view second, bool joined) {
  const std::size_t offset = text_.size();
  // The blank between the two pieces counts towards the length. The loop writes before it tests,
  // so an empty label still gets its one length byte, 0.
  for (std::size_t length = first.size() + (joined ? 1 + second.size() : 0); ; length >>= 7) {
    text_.push_back(char(length < 0x80 ? length : (length & 0x7F) | 0x80));
    if (length < 0x80) break;
  }
  text_.append(first);
  if (joined) {
    text_.push_back(' ');
    text_.append(second);
  }
  codes_.push_back(-1 - std::int64_t(offset));
}

void LabelArray::truncate(std::size_t count) {
  assert(count <= size());
  // Text labels lie in the buffer in label order: the first one dropped marks its end.
  const auto firstText = std::find_if(codes_.begin() + std::ptrdiff_t(count), codes_.end(),
                                      [](std::int64_t code) { return code < 0; });
  // The offset is that of the length prefix, so prefix and text go together. This has to happen
  // before codes_ shrinks, as the entry is read from the part being dropped.
  if (firstText != codes_.end()) text_.resize(OffsetOf(*firstText));
  codes_.resize(count);
}

void LabelArray::append(const LabelArray& other, std::size_t first, std::size_t last) {
  assert(first <= last && last < other.size());
  // Grown by at least half again, so appending a few records at a time (a
  // followed log) costs about those records, not a copy of all the others.
  const std::size_t needed = codes_.size() + (last - first + 1);
  if (needed > codes_.capacity()) codes_.reserve(std::max(needed, codes_.capacity() + codes_.capacity() / 2));
  // The text labels of [first, last] lie together in other's buffer; they
  // are copied as one block and their entries moved by the block's shift.
  std::size_t textBegin = 0, lastText = 0;
  std::int64_t shift = 0;
  bool anyText = false;
  for (std::size_t i = first; i <= last; ++i) {
    const std::int64_t code = other.codes_[i];
    if (code < 0) {
      if (!anyText) {
        anyText = true;
        textBegin = OffsetOf(code);
        // Signed, since the block may move to a lower offset. With 100 bytes here and the block
        // starting at 40 the shift is 60, and entry -41 becomes -101, which is offset 100.
        shift = std::int64_t(text_.size()) - std::int64_t(textBegin);
      }
      lastText = OffsetOf(code);
      codes_.push_back(code - shift);
    } else {
      codes_.push_back(code);
    }
  }
  if (!anyText) return;
  // Entries record only where a text starts, so the last one is decoded to learn where the block
  // ends.
  const std::string_view lastBytes = other.Stored(-1 - std::int64_t(lastText));
  const std::size_t textEnd = std::size_t(lastBytes.data() - other.text_.data()) + lastBytes.size();
  text_.append(other.text_, textBegin, textEnd - textBegin);
}

const std::vector<double>& TrendDataSet::Series(int s) const {
  switch (s) {
    case 0: return TempSv;
    case 1: return TempPv;
    case 2: return TempMv;
    case 3: return HumiSv;
    case 4: return HumiPv;
    default: assert(s == 5); return HumiMv;
  }
}

std::vector<double>& TrendDataSet::Series(int s) {
  // Casting const away is sound here because this overload is called on a non-const object.
  return const_cast<std::vector<double>&>(static_cast<const TrendDataSet&>(*this).Series(s));
}

TrendDataSet TrendDataSet::Slice(std::size_t first, std::size_t last) const {
  assert(first <= last && last < Count());
  TrendDataSet out;
  for (int s = 0; s < kSeriesCount; ++s) {
    const std::vector<double>& from = Series(s);
    out.Series(s).assign(from.begin() + first, from.begin() + last + 1);
  }
  out.Labels.append(Labels, first, last);
  out.Decimals = Decimals;
  for (std::size_t k = 0; k < Parts.size(); ++k) {
    // A part runs up to the start of the next one, the last to the end of the data. With parts at
    // 0 and 100, Slice(50, 120) keeps both, now starting at 0 and 50.
    const std::size_t end = k + 1 < Parts.size() ? Parts[k + 1].first : Count();
    if (Parts[k].first <= last && end > first)
      out.Parts.push_back({Parts[k].name, std::max(Parts[k].first, first) - first});
  }
  // A gap exactly at first is left out, so none lands on record 0 of the slice.
  for (std::size_t gap : Gaps)
    if (gap > first && gap <= last) out.Gaps.push_back(gap - first);
  return out;
}

void TrendDataSet::Append(const TrendDataSet& other) {
  // An empty set has no last record, and other.Count() - 1 below would wrap round.
  if (other.Empty()) return;
  for (int s = 0; s < kSeriesCount; ++s) {
    Series(s).insert(Series(s).end(), other.Series(s).begin(), other.Series(s).end());
    // The joined series takes the larger number of decimals of the two.
    Decimals[s] = std::max(Decimals[s], other.Decimals[s]);
  }
  const std::size_t base = Count();
  Labels.append(other.Labels, 0, other.Count() - 1);
  for (const SetPart& part : other.Parts) Parts.push_back({part.name, base + part.first});
  for (std::size_t gap : other.Gaps) Gaps.push_back(base + gap);
}

void TrendDataSet::Truncate(std::size_t count) {
  assert(count <= Count());
  for (int s = 0; s < kSeriesCount; ++s) Series(s).resize(count);
  Labels.truncate(count);
  // A part or gap exactly at count stays, marking the place where the next appended record will
  // go.
  std::erase_if(Parts, [count](const SetPart& part) { return part.first > count; });
  std::erase_if(Gaps, [count](std::size_t gap) { return gap > count; });
}

}  // namespace qx770
