#pragma once
// The marks of missing readings: a field of the log that held no number is
// no reading (NaN), which the series' line leaves out, a break that a view
// of thousands of records per pixel column hides. Each shown series' missing
// readings are marked by a short tick in the series' colour at the bottom
// edge of the plot area, one per pixel column, on the screen, in prints and
// in pictures; the tick's tool tip says which series had no reading and when.
#include <QObject>
#include <QString>
#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "components/chart/ChartOverlay.h"

namespace qx770 {

class PaintedLayer;

class MissingReadings : public QObject, public ChartOverlay {
  Q_OBJECT
 public:
  static constexpr int kTickHeight = 8;  // pixels, up from the plot area's bottom row

  explicit MissingReadings(const ChartOverlayHost& host);
  ~MissingReadings() override;

  void SetData(const std::shared_ptr<const ChartSeriesData>& data) override;
  void DataGrew(std::size_t firstChanged) override;
  QString ToolTipAt(const QPoint& plotPos) const override;

  // Points (from the data's first record) of series s with no reading, in order.
  const std::vector<std::size_t>& Missing(int s) const { return missing_[std::size_t(s)]; }
  // The pixel columns of the ticks of series s in the plot's present layout.
  std::vector<int> TickColumns(int s) const;

 private:
  void Find(std::size_t fromPoint);
  void Draw(QPainter& painter) const;

  ChartOverlayHost host_;
  std::shared_ptr<const ChartSeriesData> data_;
  std::array<std::vector<std::size_t>, kSeriesCount> missing_;
  PaintedLayer* layer_ = nullptr;  // owned by the plot
};

}  // namespace qx770
