#pragma once
// Series colours between ChartColor.CFG (read and written by SettingsFiles),
// the colour row and the chart.
#include <QString>

namespace qx770 {
class ChartComponent;
class GridComponent;

// Reads ChartColor.CFG into the colour row and the chart. True only when the
// file was read to its end; a line without "," ends the load with false,
// keeping the colours applied before it. Lines naming a column outside 1..6
// or a negative colour are passed over.
bool LoadChartColors(const QString& path, GridComponent& grid, ChartComponent& chart);
// Writes all six colours of the colour row. False, with the reason in error,
// when the file could not be written.
bool SaveChartColors(const QString& path, GridComponent& grid, QString* error = nullptr);
// Copies the chart's six series colours into the colour row.
void ShowSeriesColors(GridComponent& grid, const ChartComponent& chart);

}  // namespace qx770
