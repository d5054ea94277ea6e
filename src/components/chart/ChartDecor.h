#pragma once
// Drawing around the series: the 3D walls (an oblique back wall, a side wall
// and a floor, with the grid lines running over them) and the frame around the
// whole chart.
#include <qcustomplot.h>

namespace qx770 {

// Lies on the grid layer. Draws nothing while the depth is zero.
class ChartBackdrop : public QCPLayerable {
 public:
  explicit ChartBackdrop(QCustomPlot* plot);
  // Depth of the whole chart in pixels: dx to the right, dy upwards.
  void SetDepth(QPointF depth) { depth_ = depth; }
  void SetWallColor(const QColor& colour) { wall_ = colour; }

 protected:
  void applyDefaultAntialiasingHint(QCPPainter* painter) const override;
  void draw(QCPPainter* painter) override;

 private:
  QPointF depth_;
  QColor wall_ = Qt::white;
};

// Lies on the top layer: a frame just inside the chart's outer edge.
class ChartBorder : public QCPLayerable {
 public:
  static constexpr int kWidth = 3;
  explicit ChartBorder(QCustomPlot* plot);
  void SetColor(const QColor& colour) { colour_ = colour; }

 protected:
  void applyDefaultAntialiasingHint(QCPPainter* painter) const override;
  void draw(QCPPainter* painter) override;

 private:
  QColor colour_ = Qt::black;
};

}  // namespace qx770
