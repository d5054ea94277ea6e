#pragma once
// The tolerance band: for each control loop whose PV is shown, SV ± the
// loop's tolerance as a translucent band in the PV's colour behind the
// series, and a thin red strip along the bottom of the plot under every
// stretch of records whose PV lies outside the tolerance (by ToleranceRule,
// so a reading exactly on the edge is inside). Off, it draws nothing at all.
//
// Like the series it is worked out per pixel column, so its cost follows the
// plot's width, not the number of records: the band is the SV line of
// LineDecimation (each column's extremes, read from the min/max levels, when
// a column holds many records) widened by the tolerance; the strip looks each
// column up in the loop's records outside, which are found once per data set
// and tolerance (and brought up to date when a followed log grows) and kept
// one bit a record. On a plain image the band is blended straight into its
// pixels; on a printer or
// in a PDF it is painted as polygons.
//
// In 3D a loop's band sits at its PV's row, where the PV's line is drawn; the
// strip belongs to the time axis: it lies along the front plane's bottom
// edge, its marks under the times of the records they mark.
#include <QColor>
#include <QRect>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "components/chart/ChartOverlay.h"
#include "components/chart/LineDecimation.h"
#include "components/chart/PixelRuns.h"
#include "data/ToleranceRule.h"

class QCustomPlot;
class QCPPainter;

namespace qx770 {

class TrendPlottable;

// Pixel columns [first, last], in order; neighbouring or overlapping ones merged.
using ColumnRanges = std::vector<std::pair<long, long>>;

// The band of an SV line (a request for the SV's values, on the PV's axis):
// per pixel column, the extent of the line in that column widened by
// tolerancePixels upwards and downwards. A pixel row belongs to the band
// when its centre lies within [top, bottom].
ColumnSpans BandSpans(const LineRequest& sv, double tolerancePixels);

// Which records of a data set lie outside the tolerance: one bit a record,
// from record `first` on, so that a column's many records are looked up a
// word (64 records) at a time, however many stretches they form.
class OutsideRecords {
 public:
  OutsideRecords() = default;
  explicit OutsideRecords(std::size_t first) : first_(first), end_(first) {}
  std::size_t First() const { return first_; }
  // Records first .. End() - 1 are known.
  std::size_t End() const { return end_; }
  // Forgets the records from `from` on (no earlier than First()).
  void Truncate(std::size_t from);
  // Adds the records up to end (exclusive), of which those in runs are outside.
  void Extend(std::size_t end, const std::vector<RecordRun>& runs);
  bool Test(std::size_t record) const;
  // Whether any of records a..b (inclusive) is outside; unknown ones are not.
  bool Any(std::size_t a, std::size_t b) const;

 private:
  std::size_t first_ = 0, end_ = 0;
  std::vector<std::uint64_t> bits_;
};

// The columns that hold a record outside, of the records the request covers.
// A record lies in the column of its X when records are denser than
// columns; else it owns the pixels within half a record's width of its X,
// and marks every column it shares pixels with. The sweep reads each
// record's bit once at most, a word at a time, so its cost follows the plot's
// width and the records in view / 64, whatever the number of stretches.
ColumnRanges OutsideColumns(const OutsideRecords& outside, const LineRequest& r);

// Merges b into a (both in order).
ColumnRanges MergeColumns(const ColumnRanges& a, const ColumnRanges& b);

class ToleranceBand : public ChartOverlay {
 public:
  static constexpr int kBandAlpha = 56;   // of 255: the band's opacity
  static constexpr int kStripHeight = 4;  // pixel rows, just above the time axis
  static QColor StripColour() { return QColor(255, 0, 0); }

  // Adds the band's two layerables to plot: the band under the series (on
  // the grid layer, over the 3D walls), the strip over them (created after
  // the series, on theirs). series: by series index.
  ToleranceBand(QCustomPlot* plot, const std::array<TrendPlottable*, kSeriesCount>& series);
  ~ToleranceBand() override;

  void SetOn(bool on);
  bool On() const;
  void SetTolerances(const std::array<double, 2>& tolerances);  // per Loop: °C, %
  const std::array<double, 2>& Tolerances() const;
  // The data the series show; the outside stretches are found again when next drawn.
  void SetData(const std::shared_ptr<const ChartSeriesData>& data) override;
  // The data set grew at its end or its records from firstChanged on were
  // rewritten: the stretches before stay, the rest is found again.
  void DataChanged(std::size_t firstChanged);
  void DataGrew(std::size_t firstChanged) override { DataChanged(firstChanged); }
  // "Tolerance band", ticked while on: turns it on or off, replots and tells toggled.
  void AddMenuActions(QMenu& menu, ChartMenuPlace place, const QPoint& plotPos) override;
  std::function<void()> replot;
  std::function<void(bool on)> toggled;

  // What the strip marks for the painter (null: the plot's own buffer): the
  // columns of the loops whose PV is shown; nothing while off.
  ColumnRanges StripColumns(const QCPPainter* painter = nullptr) const;
  // The rows of the strip, and the band's colour for a loop.
  QRect StripRect(long left, long right) const;
  QColor BandColour(Loop loop) const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace qx770
