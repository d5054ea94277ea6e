/*
 * Draws one series of the chart, with records placed on the key axis by their index from 0.
 * Everything starts from Request, which turns the axes, pen, depth and visible records into a
 * LineRequest; draw exchanges that for a PreparedLine, from the shared batch if there is one, and
 * paints it as pixel runs or piece by piece. A piece becomes a plain polyline, or a ribbon when
 * the front and back offsets differ. SetData and SetDepth only store state, which the next Request
 * picks up.
 */
#include "components/chart/TrendPlottable.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "components/chart/PixelRuns.h"
#include "components/chart/ReplotBatch.h"

namespace qx770 {

TrendPlottable::TrendPlottable(QCPAxis* keyAxis, QCPAxis* valueAxis, int series)
    : QCPAbstractPlottable(keyAxis, valueAxis), series_(series) {}

TrendPlottable::~TrendPlottable() = default;

void TrendPlottable::SetData(std::shared_ptr<const ChartSeriesData> data) {
  data_ = std::move(data);
}

void TrendPlottable::SetDepth(QPointF front, QPointF back, QPointF clipGrowth) {
  front_ = front;
  back_ = back;
  clipGrowth_ = clipGrowth;
}

std::size_t TrendPlottable::Points() const {
  return data_ ? data_->Points(series_) : 0;
}

QCPRange TrendPlottable::getKeyRange(bool& foundRange, QCP::SignDomain) const {
  const std::size_t n = Points();
  foundRange = n > 0;
  return n > 0 ? QCPRange(0, double(n - 1)) : QCPRange();
}

// Without data the inverted pair {1, 0} makes min exceed max, so no range is reported.
QCPRange TrendPlottable::getValueRange(bool& foundRange, QCP::SignDomain, const QCPRange&) const {
  const MinMax m = data_ ? data_->Extremes(series_) : MinMax{1, 0};
  foundRange = m.min <= m.max;
  return foundRange ? QCPRange(m.min, m.max) : QCPRange();
}

// Grows the clip upwards and to the right, rounding up so that a growth of 3.2 pixels gives 4 and
// no partly covered pixel is cut.
QRect TrendPlottable::clipRect() const {
  return QCPAbstractPlottable::clipRect().adjusted(0, -int(std::ceil(clipGrowth_.y())),
                                                  int(std::ceil(clipGrowth_.x())), 0);
}

QPolygonF TrendPlottable::LinePixels(bool* dense) const {
  bool isDense = false;
  QPolygonF line = LinePixelsFor(Request(nullptr), &isDense);
  if (dense) *dense = isDense;
  return line;
}

// A request whose values stay null means there is nothing to draw. The batch finds a line by
// comparing whole requests, so a pen, axis or depth changed after the batch started makes draw
// start another one.
LineRequest TrendPlottable::Request(const QCPPainter* painter) const {
  LineRequest r;
  const std::size_t n = Points();
  const QCPAxis* kx = mKeyAxis.data();
  const QCPAxis* vy = mValueAxis.data();
  if (n == 0 || !kx || !vy) return r;
  // Rounding outwards keeps the points just beyond the view, so the line runs to its edges: a
  // range of 10.4 to 20.6 gives 10 to 21.
  const double lo = std::max(0.0, std::floor(kx->range().lower));
  const double hi = std::min(double(n - 1), std::ceil(kx->range().upper));
  // Fails when the view lies wholly beside the data: a range of -5 to -2 gives lo 0 and hi -2.
  if (!(lo <= hi)) return r;
  r.values = data_->set->Series(series_).data();
  r.levels = &data_->Levels(series_);
  r.first = data_->first + std::size_t(lo), r.last = data_->first + std::size_t(hi);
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
  // A gap at r.first is left out because the line starts there anyway.
  for (std::size_t gap : data_->set->Gaps)  // a joined set's gaps break the line
    if (gap > r.first && gap <= r.last) r.gaps.push_back(gap);
  return r;
}

void TrendPlottable::draw(QCPPainter* painter) {
  const LineRequest request = Request(painter);
  if (!request.values) return;
  // Normally the chart's batch started after the layout holds this line.
  std::unique_ptr<PreparedLine> line = batch_ ? batch_->Take(series_, request, painter) : nullptr;
  if (!line) line = std::make_unique<PreparedLine>(request);
  if (line->pixels.isEmpty()) return;
  if (line->dense) {
    painter->setAntialiasing(false);  // vertical spans gain nothing from it
    if (line->runs) {
      line->runs->Draw(painter, scratch_);
      return;
    }
  }
  // With 100 points and a break at 40 the bounds are 0, 40, 100: pieces of 40 and 60 points,
  // simplified separately so that nothing bridges the gap.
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
// bottom one row lower, outlined with the pen; the line itself over it (the
// sketch above BuildRuns in PixelRuns.h shows its parts).
void TrendPlottable::DrawRibbon(QCPPainter* painter, const QPolygonF& line) const {
  const ColumnSpans swept = SweptSpans(line, front_, back_, clipRect(), false);
  QPolygonF ribbon;
  ribbon.reserve(int(2 * swept.top.size()));
  for (std::size_t c = 0; c < swept.top.size(); ++c)
    if (swept.Has(c)) ribbon.append(QPointF(double(swept.left + long(c)), swept.top[c]));
  // Walks back from right to left so that the outline closes without crossing itself; the test
  // before the decrement keeps the unsigned index from wrapping.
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
