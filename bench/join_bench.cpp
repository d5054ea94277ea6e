// Joining logs against reading one: 10,000,000 records as one log, and the
// same records as ten logs of 1,000,000 joined (ReadJoinedLogs), side by
// side in one run. The ten logs are the one log cut at line ends, so both
// give the same set. Each reports its records, the peak resident memory of
// the process during the load ("peak_rss_MB") and what that peak adds per
// record ("bytes_per_record", the peak less the memory before the load).
//
// The logs are made once by qx770_loggen (built beside this program) in the
// temporary folder and kept for later runs.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench_app.h"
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

}  // namespace
