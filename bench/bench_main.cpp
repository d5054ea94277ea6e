// main() of qx770_bench: the benchmarks, then the end of what they made.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench_app.h"

namespace qx770::bench {
namespace {

// Null until EnsureApplication fills it; handed out by reference so that TearDown can delete the
// application before main() returns.
std::unique_ptr<QApplication>& Application() {
  static std::unique_ptr<QApplication> app;
  return app;
}
std::vector<std::function<void()>>& Steps() {
  static std::vector<std::function<void()>> steps;
  return steps;
}

void TearDown() {
  while (!Steps().empty()) {
    // Taken off the list before it runs, so a step may itself call AtTeardown: the loop then runs
    // the new step next.
    const std::function<void()> step = std::move(Steps().back());
    Steps().pop_back();
    step();
  }
  Application().reset();
}

}  // namespace

void EnsureApplication() {
  if (Application()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // QApplication keeps references to argc and argv, so these must outlive this call.
  static int argc = 1;
  static char name[] = "qx770_bench";
  static char* argv[] = {name, nullptr};
  Application() = std::make_unique<QApplication>(argc, argv);
}

void AtTeardown(std::function<void()> step) { Steps().push_back(std::move(step)); }

double ResidentMegabytes(const char* key) {
  std::ifstream status("/proc/self/status");
  for (std::string word; status >> word;) {
    // Whole words are compared, so the key needs its colon; a key not found gives 0.
    if (word == key) {
      double kb = 0;
      status >> kb;
      // The kernel reports kB: 2048 becomes 2.0.
      return kb / 1024.0;
    }
  }
  return 0;
}

// Writing 5 sets the peak (VmHWM) back to the current resident size.
void ResetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace qx770::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  qx770::bench::TearDown();
  return 0;
}
