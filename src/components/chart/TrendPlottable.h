#pragma once
// TrendPlottable: one series of a TrendDataSet drawn straight from the shared
// arrays (no per-point copy). Point i (record first + i of the set) lies at
// key i. The line it draws comes
// from LineDecimation (each pixel column's extremes when a column holds many
// points); a dense line on a pixel device is filled in as PixelRuns. In 3D
// the line becomes a ribbon between a front and a back offset. The chart's
// ReplotBatch works the lines of all its series out together; a series
// without one works out its own line when drawn.
#include <qcustomplot.h>

#include <memory>

#include "components/chart/LineDecimation.h"

namespace qx770 {

class ReplotBatch;

class TrendPlottable : public QCPAbstractPlottable {
 public:
  TrendPlottable(QCPAxis* keyAxis, QCPAxis* valueAxis, int series);
  ~TrendPlottable() override;

  void SetData(std::shared_ptr<const ChartSeriesData> data);
  const std::shared_ptr<const ChartSeriesData>& Data() const { return data_; }
  int Series() const { return series_; }
  // Where draw() takes its line from; null: worked out when drawn.
  void SetBatch(ReplotBatch* batch) { batch_ = batch; }
  // Ribbon offsets in pixels (dx right, dy up); equal offsets draw a plain line.
  void SetDepth(QPointF front, QPointF back, QPointF clipGrowth);
  QPointF Front() const { return front_; }
  QPointF Back() const { return back_; }
  // The line in pixels for the current axis ranges, as draw() uses it;
  // dense tells that it was reduced to each pixel column's extremes.
  QPolygonF LinePixels(bool* dense = nullptr) const;
  // What drawing this series depends on, read from the plot (GUI thread
  // only); without a painter, for the plot's own paint buffer. Without data
  // or axes its values are null.
  LineRequest Request(const QCPPainter* painter) const;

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
  void DrawPiece(QCPPainter* painter, const QPolygonF& piece) const;
  void DrawRibbon(QCPPainter* painter, const QPolygonF& line) const;

  int series_;
  std::shared_ptr<const ChartSeriesData> data_;
  QPointF front_, back_, clipGrowth_;
  ReplotBatch* batch_ = nullptr;
  QImage scratch_;  // the pixel runs' canvas, kept for the next redraw
};

}  // namespace qx770
