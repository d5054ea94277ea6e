#pragma once
// Synthetic trend data for the chart tests.
#include <cmath>
#include <cstdio>
#include <memory>

#include <qcustomplot.h>

#include "components/chart/ChartComponent.h"
#include "components/chart/TrendPlottable.h"
#include "support/SampleData.h"

namespace qx770::test {

inline void Load(ChartComponent& chart, std::shared_ptr<const TrendDataSet> set) {
  ChartDataArray array;
  array.AddDataSet(std::move(set));
  chart.LoadChartData(array);
}

inline QCustomPlot* Plot(ChartComponent& chart) { return static_cast<QCustomPlot*>(chart.PlotWidget()); }

inline TrendPlottable* SeriesOf(ChartComponent& chart, int s) {
  QCustomPlot* plot = Plot(chart);
  for (int i = 0; i < plot->plottableCount(); ++i)
    if (auto* p = dynamic_cast<TrendPlottable*>(plot->plottable(i)); p && p->Series() == s) return p;
  return nullptr;
}

// Pixels where green clearly outweighs red and blue (lines are antialiased,
// so a green line shows in shades of green).
inline int CountGreen(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      count += qGreen(p) - std::max(qRed(p), qBlue(p)) > 80;
    }
  return count;
}

}  // namespace qx770::test
