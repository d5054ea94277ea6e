// Workbook export of a 1,000,000-line log, the opener a no-op: the whole
// write (read, cells, compression) per iteration. Reported next to the time:
// the growth of the process's peak resident memory during the export
// ("rss_growth_MB") and the longest stretch without a progress report, the
// end of the compression included ("max_progress_gap_s").
//
// The log is made once by qx770_loggen (built beside this program) in the
// temporary folder, the same file the log-reading benchmark uses.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_app.h"
#include "output/ExcelExport.h"
#include "support/SampleData.h"

namespace {

constexpr long kExportLines = 1000000;

const std::string& ExportLogPath() {
  static const std::string path = qx770::test::GeneratedLogPath(kExportLines);
  return path;
}

// Resident set figures from /proc/self/status, in kB.
long StatusKb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(key) + ":";
  while (std::getline(status, line))
    if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size());
  return 0;
}

void BM_ExportMillionLines(benchmark::State& state) {
  const QString log = QString::fromStdString(ExportLogPath());
  if (log.isEmpty()) {
    state.SkipWithError("qx770_loggen could not make the benchmark log");
    return;
  }
  using Clock = std::chrono::steady_clock;
  double maxGap = 0;
  long growthKb = 0;
  std::int64_t lines = 0;
  for (auto _ : state) {
    qx770::bench::ResetPeakRss();
    const long before = StatusKb("VmRSS");
    Clock::time_point last = Clock::now();
    const auto progress = [&](int) {
      const Clock::time_point now = Clock::now();
      maxGap = std::max(maxGap, std::chrono::duration<double>(now - last).count());
      last = now;
    };
    const qx770::ExportResult r = qx770::ExportToExcel(log, progress);
    maxGap = std::max(maxGap, std::chrono::duration<double>(Clock::now() - last).count());
    growthKb = std::max(growthKb, StatusKb("VmHWM") - before);
    lines = r.linesWritten;
    state.PauseTiming();
    if (r.xlsxPath.isEmpty()) state.SkipWithError(r.message.toStdString().c_str());
    QFile::remove(r.xlsxPath);
    state.ResumeTiming();
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["rss_growth_MB"] = growthKb / 1024.0;
  state.counters["max_progress_gap_s"] = maxGap;
}
BENCHMARK(BM_ExportMillionLines)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
