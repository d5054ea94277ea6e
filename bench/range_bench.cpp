// The windows on a million-record log: loading it in the main window, plotting
// all of it in the range window, and opening "Select Range" and scrolling to
// its last record.
#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/frmQX770_GraphView.h"
#include "components/ChartComponent.h"
#include "components/GridComponent.h"
#include "data/mdlQX770_Common.h"
#include "range/frmQX770_GraphSub.h"
#include "range/frmSelectRange.h"
#include "support/SampleData.h"

#include <QTableView>

namespace {

constexpr int kLines = 1'000'000;

QString MillionLineLog() {
  static const QString path = QString::fromStdString(qx770::test::GeneratedLogPath(kLines));
  return path;
}

// One main window with the million-line log loaded, shared by the benchmarks.
qx770::frmQX770_GraphView& LoadedMainWindow() {
  static QTemporaryDir settings;
  static std::unique_ptr<qx770::frmQX770_GraphView> window = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "qx770_bench";
    static char* argv[] = {name, nullptr};
    if (!qApp) new QApplication(argc, argv);
    qputenv("HOME", settings.path().toLocal8Bit());
    auto w = std::make_unique<qx770::frmQX770_GraphView>(settings.path());
    w->show();
    w->LoadLogFile(MillionLineLog());
    return w;
  }();
  return *window;
}

void BM_MainWindowLoad1M(benchmark::State& state) {
  qx770::frmQX770_GraphView& main = LoadedMainWindow();
  for (auto _ : state) {
    main.LoadLogFile(MillionLineLog());
    main.Chart()->repaint();
  }
}
BENCHMARK(BM_MainWindowLoad1M)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RangeWindowPlot1M(benchmark::State& state) {
  qx770::frmQX770_GraphSub sub(LoadedMainWindow().RangeLinks(), &LoadedMainWindow());
  sub.show();
  for (auto _ : state) {
    sub.PlotRange();
    sub.ChartFX1->repaint();
  }
  state.counters["points"] = static_cast<double>(sub.RangeData().Count());
}
BENCHMARK(BM_RangeWindowPlot1M)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SelectRangeOpen(benchmark::State& state) {
  qx770::frmQX770_GraphSub sub(LoadedMainWindow().RangeLinks(), &LoadedMainWindow());
  for (auto _ : state) {
    qx770::frmSelectRange dialog(&sub);
    dialog.show();
    dialog.repaint();
  }
}
BENCHMARK(BM_SelectRangeOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SelectRangeScrollToEnd(benchmark::State& state) {
  qx770::frmQX770_GraphSub sub(LoadedMainWindow().RangeLinks(), &LoadedMainWindow());
  qx770::frmSelectRange dialog(&sub);
  dialog.show();
  QTableView* view = dialog.sprdList->View();
  for (auto _ : state) {
    view->scrollToBottom();
    view->viewport()->repaint();
    state.PauseTiming();
    view->scrollToTop();
    view->viewport()->repaint();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SelectRangeScrollToEnd)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
