#include "components/chart/CompareOverlay.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "components/chart/TrendPlottable.h"

namespace qx770 {

namespace {
AlignMode& SessionMode() {
  static AlignMode mode = AlignMode::ElapsedTime;
  return mode;
}
const QVector<qreal> kDashes{6, 4};  // in pen widths: dash, gap
}  // namespace

AlignMode SessionAlignMode() { return SessionMode(); }
void SetSessionAlignMode(AlignMode mode) { SessionMode() = mode; }

QColor ComparedColour(const QColor& colour) {
  return QColor((colour.red() + 255) / 2, (colour.green() + 255) / 2, (colour.blue() + 255) / 2);
}

std::shared_ptr<const ComparedRun> AlignedRun(const std::shared_ptr<const ComparedRun>& run,
                                              const std::shared_ptr<const TrendDataSet>& shown, AlignMode mode) {
  if (!run || !run->data || !shown) return nullptr;
  if (run->requested == mode && run->alignedTo.lock() == shown && run->alignedCount == shown->Count()) return run;
  auto aligned = std::make_shared<ComparedRun>(*run);
  aligned->requested = mode;
  aligned->alignment = AlignRuns(*shown, *run->data, mode);
  aligned->alignedTo = shown;
  aligned->alignedCount = shown->Count();
  const std::vector<double>& places = aligned->alignment.places;
  aligned->blockPlaces.clear();
  for (std::size_t block = MinMaxLevels::kFanOut; block < places.size(); block *= MinMaxLevels::kFanOut) {
    std::vector<double>& level = aligned->blockPlaces.emplace_back();
    level.reserve(places.size() / block + 1);
    for (std::size_t i = 0; i < places.size(); i += block) level.push_back(places[i]);
  }
  return aligned;
}

// ---- The line ----------------------------------------------------------------

namespace {

// The index of the first place at or past value in places[from, end).
std::size_t FirstAtOrPast(const double* places, std::size_t from, std::size_t end, double value) {
  return std::size_t(std::lower_bound(places + from, places + end, value) - places);
}

// The same, searched from a guess of where it lies (guess records past
// from) outwards: places that grow evenly cost a read or two near the guess,
// not a search of the whole array.
std::size_t NextAtOrPast(const double* places, std::size_t from, std::size_t end, double value, std::size_t guess) {
  if (from >= end || places[from] >= value) return from;
  const std::size_t g = std::clamp(from + guess, from + 1, end);
  std::size_t low, high;  // the answer lies in [low, high]
  if (g < end && places[g] < value) {
    low = high = g + 1;
    for (std::size_t step = 2; high < end && places[high] < value; step *= 2) low = high + 1, high = g + step;
  } else {
    low = high = g;
    for (std::size_t step = 1; low > from + 1 && places[low - 1] >= value; step *= 2)
      high = low - 1, low = g - std::min(step, g - from - 1);
  }
  return FirstAtOrPast(places, low, std::min(high, end), value);
}

// a moved along the segment a-b to pixel column x.
QPointF AtColumn(QPointF a, QPointF b, double x) {
  if (b.x() == a.x()) return a;
  return QPointF(x, a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x()));
}

}  // namespace

QPolygonF ComparedLinePixels(const CompareLineRequest& r, bool* dense, std::vector<int>* breaks) {
  QPolygonF line;
  *dense = false;
  if (!r.values || r.count == 0 || !(r.dx > 0)) return line;
  const auto X = [&](std::size_t j) { return r.x0 + r.dx * (r.places[j] - r.origin); };
  const auto Y = [&](double value) { return r.y0 + r.dy * value; };
  // The records in view, and one beyond each edge.
  const double lowPlace = r.origin + (r.left - r.x0) / r.dx, highPlace = r.origin + (r.right + 1 - r.x0) / r.dx;
  std::size_t first = FirstAtOrPast(r.places, 0, r.count, lowPlace);
  std::size_t end = FirstAtOrPast(r.places, first, r.count, highPlace);
  if (first > 0) --first;
  if (end < r.count) ++end;
  if (first >= end) return line;
  const std::size_t points = end - first;
  const double columns = r.right - r.left + 1;
  if (double(points) <= 2.0 * columns + 2.0) {
    bool gap = false;
    for (std::size_t j = first; j < end; ++j) {
      if (!std::isfinite(r.values[j])) {
        gap = true;
        continue;
      }
      if (gap && !line.isEmpty() && breaks) breaks->push_back(int(line.size()));
      gap = false;
      line.append(QPointF(X(j), Y(r.values[j])));
    }
    // Neighbours far beyond the edges are cut there: the painter gets no
    // coordinates out of all proportion.
    const double cutLeft = r.left - 2, cutRight = r.right + 2;
    if (line.size() >= 2 && line[0].x() < cutLeft) line[0] = AtColumn(line[0], line[1], cutLeft);
    const qsizetype n = line.size();
    if (n >= 2 && line[n - 1].x() > cutRight) line[n - 1] = AtColumn(line[n - 2], line[n - 1], cutRight);
    return line;
  }
  // Many records per pixel column: each column's minimum and maximum, the
  // one nearer the line so far first (as LinePixelsFor). Column ends lie on
  // the block grid of a level with at least 4 blocks per column on average
  // (found among the places of the blocks' starts), so most columns read a
  // few blocks of that level alone.
  *dense = true;
  const MinMaxLevels& levels = *r.levels;
  int level = levels.LevelWithin(std::size_t(double(points) / columns), 4);
  if (!r.blockPlaces || level >= int(r.blockPlaces->size())) level = -1;
  const std::size_t block = MinMaxLevels::BlockSize(level);
  const double* starts = level < 0 ? r.places : (*r.blockPlaces)[std::size_t(level)].data();
  const std::size_t blocks = level < 0 ? r.count : (*r.blockPlaces)[std::size_t(level)].size();
  const long c0 = long(std::max(r.left - 1, std::floor(X(first))));
  const long c1 = long(std::min(r.right + 1, std::floor(X(end - 1))));
  double previous = NAN;
  std::size_t i0 = first, guess = std::max<std::size_t>(1, std::size_t(double(points) / columns / double(block)));
  for (long c = c0; c <= c1 && i0 < end; ++c) {
    std::size_t next = end;
    if (c < c1) {
      // The first block that starts at or past the column's right edge.
      const std::size_t from = (i0 + block - 1) / block;
      const std::size_t k = NextAtOrPast(starts, from, blocks, r.origin + (double(c) + 1 - r.x0) / r.dx, guess);
      if (k * block <= i0) continue;  // no record in this column
      guess = std::max<std::size_t>(1, k - from);
      next = std::min(end, k * block);
    }
    const MinMax m = i0 % block == 0 && next % block == 0 ? levels.Blocks(level, i0 / block, next / block)
                                                         : levels.Range(i0, next - 1);
    i0 = next;
    if (!(m.min <= m.max)) continue;
    const double low = Y(m.min), high = Y(m.max);
    if (std::abs(high - low) < 1.0) {
      line.append(QPointF(double(c), (low + high) / 2));
    } else {
      const bool lowFirst = std::isnan(previous) || std::abs(previous - low) <= std::abs(previous - high);
      line.append(QPointF(double(c), lowFirst ? low : high));
      line.append(QPointF(double(c), lowFirst ? high : low));
    }
    previous = line.last().y();
  }
  return line;
}

// ---- One compared series -----------------------------------------------------

ComparePlottable::ComparePlottable(QCPAxis* keyAxis, QCPAxis* valueAxis, int series)
    : QCPAbstractPlottable(keyAxis, valueAxis), series_(series) {}

void ComparePlottable::SetRun(std::shared_ptr<const ComparedRun> run, std::shared_ptr<SetLevels> levels,
                              std::size_t first) {
  run_ = std::move(run);
  levels_ = std::move(levels);
  first_ = first;
}

void ComparePlottable::SetFront(QPointF front, QPointF clipGrowth) {
  front_ = front;
  clipGrowth_ = clipGrowth;
}

QCPRange ComparePlottable::getKeyRange(bool& foundRange, QCP::SignDomain) const {
  foundRange = false;
  return QCPRange();
}

QCPRange ComparePlottable::getValueRange(bool& foundRange, QCP::SignDomain, const QCPRange&) const {
  foundRange = false;
  return QCPRange();
}

QRect ComparePlottable::clipRect() const {
  return QCPAbstractPlottable::clipRect().adjusted(0, -int(std::ceil(clipGrowth_.y())),
                                                  int(std::ceil(clipGrowth_.x())), 0);
}

CompareLineRequest ComparePlottable::Request() const {
  CompareLineRequest r;
  const QCPAxis* kx = mKeyAxis.data();
  const QCPAxis* vy = mValueAxis.data();
  if (!run_ || !levels_ || !kx || !vy) return r;
  const std::vector<double>& values = run_->data->Series(series_);
  r.values = values.data();
  r.levels = &levels_->series[std::size_t(series_)];
  r.places = run_->alignment.places.data();
  r.blockPlaces = &run_->blockPlaces;
  r.count = std::min(values.size(), run_->alignment.places.size());
  r.origin = double(first_);
  r.x0 = kx->coordToPixel(0.0);
  r.dx = kx->coordToPixel(1.0) - r.x0;
  r.y0 = vy->coordToPixel(0.0);
  r.dy = vy->coordToPixel(1.0) - r.y0;
  const QRect area = QCPAbstractPlottable::clipRect();
  r.left = area.left();
  r.right = area.right();
  return r;
}

void ComparePlottable::draw(QCPPainter* painter) {
  bool dense = false;
  std::vector<int> breaks;
  const QPolygonF line = ComparedLinePixels(Request(), &dense, &breaks);
  if (line.isEmpty()) return;
  if (dense) painter->setAntialiasing(false);
  painter->setPen(pen());
  painter->setBrush(Qt::NoBrush);
  std::vector<int> starts{0};
  starts.insert(starts.end(), breaks.begin(), breaks.end());
  starts.push_back(int(line.size()));
  for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
    const QPolygonF piece = Simplify(line.mid(starts[k], starts[k + 1] - starts[k]), 0.3).translated(front_);
    if (piece.size() == 1)
      painter->drawLine(piece[0] - QPointF(2, 0), piece[0] + QPointF(2, 0));
    else
      painter->drawPolyline(piece);
  }
}

void ComparePlottable::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
  painter->setPen(pen());
  painter->drawLine(QLineF(rect.left(), rect.center().y(), rect.right(), rect.center().y()));
}

// ---- The overlay ---------------------------------------------------------------

CompareOverlay::CompareOverlay(QCustomPlot* plot, const std::array<TrendPlottable*, kSeriesCount>& shown)
    : plot_(plot), shown_(shown) {
  for (int s = 0; s < kSeriesCount; ++s) {
    series_[s] = new ComparePlottable(plot->xAxis, shown[s]->valueAxis(), s);
    series_[s]->setVisible(false);
  }
}

void CompareOverlay::Set(std::shared_ptr<const ComparedRun> run, std::size_t first) {
  run_ = std::move(run);
  levels_ = run_ ? SetLevels::Of(run_->data) : nullptr;
  first_ = first;
  for (ComparePlottable* p : series_) p->SetRun(run_, levels_, first_);
  Sync();
}

void CompareOverlay::Clear() { Set(nullptr, 0); }

void CompareOverlay::SetFirst(std::size_t first) {
  first_ = first;
  for (ComparePlottable* p : series_) p->SetRun(run_, levels_, first_);
}

void CompareOverlay::Sync() {
  for (int s = 0; s < kSeriesCount; ++s) {
    ComparePlottable* p = series_[s];
    const TrendPlottable* shown = shown_[s];
    QPen pen = shown->pen();
    pen.setColor(ComparedColour(pen.color()));
    pen.setDashPattern(kDashes);
    p->setPen(pen);
    p->setValueAxis(shown->valueAxis());
    p->SetFront(shown->Front(), shown->Front());
    p->setName(run_ ? shown->name() + QStringLiteral(" (") + run_->name + QLatin1Char(')') : QString());
    const bool visible = run_ && shown->visible();
    p->setVisible(visible);
    const bool listed = plot_->legend->hasItemWithPlottable(p);
    if (visible && !listed)
      p->addToLegend();
    else if (!visible && listed)
      p->removeFromLegend();
  }
  // Entries in series order after the shown run's: taken out and put back.
  for (ComparePlottable* p : series_)
    if (p->visible()) {
      p->removeFromLegend();
      p->addToLegend();
    }
}

MinMax CompareOverlay::Extremes(int s, std::size_t count) const {
  MinMax m{INFINITY, -INFINITY};
  if (!run_ || count == 0) return m;
  const std::vector<double>& places = run_->alignment.places;
  const std::size_t n = std::min(places.size(), run_->data->Series(s).size());
  const double low = double(first_), high = double(first_ + count - 1);
  const std::size_t a = FirstAtOrPast(places.data(), 0, n, low);
  const std::size_t b = std::size_t(std::upper_bound(places.begin() + std::ptrdiff_t(a), places.begin() + std::ptrdiff_t(n), high) - places.begin());
  return a < b ? levels_->series[std::size_t(s)].Range(a, b - 1) : m;
}

ChartReadout::ComparedValues CompareOverlay::ValuesAt(std::size_t point) const {
  ChartReadout::ComparedValues v;
  const std::shared_ptr<const TrendDataSet> shown = run_ ? run_->alignedTo.lock() : nullptr;
  if (!shown) return v;
  v.name = run_->name;
  v.set = run_->data.get();
  v.record = ComparedRecordAt(*shown, *run_->data, run_->alignment, first_ + point);
  for (int s = 0; s < kSeriesCount; ++s) {
    const ComparePlottable* p = series_[s];
    v.legends[s] = p->name();
    v.colours[s] = p->pen().color();
    if (!v.record || *v.record >= v.set->Series(s).size()) continue;
    const double value = v.set->Series(s)[*v.record];
    const double key = run_->alignment.places[*v.record] - double(first_);
    if (!std::isfinite(value)) continue;
    const QPointF at(plot_->xAxis->coordToPixel(key), p->valueAxis()->coordToPixel(value));
    v.at[s] = (at + p->Front()).toPoint();
  }
  return v;
}

}  // namespace qx770
