/*
 * Turns dense lines into filled rectangles and puts these on a painter. BuildRuns cuts a line at
 * its breaks; for each piece, spans of rows per pixel column are collected in ColumnSpans, and
 * PixelRuns makes them into merged rectangles. EndColour must close each group of runs, since
 * drawing goes by the recorded group ends. Draw tries to write straight into the painter's image,
 * and otherwise picks between painting rectangles and blending a scratch image. Later runs cover
 * earlier ones, so the order of adding is the stacking order.
 */
#include "components/chart/PixelRuns.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include <qcustomplot.h>

#include "components/chart/LineDecimation.h"

namespace qx770 {
namespace {

// std::floor and std::ceil, inlined for the pixel coordinates the sweeps
// round by the thousand (exact while the integer part fits; anything larger,
// infinite or NaN goes to the library).
inline double Floor(double x) {
  // The negated test also catches NaN, for which every comparison is false.
  if (!(std::abs(x) < 1e15)) return std::floor(x);
  // The cast rounds towards zero, so negative fractions need the step down: -2.5 becomes -2, which
  // is greater than x, hence -3.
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
  // Reads line[0] unchecked; BuildRuns passes on no empty piece.
  double minX = line[0].x(), maxX = line[0].x();
  for (const QPointF& p : line) minX = std::min(minX, p.x()), maxX = std::max(maxX, p.x());
  return {minX, maxX};
}

}  // namespace

// Cuts the segment at column edges and adds the rows at both ends of each cut. From (0.5, 0) to
// (2.5, 4), column 0 gets 0..1, column 1 gets 1..3 and column 2 gets 3..4.
void ColumnSpans::AddSegment(QPointF a, QPointF b) {
  if (a.x() > b.x()) std::swap(a, b);
  // Clamping to the held columns first keeps the loop short for a segment that runs far outside
  // them.
  const long ca = std::max(left, long(Floor(a.x())));
  const long cb = std::min(right(), long(Floor(b.x())));
  const double w = b.x() - a.x();
  for (long c = ca; c <= cb; ++c) {
    const double xa = std::max(a.x(), double(c)), xb = std::min(b.x(), double(c) + 1.0);
    // A vertical segment has no width to divide by; 0 and 1 give its one column the full height.
    const double ta = w > 0 ? (xa - a.x()) / w : 0.0, tb = w > 0 ? (xb - a.x()) / w : 1.0;
    Add(c, a.y() + (b.y() - a.y()) * ta);
    Add(c, a.y() + (b.y() - a.y()) * tb);
  }
}

void ColumnSpans::AddColumnStroke(const QPolygonF& line, QPointF offset) {
  // A level segment that crosses no column centre adds nothing, so both end points are marked by
  // themselves; this also draws a line of one point.
  AddEnds(line, offset);
  // With whole-column vertices, each offset vertex lies phi (0 <= phi < 1) into its column, so one
  // fraction serves the whole line.
  const double shift = Floor(offset.x()), phi = offset.x() - shift;
  for (int i = 1; i < line.size(); ++i) {
    const QPointF a = line[i - 1] + offset, b = line[i] + offset;
    const double step = line[i].x() - line[i - 1].x(), dy = b.y() - a.y();
    const long c = long(line[i - 1].x() + shift);
    if (step == 0 && dy != 0) {
      Add(c, a.y());
      Add(c, b.y());
    } else if (step == 1 && std::abs(dy) > 1) {
      // The edge to the next column comes after 1 - phi of the step. With phi 0.25, a.y 0 and dy 4
      // it is crossed at row 3: column c gets 0..3, the next 3..4.
      const double edge = a.y() + dy * (1.0 - phi);
      Add(c, a.y());
      Add(c, edge);
      Add(c + 1, edge);
      Add(c + 1, b.y());
    } else if (step == 1) {
      // Column c's centre is 0.5 - phi along the step. Past phi 0.5 the step starts beyond that
      // centre and meets the next column's instead; at exactly 0.5 it runs from centre to centre
      // and marks both.
      if (phi <= 0.5) Add(c, a.y() + dy * (0.5 - phi));
      if (phi >= 0.5) Add(c + 1, a.y() + dy * (1.5 - phi));
    } else {
      AddStrokeSegment(a, b);
    }
  }
}

// Unlike AddColumnStroke, this takes the full height of a step in the column where it starts,
// whether steep or level, because the result is an area to sweep and not a stroke.
void ColumnSpans::AddColumnLine(const QPolygonF& line) {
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
    // The end vertex lies on the left edge of the next column, so that column gets its row too, as
    // AddSegment would give it.
    if (step == 1) Add(c + 1, b.y());
  }
}

void ColumnSpans::AddEnds(const QPolygonF& line, QPointF offset) {
  const auto AddPoint = [&](QPointF p) { Add(long(Floor(p.x())), p.y()); };
  AddPoint(line.first() + offset);
  AddPoint(line.last() + offset);
}

void ColumnSpans::AddStrokeSegment(QPointF a, QPointF b) {
  if (a.x() > b.x()) std::swap(a, b);
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  if (std::abs(dy) > dx) {
    AddSegment(a, b);
    return;
  }
  // Picks the columns whose centres lie within the segment: from x 1.2 to 4.1 these are 1 to 3,
  // with centres 1.5, 2.5 and 3.5.
  const long ca = std::max(left, long(Ceil(a.x() - 0.5)));
  const long cb = std::min(right(), long(Floor(b.x() - 0.5)));
  for (long c = ca; c <= cb; ++c) Add(c, a.y() + dy * ((double(c) + 0.5 - a.x()) / dx));
}

// The ribbon of a line swept from offset front to offset back: per pixel
// column (in the line's own pixels, before the front offset), the lowest top
// and highest bottom over the columns it sweeps across. onColumns tells that
// the line's vertices lie on whole columns.
ColumnSpans SweptSpans(const QPolygonF& line, QPointF front, QPointF back, const QRect& clip, bool onColumns) {
  // The sweep must not point left: the shifts below then run from 0 to steps, and swept is just
  // that many columns wider than spans.
  const QPointF sweep = back - front;
  const long steps = std::max(1L, long(std::lround(std::abs(sweep.x()))));
  const auto [minX, maxX] = XExtent(line);
  // Columns left of the clip are kept as far as the sweep can carry them into view; those beyond
  // are left out to save work.
  const long first = std::max(long(Floor(minX)), long(clip.left() - front.x()) - steps - 2);
  const long last = std::min(long(Floor(maxX)), long(clip.right() - front.x()) + 2);
  // Outside the clip the result has no columns at all, which AddPieceRuns takes as nothing to
  // draw.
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
    // A sweep of (4, -2) takes four steps, each one column right and half a row up. One without
    // sideways movement still takes one step, so that both the front and the back position count.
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

void PixelRuns::AddLine(const ColumnSpans& spans, int width) {
  // An even width puts its extra row and column above and to the left: width 2 gives up 1 and down
  // 0, width 3 gives 1 and 1.
  const int up = width / 2, down = (width - 1) / 2;
  for (std::size_t k = 0; k < spans.top.size(); ++k) {
    if (!spans.Has(k)) continue;
    const double top = Floor(spans.top[k]);
    // A span ending exactly on a row's upper edge does not enter that row: 2.3..5.0 covers rows 2
    // to 4. The maximum keeps one row for a level span at 5.0, which would otherwise end above its
    // start.
    const double bottom = std::max(top, Ceil(double(spans.bottom[k])) - 1.0);
    Add(spans.left + long(k) - up, top - up, bottom + down, width);
  }
}

void PixelRuns::AddFill(const ColumnSpans& spans, QPointF offset) {
  // Between neighbouring columns exactly one pixel centre lies, at the same
  // place each time: the shortcut for nearly all of them.
  const double shift = Floor(offset.x()), phi = offset.x() - shift;
  // With phi 0.25 the centre lies in the left vertex's own column, a quarter of the way along;
  // with 0.75 it lies one column on, at three quarters.
  const long nudge = phi > 0.5 ? 1 : 0;
  const float at = float(double(nudge) + 0.5 - phi);
  // The size stands for "no column yet": no k reaches it, so the first filled column matches
  // neither branch and only sets previous.
  std::size_t previous = spans.top.size();
  for (std::size_t k = 0; k < spans.top.size(); ++k) {
    if (!spans.Has(k)) continue;
    if (previous + 1 == k) {
      const double top = spans.top[previous] + (spans.top[k] - spans.top[previous]) * at + offset.y();
      const double bottom = spans.bottom[previous] + (spans.bottom[k] - spans.bottom[previous]) * at + offset.y();
      // Rows count when their centre is at or below the top and above the bottom: 2.3..5.5 gives
      // rows 2 to 4. Where no centre fits, bottom ends up less than top and Add drops the run.
      Add(spans.left + long(previous) + long(shift) + nudge, Ceil(top - 0.5), Ceil(bottom - 0.5) - 1.0, 1);
    } else if (previous < k) {
      // Empty columns in between are bridged by straight edges. The centre at x0 is included and
      // the one at x1 is not, so neighbouring stretches never fill a column twice.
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

void PixelRuns::EndColour(const QColor& colour) {
  // The open run must be stored before the end index is taken; otherwise it would fall to the next
  // colour, or merge with its runs.
  Flush();
  colours_.push_back({rects_.size(), qPremultiply(colour.rgba())});
}

void PixelRuns::Draw(QCPPainter* painter, QImage& scratch) const {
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
  // For example, 1000 runs of 1 x 10 pixels in an area of 1000 x 100 cost 450,000 by painter and
  // 220,000 by scratch image, so the image is used.
  for (const QRect& r : rects_) {
    byPainter += 200.0 + 25.0 * r.height();
    byScratch += 2.0 * double(r.width()) * double(r.height());
  }
  if (byPainter < byScratch) {
    // A pen would add an outline and make each rectangle larger than its run.
    painter->setPen(Qt::NoPen);
    std::size_t begin = 0;
    for (const auto& [end, colour] : colours_) {
      painter->setBrush(QColor::fromRgba(colour));
      painter->drawRects(rects_.data() + begin, int(end - begin));
      begin = end;
    }
    return;
  }
  // The image only grows, in each dimension separately, so alternating between charts of different
  // shapes does not reallocate it each time.
  if (scratch.width() < area.width() || scratch.height() < area.height() ||
      scratch.format() != QImage::Format_ARGB32_Premultiplied)
    scratch = QImage(std::max(scratch.width(), area.width()), std::max(scratch.height(), area.height()),
                     QImage::Format_ARGB32_Premultiplied);
  const qsizetype stride = scratch.bytesPerLine() / qsizetype(sizeof(QRgb));
  QRgb* const origin = reinterpret_cast<QRgb*>(scratch.bits());
  // Only the part in use is cleared; old pixels may remain outside it, and drawImage below copies
  // just this part.
  for (int y = 0; y < area.height(); ++y) std::fill_n(origin + y * stride, area.width(), QRgb(0));
  Write(origin, stride, area, -area.topLeft());
  painter->drawImage(area.topLeft(), scratch, QRect(QPoint(0, 0), area.size()));
}

void PixelRuns::Write(QRgb* origin, qsizetype stride, const QRect& visible, QPoint offset) const {
  std::size_t begin = 0;
  for (const auto& [end, colour] : colours_) {
    for (std::size_t i = begin; i < end; ++i) {
      const QRect& run = rects_[i];
      // QRect's right and bottom are inclusive, hence the + 1 in the fill's length.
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

std::optional<PixelTarget> PixelTargetOf(QCPPainter* painter, const QRect& clip, bool blending) {
  QPaintDevice* device = painter->device();
  if (!device || device->devType() != QInternal::Image) return std::nullopt;
  QImage* image = static_cast<QImage*>(device);
  const QImage::Format format = image->format();
  // Plain ARGB32 will do for setting pixels, as an opaque colour has the same bits premultiplied
  // or not; blending would have to convert.
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied &&
      (blending || format != QImage::Format_ARGB32))
    return std::nullopt;
  const QTransform transform = painter->deviceTransform();
  // Pixels map one to one only under a shift by whole pixels. The image must also be unshared,
  // because bits() would otherwise make a deep copy first.
  if (transform.type() > QTransform::TxTranslate || transform.dx() != std::floor(transform.dx()) ||
      transform.dy() != std::floor(transform.dy()) || painter->opacity() != 1.0 ||
      painter->compositionMode() != QPainter::CompositionMode_SourceOver || !image->isDetached())
    return std::nullopt;
  PixelTarget target;
  target.visible = clip;
  if (painter->hasClipping()) {
    const QRegion region = painter->clipRegion();
    if (region.rectCount() > 1) return std::nullopt;
    target.visible &= region.boundingRect();
  }
  target.offset = QPoint(int(transform.dx()), int(transform.dy()));
  // The image's bounds are moved back into painter coordinates: with a shift of 30, image columns
  // 0..799 are the painter's -30..769.
  target.visible &= image->rect().translated(-target.offset);
  target.origin = reinterpret_cast<QRgb*>(image->bits());
  target.stride = image->bytesPerLine() / qsizetype(sizeof(QRgb));
  return target;
}

bool PixelRuns::WriteInto(QCPPainter* painter) const {
  const std::optional<PixelTarget> target = PixelTargetOf(painter, clip_, false);
  if (!target) return false;
  // With nothing visible the job still counts as done, so Draw does not go on to its slower ways.
  if (!target->visible.isEmpty()) Write(target->origin, target->stride, target->visible, target->offset);
  return true;
}

// Add and Flush run once per column: inline, as the sweeps above call them.
inline void PixelRuns::Add(long left, double top, double bottom, int width) {
  // Rows are cut to one beyond the clip before the conversion to int, which huge or infinite
  // values would overflow. With clip rows 0..99, a run over -5000..20 becomes -1..20.
  top = std::max(top, double(clip_.top()) - 1.0);
  bottom = std::min(bottom, double(clip_.bottom()) + 1.0);
  if (top > bottom) return;
  const QRect run(int(left), int(top), width, int(bottom - top) + 1);
  // Runs may overlap as well as touch: a pen of width 3 gives columns 4..6 and then 5..7, which
  // join to 4..7 if their rows agree.
  if (open_.isValid() && open_.top() == run.top() && open_.bottom() == run.bottom() &&
      open_.left() <= run.left() && run.left() <= open_.right() + 1) {
    open_.setRight(std::max(open_.right(), run.right()));
    return;
  }
  Flush();
  open_ = run;
}

inline void PixelRuns::Flush() {
  if (open_.isValid()) rects_.push_back(open_);
  open_ = QRect();
}

// The ribbon's fill: the line's colour two thirds of the way to white.
QColor RibbonFill(const QColor& colour) {
  // A red of 30 becomes (30 + 510) / 3 = 180, while 255 stays 255.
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
  // The colour must be opaque because writing a run replaces the pixels below it, and overlapping
  // runs would not blend as strokes do.
  return pen.style() == Qt::SolidLine && pen.brush().style() == Qt::SolidPattern && pen.color().alpha() == 255 &&
         pen.widthF() == std::floor(pen.widthF()) && !pen.isCosmetic();
}

// A dense line's pixel runs. For a ribbon: its fill, its outline (top edge,
// bottom edge one row lower, the two ends) and the line at its front.
namespace {
// The runs of one unbroken piece of a dense line, added to runs.
void AddPieceRuns(PixelRuns& runs, const LineRequest& r, const QPolygonF& line) {
  const QRect& clip = r.clip;
  const QColor colour = QColor::fromRgba(r.colour);
  if (r.back == r.front) {
    const auto [minX, maxX] = XExtent(line);
    ColumnSpans spans(std::max(long(std::floor(minX)), long(clip.left()) - 1),
                      std::min(long(std::floor(maxX)), long(clip.right()) + 1));
    spans.AddColumnStroke(line, QPointF());
    runs.AddLine(spans, r.width);
    runs.EndColour(colour);
    return;
  }
  // The spans stay in the line's own pixels; the fill, the edges and the line below each add the
  // front offset themselves.
  const ColumnSpans swept = SweptSpans(line, r.front, r.back, clip, true);
  QPolygonF top, bottom;
  top.reserve(int(swept.top.size()));
  bottom.reserve(int(swept.top.size()));
  for (std::size_t k = 0; k < swept.top.size(); ++k)
    if (swept.Has(k)) {
      top.append(QPointF(double(swept.left + long(k)), swept.top[k]));
      bottom.append(QPointF(double(swept.left + long(k)), swept.bottom[k] + 1.0));
    }
  if (top.isEmpty()) return;
  // One column more on either side leaves room for the offset's fraction: columns 10..20 with a
  // front x of 2.5 give 11..24.
  const ColumnSpans shifted(swept.left - 1 + long(std::floor(r.front.x())),
                            swept.right() + 1 + long(std::ceil(r.front.x())));
  // The fill goes first, so that the outline and the line cover it.
  runs.AddFill(swept, r.front);
  runs.EndColour(RibbonFill(colour));
  // Each edge needs spans of its own: a column holds a single top and bottom, so both edges
  // together would fill everything between them. Each ribbon end is a vertical segment and can
  // share the spans of one edge.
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
}
}  // namespace

PixelRuns BuildRuns(const LineRequest& r, const QPolygonF& line, const std::vector<int>& breaks) {
  PixelRuns runs(r.clip);
  int start = 0;
  // The extra round takes the piece after the last break: 10 points with breaks 4 and 7 give
  // points 0..3, 4..6 and 7..9.
  for (std::size_t k = 0; k <= breaks.size(); ++k) {
    const int end = k < breaks.size() ? breaks[k] : int(line.size());
    // Skipping empty pieces also covers an empty line, which yields no runs. Without breaks the
    // line is used as it is, with no copy.
    if (end > start) AddPieceRuns(runs, r, breaks.empty() ? line : QPolygonF(line.mid(start, end - start)));
    start = end;
  }
  return runs;
}

}  // namespace qx770
