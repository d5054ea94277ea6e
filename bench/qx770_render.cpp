// qx770_render LOG.DAT OUT.png [WIDTH HEIGHT]: what the viewer does when a
// log is clicked, without the window: read the log into the data set, hand it
// to a chart laid out as the main window's (legends, both axes, default
// colours, 3D as the window starts), and draw that chart offscreen at the
// main chart's size of 1001 x 545 pixels, or at WIDTH x HEIGHT.
#include <QApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>

#include "graph/ChartSetup.h"
#include "app/LogLoading.h"
#include "components/chart/ChartComponent.h"

int main(int argc, char** argv) {
  const int width = argc == 5 ? std::atoi(argv[3]) : 1001, height = argc == 5 ? std::atoi(argv[4]) : 545;
  if ((argc != 3 && argc != 5) || width <= 0 || height <= 0) {
    std::fprintf(stderr, "usage: %s LOG.DAT OUT.png [WIDTH HEIGHT]\n", argv[0]);
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  qx770::ChartComponent chart;
  chart.resize(width, height);
  chart.SetChart3D(true);
  qx770::SetupSeries(chart);
  qx770::ClearChart(chart);
  chart.SetZoom(true);

  const qx770::LogLoad load = qx770::ReadLog(QString::fromLocal8Bit(argv[1]));
  if (!load.result.ok) {
    std::fprintf(stderr, "%s: %s\n", argv[1], load.result.error.c_str());
    return 1;
  }
  qx770::ShowLoadedLog(load, chart);
  if (!chart.RenderToImage(width, height).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("samples %zu skipped %zu\n", load.result.records, load.result.skipped);
  return 0;
}
