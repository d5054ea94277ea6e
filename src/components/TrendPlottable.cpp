#include "components/TrendPlottable.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qx770 {

ChartSeriesData::ChartSeriesData(std::shared_ptr<const TrendDataSet> data) : set(std::move(data)) {
  if (!set) set = std::make_shared<const TrendDataSet>();
  count = set->Labels.size();
  for (int s = 0; s < kSeriesCount; ++s) {
    const std::vector<double>& values = set->Series(s);
    levels[s].Build(values.data(), values.size());
    count = std::max(count, values.size());
  }
}

TrendPlottable::TrendPlottable(QCPAxis* keyAxis, QCPAxis* valueAxis, int series)
    : QCPAbstractPlottable(keyAxis, valueAxis), series_(series) {}

void TrendPlottable::SetData(std::shared_ptr<const ChartSeriesData> data) { data_ = std::move(data); }

void TrendPlottable::SetDepth(QPointF front, QPointF back, QPointF clipGrowth) {
  front_ = front;
  back_ = back;
  clipGrowth_ = clipGrowth;
}

std::size_t TrendPlottable::Points() const {
  return data_ ? data_->set->Series(series_).size() : 0;
}

QCPRange TrendPlottable::getKeyRange(bool& foundRange, QCP::SignDomain) const {
  const std::size_t n = Points();
  foundRange = n > 0;
  return n > 0 ? QCPRange(0, double(n - 1)) : QCPRange();
}

QCPRange TrendPlottable::getValueRange(bool& foundRange, QCP::SignDomain, const QCPRange&) const {
  const MinMax m = Points() > 0 ? data_->levels[series_].Whole() : MinMax{1, 0};
  foundRange = m.min <= m.max;
  return foundRange ? QCPRange(m.min, m.max) : QCPRange();
}

QRect TrendPlottable::clipRect() const {
  return QCPAbstractPlottable::clipRect().adjusted(0, -int(std::ceil(clipGrowth_.y())),
                                                  int(std::ceil(clipGrowth_.x())), 0);
}

QPolygonF TrendPlottable::LinePixels(bool* dense) const {
  QPolygonF line;
  if (dense) *dense = false;
  const std::size_t n = Points();
  const QCPAxis* kx = mKeyAxis.data();
  const QCPAxis* vy = mValueAxis.data();
  if (n == 0 || !kx || !vy) return line;
  const double lo = std::max(0.0, std::floor(kx->range().lower));
  const double hi = std::min(double(n - 1), std::ceil(kx->range().upper));
  if (!(lo <= hi)) return line;
  const std::size_t first = std::size_t(lo), last = std::size_t(hi);
  const double* v = data_->set->Series(series_).data();
  // Pixels counted from the first visible point keep their precision far out.
  const double x0 = kx->coordToPixel(double(first)), dx = kx->coordToPixel(double(first) + 1.0) - x0;
  const double y0 = vy->coordToPixel(0.0), dy = vy->coordToPixel(1.0) - y0;
  const auto Y = [&](double value) { return y0 + dy * value; };

  if (dx <= 0 || double(last - first + 1) <= 2.0 * dx * double(last - first) + 2.0) {
    line.reserve(int(last - first + 1));
    for (std::size_t i = first; i <= last; ++i)
      if (!std::isnan(v[i])) line.append(QPointF(x0 + dx * double(i - first), Y(v[i])));
    return line;
  }
  // Many points per pixel column: each column's minimum and maximum, the one
  // nearer the line so far first, so every column's span is drawn once.
  // Column ends move to the block grid of a level with at least 4 blocks per
  // column (an end moves by at most an eighth of a column), so the sweep
  // streams through that level alone.
  if (dense) *dense = true;
  const MinMaxLevels& levels = data_->levels[series_];
  const int level = levels.LevelWithin(std::size_t(1.0 / dx), 4);
  const std::size_t block = MinMaxLevels::BlockSize(level);
  const long c0 = long(std::floor(x0));
  const long c1 = long(std::floor(x0 + dx * double(last - first)));
  line.reserve(int(2 * (c1 - c0 + 1)));
  double previous = Y(v[first]);
  std::size_t i0 = first;
  for (long c = c0; c <= c1 && i0 <= last; ++c) {
    const double edge = double(first) + std::ceil((double(c) + 1.0 - x0) / dx);
    std::size_t end = c == c1 ? last + 1 : std::size_t(std::max(edge, double(i0 + 1)));
    if (end <= last) end = std::max(i0 + 1, (end + block / 2) / block * block);
    end = std::min(end, last + 1);
    const MinMax m = i0 % block == 0 && end % block == 0 ? levels.Blocks(level, i0 / block, end / block)
                                                         : levels.Range(i0, end - 1);
    i0 = end;
    if (!(m.min <= m.max)) continue;
    const double low = Y(m.min), high = Y(m.max);
    if (std::abs(high - low) < 1.0) {  // one pixel row: one point
      line.append(QPointF(double(c), (low + high) / 2));
      previous = line.last().y();
      continue;
    }
    const bool lowFirst = std::isnan(previous) || std::abs(previous - low) <= std::abs(previous - high);
    line.append(QPointF(double(c), lowFirst ? low : high));
    line.append(QPointF(double(c), lowFirst ? high : low));
    previous = line.last().y();
  }
  return line;
}

namespace {

// Drops points that lie within tolerance (vertically) of the straight line
// through their neighbours that are kept, so the painter strokes a few long
// segments instead of one per pixel column. Vertical steps are kept as they are.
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
      out.append(p);
      anchor = p;
    }
    last = p;
  }
  if (last != anchor) out.append(last);
  return out;
}

}  // namespace

void TrendPlottable::draw(QCPPainter* painter) {
  bool dense = false;
  const QPolygonF line = Simplify(LinePixels(&dense), 0.3);
  if (line.isEmpty()) return;
  if (dense) painter->setAntialiasing(false);  // vertical spans gain nothing from it
  if (back_ != front_) {
    DrawRibbon(painter, line);
    return;
  }
  painter->setPen(pen());
  painter->setBrush(Qt::NoBrush);
  if (line.size() == 1)
    painter->drawLine(line[0] - QPointF(2, 0), line[0] + QPointF(2, 0));
  else
    painter->drawPolyline(line);
}

namespace {

// Vertical extent of a polyline in each pixel column [left, left + size).
struct ColumnSpans {
  long left = 0;
  std::vector<float> top, bottom;

  ColumnSpans(long first, long last)
      : left(first), top(std::size_t(last - first + 1), std::numeric_limits<float>::infinity()),
        bottom(std::size_t(last - first + 1), -std::numeric_limits<float>::infinity()) {}
  long right() const { return left + long(top.size()) - 1; }
  void Add(long c, double y) {
    if (c < left || c > right()) return;
    const std::size_t k = std::size_t(c - left);
    top[k] = std::min(top[k], float(y));
    bottom[k] = std::max(bottom[k], float(y));
  }
  void AddSegment(QPointF a, QPointF b) {
    if (a.x() > b.x()) std::swap(a, b);
    const long ca = std::max(left, long(std::floor(a.x())));
    const long cb = std::min(right(), long(std::floor(b.x())));
    const double w = b.x() - a.x();
    for (long c = ca; c <= cb; ++c) {
      const double xa = std::max(a.x(), double(c)), xb = std::min(b.x(), double(c) + 1.0);
      const double ta = w > 0 ? (xa - a.x()) / w : 0.0, tb = w > 0 ? (xb - a.x()) / w : 1.0;
      Add(c, a.y() + (b.y() - a.y()) * ta);
      Add(c, a.y() + (b.y() - a.y()) * tb);
    }
  }
};

}  // namespace

// The ribbon is the line swept from its front to its back offset: per pixel
// column, the lowest top and highest bottom over the columns it sweeps across.
void TrendPlottable::DrawRibbon(QCPPainter* painter, const QPolygonF& line) const {
  const QRect clip = clipRect();
  const QPointF sweep = back_ - front_;
  const long steps = std::max(1L, long(std::lround(std::abs(sweep.x()))));
  double minX = line[0].x(), maxX = line[0].x();
  for (const QPointF& p : line) minX = std::min(minX, p.x()), maxX = std::max(maxX, p.x());
  const long first = std::max(long(std::floor(minX)), long(clip.left() - front_.x()) - steps - 2);
  const long last = std::min(long(std::floor(maxX)), long(clip.right() - front_.x()) + 2);
  if (first > last) return;
  ColumnSpans spans(first, last);
  if (line.size() == 1) spans.Add(long(std::floor(line[0].x())), line[0].y());
  for (int i = 1; i < line.size(); ++i) spans.AddSegment(line[i - 1], line[i]);

  ColumnSpans swept(first, last + steps);
  for (long k = 0; k <= steps; ++k) {
    const double t = double(k) / double(steps);
    const long shift = long(std::lround(sweep.x() * t));
    const float dy = float(sweep.y() * t);
    for (std::size_t c = 0; c < spans.top.size(); ++c) {
      if (spans.top[c] > spans.bottom[c]) continue;
      const std::size_t to = c + std::size_t(shift);
      swept.top[to] = std::min(swept.top[to], spans.top[c] + dy);
      swept.bottom[to] = std::max(swept.bottom[to], spans.bottom[c] + dy);
    }
  }
  QPolygonF ribbon;
  ribbon.reserve(int(2 * swept.top.size()));
  for (std::size_t c = 0; c < swept.top.size(); ++c)
    if (swept.top[c] <= swept.bottom[c]) ribbon.append(QPointF(double(first + long(c)), swept.top[c]));
  for (std::size_t c = swept.top.size(); c-- > 0;)
    if (swept.top[c] <= swept.bottom[c]) ribbon.append(QPointF(double(first + long(c)), swept.bottom[c] + 1.0));
  const QColor colour = pen().color();
  const QColor fill((colour.red() + 2 * 255) / 3, (colour.green() + 2 * 255) / 3, (colour.blue() + 2 * 255) / 3);
  painter->setPen(pen());
  painter->setBrush(fill);
  painter->drawPolygon(ribbon.translated(front_));
  painter->setBrush(Qt::NoBrush);
  painter->drawPolyline(line.translated(front_));
}

void TrendPlottable::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
  painter->setPen(pen());
  painter->drawLine(QLineF(rect.left(), rect.center().y(), rect.right(), rect.center().y()));
}

}  // namespace qx770
