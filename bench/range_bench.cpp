// The windows on a million-record log: loading it in the main window, plotting
// all of it in the range window, and opening "Select Range" and scrolling to
// its last record; and opening the range window on ten million records, with
// the memory that takes. Each timing runs until the user sees the result: the
// windows are shown (offscreen) and the event loop runs until the chart has
// replotted and the widget has been painted.
#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <qcustomplot.h>

#include "app/frmQX770_GraphView.h"
#include "bench_app.h"
#include "components/chart/ChartComponent.h"
#include "components/grid/GridComponent.h"
#include "data/mdlQX770_Common.h"
#include "range/frmQX770_GraphSub.h"
#include "range/frmSelectRange.h"
#include "support/SampleData.h"

namespace {

constexpr int kLines = 1'000'000;
constexpr int kBigLines = 10'000'000;
constexpr int kTimeoutMs = 60'000;

QString MillionLineLog() {
  static const QString path = QString::fromStdString(qx770::test::GeneratedLogPath(kLines));
  return path;
}

// Waits, running the event loop, for the next paint of a widget; with a
// chart, for its first paint after the chart's (queued) replot. Arm() before
// the step that is to be seen, Wait() after it.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(QWidget* painted, qx770::ChartComponent* chart = nullptr)
      : painted_(painted), replotted_(chart == nullptr) {
    painted_->installEventFilter(this);
    if (chart)
      connect(static_cast<QCustomPlot*>(chart->PlotWidget()), &QCustomPlot::afterReplot, this,
              [this] { replotted_ = true; });
    watchReplot_ = chart != nullptr;
  }
  void Arm() {
    seen_ = false;
    replotted_ = !watchReplot_;
  }
  // False when nothing was painted within a minute. A chart's plot is
  // repainted on the spot once it has replotted, unless the event loop
  // painted it first (its own update does not always come through
  // offscreen).
  bool Wait() {
    QElapsedTimer clock;
    clock.start();
    while (!seen_ && !(watchReplot_ && replotted_) && clock.elapsed() < kTimeoutMs)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!seen_ && replotted_) painted_->repaint();
    return seen_;
  }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (object == painted_ && event->type() == QEvent::Paint && replotted_) seen_ = true;
    return false;
  }

 private:
  QWidget* painted_;
  bool watchReplot_ = false, replotted_ = true, seen_ = false;
};

// One main window with the million-line log loaded, shown, shared by the
// benchmarks; it goes at the end of main(), before the application.
struct Shared {
  QTemporaryDir settings;
  std::unique_ptr<qx770::frmQX770_GraphView> window;
  QString log;
};
Shared* shared = nullptr;

// The main window with log loaded; a log other than the one loaded before
// replaces it.
qx770::frmQX770_GraphView& MainWindowWith(const QString& log) {
  if (!shared) {
    qx770::bench::EnsureApplication();
    shared = new Shared;
    qx770::bench::AtTeardown([] {
      delete shared;
      shared = nullptr;
    });
    qputenv("HOME", shared->settings.path().toLocal8Bit());
    shared->window = std::make_unique<qx770::frmQX770_GraphView>(shared->settings.path());
    shared->window->show();
  }
  if (shared->log != log) {
    PaintWatch watch(shared->window->Chart()->PlotWidget(), shared->window->Chart());
    shared->window->LoadLogFile(log);
    watch.Wait();
    shared->log = log;
  }
  return *shared->window;
}

qx770::frmQX770_GraphView& LoadedMainWindow() { return MainWindowWith(MillionLineLog()); }

void BM_MainWindowLoad1M(benchmark::State& state) {
  qx770::frmQX770_GraphView& main = LoadedMainWindow();
  PaintWatch watch(main.Chart()->PlotWidget(), main.Chart());
  for (auto _ : state) {
    watch.Arm();
    main.LoadLogFile(MillionLineLog());
    if (!watch.Wait()) state.SkipWithError("the chart was not painted");
  }
}
BENCHMARK(BM_MainWindowLoad1M)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RangeWindowPlot1M(benchmark::State& state) {
  qx770::frmQX770_GraphSub sub(LoadedMainWindow().RangeLinks(), &LoadedMainWindow());
  PaintWatch watch(sub.ChartFX1->PlotWidget(), sub.ChartFX1);
  sub.show();
  watch.Wait();
  for (auto _ : state) {
    watch.Arm();
    sub.PlotRange();
    if (!watch.Wait()) state.SkipWithError("the chart was not painted");
  }
  state.counters["points"] = static_cast<double>(sub.ChartFX1->PointCount());
}
BENCHMARK(BM_RangeWindowPlot1M)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the click on "Range Graph" (the window is made) until its chart has
// been painted with the whole log; "extra_MB" is the resident memory the open
// window adds, "peak_extra_MB" the most it took on the way.
void BM_RangeWindowOpen10M(benchmark::State& state) {
  const QString log = QString::fromStdString(qx770::test::GeneratedLogPath(kBigLines));
  if (log.isEmpty()) return state.SkipWithError("qx770_loggen could not make the log");
  qx770::frmQX770_GraphView& main = MainWindowWith(log);
  double extra = 0, peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const double before = qx770::bench::ResidentMegabytes("VmRSS:");
    qx770::bench::ResetPeakRss();
    state.ResumeTiming();
    auto sub = std::make_unique<qx770::frmQX770_GraphSub>(main.RangeLinks(), &main);
    PaintWatch watch(sub->ChartFX1->PlotWidget(), sub->ChartFX1);
    bool plotted = false;
    // After the window's own handler: the paint to wait for follows its plot.
    QObject::connect(&sub->tmrRefresh, &QTimer::timeout, [&] {
      watch.Arm();
      plotted = true;
    });
    sub->show();
    QElapsedTimer clock;
    clock.start();
    while (!plotted && clock.elapsed() < kTimeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!watch.Wait()) state.SkipWithError("the chart was not painted");
    state.PauseTiming();
    extra = std::max(extra, qx770::bench::ResidentMegabytes("VmRSS:") - before);
    peak = std::max(peak, qx770::bench::ResidentMegabytes("VmHWM:") - before);
    if (sub->ChartFX1->PointCount() != kBigLines) state.SkipWithError("the chart does not show every record");
    sub.reset();
    state.ResumeTiming();
  }
  state.counters["extra_MB"] = extra;
  state.counters["peak_extra_MB"] = peak;
}
BENCHMARK(BM_RangeWindowOpen10M)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SelectRangeOpen(benchmark::State& state) {
  qx770::frmQX770_GraphSub sub(LoadedMainWindow().RangeLinks(), &LoadedMainWindow());
  PaintWatch shown(sub.ChartFX1->PlotWidget(), sub.ChartFX1);
  sub.show();
  shown.Wait();
  for (auto _ : state) {
    qx770::frmSelectRange dialog(&sub);
    PaintWatch watch(dialog.sprdList->View()->viewport());
    dialog.show();
    if (!watch.Wait()) state.SkipWithError("the list was not painted");
  }
}
BENCHMARK(BM_SelectRangeOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SelectRangeScrollToEnd(benchmark::State& state) {
  qx770::frmQX770_GraphSub sub(LoadedMainWindow().RangeLinks(), &LoadedMainWindow());
  PaintWatch shown(sub.ChartFX1->PlotWidget(), sub.ChartFX1);
  sub.show();
  shown.Wait();
  qx770::frmSelectRange dialog(&sub);
  QTableView* view = dialog.sprdList->View();
  PaintWatch watch(view->viewport());
  dialog.show();
  watch.Wait();
  for (auto _ : state) {
    watch.Arm();
    view->scrollToBottom();
    if (!watch.Wait()) state.SkipWithError("the list was not painted");
    state.PauseTiming();
    watch.Arm();
    view->scrollToTop();
    watch.Wait();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SelectRangeScrollToEnd)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
