#pragma once
// TrendPlottable: one series of a TrendDataSet drawn straight from the shared
// arrays (no per-point copy). Point i lies at key i. When a pixel column holds
// many points the line is drawn through each column's first, minimum, maximum
// and last value, read from precomputed min/max levels, so the cost follows
// the plot's width, not the number of points. In 3D the line becomes a ribbon
// between a front and a back offset. The lines of all visible series of a
// replot are worked out together on both cores, starting as soon as the plot
// is laid out (PrepareAhead); each series then paints its own in the plot's
// order.
#include <qcustomplot.h>

#include <array>
#include <memory>

#include "data/Decimation.h"
#include "data/TrendDataSet.h"

namespace qx770 {

// What every series of one chart shares: the data set and the min/max levels
// of its six arrays, built once per load.
struct ChartSeriesData {
  explicit ChartSeriesData(std::shared_ptr<const TrendDataSet> data);
  std::shared_ptr<const TrendDataSet> set;
  std::array<MinMaxLevels, kSeriesCount> levels;
  std::size_t count = 0;  // points on the X axis
};

struct LineRequest;
class LineBatch;

class TrendPlottable : public QCPAbstractPlottable {
 public:
  TrendPlottable(QCPAxis* keyAxis, QCPAxis* valueAxis, int series);
  ~TrendPlottable() override;

  void SetData(std::shared_ptr<const ChartSeriesData> data);
  const std::shared_ptr<const ChartSeriesData>& Data() const { return data_; }
  int Series() const { return series_; }
  // Ribbon offsets in pixels (dx right, dy up); equal offsets draw a plain line.
  void SetDepth(QPointF front, QPointF back, QPointF clipGrowth);
  // The line in pixels for the current axis ranges, as draw() uses it;
  // dense tells that it was reduced to each pixel column's extremes.
  QPolygonF LinePixels(bool* dense = nullptr) const;
  // Starts working out the lines of every visible series of this plot's
  // layer for drawing into the plot's own paint buffer; call it once the
  // plot is laid out for a replot, so the work runs beside the drawing of
  // what lies under the series.
  void PrepareAhead() const;

  double selectTest(const QPointF&, bool, QVariant* = nullptr) const override { return -1; }
  QCPRange getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
  QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                         const QCPRange& inKeyRange = QCPRange()) const override;

 protected:
  void draw(QCPPainter* painter) override;
  void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;
  QRect clipRect() const override;

 private:
  std::size_t Points() const;
  // What drawing this series depends on, read from the plot (GUI thread
  // only); without a painter, for the plot's own paint buffer.
  LineRequest Request(const QCPPainter* painter) const;
  // Starts a batch for every visible series of this plot's layer and gives
  // each its place in it.
  void StartPreparing(const QCPPainter* painter) const;
  void DrawPiece(QCPPainter* painter, const QPolygonF& piece) const;
  void DrawRibbon(QCPPainter* painter, const QPolygonF& line) const;

  int series_;
  std::shared_ptr<const ChartSeriesData> data_;
  QPointF front_, back_, clipGrowth_;
  mutable std::shared_ptr<LineBatch> batch_;  // holds this series' line
  mutable std::size_t slot_ = 0;               // at this place
  mutable QImage scratch_;  // the pixel runs' canvas, kept for the next redraw
};

}  // namespace qx770
