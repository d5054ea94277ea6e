#pragma once
// Synthetic trend data for the chart tests.
#include <cmath>
#include <cstdio>
#include <memory>

#include <qcustomplot.h>

#include "components/ChartComponent.h"
#include "components/TrendPlottable.h"

namespace qx770::test {

// n samples one second apart from 2026-03-02 08:00:00; series s wanders
// around 10 * s, the humidity series (3..5) around 200 + 10 * s.
inline std::shared_ptr<TrendDataSet> MakeTrend(std::size_t n) {
  auto set = std::make_shared<TrendDataSet>();
  for (int s = 0; s < kSeriesCount; ++s) {
    std::vector<double>& v = set->Series(s);
    v.resize(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = (s >= 3 ? 200 : 0) + 10 * s + 5 * std::sin(double(i) * 0.01 + s);
  }
  set->Labels.reserve(n, n * 19);
  char text[32];
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t t = 8 * 3600 + i;
    std::snprintf(text, sizeof text, "2026-03-%02zu %02zu:%02zu:%02zu", 2 + t / 86400 % 28, t / 3600 % 24,
                  t / 60 % 60, t % 60);
    set->Labels.push_back(text);
  }
  return set;
}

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
