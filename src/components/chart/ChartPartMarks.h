#pragma once
// The marks of a set joined from several logs, over the series: at the first
// record of each log a thin dashed vertical line with the log's name at the
// top of the plot (the log shown at the left edge is named there when its
// start lies out of view), and at each gap an axis break on the time axis,
// two short slanted strokes across the axis line, with "gap <duration>"
// just above it (stacked when gaps lie close). A set of one log draws nothing.
#include <qcustomplot.h>

#include <memory>
#include <vector>

#include "components/chart/ChartOverlay.h"
#include "data/TrendDataSet.h"

namespace qx770 {

class ChartPartMarks : public QCPLayerable, public ChartOverlay {
 public:
  explicit ChartPartMarks(QCustomPlot* plot);
  // Points 0 .. count - 1 are records first .. first + count - 1 of data.
  void SetData(std::shared_ptr<const TrendDataSet> data, std::size_t first, std::size_t count);
  // As an overlay of the chart: the set's parts and gaps follow the data
  // shown; the names keep clear of what others cover.
  void SetData(const std::shared_ptr<const ChartSeriesData>& data) override;
  void DataGrew(std::size_t firstChanged) override;
  void Avoid(const std::vector<QRect>& rects) override { SetObstacles(rects); }
  void SetOffScreen(bool on) override { offScreen_ = on; }
  // What covers the plot on the screen (the windows' boxes over its
  // corners), in the plot's pixels: on the screen a name is moved right
  // past them.
  void SetObstacles(std::vector<QRect> obstacles) { obstacles_ = std::move(obstacles); }
  // While one is held, the marks are drawn for a print or a picture: no
  // obstacles.
  class OffScreen {
   public:
    explicit OffScreen(ChartPartMarks& marks) : marks_(marks) { marks_.offScreen_ = true; }
    ~OffScreen() { marks_.offScreen_ = false; }
    OffScreen(const OffScreen&) = delete;
    OffScreen& operator=(const OffScreen&) = delete;

   private:
    ChartPartMarks& marks_;
  };
  // The text at the gap before record `record` of the set: "gap 01:00:00"
  // ("gap" alone when a time stamp beside it does not read).
  QString GapText(std::size_t record) const;
  // The gaps in view as drawn: the axis break's pixel X and the text's box.
  // Texts too close to stand side by side stack in rows above the axis; a
  // text with no room in any row is left out (its break is still drawn).
  struct GapLabel {
    std::size_t record = 0;
    double x = 0;
    QString text;
    QRectF box;
  };
  std::vector<GapLabel> GapLabels() const;

 protected:
  void applyDefaultAntialiasingHint(QCPPainter* painter) const override;
  void draw(QCPPainter* painter) override;

 private:
  void DrawStarts(QCPPainter* painter, const QRect& area) const;
  void DrawGaps(QCPPainter* painter, const QRect& area) const;
  double Pixel(std::size_t record) const;

  std::shared_ptr<const ChartSeriesData> shown_;
  std::shared_ptr<const TrendDataSet> data_;
  std::size_t first_ = 0, count_ = 0;
  std::vector<QRect> obstacles_;
  bool offScreen_ = false;
};

}  // namespace qx770
