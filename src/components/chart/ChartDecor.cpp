/*
 * Paints two decorations as QCustomPlot layerables that the plot calls during a replot, so a new
 * depth, wall colour or frame colour shows only at the next one. The backdrop reads the axis rect
 * and the tick positions afresh on each draw, while the border follows the whole viewport.
 */
#include "components/chart/ChartDecor.h"

namespace qx770 {

ChartBackdrop::ChartBackdrop(QCustomPlot* plot) : QCPLayerable(plot, QString(), plot->axisRect()) {
  setLayer(QLatin1String("grid"));
}

void ChartBackdrop::applyDefaultAntialiasingHint(QCPPainter* painter) const {
  painter->setAntialiasing(false);
}

void ChartBackdrop::draw(QCPPainter* painter) {
  if (depth_.isNull()) return;
  QCPAxisRect* rect = mParentPlot->axisRect();
  const QRectF front = rect->rect();
  // Depth counts dy upwards but pixel y grows downwards, so a depth of (12, 8) shifts the back
  // wall by (12, -8).
  const QPointF d(depth_.x(), -depth_.y());
  const QColor edge(0x80, 0x80, 0x80);
  painter->setPen(QPen(edge, 0));
  painter->setBrush(QColor(0xD8, 0xD8, 0xD8));
  painter->drawPolygon(QPolygonF({front.topLeft(), front.topLeft() + d, front.bottomLeft() + d, front.bottomLeft()}));
  painter->setBrush(QColor(0xC4, 0xC4, 0xC4));
  painter->drawPolygon(
      QPolygonF({front.bottomLeft(), front.bottomLeft() + d, front.bottomRight() + d, front.bottomRight()}));
  painter->setBrush(wall_);
  painter->drawRect(front.translated(d));

  // Grid lines of the left axis over side wall and back wall, of the X axis
  // over back wall and floor.
  painter->setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 0, Qt::DotLine));
  const QCPAxis* y = rect->axis(QCPAxis::atLeft);
  for (double tick : y->tickVector()) {
    const double py = y->coordToPixel(tick);
    // A tick outside the visible range would draw its line beyond the walls.
    if (py < front.top() || py > front.bottom()) continue;
    const QPointF side(front.left(), py);
    // One bent line: back along the side wall, then across the back wall to its right edge.
    painter->drawPolyline(QPolygonF({side, side + d, QPointF(front.right(), py) + d}));
  }
  const QCPAxis* x = rect->axis(QCPAxis::atBottom);
  for (double tick : x->tickVector()) {
    const double px = x->coordToPixel(tick);
    if (px < front.left() || px > front.right()) continue;
    const QPointF floor(px, front.bottom());
    painter->drawPolyline(QPolygonF({floor, floor + d, QPointF(px, front.top()) + d}));
  }
}

ChartBorder::ChartBorder(QCustomPlot* plot) : QCPLayerable(plot) {
  setLayer(QLatin1String("legend"));
  setVisible(false);
}

void ChartBorder::applyDefaultAntialiasingHint(QCPPainter* painter) const {
  painter->setAntialiasing(false);
}

void ChartBorder::draw(QCPPainter* painter) {
  // The pen is centred on the outline, so a width of 3 needs an inset of 1.5 to keep the whole
  // stroke inside the viewport.
  const double half = kWidth / 2.0;
  painter->setPen(QPen(colour_, kWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  painter->setBrush(Qt::NoBrush);
  painter->drawRect(QRectF(mParentPlot->viewport()).adjusted(half, half, -half, -half));
}

}  // namespace qx770
