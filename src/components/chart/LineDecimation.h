#pragma once
// Line decimation: the line one series draws, in pixels, for the current
// axis ranges. Point i of a series lies at key i. When a pixel column holds
// many points the line goes through each column's extremes, read from the
// series' min/max levels, so its cost follows the plot's width, not the
// number of points; such a line is "dense" and has its vertices on whole
// columns. Plain C++ on Qt's geometry types, free of the plot, so that it can
// run on any thread.
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QRgb>
#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "data/Decimation.h"
#include "data/TimeLine.h"
#include "data/TrendDataSet.h"

namespace qx770 {

// The min/max levels of the six arrays of one data set. Built once per set:
// every chart that shows the set shares them (the range window's chart reads
// the main chart's), and they follow the set in place when it grows.
struct SetLevels {
  explicit SetLevels(std::shared_ptr<const TrendDataSet> data, const std::function<void(double)>& report = {});
  // The levels a chart holds for exactly this set when they are up to date,
  // else null. Any thread.
  static std::shared_ptr<SetLevels> Find(const std::shared_ptr<const TrendDataSet>& data);
  // Those of Find, else new ones, built on both cores; report gets the share
  // done (0..1) as the series are finished.
  static std::shared_ptr<SetLevels> Of(const std::shared_ptr<const TrendDataSet>& data,
                                       const std::function<void(double)>& report = {});
  void Update(std::size_t firstChanged);
  // The set's time line, shared as the levels are: built on the first
  // question, extended by Update as the set grows. Any thread; the line
  // stays valid until the next Update.
  const TimeLine& Line();
  std::shared_ptr<const TrendDataSet> set;
  std::array<MinMaxLevels, kSeriesCount> series;

 private:
  std::mutex lineLock_;
  std::optional<TimeLine> line_;
};

// What every series of one chart shares: a stretch of a data set, records
// first .. first + count - 1 as points 0 .. count - 1, and the set's levels.
struct ChartSeriesData {
  // All records of levels' set.
  explicit ChartSeriesData(std::shared_ptr<SetLevels> levels);
  // Records first..last of levels' set (first <= last < its count).
  ChartSeriesData(std::shared_ptr<SetLevels> levels, std::size_t first, std::size_t last);
  // The set grew at its end, or its records from firstChanged on were
  // rewritten: count and levels follow, at a cost of the changed records.
  // Only while nothing reads the levels (no line being worked out), and only
  // for a chart of all records.
  void Update(std::size_t firstChanged);
  const MinMaxLevels& Levels(int s) const { return shared->series[std::size_t(s)]; }
  // Points of series s (its array may be shorter than the labels).
  std::size_t Points(int s) const;
  // Extremes of series s over the stretch; {+inf, -inf} without any.
  MinMax Extremes(int s) const;
  std::shared_ptr<SetLevels> shared;
  std::shared_ptr<const TrendDataSet> set;  // shared->set
  std::size_t first = 0;  // the record shown as point 0
  std::size_t count = 0;  // points on the X axis
};

// Everything drawing one series depends on, read from the plot on the GUI
// thread, so that its line and pixel runs can be worked out on any thread.
struct LineRequest {
  const double* values = nullptr;
  const MinMaxLevels* levels = nullptr;
  std::size_t first = 0, last = 0;        // the visible points, as indices into values
  double x0 = 0, dx = 0;                  // pixel X of point first, and per point
  double y0 = 0, dy = 0;                  // pixel Y of value 0, and per unit
  QRect clip;
  QPointF front, back;                    // ribbon offsets; equal for a plain line
  int width = 1;                          // pen width in whole pixels
  QRgb colour = 0;
  bool runs = false;                      // a dense line is filled in as runs
  std::vector<std::size_t> gaps;          // indices in (first, last] the line does not join from the one before
  bool operator==(const LineRequest&) const = default;
};

// The line in pixels for a request; dense tells that it was reduced to each
// pixel column's extremes (a line counts as dense once it has more than about
// two points per pixel column). A sample that is not finite leaves a gap:
// breaks gets the index in the line of each point that starts a new piece.
// (In a dense line a column's extremes skip such samples, and a column with
// nothing else is bridged: a gap narrower than a column would not show.)
// The line also breaks before each of the request's gaps, dense or not: the
// stretches between them are worked out each on its own, so a column on
// either side of a gap holds only its own stretch's extremes.
QPolygonF LinePixelsFor(const LineRequest& r, bool* dense, std::vector<int>* breaks = nullptr);

// Drops points that lie within tolerance (vertically) of the straight line
// through their neighbours that are kept, so the painter strokes a few long
// segments instead of one per pixel column. Points that do not move right
// (vertical steps, a step back) are kept as they are.
QPolygonF Simplify(const QPolygonF& line, double tolerance);

}  // namespace qx770
