#pragma once
// The replot batch: the lines of all visible series of one replot, worked
// out together, by a pooled thread from the moment the batch starts and by
// the GUI thread whenever it waits for one. The chart owns one and starts it
// as soon as its plot is laid out for a replot, so the lines are worked out
// beside the drawing of what lies under the series; each series then takes
// its own line when the plot draws it, in the plot's order.
#include <QPolygonF>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "components/chart/LineDecimation.h"
#include "components/chart/PixelRuns.h"

class QCPPainter;

namespace qx770 {

// What one series draws in a replot: its line in pixels and, for a dense
// line on a raster device, its pixel runs.
struct PreparedLine {
  PreparedLine() = default;
  explicit PreparedLine(const LineRequest& r);
  QPolygonF pixels;
  bool dense = false;
  std::vector<int> breaks;  // where the pieces after gaps start
  std::optional<PixelRuns> runs;
};

// One series' place in a batch. The batch keeps the data it reads alive, so
// it may outlive its chart.
struct BatchEntry {
  int series = 0;
  LineRequest request;
  std::shared_ptr<const ChartSeriesData> data;
  // Where the drawing is worked out otherwise than from request alone (a
  // compared run's series); it keeps what it reads alive itself.
  std::function<std::unique_ptr<PreparedLine>()> work;
};

class LineBatch;

class ReplotBatch {
 public:
  // Lists the series to draw, in drawing order, with what each depends on
  // for the painter (null: the plot's own paint buffer).
  using Gather = std::function<std::vector<BatchEntry>(const QCPPainter* painter)>;
  explicit ReplotBatch(Gather gather);
  ~ReplotBatch();

  // Starts working out the lines of every series that gather lists.
  void Start(const QCPPainter* painter);
  // Drops a batch not taken yet (and the data it holds).
  void Reset();
  // Returns once no batch started here still reads data, also one dropped
  // before all its lines were taken; the data may then change in place.
  void Settle();
  // The line of a series, from the batch when it was worked out for exactly
  // this request. Otherwise (a picture, a print: painted without a replot)
  // the first series drawn starts a batch for painter and takes its line from
  // that. Null when the series is not among those gathered.
  std::unique_ptr<PreparedLine> Take(int series, const LineRequest& request, const QCPPainter* painter);

 private:
  std::optional<std::size_t> SlotOf(int series, const LineRequest& request) const;

  Gather gather_;
  std::shared_ptr<LineBatch> batch_;
  std::vector<std::weak_ptr<LineBatch>> started_;  // batches a pooled thread may still work on
  std::vector<int> series_;  // the series of each of the batch's slots
  std::size_t taken_ = 0;
};

}  // namespace qx770
