/*
 * Keeps, for each series, the ascending list of points whose value is NaN and turns it into ticks
 * and tool tips. SetData and DataGrew change the lists through Find. Painting and the tool tip
 * both go through TickColumns, which reads the plot's current range and layout, so what the
 * pointer hits matches what is drawn. The binary searches depend on the lists staying sorted.
 */
#include "components/chart/MissingReadings.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>

#include <qcustomplot.h>

#include "components/chart/PaintedLayer.h"

#include "components/TextDecoding.h"
#include "components/chart/TrendPlottable.h"

namespace qx770 {

MissingReadings::MissingReadings(const ChartOverlayHost& host) : QObject(host.chart), host_(host) {
  layer_ = new PaintedLayer(host.plot, QStringLiteral("axes"), [this](QPainter& p) { Draw(p); });
}

// The layer's paint function captures this, so the layer has to go when the overlay does.
MissingReadings::~MissingReadings() { delete layer_; }

void MissingReadings::SetData(const std::shared_ptr<const ChartSeriesData>& data) {
  data_ = data;
  for (auto& m : missing_) m.clear();
  Find(0);
}

// Turns the first changed record into a point, drops the entries from there on and scans again, so
// rewritten records are not listed twice. With data_->first 100 and firstChanged 130, entries 5,
// 31 and 40 shrink to 5 and the scan restarts at point 30.
void MissingReadings::DataGrew(std::size_t firstChanged) {
  if (!data_) return;
  const std::size_t from = firstChanged > data_->first ? firstChanged - data_->first : 0;
  for (auto& m : missing_) m.erase(std::lower_bound(m.begin(), m.end(), from), m.end());
  Find(from);
}

// The points from fromPoint on whose field held no number (an overflowing
// field reads as infinity: a number too large, not a missing one).
void MissingReadings::Find(std::size_t fromPoint) {
  if (!data_) return;
  for (int s = 0; s < kSeriesCount; ++s) {
    const std::vector<double>& values = data_->set->Series(s);
    const std::size_t end = std::min(data_->Points(s), data_->count);
    for (std::size_t p = fromPoint; p < end; ++p)
      if (std::isnan(values[data_->first + p])) missing_[std::size_t(s)].push_back(p);
  }
}

std::vector<int> MissingReadings::TickColumns(int s) const {
  std::vector<int> columns;
  const TrendPlottable* series = host_.series[std::size_t(s)];
  if (!data_ || !series || !series->visible()) return columns;
  const QCPRange range = host_.plot->xAxis->range();
  const std::vector<std::size_t>& m = missing_[std::size_t(s)];
  // The clamp at 0 comes before the cast, since a negative double has no valid std::size_t value.
  const auto from = std::lower_bound(m.begin(), m.end(), std::size_t(std::max(0.0, std::floor(range.lower))));
  const QRect area = host_.plot->axisRect()->rect();
  for (auto it = from; it != m.end() && double(*it) <= range.upper; ++it) {
    const int x = int(std::lround(host_.plot->xAxis->coordToPixel(double(*it))));
    // Points ascend, so those sharing a column follow one another and comparing with the last
    // column is enough to drop repeats.
    if (x >= area.left() && x <= area.right() && (columns.empty() || columns.back() != x)) columns.push_back(x);
  }
  return columns;
}

void MissingReadings::Draw(QPainter& painter) const {
  const QRect area = host_.plot->axisRect()->rect();
  for (int s = 0; s < kSeriesCount; ++s) {
    const TrendPlottable* series = host_.series[std::size_t(s)];
    if (!series) continue;
    painter.setPen(QPen(series->pen().color(), 1));
    for (int x : TickColumns(s)) painter.drawLine(x, area.bottom(), x, area.bottom() - kTickHeight + 1);
  }
}

QString MissingReadings::ToolTipAt(const QPoint& plotPos) const {
  const QRect area = host_.plot->axisRect()->rect();
  if (!data_ || plotPos.y() < area.bottom() - kTickHeight - 1 || plotPos.y() > area.bottom() + 1) return {};
  QStringList lines;
  for (int s = 0; s < kSeriesCount; ++s) {
    const std::vector<int> columns = TickColumns(s);
    if (std::none_of(columns.begin(), columns.end(), [&](int x) { return std::abs(x - plotPos.x()) <= 1; })) continue;
    const double at = std::round(host_.plot->xAxis->pixelToCoord(plotPos.x()));
    const std::vector<std::size_t>& m = missing_[std::size_t(s)];
    const auto near = std::lower_bound(m.begin(), m.end(), std::size_t(std::max(0.0, at)));
    // A matching column means m holds at least one point, so back() is valid when nothing lies at
    // or after the pointer's key.
    const std::size_t point = near != m.end() ? *near : m.back();
    lines << tr("%1: no reading at %2")
                 .arg(host_.series[std::size_t(s)]->name(), DecodeText(data_->set->Labels[data_->first + point]));
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace qx770
