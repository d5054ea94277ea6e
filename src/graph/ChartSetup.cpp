/*
 * Gives a chart its fixed layout and its blank state, and takes colours apart and together again
 * for the windows that set them.
 */
#include "graph/ChartSetup.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPalette>

#include "components/chart/ChartCodes.h"
#include "components/chart/ChartComponent.h"
#include "components/Colour.h"
#include "data/TrendDataSet.h"

namespace qx770 {

void SetupSeries(ChartComponent& chart) {
  chart.SetPanelSettings(kPanelSettingA, kPanelSettingB);
  for (int s = 0; s < kSeriesCount; ++s) chart.SetSeriesLegend(s, QString::fromLatin1(kSeriesLegends[s]));
  for (int s = 3; s < kSeriesCount; ++s) chart.SetSeriesAxis(s, kSecondaryAxis);  // the humidity series
  chart.SetTitle(TitlePos::Left, QStringLiteral("TEMP.(°C)"));
  chart.SetTitle(TitlePos::Right, QStringLiteral("HUMI."));
  chart.SetTitle(TitlePos::Bottom, QStringLiteral("TIME"));
}

void ClearChart(ChartComponent& chart) {
  // Qt stacks override cursors, so each set needs its restore; a return added in between would
  // leave the wait cursor on.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  chart.SetBackColor(ButtonFaceColor());
  chart.SetPanelBackColor(0xFFFFFF);
  // The 300 points announced here and the loop bound below have to stay equal.
  chart.OpenData(kValueBlock, kSeriesCount, 300);
  for (int p = 0; p < 300; ++p) {
    chart.SetPointLabel(p, std::string());
    for (int s = 0; s < kSeriesCount; ++s) chart.SetValue(s, p, 0.0);
  }
  chart.CloseData(kValueBlock);
  QApplication::restoreOverrideCursor();
}

// Whatever lies above the third byte is dropped. For -300, red is -44 and -1 is left, so green is
// -1 and blue 0; JoinColor gives -44 - 256 = -300 again.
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
