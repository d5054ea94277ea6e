// The read-out under the mouse on a ten-million-record data set, drawn at the
// main chart's size of 1001 x 545 pixels: one mouse move over the plot, until
// the cursor and the read-out box are painted (offscreen, the whole layer
// with the plot's buffer under it). Every move lands on another record, as a
// mouse moving across the whole view does.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QWindow>
#include <memory>

#include <qcustomplot.h>

#include "bench_app.h"
#include "components/chart/ChartComponent.h"
#include "components/chart/ChartReadout.h"
#include "support/SampleData.h"

namespace {

using qx770::ChartComponent;

constexpr std::size_t kRecords = 10'000'000;

// Counts the paints of the read-out layer.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    paints += event->type() == QEvent::Paint;
    return false;
  }
};

ChartComponent& Chart(bool threeD) {
  static std::unique_ptr<ChartComponent> charts[2];
  std::unique_ptr<ChartComponent>& chart = charts[threeD];
  if (chart) return *chart;
  qx770::bench::EnsureApplication();
  static const std::shared_ptr<const qx770::TrendDataSet> set = qx770::test::MakeNoisyTrend(kRecords);
  chart = std::make_unique<ChartComponent>();
  for (int s = 3; s < qx770::kSeriesCount; ++s) chart->SetSeriesAxis(s, 1);
  chart->SetChart3D(threeD);
  chart->SetZoom(true);
  chart->resize(1001, 545);
  chart->show();
  qx770::ChartDataArray array;
  array.AddDataSet(set);
  chart->LoadChartData(array);
  QElapsedTimer waited;
  waited.start();
  while (!(chart->windowHandle() && chart->windowHandle()->isExposed()) && waited.elapsed() < 5000)
    QApplication::processEvents();
  static_cast<QCustomPlot*>(chart->PlotWidget())->replot(QCustomPlot::rpImmediateRefresh);
  QApplication::processEvents();
  qx770::bench::AtTeardown([&chart] { chart.reset(); });
  return *chart;
}

void BM_ReadoutMouseMove10M(benchmark::State& state) {
  ChartComponent& chart = Chart(state.range(0) != 0);
  auto* plot = static_cast<QCustomPlot*>(chart.PlotWidget());
  auto* readout = chart.findChild<qx770::ChartReadout*>();
  PaintCounter counter;
  readout->installEventFilter(&counter);
  const QRect area = plot->axisRect()->rect();
  int x = area.left();
  for (auto _ : state) {
    x = x + 7 > area.right() ? area.left() : x + 7;
    const QPointF at(x, area.center().y());
    QMouseEvent move(QEvent::MouseMove, at, plot->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    const int before = counter.paints;
    QApplication::sendEvent(plot, &move);
    // The paint the move asked for, done on the spot (offscreen the update
    // request does not come through on its own). The whole layer is
    // repainted, with the plot's buffer under it: more than the strips a
    // move dirties, so the time is an upper bound.
    readout->repaint();
    if (counter.paints == before) return state.SkipWithError("the read-out was not painted");
  }
  readout->removeEventFilter(&counter);
  if (!readout->Cursor()) state.SkipWithError("no read-out shown");
}
BENCHMARK(BM_ReadoutMouseMove10M)->ArgName("3d")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with markers A and B set far apart: the box also shows B−A from
// the set's time line, built on the first move (before the timing) and
// asked on every move after.
void BM_ReadoutMouseMoveWithMarkers10M(benchmark::State& state) {
  ChartComponent& chart = Chart(false);
  auto* plot = static_cast<QCustomPlot*>(chart.PlotWidget());
  auto* readout = chart.findChild<qx770::ChartReadout*>();
  readout->SetMarker(qx770::ChartReadout::MarkerA, 100);
  readout->SetMarker(qx770::ChartReadout::MarkerB, kRecords - 100);
  const QRect area = plot->axisRect()->rect();
  const auto move = [&](int x) {
    const QPointF at(x, area.center().y());
    QMouseEvent event(QEvent::MouseMove, at, plot->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(plot, &event);
    readout->repaint();
  };
  move(area.center().x());  // the time line is built here
  int x = area.left();
  for (auto _ : state) {
    x = x + 7 > area.right() ? area.left() : x + 7;
    move(x);
  }
  if (!readout->Lines().join(' ').contains(QStringLiteral("B\u2212A"))) state.SkipWithError("no B−A shown");
  readout->ClearMarkers();
}
BENCHMARK(BM_ReadoutMouseMoveWithMarkers10M)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
