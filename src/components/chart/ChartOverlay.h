#pragma once
// ChartOverlay: what draws over the chart (the tolerance band, a compared
// run, the read-out with its markers, the marks of a joined set, the notes).
// The chart holds a list of overlays and walks it for each duty below, so it
// names none of them; a new overlay is one class, added to the list.
//
// Painting: on the screen an overlay draws itself, as layerables of the plot
// (then QCustomPlot draws them in prints and pictures too) or as a widget over
// it. For a print or a picture the chart calls SetOffScreen(true), paints the
// plot, then PaintOver in the layout it painted with, and SetOffScreen(false).
// In 3D the axis rect is the front plane; the shown series carry their depth.
#include <QPoint>
#include <QRect>
#include <QString>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "components/chart/LineDecimation.h"

class QCustomPlot;
class QCPPainter;
class QMenu;
class QPainter;
class QWidget;

namespace qx770 {

class ReplotBatch;
class TrendPlottable;
struct BatchEntry;

// What the chart gives the overlays it makes.
struct ChartOverlayHost {
  QWidget* chart = nullptr;  // the ChartComponent (a parent for QObjects)
  QCustomPlot* plot = nullptr;
  std::array<TrendPlottable*, kSeriesCount> series{};
  std::function<void(double lower, double upper)> setXRange;
  std::function<void()> replot;  // queued
};

// The places of the chart's menu where an overlay adds its entries.
enum class ChartMenuPlace {
  Display,  // after the windows' entries (Statistics, Steps, Test Report)
  Records,  // after "Whole log"
  Runs,     // at the end, after a separator
};

class ChartOverlay {
 public:
  virtual ~ChartOverlay() = default;

  // Data. A new data set (or another stretch of the same) is shown: point i
  // is record data->first + i.
  virtual void SetData(const std::shared_ptr<const ChartSeriesData>& /*data*/) {}
  // The chart has set its axes and view up for the data set given last.
  virtual void DataShown() {}
  // The set grew at its end, or its records from firstChanged on were rewritten.
  virtual void DataGrew(std::size_t /*firstChanged*/) {}
  // The shown series' look changed: pen, axis, name, visibility or 3D depth.
  virtual void SeriesChanged() {}
  // The extremes of what it draws on the axis of series s over points
  // 0 .. count - 1: the value axes range to hold them. {+inf, -inf}: nothing.
  virtual MinMax Extremes(int /*series*/, std::size_t /*count*/) const { return MinMax{INFINITY, -INFINITY}; }
  // Lines for the chart's replot batch, worked out beside the shown series'.
  virtual void AddBatchEntries(std::vector<BatchEntry>& /*entries*/, const QCPPainter* /*painter*/) const {}
  virtual void SetBatch(ReplotBatch* /*batch*/) {}

  // Painting for a print or a picture (see above).
  virtual void SetOffScreen(bool /*on*/) {}
  virtual void PaintOver(QPainter& /*painter*/) const {}

  // The rectangles it covers on the screen, in the plot's pixels, that others
  // keep clear of; and what others cover (the window's widgets over the plot
  // and the other overlays' rectangles), told before each replot is drawn.
  virtual std::vector<QRect> Covers() const { return {}; }
  virtual void Avoid(const std::vector<QRect>& /*rects*/) {}

  // Input, at plotPos in the plot's pixels. True: the overlay took it.
  virtual bool DoubleClick(const QPoint& /*plotPos*/) { return false; }
  virtual QString ToolTipAt(const QPoint& /*plotPos*/) const { return {}; }
  // A right-click on something of the overlay's with a menu of its own:
  // opens it at globalPos (instead of the chart's) and returns true.
  virtual bool OpenOwnMenu(const QPoint& /*plotPos*/, const QPoint& /*globalPos*/) { return false; }
  virtual void AddMenuActions(QMenu& /*menu*/, ChartMenuPlace /*place*/, const QPoint& /*plotPos*/) {}
  // The column the keyboard works at (a cursor), where the menu opens from the keyboard.
  virtual std::optional<int> KeyboardColumn() const { return std::nullopt; }
  // The record the overlay points at (a cursor), and the records it marks
  // as a stretch (two markers, first <= last), in the points of the data
  // shown: where a note goes.
  virtual std::optional<std::size_t> PointedRecord() const { return std::nullopt; }
  virtual std::optional<std::pair<std::size_t, std::size_t>> MarkedStretch() const { return std::nullopt; }
};

// The widgets that stand over the plot (siblings of the chart or of a widget
// that holds it: a window's buttons and edit boxes), in the plot's pixels.
std::vector<QRect> WidgetsOverPlot(const QWidget* plot);

// A widget that takes typed letters as text: there the chart's letter keys
// (A, B, N) stay letters.
bool TakesText(const QWidget* w);

}  // namespace qx770
