#include "graph/ChartSetup.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPalette>

#include "components/ChartComponent.h"
#include "components/Colour.h"
#include "data/TrendDataSet.h"

namespace qx770 {

void SetupSeries(ChartComponent& chart) {
  chart.SetPanelSettings(513, 0);
  for (int s = 0; s < kSeriesCount; ++s) chart.SetSeriesLegend(s, QString::fromLatin1(kSeriesLegends[s]));
  chart.SetSeriesAxis(3, 1);
  chart.SetSeriesAxis(4, 1);
  chart.SetSeriesAxis(5, 1);
  chart.SetTitle(0, QStringLiteral("TEMP.(°C)"));
  chart.SetTitle(1, QStringLiteral("HUMI."));
  chart.SetTitle(3, QStringLiteral("TIME"));
}

void ClearChart(ChartComponent& chart) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  chart.SetBackColor(ButtonFaceColor());
  chart.SetPanelBackColor(0xFFFFFF);
  chart.OpenData(1, kSeriesCount, 300);
  for (int p = 0; p < 300; ++p) {
    chart.SetPointLabel(p, std::string());
    for (int s = 0; s < kSeriesCount; ++s) chart.SetValue(s, p, 0.0);
  }
  chart.CloseData(1);
  QApplication::restoreOverrideCursor();
}

RGBParts SplitColor(std::int32_t colour) {
  // C++ integer division truncates toward zero and % takes the dividend's sign.
  RGBParts parts{};
  parts.red = colour % 256;
  colour /= 256;
  parts.green = colour % 256;
  colour /= 256;
  parts.blue = colour % 256;
  return parts;
}

std::int32_t JoinColor(const RGBParts& parts) {
  return parts.red + 256 * parts.green + 65536 * parts.blue;
}

std::int32_t ButtonFaceColor() {
  return FromQColor(QGuiApplication::palette().color(QPalette::Button));
}

}  // namespace qx770
