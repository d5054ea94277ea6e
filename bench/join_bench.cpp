// Joining logs against reading one: 10,000,000 records as one log, and the
// same records as ten logs of 1,000,000 joined (ReadJoinedLogs), side by
// side in one run. The ten logs are the one log cut at line ends, so both
// give the same set. Each reports its records, the peak resident memory of
// the process during the load ("peak_rss_MB") and what that peak adds per
// record ("bytes_per_record", the peak less the memory before the load).
//
// The chart's replot of a joined set of a million records: ten logs with a
// gap before each but the first (the lines break nine times), against the
// same records as one log, flat and in 3D.
//
// The logs are made once by qx770_loggen (built beside this program) in the
// temporary folder and kept for later runs.
#include <benchmark/benchmark.h>

#include <qcustomplot.h>
#include <QApplication>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench_app.h"
#include "components/chart/ChartComponent.h"
#include "data/LogJoin.h"
#include "data/LogReader.h"
#include "support/SampleData.h"

namespace {

constexpr long kRecords = 10'000'000;
constexpr int kPieces = 10;

const std::string& WholeLog() {
  static const std::string path = qx770::test::GeneratedLogPath(kRecords);
  return path;
}

// The whole log cut into kPieces logs of equal line counts; empty when it
// cannot be made.
const std::vector<std::filesystem::path>& PieceLogs() {
  static const std::vector<std::filesystem::path> pieces = [] {
    namespace fs = std::filesystem;
    std::vector<fs::path> paths;
    if (WholeLog().empty()) return paths;
    for (int k = 0; k < kPieces; ++k)
      paths.push_back(fs::temp_directory_path() /
                      ("qx770_bench_" + std::to_string(kRecords) + "_" + std::to_string(k) + ".DAT"));
    std::error_code ec;
    if (fs::exists(paths.back(), ec)) return paths;
    std::ifstream in(WholeLog(), std::ios::binary);
    std::string line;
    for (int k = 0; k < kPieces; ++k) {
      std::ofstream out(paths[std::size_t(k)], std::ios::binary);
      for (long i = 0; i < kRecords / kPieces && std::getline(in, line); ++i) out << line << '\n';
    }
    return paths;
  }();
  return pieces;
}

// Arg 1: the one log; arg 10: the ten logs joined.
void BM_LoadTenMillionRecords(benchmark::State& state) {
  const bool join = state.range(0) > 1;
  if (WholeLog().empty() || PieceLogs().empty()) return state.SkipWithError("qx770_loggen could not make the logs");
  double before = 0, peak = 0;
  std::size_t records = 0;
  for (auto _ : state) {
    state.PauseTiming();
    before = qx770::bench::ResidentMegabytes("VmRSS:");
    qx770::bench::ResetPeakRss();
    state.ResumeTiming();
    qx770::TrendDataSet set;
    records = join ? qx770::ReadJoinedLogs(PieceLogs(), set).records : qx770::ReadLogFile(WholeLog(), set).records;
    state.PauseTiming();
    peak = qx770::bench::ResidentMegabytes("VmHWM:");
    state.ResumeTiming();
  }
  state.counters["records"] = static_cast<double>(records);
  state.counters["peak_rss_MB"] = peak;
  state.counters["bytes_per_record"] = records ? (peak - before) * 1024 * 1024 / static_cast<double>(records) : 0;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(std::filesystem::file_size(WholeLog())));
}
BENCHMARK(BM_LoadTenMillionRecords)->ArgName("logs")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arg 0: 0 one log, 9 the same records as ten logs with nine gaps; arg 1: 3D.
void BM_ChartReplotJoinedMillion(benchmark::State& state) {
  constexpr std::size_t kChartRecords = 1'000'000;
  static const std::shared_ptr<const qx770::TrendDataSet> plain = qx770::test::MakeNoisyTrend(kChartRecords);
  static const std::shared_ptr<const qx770::TrendDataSet> joined = [] {
    auto set = std::make_shared<qx770::TrendDataSet>(*plain);
    for (std::size_t k = 0; k < 10; ++k) {
      set->Parts.push_back({"PART" + std::to_string(k) + ".DAT", k * kChartRecords / 10});
      if (k > 0) set->Gaps.push_back(k * kChartRecords / 10);
    }
    return set;
  }();
  qx770::bench::EnsureApplication();
  qx770::ChartComponent chart;
  chart.SetChart3D(state.range(1) != 0);
  chart.resize(1001, 545);
  chart.show();
  qx770::ChartDataArray array;
  array.AddDataSet(state.range(0) > 0 ? joined : plain);
  chart.LoadChartData(array);
  QApplication::processEvents();
  auto* plot = static_cast<QCustomPlot*>(chart.PlotWidget());
  for (auto _ : state) plot->replot(QCustomPlot::rpImmediateRefresh);
}
BENCHMARK(BM_ChartReplotJoinedMillion)
    ->ArgNames({"gaps", "3d"})
    ->ArgsProduct({{0, 9}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
