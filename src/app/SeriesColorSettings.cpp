/*
 * Carries series colours and shown-series ticks between the settings files, a one-row grid and the
 * chart. The grid works through a current cell, so row and column are set before a cell is read or
 * written. Grid columns count from 1 and chart series from 0, so column 3 is series 2.
 */
#include "app/SeriesColorSettings.h"

#include <array>
#include <optional>
#include <vector>

#include "graph/ChartSetup.h"
#include "graph/Settings.h"
#include "components/chart/ChartCodes.h"
#include "components/chart/ChartComponent.h"
#include "components/grid/GridComponent.h"

namespace qx770 {

bool LoadChartColors(const QString& path, GridComponent& grid, ChartComponent& chart) {
  const std::optional<ChartColorEntries> read = SettingsFiles::ReadChartColorFile(path);
  // Nothing has been touched yet, so the row and the chart keep their colours.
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

void SetupUseItemRow(GridComponent& grid) {
  grid.SetColCount(6);
  grid.SetRowCount(1);
  std::vector<QString> headers;
  for (const char* legend : kSeriesLegends) headers.push_back(QString::fromLatin1(legend));
  grid.SetHeaderRows({headers});
  for (int c = 1; c <= 6; ++c) grid.SetColumnKind(c, CellKind::Check);
}

void RestoreSeriesVisibility(const SettingsFiles& settings, GridComponent& grid, ChartComponent& chart) {
  const bool loaded = settings.LoadUseItem(grid);
  grid.SetRow(1);
  for (int c = 1; c <= 6; ++c) {
    grid.SetCol(c);
    // Ticking the cell as well keeps the row in step with the chart, so a later save of the row
    // stores what is shown.
    if (!loaded) grid.SetText(QStringLiteral("1"));
    chart.SetSeriesVisible(c - 1, !loaded || IsTickedText(grid.Text()));
  }
}

// The loaders pass values through grid cells, so two temporary grids take the place of the
// window's rows.
void ApplySavedSeriesLook(const SettingsFiles& settings, ChartComponent& chart) {
  GridComponent colours;
  colours.SetColCount(6);
  colours.SetRowCount(1);
  // A false result needs no handling here: series without an applied entry keep the chart's own
  // colours.
  LoadChartColors(settings.ChartColor(), colours, chart);
  GridComponent shown;
  SetupUseItemRow(shown);
  RestoreSeriesVisibility(settings, shown, chart);
}

}  // namespace qx770
