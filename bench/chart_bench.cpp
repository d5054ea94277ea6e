// Chart hand-over and replot times on a million-record data set built in
// memory, drawn at the main chart's size of 1001 x 545 pixels. The values
// look like a soak test logged every second: daily sine cycles with a little
// sample-to-sample ripple, and a manipulated value ramping over the run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

#include <qcustomplot.h>

#include "bench_app.h"
#include "components/chart/ChartComponent.h"
#include "components/chart/CompareOverlay.h"
#include "support/SampleData.h"

namespace {

using qx770::ChartComponent;
using qx770::ChartDataArray;
using qx770::TrendDataSet;

constexpr std::size_t kRecords = 1'000'000;
constexpr int kWidth = 1001, kHeight = 545;

std::shared_ptr<const TrendDataSet> MillionRecords() {
  static const std::shared_ptr<const TrendDataSet> set = qx770::test::MakeNoisyTrend(kRecords);
  return set;
}

ChartDataArray MillionArray() {
  ChartDataArray array;
  array.AddDataSet(MillionRecords());
  return array;
}

// A chart laid out as the windows lay it out, shown offscreen at 1001 x 545.
std::unique_ptr<ChartComponent> MakeChart(bool threeD, const ChartDataArray& array = MillionArray()) {
  qx770::bench::EnsureApplication();
  auto chart = std::make_unique<ChartComponent>();
  for (int s = 0; s < qx770::kSeriesCount; ++s) chart->SetSeriesLegend(s, qx770::kSeriesLegends[s]);
  for (int s = 3; s < qx770::kSeriesCount; ++s) chart->SetSeriesAxis(s, 1);
  chart->SetTitle(0, QStringLiteral("TEMP.(°C)"));
  chart->SetTitle(1, QStringLiteral("HUMI."));
  chart->SetTitle(3, QStringLiteral("TIME"));
  chart->SetChart3D(threeD);
  chart->SetZoom(true);
  chart->resize(kWidth, kHeight);
  chart->show();
  chart->LoadChartData(array);
  QApplication::processEvents();
  return chart;
}

QCustomPlot* PlotOf(ChartComponent& chart) { return static_cast<QCustomPlot*>(chart.PlotWidget()); }

void BM_ChartLoad1M(benchmark::State& state) {
  auto chart = MakeChart(false);
  const ChartDataArray array = MillionArray();
  for (auto _ : state) chart->LoadChartData(array);
}
BENCHMARK(BM_ChartLoad1M)->Unit(benchmark::kMillisecond);

void BM_ChartReplotFull(benchmark::State& state) {
  auto chart = MakeChart(state.range(0) != 0);
  for (auto _ : state) PlotOf(*chart)->replot(QCustomPlot::rpImmediateRefresh);
}
BENCHMARK(BM_ChartReplotFull)->ArgName("3d")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ChartRenderToImage(benchmark::State& state) {
  auto chart = MakeChart(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(chart->RenderToImage(kWidth, kHeight));
}
BENCHMARK(BM_ChartRenderToImage)->ArgName("3d")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A second run of a million records compared with the shown one: the same
// shapes a few degrees and percent higher, so twelve lines are drawn, the
// compared six dashed. Every compared record lies in view.
void BM_ChartReplotCompared(benchmark::State& state) {
  static const std::shared_ptr<const TrendDataSet> compared = [] {
    std::shared_ptr<TrendDataSet> set = qx770::test::MakeNoisyTrend(kRecords);
    for (int s = 0; s < qx770::kSeriesCount; ++s)
      for (double& v : set->Series(s)) v += 3.0;
    return set;
  }();
  auto chart = MakeChart(state.range(0) != 0);
  auto run = std::make_shared<qx770::ComparedRun>();
  run->data = compared;
  run->name = QStringLiteral("RUN_0312.DAT");
  chart->SetComparison(run);
  QApplication::processEvents();
  for (auto _ : state) PlotOf(*chart)->replot(QCustomPlot::rpImmediateRefresh);
}
BENCHMARK(BM_ChartReplotCompared)->ArgName("3d")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Lining a million-record run up with a million-record run by elapsed time,
// as a comparison starts, and again with the compared run's times kept, as
// each append to a followed shown log does.
void BM_AlignMillionRuns(benchmark::State& state) {
  const std::shared_ptr<const TrendDataSet> shown = MillionRecords();
  static const std::shared_ptr<const TrendDataSet> compared = qx770::test::MakeNoisyTrend(kRecords);
  const bool kept = state.range(0) != 0;
  const auto times = qx770::ElapsedSeconds(*compared, false);
  for (auto _ : state)
    benchmark::DoNotOptimize(kept ? qx770::AlignRuns(*shown, *compared, times, qx770::AlignMode::ElapsedTime)
                                  : qx770::AlignRuns(*shown, *compared, qx770::AlignMode::ElapsedTime));
}
BENCHMARK(BM_AlignMillionRuns)->ArgName("times_kept")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A tenth of the data in view.
void BM_ChartReplotZoomed(benchmark::State& state) {
  auto chart = MakeChart(state.range(0) != 0);
  chart->SetXRange(450'000, 550'000);
  for (auto _ : state) PlotOf(*chart)->replot(QCustomPlot::rpImmediateRefresh);
}
BENCHMARK(BM_ChartReplotZoomed)->ArgName("3d")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The zoomed view dragged along: every replot shows a new stretch.
void BM_ChartReplotPanned(benchmark::State& state) {
  auto chart = MakeChart(state.range(0) != 0);
  double lower = 0;
  for (auto _ : state) {
    lower = lower + 7'919 > 900'000 ? 0 : lower + 7'919;
    chart->SetXRange(lower, lower + 100'000);
    PlotOf(*chart)->replot(QCustomPlot::rpImmediateRefresh);
  }
}
BENCHMARK(BM_ChartReplotPanned)->ArgName("3d")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The million records above with PVs that cross their tolerance every few
// records (some 270,000 stretches outside per loop): the worst case for the
// tolerance band's strip.
std::shared_ptr<const TrendDataSet> FlickeringRecords() {
  static const std::shared_ptr<const TrendDataSet> set = [] {
    auto flicker = std::make_shared<TrendDataSet>(*MillionRecords());
    for (std::size_t i = 0; i < kRecords; ++i) {
      flicker->TempPv[i] = flicker->TempSv[i] + 2.2 * std::sin(double(i) * 0.9);
      flicker->HumiPv[i] = flicker->HumiSv[i] + 5.5 * std::sin(double(i) * 1.1);
    }
    return flicker;
  }();
  return set;
}

// A full replot, painting included, with the tolerance band off and on
// (tolerances 2 °C and 5 %), on the soak-like set or the flickering one. The
// band's stretches outside are found at the first replot, before the timing.
void BM_ChartReplotBand(benchmark::State& state) {
  ChartDataArray array;
  array.AddDataSet(state.range(2) ? FlickeringRecords() : MillionRecords());
  auto chart = MakeChart(state.range(1) != 0, array);
  chart->SetBandTolerances({2.0, 5.0});
  chart->SetToleranceBand(state.range(0) != 0);
  PlotOf(*chart)->replot(QCustomPlot::rpImmediateRefresh);
  for (auto _ : state) PlotOf(*chart)->replot(QCustomPlot::rpImmediateRefresh);
}
BENCHMARK(BM_ChartReplotBand)
    ->ArgNames({"band", "3d", "flicker"})
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The same replots with the band off and on taken in turns, so that both
// meet the same load on the machine: the counters give the mean of each and
// what the band adds, in milliseconds (wall clock, painting included).
void BM_ChartReplotBandInTurns(benchmark::State& state) {
  ChartDataArray array;
  array.AddDataSet(state.range(1) ? FlickeringRecords() : MillionRecords());
  auto chart = MakeChart(state.range(0) != 0, array);
  chart->SetBandTolerances({2.0, 5.0});
  chart->SetToleranceBand(true);
  QCustomPlot* plot = PlotOf(*chart);
  plot->replot(QCustomPlot::rpImmediateRefresh);
  using Clock = std::chrono::steady_clock;
  std::array<double, 2> total{};
  for (auto _ : state)
    for (const bool on : {false, true}) {
      chart->SetToleranceBand(on);
      const Clock::time_point start = Clock::now();
      plot->replot(QCustomPlot::rpImmediateRefresh);
      total[on] += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
  const double n = double(state.iterations());
  state.counters["off_ms"] = total[0] / n;
  state.counters["on_ms"] = total[1] / n;
  state.counters["added_ms"] = (total[1] - total[0]) / n;
}
BENCHMARK(BM_ChartReplotBandInTurns)
    ->ArgNames({"3d", "flicker"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The replot after a tolerance changed: the stretches outside of both loops
// are found again over the million records.
void BM_ChartBandNewTolerance(benchmark::State& state) {
  ChartDataArray array;
  array.AddDataSet(state.range(0) ? FlickeringRecords() : MillionRecords());
  auto chart = MakeChart(false, array);
  chart->SetToleranceBand(true);
  double tolerance = 2.0;
  for (auto _ : state) {
    tolerance = tolerance == 2.0 ? 2.1 : 2.0;
    chart->SetBandTolerances({tolerance, 5.0});
    PlotOf(*chart)->replot(QCustomPlot::rpImmediateRefresh);
  }
}
BENCHMARK(BM_ChartBandNewTolerance)->ArgName("flicker")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
