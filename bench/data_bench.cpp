// Log reading: a whole 1,000,000-line file read and parsed, the parse alone on
// one and two threads, and the number rule on typical fields.
//
// The log is made once by qx770_loggen (built beside this program) in the
// temporary folder. ReadLogFile reports the peak resident memory of the process
// during the read ("peak_rss_MB") next to the resident memory before it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bench_app.h"
#include "data/LogReader.h"
#include "data/ParseLeadingNumber.h"
#include "data/Statistics.h"
#include "data/TimeLine.h"
#include "support/SampleData.h"

namespace {

constexpr long kLogLines = 1000000;

// The benchmark log, made on first use; empty when it cannot be made.
const std::string& LogPath() {
  static const std::string path = qx770::test::GeneratedLogPath(kLogLines);
  return path;
}

const std::string& LogBytes() {
  static const std::string bytes = [] {
    std::string out;
    std::ifstream in(LogPath(), std::ios::binary);
    if (in) out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return out;
  }();
  return bytes;
}

void BM_ReadLogFile(benchmark::State& state) {
  if (LogPath().empty()) return state.SkipWithError("qx770_loggen could not make the log");
  double before = 0, peak = 0;
  std::size_t records = 0;
  for (auto _ : state) {
    state.PauseTiming();
    before = qx770::bench::ResidentMegabytes("VmRSS:");
    qx770::bench::ResetPeakRss();
    state.ResumeTiming();
    qx770::TrendDataSet set;
    const qx770::LogReadResult r = qx770::ReadLogFile(LogPath(), set);
    records = r.records;
    state.PauseTiming();
    peak = qx770::bench::ResidentMegabytes("VmHWM:");
    state.ResumeTiming();
  }
  state.counters["records"] = static_cast<double>(records);
  state.counters["rss_before_MB"] = before;
  state.counters["peak_rss_MB"] = peak;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(std::filesystem::file_size(LogPath())));
}
BENCHMARK(BM_ReadLogFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ParseLogBuffer(benchmark::State& state) {
  const std::string& bytes = LogBytes();
  if (bytes.empty()) return state.SkipWithError("qx770_loggen could not make the log");
  const auto threads = static_cast<unsigned>(state.range(0));
  for (auto _ : state) {
    qx770::TrendDataSet set;
    benchmark::DoNotOptimize(qx770::ParseLogBuffer(bytes, set, threads).records);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_ParseLogBuffer)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ParseLeadingNumber(benchmark::State& state) {
  static const std::string_view fields[] = {"25.0", "-40.0", "24.8", "100.0", "0.0", "58.9",
                                            "37.5", "-4.5", "1.5E3", " 12.5", "85.0C", ""};
  for (auto _ : state) {
    for (std::string_view f : fields) benchmark::DoNotOptimize(ParseLeadingNumber(f));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(std::size(fields)));
}
BENCHMARK(BM_ParseLeadingNumber);

}  // namespace

// "Statistics..." over every record of a 10,000,000-record log: six series'
// moments and both loops' tolerance figures (the dialog's whole work).
void BM_Statistics10M(benchmark::State& state) {
  static const qx770::TrendDataSet data = [] {
    qx770::TrendDataSet d;
    constexpr std::size_t n = 10000000;
    for (int s = 0; s < qx770::kSeriesCount; ++s) d.Series(s).resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      const double t = double(i % 86400);
      d.TempSv[i] = i % 20000 < 10000 ? 85 : -40;
      d.TempPv[i] = d.TempSv[i] + 3 * std::sin(t / 300);
      d.TempMv[i] = 50 + 40 * std::sin(t / 700);
      d.HumiSv[i] = 85;
      d.HumiPv[i] = 85 + 6 * std::cos(t / 500);
      d.HumiMv[i] = 30 + 20 * std::cos(t / 900);
    }
    d.Labels.reserve(n, n);
    for (std::size_t i = 0; i < n; ++i) d.Labels.push_back("");
    return d;
  }();
  for (auto _ : state)
    benchmark::DoNotOptimize(qx770::ComputeViewStats(data, 0, data.Count() - 1, {2.0, 5.0}));
}
BENCHMARK(BM_Statistics10M)->Unit(benchmark::kMillisecond)->UseRealTime();

// A followed log's append of 100 records to the time line of a
// 10,000,000-record set (cut back to its size between appends, outside the timing).
void BM_TimeLineAppend100To10M(benchmark::State& state) {
  constexpr std::size_t n = 10'000'000;
  static const std::shared_ptr<qx770::TrendDataSet> set = qx770::test::MakeNoisyTrend(n + 100);
  static const qx770::TrendDataSet tail = set->Slice(n, n + 99);
  set->Truncate(n);
  qx770::TimeLine line(*set);
  for (auto _ : state) {
    state.PauseTiming();
    set->Append(tail);
    state.ResumeTiming();
    line.Extend(*set, n);
    state.PauseTiming();
    set->Truncate(n);
    line.Extend(*set, n);
    state.ResumeTiming();
  }
  if (line.Count() != n) state.SkipWithError("the time line did not follow the set");
}
BENCHMARK(BM_TimeLineAppend100To10M)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Building that time line anew, for comparison.
void BM_TimeLineBuild10M(benchmark::State& state) {
  static const std::shared_ptr<qx770::TrendDataSet> set = qx770::test::MakeNoisyTrend(10'000'000);
  for (auto _ : state) benchmark::DoNotOptimize(qx770::TimeLine(*set));
}
BENCHMARK(BM_TimeLineBuild10M)->Unit(benchmark::kMillisecond)->UseRealTime();
