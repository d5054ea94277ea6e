/*
 * Turns stretches of a series' records into polylines in pixels, and keeps the min/max levels that
 * make long stretches cheap to draw. A set's levels are found in a shared registry or built and
 * entered there, and a chart's view holds them with the records it covers. LinePixelsFor splits
 * its request at the gaps and sends the pieces either point by point or through column extremes,
 * by how crowded the pixels are. After records are appended, the levels have to be updated before
 * they match the set again.
 */
#include "components/chart/LineDecimation.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <mutex>
#include <cmath>
#include <utility>

#include "data/ParallelWork.h"

namespace qx770 {

namespace {
// Labels and series may differ in length; the longest decides, so a series can have fewer points
// than its set.
std::size_t PointsOf(const TrendDataSet& set) {
  std::size_t count = set.Labels.size();
  for (int s = 0; s < kSeriesCount; ++s) count = std::max(count, set.Series(s).size());
  return count;
}

// The levels that charts hold now, to be found by the next chart of the
// same set.
struct LevelsRegistry {
  // Guards held, which both lookups and new entries change.
  std::mutex lock;
  // Weak pointers, so an entry here doesn't keep a set's levels alive once their last owner lets
  // go.
  std::vector<std::weak_ptr<SetLevels>> held;
};
LevelsRegistry& Registry() {
  static LevelsRegistry registry;
  return registry;
}
}  // namespace

// The levels of a big data set are built on both cores, half the series each.
SetLevels::SetLevels(std::shared_ptr<const TrendDataSet> data, const std::function<void(double)>& report)
    : set(std::move(data)) {
  // From here on set is never null; without data it is an empty set.
  if (!set) set = std::make_shared<const TrendDataSet>();
  // Atomic because both parts count on it. They also both call report, which must therefore bear
  // calls from two threads at once.
  std::atomic<int> built{0};
  const auto build = [&](int first, int end) {
    for (int s = first; s < end; ++s) {
      series[s].Build(set->Series(s).data(), set->Series(s).size());
      const int done = ++built;
      if (report) report(double(done) / kSeriesCount);
    }
  };
  constexpr int kHalf = kSeriesCount / 2;
  constexpr std::size_t kParallelFrom = 100'000;
  if (PointsOf(*set) >= kParallelFrom && CoreCount() > 1)
    RunParts(2, [&](std::size_t part) { part == 0 ? build(0, kHalf) : build(kHalf, kSeriesCount); });
  else
    build(0, kSeriesCount);
}

// Matches the very same set object, not equal contents, and drops expired entries on the way. Null
// finds nothing, as no levels hold a null set.
std::shared_ptr<SetLevels> SetLevels::Find(const std::shared_ptr<const TrendDataSet>& data) {
  LevelsRegistry& registry = Registry();
  const std::lock_guard guard(registry.lock);
  std::erase_if(registry.held, [](const std::weak_ptr<SetLevels>& w) { return w.expired(); });
  for (const std::weak_ptr<SetLevels>& w : registry.held) {
    std::shared_ptr<SetLevels> levels = w.lock();
    if (!levels || levels->set != data) continue;
    bool current = true;
    // A set that has grown since its levels were last updated has other sizes, and such levels
    // would miss the new records.
    for (int s = 0; s < kSeriesCount; ++s) current = current && levels->series[s].Count() == data->Series(s).size();
    if (current) return levels;
  }
  return nullptr;
}

std::shared_ptr<SetLevels> SetLevels::Of(const std::shared_ptr<const TrendDataSet>& data,
                                         const std::function<void(double)>& report) {
  if (data)
    if (std::shared_ptr<SetLevels> found = Find(data)) return found;
  // Built before the lock is taken, so a long build doesn't hold up lookups for other sets.
  auto levels = std::make_shared<SetLevels>(data, report);
  LevelsRegistry& registry = Registry();
  const std::lock_guard guard(registry.lock);
  registry.held.push_back(levels);
  return levels;
}

// Only the time line is under lineLock_; the series' levels change without it. The time line is
// extended only if it has been asked for before.
void SetLevels::Update(std::size_t firstChanged) {
  for (int s = 0; s < kSeriesCount; ++s) series[s].Update(set->Series(s).data(), set->Series(s).size(), firstChanged);
  const std::lock_guard guard(lineLock_);
  if (line_) line_->Extend(*set, firstChanged);
}

const TimeLine& SetLevels::Line() {
  const std::lock_guard guard(lineLock_);
  // Made on first use, and made afresh when its count no longer fits the set.
  if (!line_ || line_->Count() != set->Count()) line_.emplace(*set);
  return *line_;
}

ChartSeriesData::ChartSeriesData(std::shared_ptr<SetLevels> levels)
    : shared(std::move(levels)), set(shared->set), count(PointsOf(*set)) {}

// Both ends are included: records 10 to 19 give a count of 10.
ChartSeriesData::ChartSeriesData(std::shared_ptr<SetLevels> levels, std::size_t firstRecord, std::size_t last)
    : shared(std::move(levels)), set(shared->set), first(firstRecord), count(last - firstRecord + 1) {
  assert(firstRecord <= last && last < PointsOf(*set));
}

// Only for a view from record 0, since count becomes that of the whole set.
void ChartSeriesData::Update(std::size_t firstChanged) {
  assert(first == 0);
  shared->Update(firstChanged);
  count = PointsOf(*set);
}

std::size_t ChartSeriesData::Points(int s) const {
  const std::size_t size = set->Series(s).size();
  // The comparison comes before the subtraction because sizes are unsigned. With first 40 and
  // count 100, a series of 50 has 10 points here and one of 30 has none.
  return size > first ? std::min(count, size - first) : 0;
}

MinMax ChartSeriesData::Extremes(int s) const {
  const std::size_t n = Points(s);
  // The inverted pair marks "no values", and leaving here keeps first + n - 1 from falling below
  // first.
  if (n == 0) return MinMax{INFINITY, -INFINITY};
  return Levels(s).Range(first, first + n - 1);
}

namespace {

// Points first..last one by one, the first at pixel x0.
void AddSparse(const LineRequest& r, std::size_t first, std::size_t last, double x0, QPolygonF& line,
               std::vector<int>* breaks) {
  const double* v = r.values;
  bool gap = false;
  for (std::size_t i = first; i <= last; ++i) {
    if (!std::isfinite(v[i])) {
      gap = true;
      continue;
    }
    // A break is the index of the first point of a new piece, noted only once a finite value
    // follows the gap. Values 1, NaN, 2 give two points and the break 1; gaps at the very start or
    // end of the line add none.
    if (gap && !line.isEmpty() && breaks) breaks->push_back(int(line.size()));
    gap = false;
    line.append(QPointF(x0 + r.dx * double(i - first), r.y0 + r.dy * v[i]));
  }
}

// Points first..last as each pixel column's extremes, the first at pixel x0.
void AddDense(const LineRequest& r, std::size_t first, std::size_t last, double x0, QPolygonF& line) {
  // Each column's minimum and maximum, the one nearer the line so far first,
  // so every column's span is drawn once. Column ends move to the block grid
  // of a level with at least 4 blocks per column (an end moves by at most an
  // eighth of a column), so the sweep streams through that level alone.
  const double dx = r.dx;
  const auto Y = [&](double value) { return r.y0 + r.dy * value; };
  const MinMaxLevels& levels = *r.levels;
  const int level = levels.LevelWithin(std::size_t(1.0 / dx), 4);
  const std::size_t block = MinMaxLevels::BlockSize(level);
  const long c0 = long(std::floor(x0));
  const long c1 = long(std::floor(x0 + dx * double(last - first)));
  line.reserve(line.size() + int(2 * (c1 - c0 + 1)));
  // May be NaN when the first record is; the order test below then takes the low end first.
  double previous = Y(r.values[first]);
  std::size_t i0 = first;
  for (long c = c0; c <= c1 && i0 <= last; ++c) {
    // The first record at or beyond the next column's left edge. With x0 = 0 and dx = 0.25, column
    // 0 ends before record first + 4.
    const double edge = double(first) + std::ceil((double(c) + 1.0 - x0) / dx);
    std::size_t end = c == c1 ? last + 1 : std::size_t(std::max(edge, double(i0 + 1)));
    // Rounds to the nearest block start: with blocks of 16, an end of 70 becomes 64 and 73 becomes
    // 80. At least one record is taken per column, so the sweep always moves on, and the next line
    // cuts an end rounded past the stretch.
    if (end <= last) end = std::max(i0 + 1, (end + block / 2) / block * block);
    end = std::min(end, last + 1);
    const MinMax m = i0 % block == 0 && end % block == 0 ? levels.Blocks(level, i0 / block, end / block)
                                                         : levels.Range(i0, end - 1);
    i0 = end;
    // Written as a negation so that NaN is skipped along with an inverted pair.
    if (!(m.min <= m.max)) continue;
    const double low = Y(m.min), high = Y(m.max);
    if (std::abs(high - low) < 1.0) {  // one pixel row: one point
      line.append(QPointF(double(c), (low + high) / 2));
      previous = line.last().y();
      continue;
    }
    // With previous at 30, low at 80 and high at 20, high is nearer and comes first, and the next
    // column is then measured from 80.
    const bool lowFirst = std::isnan(previous) || std::abs(previous - low) <= std::abs(previous - high);
    line.append(QPointF(double(c), lowFirst ? low : high));
    line.append(QPointF(double(c), lowFirst ? high : low));
    previous = line.last().y();
  }
}

}  // namespace

// first must not be greater than last, as their difference is unsigned. The levels are needed for
// a dense line and for a plot without width.
QPolygonF LinePixelsFor(const LineRequest& r, bool* dense, std::vector<int>* breaks) {
  QPolygonF line;
  *dense = false;
  if (!r.values) return line;
  const std::size_t first = r.first, last = r.last;
  const double x0 = r.x0, dx = r.dx;

  if (dx <= 0 && last > first) {  // a plot without width: every point falls in one column
    *dense = true;
    const MinMax m = r.levels->Range(first, last);
    const double column = std::floor(x0);
    if (m.min <= m.max) line << QPointF(column, r.y0 + r.dy * m.min) << QPointF(column, r.y0 + r.dy * m.max);
    return line;
  }
  *dense = double(last - first + 1) > 2.0 * dx * double(last - first) + 2.0;
  if (!*dense) line.reserve(int(last - first + 1));
  // The stretches between the gaps, each on its own.
  std::size_t from = first;
  const auto addStretch = [&](std::size_t to) {
    // The break is provisional: if the stretch adds no point, it is taken back below.
    if (breaks && !line.isEmpty() && (breaks->empty() || breaks->back() < int(line.size())))
      breaks->push_back(int(line.size()));
    const double stretchX0 = x0 + dx * double(from - first);
    if (*dense)
      AddDense(r, from, to, stretchX0, line);
    else
      AddSparse(r, from, to, stretchX0, line, breaks);
    if (breaks && !breaks->empty() && breaks->back() >= int(line.size())) breaks->pop_back();
  };
  // A gap is the first record after the interruption, and gaps must ascend. For records 0 to 9,
  // gaps 0, 4 and 12 give the stretches 0 to 3 and 4 to 9.
  for (std::size_t gap : r.gaps) {
    if (gap <= from || gap > last) continue;
    addStretch(gap - 1);
    from = gap;
  }
  addStretch(last);
  return line;
}

// Drops points that a straight segment passes within tolerance of, measured vertically. From
// anchor, lo and hi bound the slopes that still suit every point passed over, and last is the
// furthest point reached. With tolerance 1, (0,0) and (10,0) leave slopes of -0.1 to 0.1; (20,3)
// has slope 0.15, so (10,0) is kept and becomes the anchor. Break indices don't carry over to the
// result.
QPolygonF Simplify(const QPolygonF& line, double tolerance) {
  if (line.size() < 3) return line;
  QPolygonF out;
  out.reserve(line.size());
  out.append(line[0]);
  QPointF anchor = line[0], last = line[0];
  double lo = -INFINITY, hi = INFINITY;
  for (int i = 1; i < line.size(); ++i) {
    const QPointF p = line[i];
    const double dx = p.x() - anchor.x();
    const double slope = dx > 0 ? (p.y() - anchor.y()) / dx : 0;
    if (dx > 0 && p.x() > last.x() && slope >= lo && slope <= hi) {
      lo = std::max(lo, (p.y() - tolerance - anchor.y()) / dx);
      hi = std::min(hi, (p.y() + tolerance - anchor.y()) / dx);
      last = p;
      continue;
    }
    if (last != anchor) out.append(last);
    anchor = last;
    lo = -INFINITY, hi = INFINITY;
    const double step = p.x() - anchor.x();
    if (step > 0) {
      lo = (p.y() - tolerance - anchor.y()) / step;
      hi = (p.y() + tolerance - anchor.y()) / step;
    } else {
      // A point that doesn't advance in x has no usable slope, so it is kept as it is. Both ends
      // of a dense column's span survive this way.
      out.append(p);
      anchor = p;
    }
    last = p;
  }
  // The end of the line is still pending unless it was just kept as the anchor.
  if (last != anchor) out.append(last);
  return out;
}

}  // namespace qx770
