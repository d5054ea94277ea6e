// Following a shown log: the time from 1,000 records appended to the file to
// the chart painted with them, through the main window as the
// user runs it, on a generated log of 1,000,000 and of 10,000,000 records.
// The file is a copy of the generated log, grown by each iteration; it goes
// when the benchmark ends. The first append after a load is left out of the
// timed loop and shown as first_append_ms (the loaded arrays and levels
// leave room for an eighth more records, so it should cost what any other
// does); read_extend_ms and replot_ms split the timed step into reading and
// extending, and the replot painted. Should the appends outgrow that room,
// one step copies the set: max_ms shows the slowest step, median_ms a usual one.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <vector>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <memory>

#include <qcustomplot.h>

#include "app/frmQX770_GraphView.h"
#include "bench_app.h"
#include "components/chart/ChartComponent.h"
#include "data/mdlQX770_Common.h"
#include "support/SampleData.h"

namespace {

constexpr int kAppended = 1000;

void AppendRecords(const std::string& path, int& next) {
  std::string text;
  for (int i = 0; i < kAppended; ++i) text += qx770::test::LogLine(next++) + "\r\n";
  std::ofstream(path, std::ios::binary | std::ios::app).write(text.data(), std::streamsize(text.size()));
}

// One follow step: read (beside the event loop, waited for until the chart
// holds `records`), append, and the replot painted. Adds the time of the
// reading and extending part and of the replot to the two sums. While the
// step waits for the read, the event loop also runs the replots queued by
// earlier steps, which the painting below stands for: their time is left out.
double FollowOnce(qx770::frmQX770_GraphView& window, int records, double& followMs, double& replotMs) {
  auto* plot = static_cast<QCustomPlot*>(window.Chart()->PlotWidget());
  QElapsedTimer clock, replotClock;
  double queuedMs = 0;
  const QMetaObject::Connection before =
      QObject::connect(plot, &QCustomPlot::beforeReplot, [&] { replotClock.start(); });
  const QMetaObject::Connection after = QObject::connect(
      plot, &QCustomPlot::afterReplot, [&] { queuedMs += double(replotClock.nsecsElapsed()) / 1e6; });
  clock.start();
  window.FollowShownLog();
  while (window.Chart()->PointCount() < records) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QObject::disconnect(before);
  QObject::disconnect(after);
  const double followed = double(clock.nsecsElapsed()) / 1e6 - queuedMs;
  const double replotStart = double(clock.nsecsElapsed()) / 1e6;
  plot->replot(QCustomPlot::rpImmediateRefresh);
  const double replotted = double(clock.nsecsElapsed()) / 1e6 - replotStart;
  followMs += followed;
  replotMs += replotted;
  return followed + replotted;
}

void BM_FollowAppend1000(benchmark::State& state) {
  qx770::bench::EnsureApplication();
  const long records = state.range(0);
  const std::string generated = qx770::test::GeneratedLogPath(records);
  QTemporaryDir exeDir, dataDir;
  if (generated.empty() || !exeDir.isValid() || !dataDir.isValid()) {
    state.SkipWithError("no generated log");
    return;
  }
  const std::string log = dataDir.filePath("FOLLOW.DAT").toStdString();
  std::filesystem::copy_file(generated, log);
  {
    std::ofstream(exeDir.filePath("Folder.CFG").toStdString(), std::ios::binary) << dataDir.path().toStdString() << "\r\n";
    auto window = std::make_unique<qx770::frmQX770_GraphView>(exeDir.path());
    window->show();
    if (!window->OpenPath(QString::fromStdString(log)) || window->Chart()->PointCount() != records) {
      state.SkipWithError("the log was not shown");
      return;
    }
    QApplication::processEvents();
    int next = int(records);
    AppendRecords(log, next);
    double followMs = 0, replotMs = 0;
    const double first = FollowOnce(*window, next, followMs, replotMs);
    followMs = replotMs = 0;
    std::vector<double> steps;
    for (auto _ : state) {
      state.PauseTiming();
      AppendRecords(log, next);
      state.ResumeTiming();
      steps.push_back(FollowOnce(*window, next, followMs, replotMs));
    }
    std::sort(steps.begin(), steps.end());
    state.counters["median_ms"] = steps[steps.size() / 2];
    state.counters["max_ms"] = steps.back();
    state.counters["first_append_ms"] = first;
    state.counters["read_extend_ms"] = followMs / double(state.iterations());
    state.counters["replot_ms"] = replotMs / double(state.iterations());
    if (window->Chart()->PointCount() != next) state.SkipWithError("records were lost");
    window->hide();
  }
  mdlQX770_Common::ReplaceTrendData(nullptr);  // the memory goes before the next size
}
BENCHMARK(BM_FollowAppend1000)
    ->ArgName("records")
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->Iterations(50)
    ->Unit(benchmark::kMillisecond);

}  // namespace
