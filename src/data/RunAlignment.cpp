#include "data/RunAlignment.h"

#include <algorithm>
#include <cmath>

#include "data/TimeLine.h"

namespace qx770 {

std::optional<std::size_t> ProgramStart(const TrendDataSet& data, Loop loop) {
  const std::vector<double>& sv = loop == Loop::Temperature ? data.TempSv : data.HumiSv;
  std::optional<double> first;
  for (std::size_t i = 0; i < sv.size(); ++i) {
    if (!std::isfinite(sv[i])) continue;
    if (!first)
      first = sv[i];
    else if (sv[i] != *first)
      return i;
  }
  return std::nullopt;
}

std::optional<std::vector<std::int64_t>> ElapsedSeconds(const TrendDataSet& data, bool needSpan) {
  const std::size_t n = data.Count();
  if (n == 0) return std::nullopt;
  const TimeLine line(data);
  // Usable: one stretch of the time line over every record.
  if (line.Stretches().size() != 1 || line.Stretches().front() != TimedStretch{0, n - 1}) return std::nullopt;
  std::vector<std::int64_t> elapsed(n);
  for (std::size_t i = 0; i < n; ++i) elapsed[i] = line.Elapsed(i) - line.Elapsed(0);
  if (needSpan && elapsed.back() == 0) return std::nullopt;
  return elapsed;
}

namespace {

// The place on the shown record axis of each moment in moments (seconds into
// the shown run, never decreasing), by the shown run's elapsed seconds.
std::vector<double> PlacesOf(const std::vector<std::int64_t>& shown, const std::vector<double>& moments) {
  const std::size_t n = shown.size();
  const double last = double(shown.back());
  const double mean = last / double(n - 1);
  std::vector<double> places(moments.size());
  std::size_t i = 0;
  for (std::size_t j = 0; j < moments.size(); ++j) {
    const double at = moments[j];
    if (at < 0) {
      places[j] = at / mean;
    } else if (at > last) {
      places[j] = double(n - 1) + (at - last) / mean;
    } else {
      while (i + 1 < n && double(shown[i + 1]) <= at) ++i;
      places[j] = i + 1 < n ? double(i) + (at - double(shown[i])) / double(shown[i + 1] - shown[i]) : double(i);
    }
  }
  return places;
}

}  // namespace

RunAlignment AlignRuns(const TrendDataSet& shown, const TrendDataSet& compared, AlignMode mode) {
  return AlignRuns(shown, compared, ElapsedSeconds(compared, false), mode);
}

RunAlignment AlignRuns(const TrendDataSet& shown, const TrendDataSet& compared,
                       const std::optional<std::vector<std::int64_t>>& comparedTimes, AlignMode mode) {
  RunAlignment a;
  const auto shownTimes = ElapsedSeconds(shown, true);
  a.byRecords = !shownTimes || !comparedTimes;
  if (mode == AlignMode::ProgramStart) {
    for (const Loop loop : {Loop::Temperature, Loop::Humidity}) {
      const auto s = ProgramStart(shown, loop), c = ProgramStart(compared, loop);
      if (!s || !c) continue;
      a.mode = AlignMode::ProgramStart;
      a.startLoop = loop;
      a.shownStart = *s;
      a.comparedStart = *c;
      a.offset = a.byRecords ? double(*c) - double(*s) : double((*comparedTimes)[*c]) - double((*shownTimes)[*s]);
      break;
    }
  }
  const std::size_t m = compared.Count();
  if (a.byRecords) {
    a.places.resize(m);
    for (std::size_t j = 0; j < m; ++j) a.places[j] = double(j) - a.offset;
    return a;
  }
  std::vector<double> moments(m);
  for (std::size_t j = 0; j < m; ++j) moments[j] = double((*comparedTimes)[j]) - a.offset;
  a.places = PlacesOf(*shownTimes, moments);
  return a;
}

std::optional<std::size_t> ComparedRecordAt(const TrendDataSet& shown, const TrendDataSet& compared,
                                            const RunAlignment& alignment, std::size_t i) {
  const std::size_t m = compared.Count();
  if (m == 0 || i >= shown.Count()) return std::nullopt;
  if (alignment.byRecords) {
    const double j = double(i) + alignment.offset;
    if (j < 0 || j > double(m - 1)) return std::nullopt;
    return std::size_t(j);
  }
  const auto shownOrigin = LabelTime(shown.Labels[0]), shownAt = LabelTime(shown.Labels[i]);
  const auto comparedOrigin = LabelTime(compared.Labels[0]), comparedEnd = LabelTime(compared.Labels[m - 1]);
  if (!shownOrigin || !shownAt || !comparedOrigin || !comparedEnd) return std::nullopt;
  const double target = double(*comparedOrigin) + double(*shownAt - *shownOrigin) + alignment.offset;
  if (target < double(*comparedOrigin) || target > double(*comparedEnd)) return std::nullopt;
  const auto time = [&](std::size_t j) { return double(LabelTime(compared.Labels[j]).value_or(*comparedEnd)); };
  // The first record at or after the moment, and the one before it.
  std::size_t lo = 0, hi = m - 1;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (time(mid) < target)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo > 0 && target - time(lo - 1) <= time(lo) - target) return lo - 1;
  return lo;
}

std::optional<std::pair<std::size_t, std::size_t>> ComparedStretch(const RunAlignment& alignment, std::size_t first,
                                                                   std::size_t last) {
  const std::vector<double>& places = alignment.places;
  const auto from = std::lower_bound(places.begin(), places.end(), double(first));
  const auto to = std::upper_bound(from, places.end(), double(last));
  if (from == to) return std::nullopt;
  return std::pair{std::size_t(from - places.begin()), std::size_t(to - places.begin()) - 1};
}

}  // namespace qx770
