#include "app/SeriesColorSettings.h"

#include <array>
#include <optional>

#include "graph/ChartSetup.h"
#include "graph/Settings.h"
#include "components/chart/ChartCodes.h"
#include "components/chart/ChartComponent.h"
#include "components/grid/GridComponent.h"

namespace qx770 {

bool LoadChartColors(const QString& path, GridComponent& grid, ChartComponent& chart) {
  const std::optional<ChartColorEntries> read = SettingsFiles::ReadChartColorFile(path);
  if (!read) return false;
  grid.SetRow(1);
  chart.OpenData(kColourBlock, kSeriesCount, 1);
  for (const auto& [column, colour] : read->entries) {
    grid.SetCol(column);
    grid.SetBackColor(colour);
    chart.SetSeriesColor(column - 1, JoinColor(SplitColor(grid.BackColor())));
  }
  chart.CloseData(kColourBlock);
  return read->complete;
}

bool SaveChartColors(const QString& path, GridComponent& grid, QString* error) {
  std::array<std::int32_t, 6> colours{};
  grid.SetRow(1);
  for (int col = 1; col <= 6; ++col) {
    grid.SetCol(col);
    colours[std::size_t(col - 1)] = grid.BackColor();
  }
  return SettingsFiles::WriteChartColorFile(path, colours, error);
}
void ShowSeriesColors(GridComponent& grid, const ChartComponent& chart) {
  grid.SetRow(1);
  for (int col = 1; col <= 6; ++col) {
    grid.SetCol(col);
    grid.SetBackColor(chart.GetSeriesColor(col - 1));
  }
}

}  // namespace qx770
