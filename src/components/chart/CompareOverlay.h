#pragma once
// A run compared with the shown one, drawn over the chart. Each shown series
// of the compared log is a dashed line in a lighter shade of the series'
// colour, with a legend entry "<series> (<file name>)". Its records are
// placed on the chart's record axis by RunAlignment (data/RunAlignment.h), so
// runs logged at different intervals line up by time. Dense stretches are
// drawn from each pixel column's extremes, read from the compared set's own
// min/max levels, as the shown series are.
#include <QColor>
#include <QPointF>
#include <QPolygonF>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <qcustomplot.h>

#include "components/chart/ChartOverlay.h"
#include "components/chart/ChartReadout.h"
#include "components/chart/ComparedRun.h"
#include "components/chart/LineDecimation.h"

namespace qx770 {

class ReplotBatch;
class TrendPlottable;
struct BatchEntry;

// The lighter shade a compared series is drawn in: halfway to white.
QColor ComparedColour(const QColor& colour);

// Everything one compared series' line depends on, read from the plot.
struct CompareLineRequest {
  const double* values = nullptr;
  const MinMaxLevels* levels = nullptr;
  const double* places = nullptr;                                 // per record, never decreasing
  const std::vector<std::vector<double>>* blockPlaces = nullptr;  // as ComparedRun's
  std::size_t count = 0;
  double origin = 0;           // the place shown at key 0 (the chart's first record)
  double x0 = 0, dx = 0;       // pixel X of key 0, and per key
  double y0 = 0, dy = 0;       // pixel Y of value 0, and per unit
  double left = 0, right = 0;  // the pixel columns in view
};

// The line in pixels: through every record in view (and its neighbours
// beyond the edges, cut at the edge) while there are about two records or
// fewer per pixel column; else through each column's extremes (dense).
// A record that is not finite starts a new piece (breaks, as LinePixelsFor).
QPolygonF ComparedLinePixels(const CompareLineRequest& r, bool* dense, std::vector<int>* breaks = nullptr);

// One series of the compared run.
class ComparePlottable : public QCPAbstractPlottable {
 public:
  ComparePlottable(QCPAxis* keyAxis, QCPAxis* valueAxis, int series);
  void SetRun(std::shared_ptr<const ComparedRun> run, std::shared_ptr<SetLevels> levels, std::size_t first);
  int Series() const { return series_; }
  void SetFront(QPointF front, QPointF clipGrowth);
  QPointF Front() const { return front_; }
  CompareLineRequest Request() const;
  // Its place in the chart's replot batch (as series kSeriesCount + Series()):
  // what drawing depends on, and the work that prepares it on any thread.
  BatchEntry Entry(const QCPPainter* painter) const;
  void SetBatch(ReplotBatch* batch) { batch_ = batch; }
  void DrawIcon(QCPPainter* painter, const QRectF& rect) const { drawLegendIcon(painter, rect); }

  double selectTest(const QPointF&, bool, QVariant* = nullptr) const override { return -1; }
  QCPRange getKeyRange(bool& foundRange, QCP::SignDomain = QCP::sdBoth) const override;
  QCPRange getValueRange(bool& foundRange, QCP::SignDomain = QCP::sdBoth, const QCPRange& = QCPRange()) const override;

 protected:
  void draw(QCPPainter* painter) override;
  void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;
  QRect clipRect() const override;

 private:
  int series_;
  bool Extend(std::size_t firstChanged);

  std::shared_ptr<const ComparedRun> run_;
  // run_ when this overlay lined it up (so may extend it in place), and the
  // shown log's elapsed seconds it was lined up with.
  std::shared_ptr<ComparedRun> extendable_;
  std::optional<std::vector<std::int64_t>> shownTimes_;
  std::shared_ptr<SetLevels> levels_;
  std::size_t first_ = 0;
  QPointF front_, clipGrowth_;
  QImage scratch_;  // the pixel runs' canvas, kept for the next redraw
  ReplotBatch* batch_ = nullptr;
};

// The six compared series of one chart, kept in step with the shown ones.
// The comparison stays while the chart shows the same data set (any stretch
// of it) and goes with a load of another.
class CompareOverlay : public ChartOverlay {
 public:
  // Made over the shown series, after them, so the compared run is drawn on top.
  CompareOverlay(QCustomPlot* plot, const std::array<TrendPlottable*, kSeriesCount>& shown);

  // Compares run with the shown data set, lined up by the session's alignment.
  void Compare(std::shared_ptr<const ComparedRun> run);
  // Lines the run up again by the session's alignment.
  void Realign();
  void Set(std::shared_ptr<const ComparedRun> run, std::size_t first);
  void Clear();
  const std::shared_ptr<const ComparedRun>& Run() const { return run_; }
  // The chart now shows records from first on (a new stretch of the same set).
  void SetFirst(std::size_t first);
  // Pen, axis, depth, name and visibility of each compared series from its
  // shown series; legend entries for the visible ones.
  void Sync();
  // Extremes of series s over the compared records placed on points
  // 0 .. count - 1; {+inf, -inf} without any.
  MinMax Extremes(int s, std::size_t count) const override;
  // The visible compared series' entries for the chart's replot batch.
  void AddBatchEntries(std::vector<BatchEntry>& entries, const QCPPainter* painter) const override;
  void SetBatch(ReplotBatch* batch) override;

  // As an overlay of the chart.
  void SetData(const std::shared_ptr<const ChartSeriesData>& data) override;
  void DataShown() override;
  // An append: the alignment extended over the new records (RunAlignment's
  // ExtendAlignment), or lined up afresh when that cannot be.
  void DataGrew(std::size_t firstChanged) override;
  void SeriesChanged() override { Sync(); }
  // "Compare with...", "Remove comparison" and the two alignments, of which
  // the one in force is ticked; the choice holds for every chart.
  void AddMenuActions(QMenu& menu, ChartMenuPlace place, const QPoint& plotPos) override;

  // What the chart does for the menu's entries: "Compare with..." chosen,
  // "Remove comparison" chosen, an alignment chosen (for every chart); and
  // dropped, once the view of another data set stands, for the run it took away.
  std::function<void()> requested, remove, realignAll, dropped;

  // What the read-out lists of the compared run at chart point `point`.
  ChartReadout::ComparedValues ValuesAt(std::size_t point) const;

 private:
  QCustomPlot* plot_;
  std::array<TrendPlottable*, kSeriesCount> shown_;
  std::array<ComparePlottable*, kSeriesCount> series_{};
  bool Extend(std::size_t firstChanged);

  std::shared_ptr<const ComparedRun> run_;
  // run_ when this overlay lined it up (so may extend it in place), and the
  // shown log's elapsed seconds it was lined up with.
  std::shared_ptr<ComparedRun> extendable_;
  std::optional<std::vector<std::int64_t>> shownTimes_;
  std::shared_ptr<SetLevels> levels_;
  std::size_t first_ = 0;
  std::shared_ptr<const ChartSeriesData> data_;  // what the chart shows
  bool droppedByLoad_ = false;
};

}  // namespace qx770
