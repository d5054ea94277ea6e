#include "components/TrendPlottable.h"

#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace qx770 {

// The levels of a big data set are built on both cores, half the series each.
ChartSeriesData::ChartSeriesData(std::shared_ptr<const TrendDataSet> data) : set(std::move(data)) {
  if (!set) set = std::make_shared<const TrendDataSet>();
  count = set->Labels.size();
  for (int s = 0; s < kSeriesCount; ++s) count = std::max(count, set->Series(s).size());
  const auto build = [this](int first, int end) {
    for (int s = first; s < end; ++s) levels[s].Build(set->Series(s).data(), set->Series(s).size());
  };
  constexpr int kHalf = kSeriesCount / 2;
  constexpr std::size_t kParallelFrom = 100'000;
  std::exception_ptr failed;
  std::jthread helper;  // joined on the way out, also when building here throws
  if (count >= kParallelFrom && std::thread::hardware_concurrency() > 1)
    helper = std::jthread([&] {
      try {
        build(kHalf, kSeriesCount);
      } catch (...) {
        failed = std::current_exception();
      }
    });
  build(0, helper.joinable() ? kHalf : kSeriesCount);
  if (helper.joinable()) helper.join();
  if (failed) std::rethrow_exception(failed);
}

TrendPlottable::TrendPlottable(QCPAxis* keyAxis, QCPAxis* valueAxis, int series)
    : QCPAbstractPlottable(keyAxis, valueAxis), series_(series) {}

void TrendPlottable::SetData(std::shared_ptr<const ChartSeriesData> data) {
  data_ = std::move(data);
  batch_.reset();
}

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

// Everything drawing one series depends on, read from the plot on the GUI
// thread, so that its line and runs can be worked out on any thread.
struct LineRequest {
  const double* values = nullptr;
  const MinMaxLevels* levels = nullptr;
  std::size_t first = 0, last = 0;        // the visible points
  double x0 = 0, dx = 0;                  // pixel X of point first, and per point
  double y0 = 0, dy = 0;                  // pixel Y of value 0, and per unit
  QRect clip;
  QPointF front, back;                    // ribbon offsets; equal for a plain line
  int width = 1;                          // pen width in whole pixels
  QRgb colour = 0;
  bool runs = false;                      // a dense line is filled in as runs
  bool operator==(const LineRequest&) const = default;
};

namespace {

// The line in pixels for a request; dense tells that it was reduced to each
// pixel column's extremes. A sample that is not finite leaves a gap: breaks
// gets the index in the line of each point that starts a new piece. (In a
// dense line a column's extremes skip such samples, and a column with nothing
// else is bridged: a gap narrower than a column would not show.)
QPolygonF LinePixelsFor(const LineRequest& r, bool* dense, std::vector<int>* breaks = nullptr) {
  QPolygonF line;
  *dense = false;
  if (!r.values) return line;
  const std::size_t first = r.first, last = r.last;
  const double* v = r.values;
  const double x0 = r.x0, dx = r.dx;
  const auto Y = [&](double value) { return r.y0 + r.dy * value; };

  if (dx <= 0 || double(last - first + 1) <= 2.0 * dx * double(last - first) + 2.0) {
    line.reserve(int(last - first + 1));
    bool gap = false;
    for (std::size_t i = first; i <= last; ++i) {
      if (!std::isfinite(v[i])) {
        gap = true;
        continue;
      }
      if (gap && !line.isEmpty() && breaks) breaks->push_back(int(line.size()));
      gap = false;
      line.append(QPointF(x0 + dx * double(i - first), Y(v[i])));
    }
    return line;
  }
  // Many points per pixel column: each column's minimum and maximum, the one
  // nearer the line so far first, so every column's span is drawn once.
  // Column ends move to the block grid of a level with at least 4 blocks per
  // column (an end moves by at most an eighth of a column), so the sweep
  // streams through that level alone.
  *dense = true;
  const MinMaxLevels& levels = *r.levels;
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

}  // namespace

QPolygonF TrendPlottable::LinePixels(bool* dense) const {
  bool isDense = false;
  QPolygonF line = LinePixelsFor(Request(nullptr), &isDense);
  if (dense) *dense = isDense;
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

// std::floor and std::ceil, inlined for the pixel coordinates the sweeps
// round by the thousand (exact while the integer part fits; anything larger,
// infinite or NaN goes to the library).
inline double Floor(double x) {
  if (!(std::abs(x) < 1e15)) return std::floor(x);
  const double t = double(std::int64_t(x));
  return t > x ? t - 1.0 : t;
}
inline double Ceil(double x) {
  if (!(std::abs(x) < 1e15)) return std::ceil(x);
  const double t = double(std::int64_t(x));
  return t < x ? t + 1.0 : t;
}

// The smallest and largest X of a polyline that is not empty.
std::pair<double, double> XExtent(const QPolygonF& line) {
  double minX = line[0].x(), maxX = line[0].x();
  for (const QPointF& p : line) minX = std::min(minX, p.x()), maxX = std::max(maxX, p.x());
  return {minX, maxX};
}

// Vertical extent of a polyline in each pixel column [left, left + size).
struct ColumnSpans {
  long left = 0;
  std::vector<float> top, bottom;

  ColumnSpans(long first, long last)
      : left(first), top(std::size_t(last - first + 1), std::numeric_limits<float>::infinity()),
        bottom(std::size_t(last - first + 1), -std::numeric_limits<float>::infinity()) {}
  long right() const { return left + long(top.size()) - 1; }
  bool Has(std::size_t k) const { return top[k] <= bottom[k]; }
  void Add(long c, double y) {
    if (c < left || c > right()) return;
    const std::size_t k = std::size_t(c - left);
    top[k] = std::min(top[k], float(y));
    bottom[k] = std::max(bottom[k], float(y));
  }
  void AddSegment(QPointF a, QPointF b) {
    if (a.x() > b.x()) std::swap(a, b);
    const long ca = std::max(left, long(Floor(a.x())));
    const long cb = std::min(right(), long(Floor(b.x())));
    const double w = b.x() - a.x();
    for (long c = ca; c <= cb; ++c) {
      const double xa = std::max(a.x(), double(c)), xb = std::min(b.x(), double(c) + 1.0);
      const double ta = w > 0 ? (xa - a.x()) / w : 0.0, tb = w > 0 ? (xb - a.x()) / w : 1.0;
      Add(c, a.y() + (b.y() - a.y()) * ta);
      Add(c, a.y() + (b.y() - a.y()) * tb);
    }
  }
  // The pixels an aliased one-pixel pen covers along a polyline whose
  // vertices all lie on whole columns, as a dense line's and a ribbon edge's
  // do: a mostly level segment one row per column, taken at the column's
  // centre; a steep one the rows it passes in each column. Steps of none or
  // one column, nearly all of them, take a shortcut: the offset's fraction of
  // a column fixes where each step crosses a column edge or centre.
  void AddColumnStroke(const QPolygonF& line, QPointF offset) {
    AddEnds(line, offset);
    const double shift = Floor(offset.x()), phi = offset.x() - shift;
    for (int i = 1; i < line.size(); ++i) {
      const QPointF a = line[i - 1] + offset, b = line[i] + offset;
      const double step = line[i].x() - line[i - 1].x(), dy = b.y() - a.y();
      const long c = long(line[i - 1].x() + shift);
      if (step == 0 && dy != 0) {
        Add(c, a.y());
        Add(c, b.y());
      } else if (step == 1 && std::abs(dy) > 1) {
        const double edge = a.y() + dy * (1.0 - phi);
        Add(c, a.y());
        Add(c, edge);
        Add(c + 1, edge);
        Add(c + 1, b.y());
      } else if (step == 1) {
        if (phi <= 0.5) Add(c, a.y() + dy * (0.5 - phi));
        if (phi >= 0.5) Add(c + 1, a.y() + dy * (1.5 - phi));
      } else {
        AddStrokeSegment(a, b);
      }
    }
  }
  // The spans of a polyline on whole columns (AddSegment over each step).
  void AddColumnLine(const QPolygonF& line) {
    if (line.size() == 1) Add(long(Floor(line[0].x())), line[0].y());
    for (int i = 1; i < line.size(); ++i) {
      const QPointF a = line[i - 1], b = line[i];
      const double step = b.x() - a.x();
      if (step != 0 && step != 1) {
        AddSegment(a, b);
        continue;
      }
      const long c = long(a.x());
      Add(c, a.y());
      Add(c, b.y());
      if (step == 1) Add(c + 1, b.y());
    }
  }

 private:
  void AddEnds(const QPolygonF& line, QPointF offset) {
    const auto AddPoint = [&](QPointF p) { Add(long(Floor(p.x())), p.y()); };
    AddPoint(line.first() + offset);
    AddPoint(line.last() + offset);
  }
  void AddStrokeSegment(QPointF a, QPointF b) {
    if (a.x() > b.x()) std::swap(a, b);
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    if (std::abs(dy) > dx) {
      AddSegment(a, b);
      return;
    }
    const long ca = std::max(left, long(Ceil(a.x() - 0.5)));
    const long cb = std::min(right(), long(Floor(b.x() - 0.5)));
    for (long c = ca; c <= cb; ++c) Add(c, a.y() + dy * ((double(c) + 0.5 - a.x()) / dx));
  }
};

// The ribbon of a line swept from offset front to offset back: per pixel
// column (in the line's own pixels, before the front offset), the lowest top
// and highest bottom over the columns it sweeps across. onColumns tells that
// the line's vertices lie on whole columns.
ColumnSpans SweptSpans(const QPolygonF& line, QPointF front, QPointF back, const QRect& clip, bool onColumns) {
  const QPointF sweep = back - front;
  const long steps = std::max(1L, long(std::lround(std::abs(sweep.x()))));
  const auto [minX, maxX] = XExtent(line);
  const long first = std::max(long(Floor(minX)), long(clip.left() - front.x()) - steps - 2);
  const long last = std::min(long(Floor(maxX)), long(clip.right() - front.x()) + 2);
  if (first > last) return ColumnSpans(0, -1);
  ColumnSpans spans(first, last);
  if (onColumns) {
    spans.AddColumnLine(line);
  } else {
    if (line.size() == 1) spans.Add(long(Floor(line[0].x())), line[0].y());
    for (int i = 1; i < line.size(); ++i) spans.AddSegment(line[i - 1], line[i]);
  }
  ColumnSpans swept(first, last + steps);
  // Empty columns hold +inf / -inf, which no shift changes.
  for (long k = 0; k <= steps; ++k) {
    const double t = double(k) / double(steps);
    const long shift = long(std::lround(sweep.x() * t));
    const float dy = float(sweep.y() * t);
    const float* fromTop = spans.top.data();
    const float* fromBottom = spans.bottom.data();
    float* toTop = swept.top.data() + shift;
    float* toBottom = swept.bottom.data() + shift;
    for (std::size_t c = 0; c < spans.top.size(); ++c) {
      toTop[c] = std::min(toTop[c], fromTop[c] + dy);
      toBottom[c] = std::max(toBottom[c], fromBottom[c] + dy);
    }
  }
  return swept;
}

// Dense lines on a pixel device are drawn as filled pixel-column runs rather
// than stroked: the raster engine fills a rectangle for a fraction of what
// stroking a segment costs, and a wide pen costs no more than a thin one.
// The runs cover the pixels the painter's aliased stroke would cover (pixel
// (i, j) is the square [i, i + 1) x [j, j + 1)); neighbouring columns with
// equal runs are merged into one rectangle.
class PixelRuns {
 public:
  explicit PixelRuns(const QRect& clip) : clip_(clip) {}

  // The columns a line of the given pen width covers.
  void AddLine(const ColumnSpans& spans, int width) {
    const int up = width / 2, down = (width - 1) / 2;
    for (std::size_t k = 0; k < spans.top.size(); ++k) {
      if (!spans.Has(k)) continue;
      const double top = Floor(spans.top[k]);
      const double bottom = std::max(top, Ceil(double(spans.bottom[k])) - 1.0);
      Add(spans.left + long(k) - up, top - up, bottom + down, width);
    }
  }
  // The inside of the polygon through (x, top) forwards and (x, bottom)
  // backwards, one vertex per column, as an aliased fill covers it: the
  // pixels whose centres lie inside.
  void AddFill(const ColumnSpans& spans, QPointF offset) {
    // Between neighbouring columns exactly one pixel centre lies, at the same
    // place each time: the shortcut for nearly all of them.
    const double shift = Floor(offset.x()), phi = offset.x() - shift;
    const long nudge = phi > 0.5 ? 1 : 0;
    const float at = float(double(nudge) + 0.5 - phi);
    std::size_t previous = spans.top.size();
    for (std::size_t k = 0; k < spans.top.size(); ++k) {
      if (!spans.Has(k)) continue;
      if (previous + 1 == k) {
        const double top = spans.top[previous] + (spans.top[k] - spans.top[previous]) * at + offset.y();
        const double bottom = spans.bottom[previous] + (spans.bottom[k] - spans.bottom[previous]) * at + offset.y();
        Add(spans.left + long(previous) + long(shift) + nudge, Ceil(top - 0.5), Ceil(bottom - 0.5) - 1.0, 1);
      } else if (previous < k) {
        const double x0 = double(spans.left + long(previous)) + offset.x(), x1 = double(spans.left + long(k)) + offset.x();
        for (long c = long(Ceil(x0 - 0.5)); double(c) + 0.5 < x1; ++c) {
          const double t = (double(c) + 0.5 - x0) / (x1 - x0);
          const double top = spans.top[previous] + (spans.top[k] - spans.top[previous]) * t + offset.y();
          const double bottom = spans.bottom[previous] + (spans.bottom[k] - spans.bottom[previous]) * t + offset.y();
          Add(c, Ceil(top - 0.5), Ceil(bottom - 0.5) - 1.0, 1);
        }
      }
      previous = k;
    }
  }
  // The runs added since the last call are in this colour.
  void EndColour(const QColor& colour) {
    Flush();
    colours_.push_back({rects_.size(), qPremultiply(colour.rgba())});
  }
  // Writes the runs' pixels into the painter's image when it paints on one
  // in a 32-bit RGB format, unscaled and unclipped beyond a rectangle; all
  // colours are opaque, so that is what painting them would give. Otherwise
  // paints them in a scratch image the size of the area they cover, and that
  // onto the painter in one go: writing the pixels straight costs far less
  // than the painter's per-rectangle set-up. scratch is kept between calls so
  // that a redraw allocates nothing.
  void Draw(QCPPainter* painter, QImage& scratch) const {
    if (rects_.empty() || WriteInto(painter)) return;
    int left = rects_[0].left(), top = rects_[0].top(), right = rects_[0].right(), bottom = rects_[0].bottom();
    for (const QRect& r : rects_) {
      left = std::min(left, r.left()), top = std::min(top, r.top());
      right = std::max(right, r.right()), bottom = std::max(bottom, r.bottom());
    }
    const QRect area = QRect(QPoint(left, top), QPoint(right, bottom)) & clip_;
    if (area.isEmpty()) return;
    // Rough costs in instructions: the painter sets up each rectangle and
    // each of its rows; the scratch image is cleared and blended whole.
    double byPainter = 0, byScratch = 2.0 * double(area.width()) * double(area.height());
    for (const QRect& r : rects_) {
      byPainter += 200.0 + 25.0 * r.height();
      byScratch += 2.0 * double(r.width()) * double(r.height());
    }
    if (byPainter < byScratch) {
      painter->setPen(Qt::NoPen);
      std::size_t begin = 0;
      for (const auto& [end, colour] : colours_) {
        painter->setBrush(QColor::fromRgba(colour));
        painter->drawRects(rects_.data() + begin, int(end - begin));
        begin = end;
      }
      return;
    }
    if (scratch.width() < area.width() || scratch.height() < area.height() ||
        scratch.format() != QImage::Format_ARGB32_Premultiplied)
      scratch = QImage(std::max(scratch.width(), area.width()), std::max(scratch.height(), area.height()),
                       QImage::Format_ARGB32_Premultiplied);
    const qsizetype stride = scratch.bytesPerLine() / qsizetype(sizeof(QRgb));
    QRgb* const origin = reinterpret_cast<QRgb*>(scratch.bits());
    for (int y = 0; y < area.height(); ++y) std::fill_n(origin + y * stride, area.width(), QRgb(0));
    Write(origin, stride, area, -area.topLeft());
    painter->drawImage(area.topLeft(), scratch, QRect(QPoint(0, 0), area.size()));
  }

 private:
  // Writes the runs' pixels that lie within visible: pixel (x, y) goes to
  // origin[(y + offset.y) * stride + x + offset.x].
  void Write(QRgb* origin, qsizetype stride, const QRect& visible, QPoint offset) const {
    std::size_t begin = 0;
    for (const auto& [end, colour] : colours_) {
      for (std::size_t i = begin; i < end; ++i) {
        const QRect& run = rects_[i];
        const int x0 = std::max(run.left(), visible.left()), x1 = std::min(run.right(), visible.right());
        const int y0 = std::max(run.top(), visible.top()), y1 = std::min(run.bottom(), visible.bottom());
        if (x0 > x1 || y0 > y1) continue;
        QRgb* row = origin + (y0 + offset.y()) * stride + (x0 + offset.x());
        if (x0 == x1)
          for (int y = y0; y <= y1; ++y, row += stride) *row = colour;
        else
          for (int y = y0; y <= y1; ++y, row += stride) std::fill_n(row, x1 - x0 + 1, colour);
      }
      begin = end;
    }
  }
  bool WriteInto(QCPPainter* painter) const {
    QPaintDevice* device = painter->device();
    if (!device || device->devType() != QInternal::Image) return false;
    QImage* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
      return false;
    const QTransform transform = painter->deviceTransform();
    if (transform.type() > QTransform::TxTranslate || transform.dx() != std::floor(transform.dx()) ||
        transform.dy() != std::floor(transform.dy()) || painter->opacity() != 1.0 ||
        painter->compositionMode() != QPainter::CompositionMode_SourceOver || !image->isDetached())
      return false;
    QRect visible = clip_;
    if (painter->hasClipping()) {
      const QRegion region = painter->clipRegion();
      if (region.rectCount() > 1) return false;
      visible &= region.boundingRect();
    }
    const QPoint offset(int(transform.dx()), int(transform.dy()));
    visible &= image->rect().translated(-offset);
    if (visible.isEmpty()) return true;
    Write(reinterpret_cast<QRgb*>(image->bits()), image->bytesPerLine() / qsizetype(sizeof(QRgb)), visible, offset);
    return true;
  }

  // Rows [top, bottom] of columns [left, left + width), merged with the run
  // before when that has the same rows and ends where this one starts.
  void Add(long left, double top, double bottom, int width) {
    top = std::max(top, double(clip_.top()) - 1.0);
    bottom = std::min(bottom, double(clip_.bottom()) + 1.0);
    if (top > bottom) return;
    const QRect run(int(left), int(top), width, int(bottom - top) + 1);
    if (open_.isValid() && open_.top() == run.top() && open_.bottom() == run.bottom() &&
        open_.left() <= run.left() && run.left() <= open_.right() + 1) {
      open_.setRight(std::max(open_.right(), run.right()));
      return;
    }
    Flush();
    open_ = run;
  }
  void Flush() {
    if (open_.isValid()) rects_.push_back(open_);
    open_ = QRect();
  }

  QRect clip_;
  QRect open_;
  std::vector<QRect> rects_;
  std::vector<std::pair<std::size_t, QRgb>> colours_;  // end of each colour's runs
};

// The ribbon's fill: the line's colour two thirds of the way to white.
QColor RibbonFill(const QColor& colour) {
  return QColor((colour.red() + 2 * 255) / 3, (colour.green() + 2 * 255) / 3, (colour.blue() + 2 * 255) / 3);
}

// Runs stand in for strokes only where the result is the same: a raster
// device without rotation or scaling and a plain solid pen.
bool DeviceTakesRuns(const QCPPainter* painter) {
  const QPaintDevice* device = painter->device();
  return device && device->devType() != QInternal::Printer && device->devType() != QInternal::Picture &&
         !painter->modes().testFlag(QCPPainter::pmVectorized) &&
         painter->deviceTransform().type() <= QTransform::TxTranslate;
}
bool PenTakesRuns(const QPen& pen) {
  return pen.style() == Qt::SolidLine && pen.brush().style() == Qt::SolidPattern && pen.color().alpha() == 255 &&
         pen.widthF() == std::floor(pen.widthF()) && !pen.isCosmetic();
}

// A dense line's pixel runs. For a ribbon: its fill, its outline (top edge,
// bottom edge one row lower, the two ends) and the line at its front.
PixelRuns BuildRuns(const LineRequest& r, const QPolygonF& line) {
  const QRect& clip = r.clip;
  const QColor colour = QColor::fromRgba(r.colour);
  PixelRuns runs(clip);
  if (r.back == r.front) {
    const auto [minX, maxX] = XExtent(line);
    ColumnSpans spans(std::max(long(std::floor(minX)), long(clip.left()) - 1),
                      std::min(long(std::floor(maxX)), long(clip.right()) + 1));
    spans.AddColumnStroke(line, QPointF());
    runs.AddLine(spans, r.width);
    runs.EndColour(colour);
    return runs;
  }
  const ColumnSpans swept = SweptSpans(line, r.front, r.back, clip, true);
  QPolygonF top, bottom;
  top.reserve(int(swept.top.size()));
  bottom.reserve(int(swept.top.size()));
  for (std::size_t k = 0; k < swept.top.size(); ++k)
    if (swept.Has(k)) {
      top.append(QPointF(double(swept.left + long(k)), swept.top[k]));
      bottom.append(QPointF(double(swept.left + long(k)), swept.bottom[k] + 1.0));
    }
  if (top.isEmpty()) return runs;
  const ColumnSpans shifted(swept.left - 1 + long(std::floor(r.front.x())),
                            swept.right() + 1 + long(std::ceil(r.front.x())));
  runs.AddFill(swept, r.front);
  runs.EndColour(RibbonFill(colour));
  ColumnSpans edge = shifted;
  edge.AddColumnStroke(top, r.front);
  edge.AddSegment(top.first() + r.front, bottom.first() + r.front);
  runs.AddLine(edge, r.width);
  edge = shifted;
  edge.AddColumnStroke(bottom, r.front);
  edge.AddSegment(top.last() + r.front, bottom.last() + r.front);
  runs.AddLine(edge, r.width);
  edge = shifted;
  edge.AddColumnStroke(line, r.front);
  runs.AddLine(edge, r.width);
  runs.EndColour(colour);
  return runs;
}

}  // namespace

// What one series draws in a replot: its line in pixels and, for a dense
// line on a raster device, its pixel runs.
struct PreparedLine {
  QPolygonF pixels;
  bool dense = false;
  std::vector<int> breaks;  // where the pieces after gaps start
  std::optional<PixelRuns> runs;

  explicit PreparedLine(const LineRequest& r) {
    pixels = LinePixelsFor(r, &dense, &breaks);
    if (dense && r.runs && !pixels.isEmpty()) runs = BuildRuns(r, pixels);
  }
};

// The lines of the series of one replot, worked out by a pooled thread from
// the moment the batch starts, and by the GUI thread whenever it waits for
// one. The batch keeps the data it reads alive, so it may outlive its chart.
class LineBatch {
 public:
  LineBatch(std::vector<LineRequest> requests, std::vector<std::shared_ptr<const ChartSeriesData>> data)
      : requests_(std::move(requests)), data_(std::move(data)), lines_(requests_.size()), ready_(requests_.size()) {}

  static std::shared_ptr<LineBatch> Start(std::vector<LineRequest> requests,
                                          std::vector<std::shared_ptr<const ChartSeriesData>> data) {
    auto batch = std::make_shared<LineBatch>(std::move(requests), std::move(data));
    if (batch->requests_.size() > 1 && QThread::idealThreadCount() > 1)
      QThreadPool::globalInstance()->tryStart([batch] {
        while (batch->WorkOne()) {
        }
      });
    return batch;
  }
  const LineRequest& RequestAt(std::size_t i) const { return requests_[i]; }
  // Line i, once it is worked out; meanwhile this thread works out others.
  std::unique_ptr<PreparedLine> Take(std::size_t i) {
    while (!ready_[i].load(std::memory_order_acquire))
      if (!WorkOne()) ready_[i].wait(false, std::memory_order_acquire);
    return std::move(lines_[i]);
  }

 private:
  bool WorkOne() {
    const std::size_t i = next_.fetch_add(1);
    if (i >= requests_.size()) return false;
    lines_[i] = std::make_unique<PreparedLine>(requests_[i]);
    ready_[i].store(true, std::memory_order_release);
    ready_[i].notify_one();
    return true;
  }

  const std::vector<LineRequest> requests_;
  const std::vector<std::shared_ptr<const ChartSeriesData>> data_;
  std::vector<std::unique_ptr<PreparedLine>> lines_;
  std::vector<std::atomic<bool>> ready_;
  std::atomic<std::size_t> next_{0};
};

TrendPlottable::~TrendPlottable() = default;

LineRequest TrendPlottable::Request(const QCPPainter* painter) const {
  LineRequest r;
  const std::size_t n = Points();
  const QCPAxis* kx = mKeyAxis.data();
  const QCPAxis* vy = mValueAxis.data();
  if (n == 0 || !kx || !vy) return r;
  const double lo = std::max(0.0, std::floor(kx->range().lower));
  const double hi = std::min(double(n - 1), std::ceil(kx->range().upper));
  if (!(lo <= hi)) return r;
  r.values = data_->set->Series(series_).data();
  r.levels = &data_->levels[series_];
  r.first = std::size_t(lo), r.last = std::size_t(hi);
  // Pixels counted from the first visible point keep their precision far out.
  r.x0 = kx->coordToPixel(lo);
  r.dx = kx->coordToPixel(lo + 1.0) - r.x0;
  r.y0 = vy->coordToPixel(0.0);
  r.dy = vy->coordToPixel(1.0) - r.y0;
  r.clip = clipRect();
  r.front = front_, r.back = back_;
  r.width = std::max(1, int(pen().widthF()));
  r.colour = pen().color().rgba();
  r.runs = (!painter || DeviceTakesRuns(painter)) && PenTakesRuns(pen());
  return r;
}

void TrendPlottable::StartPreparing(const QCPPainter* painter) const {
  std::vector<const TrendPlottable*> series;
  for (int i = 0; i < mParentPlot->plottableCount(); ++i)
    if (const auto* p = dynamic_cast<const TrendPlottable*>(mParentPlot->plottable(i));
        p && p->layer() == layer() && p->realVisibility() && p->data_)
      series.push_back(p);
  std::vector<LineRequest> requests;
  std::vector<std::shared_ptr<const ChartSeriesData>> data;
  for (const TrendPlottable* p : series) {
    requests.push_back(p->Request(painter));
    data.push_back(p->data_);
  }
  const std::shared_ptr<LineBatch> batch = LineBatch::Start(std::move(requests), std::move(data));
  for (std::size_t i = 0; i < series.size(); ++i) {
    series[i]->batch_ = batch;
    series[i]->slot_ = i;
  }
}

void TrendPlottable::PrepareAhead() const { StartPreparing(nullptr); }

void TrendPlottable::draw(QCPPainter* painter) {
  const LineRequest request = Request(painter);
  if (!request.values) return;
  // Normally the batch started after the layout holds this series' line;
  // otherwise (a picture, a print) the first series drawn starts one.
  if (!batch_ || !(batch_->RequestAt(slot_) == request)) StartPreparing(painter);
  std::unique_ptr<PreparedLine> line;
  if (batch_ && batch_->RequestAt(slot_) == request) line = batch_->Take(slot_);
  batch_.reset();
  if (!line) line = std::make_unique<PreparedLine>(request);
  if (line->pixels.isEmpty()) return;
  if (line->dense) {
    painter->setAntialiasing(false);  // vertical spans gain nothing from it
    if (line->runs) {
      line->runs->Draw(painter, scratch_);
      return;
    }
  }
  std::vector<int> starts{0};
  starts.insert(starts.end(), line->breaks.begin(), line->breaks.end());
  starts.push_back(int(line->pixels.size()));
  for (std::size_t k = 0; k + 1 < starts.size(); ++k)
    DrawPiece(painter, Simplify(line->pixels.mid(starts[k], starts[k + 1] - starts[k]), 0.3));
}

// One unbroken piece of the line: a ribbon in 3D, else a polyline (a lone
// point as a short dash).
void TrendPlottable::DrawPiece(QCPPainter* painter, const QPolygonF& piece) const {
  if (back_ != front_) {
    DrawRibbon(painter, piece);
    return;
  }
  painter->setPen(pen());
  painter->setBrush(Qt::NoBrush);
  if (piece.size() == 1)
    painter->drawLine(piece[0] - QPointF(2, 0), piece[0] + QPointF(2, 0));
  else
    painter->drawPolyline(piece);
}

// The ribbon as a polygon: per pixel column the swept top, and the swept
// bottom one row lower, outlined with the pen; the line itself over it.
void TrendPlottable::DrawRibbon(QCPPainter* painter, const QPolygonF& line) const {
  const ColumnSpans swept = SweptSpans(line, front_, back_, clipRect(), false);
  QPolygonF ribbon;
  ribbon.reserve(int(2 * swept.top.size()));
  for (std::size_t c = 0; c < swept.top.size(); ++c)
    if (swept.Has(c)) ribbon.append(QPointF(double(swept.left + long(c)), swept.top[c]));
  for (std::size_t c = swept.top.size(); c-- > 0;)
    if (swept.Has(c)) ribbon.append(QPointF(double(swept.left + long(c)), swept.bottom[c] + 1.0));
  if (ribbon.isEmpty()) return;
  painter->setPen(pen());
  painter->setBrush(RibbonFill(pen().color()));
  painter->drawPolygon(ribbon.translated(front_));
  painter->setBrush(Qt::NoBrush);
  painter->drawPolyline(line.translated(front_));
}

void TrendPlottable::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
  painter->setPen(pen());
  painter->drawLine(QLineF(rect.left(), rect.center().y(), rect.right(), rect.center().y()));
}

}  // namespace qx770
