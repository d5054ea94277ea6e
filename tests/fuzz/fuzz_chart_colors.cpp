// Fuzz target: the ChartColor.CFG reader, LoadChartColors, on the real colour
// row and chart (offscreen). After any file the chart holds, for every
// column, the colour of its cell passed through SplitColor and back, and the
// result is true exactly when every line has a ",".
#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "graph/ChartSetup.h"
#include "app/SeriesColorSettings.h"
#include "components/chart/ChartComponent.h"
#include "components/grid/GridComponent.h"
#include "data/LogReader.h"

namespace {

// Made once and never destroyed: the toolkit's own globals may be gone by
// the time static objects are torn down at exit.
struct Widgets {
  QApplication* app = nullptr;
  qx770::GridComponent* grid = nullptr;
  qx770::ChartComponent* chart = nullptr;
  QString path;
};

Widgets& W() {
  static Widgets* w = new Widgets;
  return *w;
}

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "ChartColor.CFG reader: %s\n", what);
  std::abort();
}

// Every column back to a known colour in both the row and the chart.
void Reset(qx770::GridComponent& grid, qx770::ChartComponent& chart) {
  grid.SetRow(1);
  chart.OpenData(3, 6, 1);
  for (int c = 1; c <= 6; ++c) {
    grid.SetCol(c);
    grid.SetBackColor(0x102030 * c);
    chart.SetSeriesColor(c - 1, 0x102030 * c);
  }
  chart.CloseData(3);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  Widgets& w = W();
  w.app = new QApplication(*argc, *argv);
  w.grid = new qx770::GridComponent;
  w.grid->SetColCount(6);
  w.grid->SetRowCount(1);
  w.chart = new qx770::ChartComponent;
  w.path = QDir::tempPath() + QStringLiteral("/qx770_fuzz_ChartColor_%1.CFG").arg(QCoreApplication::applicationPid());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Widgets& w = W();
  {
    QFile file(w.path);
    Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write the input file");
    file.write(reinterpret_cast<const char*>(data), qint64(size));
  }
  Reset(*w.grid, *w.chart);
  const bool loaded = qx770::LoadChartColors(w.path, *w.grid, *w.chart);

  bool everyLineHasComma = true;
  qx770::ForEachLogLine(std::string_view(reinterpret_cast<const char*>(data), size),
                        [&](std::string_view line) { everyLineHasComma &= line.find(',') != line.npos; });
  Check(loaded == everyLineHasComma, "result does not match the lines");
  w.grid->SetRow(1);
  for (int c = 1; c <= 6; ++c) {
    w.grid->SetCol(c);
    const std::int32_t cell = w.grid->BackColor();
    Check(w.chart->GetSeriesColor(c - 1) == qx770::JoinColor(qx770::SplitColor(cell)), "chart and row disagree");
  }
  return 0;
}
