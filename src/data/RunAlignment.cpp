#include "data/RunAlignment.h"

#include <algorithm>
#include <cmath>

#include "data/TimeLine.h"

namespace qx770 {

// SV values that are not finite are skipped, so a gap is not taken for a change: NaN, 20, 20, 25
// gives 3.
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

// The place on the shown record axis of a moment (seconds into the shown
// run), by the shown run's elapsed seconds; i is where the search for it
// starts (at most its record, moved on to it).
double PlaceOf(const std::vector<std::int64_t>& shown, double at, std::size_t& i) {
  const std::size_t n = shown.size();
  const double last = double(shown.back());
  const double mean = last / double(n - 1);
  if (at < 0) return at / mean;
  if (at > last) return double(n - 1) + (at - last) / mean;
  while (i + 1 < n && double(shown[i + 1]) <= at) ++i;
  return i + 1 < n ? double(i) + (at - double(shown[i])) / double(shown[i + 1] - shown[i]) : double(i);
}

// places[j] for the compared records j in [from, to), their moments never decreasing.
void PlaceMoments(const std::vector<std::int64_t>& shown, const std::vector<std::int64_t>& compared, double offset,
                  std::size_t from, std::size_t to, std::vector<double>& places) {
  std::size_t i = 0;
  if (from < to) {
    const double at = double(compared[from]) - offset;
    i = std::size_t(std::upper_bound(shown.begin(), shown.end(), std::int64_t(std::floor(std::max(at, 0.0)))) -
                    shown.begin());
    i = i > 0 ? i - 1 : 0;
  }
  for (std::size_t j = from; j < to; ++j) places[j] = PlaceOf(shown, double(compared[j]) - offset, i);
}

// The compared records given places by the shown run's times (see
// kPlacedBeyond): [begin, end), and where those inside the run start.
struct PlacedStretch {
  std::size_t begin = 0, inside = 0, end = 0;
};

// The first compared record whose moment (its time minus offset) is not below at.
std::size_t FirstMomentFrom(const std::vector<std::int64_t>& compared, double offset, double at) {
  return std::size_t(std::partition_point(compared.begin(), compared.end(),
                                          [&](std::int64_t t) { return double(t) - offset < at; }) -
                     compared.begin());
}

// The stretch for a shown run lasting `last` seconds.
PlacedStretch PlacedFor(const std::vector<std::int64_t>& compared, double offset, std::int64_t last) {
  const std::size_t inside = FirstMomentFrom(compared, offset, 0);
  const std::size_t past = std::size_t(std::partition_point(compared.begin(), compared.end(),
                                                            [&](std::int64_t t) {
                                                              return double(t) - offset <= double(last);
                                                            }) -
                                       compared.begin());
  return {inside - std::min(inside, kPlacedBeyond), inside, std::min(compared.size(), past + kPlacedBeyond)};
}

void Fill(std::vector<double>& places, std::size_t from, std::size_t to, double value) {
  if (from < to) std::fill(places.begin() + std::ptrdiff_t(from), places.begin() + std::ptrdiff_t(to), value);
}

}  // namespace

RunAlignment AlignRuns(const TrendDataSet& shown, const TrendDataSet& compared, AlignMode mode) {
  return AlignRuns(shown, compared, ElapsedSeconds(compared, false), mode);
}

RunAlignment AlignRuns(const TrendDataSet& shown, const TrendDataSet& compared,
                       const std::optional<std::vector<std::int64_t>>& comparedTimes, AlignMode mode) {
  return AlignRuns(shown, ElapsedSeconds(shown, true), compared, comparedTimes, mode);
}

RunAlignment AlignRuns(const TrendDataSet& shown, const std::optional<std::vector<std::int64_t>>& shownTimes,
                       const TrendDataSet& compared, const std::optional<std::vector<std::int64_t>>& comparedTimes,
                       AlignMode mode) {
  RunAlignment a;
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
  a.places.resize(m);
  const PlacedStretch placed = PlacedFor(*comparedTimes, a.offset, shownTimes->back());
  Fill(a.places, 0, placed.begin, -INFINITY);
  PlaceMoments(*shownTimes, *comparedTimes, a.offset, placed.begin, placed.end, a.places);
  Fill(a.places, placed.end, m, INFINITY);
  return a;
}

bool ExtendAlignment(RunAlignment& a, std::vector<std::int64_t>& shownTimes, const TrendDataSet& shown,
                     std::size_t firstChanged, const std::optional<std::vector<std::int64_t>>& comparedTimes,
                     AlignMode requested, PlacesMoved* moved) {
  const std::size_t n = shown.Count(), keep = std::min(firstChanged, shownTimes.size());
  if (a.byRecords || !comparedTimes || keep == 0 || n < keep) return false;
  if (requested == AlignMode::ProgramStart && (a.mode != AlignMode::ProgramStart || a.shownStart >= keep)) return false;
  // At the humidity's program start, the temperature's may yet show up in both logs and decide.
  if (a.mode == AlignMode::ProgramStart && a.startLoop == Loop::Humidity) return false;
  // The new records' times, as ElapsedSeconds reads them.
  const std::optional<std::int64_t> origin = shown.Labels.Seconds(0);
  if (!origin) return false;
  std::vector<std::int64_t> added;
  added.reserve(n - keep);
  std::int64_t previous = shownTimes[keep - 1];
  for (std::size_t i = keep; i < n; ++i) {
    const std::optional<std::int64_t> t = shown.Labels.Seconds(i);
    if (!t || *t - *origin < previous) return false;
    added.push_back(previous = *t - *origin);
  }
  if (previous == 0) return false;
  // Compared records placed by the shown records before the last kept one
  // keep their places; those placed before the first record and from there
  // on move (or go to or come from +infinity).
  const std::vector<std::int64_t>& c = *comparedTimes;
  const std::size_t m = c.size();
  const std::int64_t kept = shownTimes[keep - 1];
  const PlacedStretch was = PlacedFor(c, a.offset, shownTimes.back());
  shownTimes.resize(keep);
  shownTimes.insert(shownTimes.end(), added.begin(), added.end());
  const PlacedStretch now = PlacedFor(c, a.offset, shownTimes.back());
  const std::size_t from = std::max(now.inside, FirstMomentFrom(c, a.offset, double(kept)));
  a.places.resize(m);
  PlaceMoments(shownTimes, c, a.offset, now.begin, now.inside, a.places);
  PlaceMoments(shownTimes, c, a.offset, std::min(from, now.end), now.end, a.places);
  Fill(a.places, now.end, was.end, INFINITY);
  if (moved) *moved = PlacesMoved{{now.begin, now.inside}, {std::min(from, now.end), std::max(now.end, was.end)}};
  return true;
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
  // Binary search relies on places never decreasing. Places -0.5, 0.5, 1.5, 2.5 with shown records
  // 0 to 2 give compared records 1 to 2.
  const auto from = std::lower_bound(places.begin(), places.end(), double(first));
  const auto to = std::upper_bound(from, places.end(), double(last));
  if (from == to) return std::nullopt;
  return std::pair{std::size_t(from - places.begin()), std::size_t(to - places.begin()) - 1};
}

}  // namespace qx770
