#pragma once
// Series colours between ChartColor.CFG (read and written by SettingsFiles),
// the colour row and the chart; the shown series between UseItem.CFG, the
// check row and the chart.
#include <QString>

namespace qx770 {
class ChartComponent;
class GridComponent;
class SettingsFiles;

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

// The check row of shown series: one row of six check cells under the legends.
void SetupUseItemRow(GridComponent& grid);
// UseItem.CFG into the check row and the chart; without a file that fits,
// every series is shown and the row says so too.
void RestoreSeriesVisibility(const SettingsFiles& settings, GridComponent& grid, ChartComponent& chart);
// The series colours and the shown series the main window starts with, from
// the settings alone, onto chart (for a chart without a window).
void ApplySavedSeriesLook(const SettingsFiles& settings, ChartComponent& chart);

}  // namespace qx770
