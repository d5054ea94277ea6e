#include "app/SeriesColorSettings.h"

#include <optional>
#include <string>

#include "graph/ChartSetup.h"
#include "graph/Settings.h"
#include "components/AtomicFile.h"
#include "components/chart/ChartCodes.h"
#include "components/chart/ChartComponent.h"
#include "components/grid/GridComponent.h"
#include "data/LogReader.h"
#include "data/ParseLeadingNumber.h"
#include "data/Rounding.h"

namespace qx770 {
namespace {

// Applies one line; false when the line has no ",".
bool ApplyColorLine(std::string_view line, GridComponent& grid, ChartComponent& chart) {
  const std::size_t comma = line.find(',');
  if (comma == std::string_view::npos) return false;
  std::string_view rest = line.substr(comma + 1);
  rest = rest.substr(0, rest.find(','));
  const std::int64_t column = RoundHalfEven(ParseLeadingNumber(line.substr(0, comma)));
  const std::int64_t colour = RoundHalfEven(ParseLeadingNumber(rest));
  if (column < 1 || column > 6 || colour < 0 || colour > INT32_MAX) return true;
  grid.SetCol(static_cast<double>(column));
  grid.SetBackColor(static_cast<double>(colour));
  chart.SetSeriesColor(static_cast<int>(column) - 1, JoinColor(SplitColor(grid.BackColor())));
  return true;
}

}  // namespace

bool LoadChartColors(const QString& path, GridComponent& grid, ChartComponent& chart) {
  QByteArray bytes;
  if (!ReadWholeFile(path, bytes, kMaxSettingsFileBytes)) return false;
  grid.SetRow(1);
  chart.OpenData(kColourBlock, kSeriesCount, 1);
  bool ok = true;
  ForEachLogLine(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), [&](std::string_view line) {
    if (ok) ok = ApplyColorLine(line, grid, chart);
  });
  chart.CloseData(kColourBlock);
  return ok;
}

bool SaveChartColors(const QString& path, GridComponent& grid) {
  std::string text;
  grid.SetRow(1);
  for (int col = 1; col <= 6; ++col) {
    grid.SetCol(col);
    text += std::to_string(col) + "," + std::to_string(grid.BackColor()) + "\r\n";
  }
  return AtomicWriteFile(path, QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

void ShowSeriesColors(GridComponent& grid, const ChartComponent& chart) {
  grid.SetRow(1);
  for (int col = 1; col <= 6; ++col) {
    grid.SetCol(col);
    grid.SetBackColor(chart.GetSeriesColor(col - 1));
  }
}

}  // namespace qx770
