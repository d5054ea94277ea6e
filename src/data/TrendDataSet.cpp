#include "data/TrendDataSet.h"

#include <algorithm>
#include <cassert>

#include "data/MarkerSpan.h"

namespace qx770 {

void LabelArray::append(const LabelArray& other, std::size_t first, std::size_t last) {
  assert(first <= last && last < other.size());
  const std::size_t begin = first == 0 ? 0 : other.ends_[first - 1];
  const std::size_t end = other.ends_[last];
  const std::size_t base = bytes_.size();
  bytes_.append(other.bytes_, begin, end - begin);
  // Grown by at least half again, so appending a few records at a time (a
  // followed log) costs about those records, not a copy of all the others.
  const std::size_t needed = ends_.size() + (last - first + 1);
  if (needed > ends_.capacity()) ends_.reserve(std::max(needed, ends_.capacity() + ends_.capacity() / 2));
  for (std::size_t i = first; i <= last; ++i) ends_.push_back(base + (other.ends_[i] - begin));
}

std::optional<std::int64_t> LabelArray::Seconds(std::size_t i) const { return LabelSeconds((*this)[i]); }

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
    const std::size_t end = k + 1 < Parts.size() ? Parts[k + 1].first : Count();
    if (Parts[k].first <= last && end > first)
      out.Parts.push_back({Parts[k].name, std::max(Parts[k].first, first) - first});
  }
  for (std::size_t gap : Gaps)
    if (gap > first && gap <= last) out.Gaps.push_back(gap - first);
  return out;
}

void TrendDataSet::Append(const TrendDataSet& other) {
  if (other.Empty()) return;
  for (int s = 0; s < kSeriesCount; ++s) {
    Series(s).insert(Series(s).end(), other.Series(s).begin(), other.Series(s).end());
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
  std::erase_if(Parts, [count](const SetPart& part) { return part.first > count; });
  std::erase_if(Gaps, [count](std::size_t gap) { return gap > count; });
}

}  // namespace qx770
