#pragma once
// Series colours between ChartColor.CFG, the colour row and the chart.
// The file holds six lines "<column>,<colour>" CR LF, column 1..6 for series
// 0..5, the colour as a signed decimal 0x00BBGGRR value.
#include <QString>

namespace qx770 {
class ChartComponent;
class GridComponent;

// Reads ChartColor.CFG into the colour row and the chart. True only when the
// file was read to its end; a line without "," ends the load with false,
// keeping the colours applied before it. Lines naming a column outside 1..6
// or a negative colour are passed over.
bool LoadChartColors(const QString& path, GridComponent& grid, ChartComponent& chart);
// Writes all six colours of the colour row. False when the file could not be written.
bool SaveChartColors(const QString& path, GridComponent& grid);
// Copies the chart's six series colours into the colour row.
void ShowSeriesColors(GridComponent& grid, const ChartComponent& chart);

}  // namespace qx770
