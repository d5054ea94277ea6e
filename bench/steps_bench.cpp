// The step analysis over 10,000,000 records (15 s apart, about 4.8 years):
// both loops split into soaks, ramps and jumps and every step judged.
//
// Temperature repeats a day's program: soak 25.0, ramp to 85.0 at 1 °C/min,
// soak, ramp down to -40.0 at 2 °C/min, soak, jump back to 25.0. Humidity
// climbs and falls in slow 0.1 steps between soaks, with jumps. PV follows
// SV with a lag and noise.
//
// Record 0 has no time stamp; the steps are found on the whole set's times
// (records 1..), whatever range asks (BM_StepAnalysis10M: the whole set).
// BM_StepsOfAZoom10M: "Steps..." opened again on a zoom of a day, the
// whole set's steps kept (WholeStepsCache): only the selecting is timed.
// BM_StepsAndCycles10M adds finding the cycles (the day's program repeats
// 1,736 times) and their verdict to the first: what "Steps..." and the
// report work out.
#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

#include "data/Cycles.h"
#include "data/StepAnalysis.h"

namespace {

constexpr std::size_t kRecords = 10000000;

// SV of a cycle of 5,760 records (a day), in tenths, at record r of it.
int TemperatureTenths(std::size_t r) {
  if (r < 480) return 250;                                 // 2 h soak
  if (r < 720) return 250 + int((r - 480) * 25 / 10);      // 1 °C/min to 85.0
  if (r < 2400) return 850;                                // 7 h soak
  if (r < 2650) return 850 - int((r - 2400) * 5);          // 2 °C/min to -40.0
  return r < 5000 ? -400 : 250;                            // soak, then a jump to 25.0 and a soak
}
int HumidityTenths(std::size_t r) {
  if (r < 1000) return 500;
  if (r < 1000 + 8 * 300) return 500 + int((r - 1000) / 8);  // 0.1 every 2 minutes to 80.0
  if (r < 4000) return 800;
  if (r < 4000 + 6 * 200) return 800 - int((r - 4000) / 6);  // 0.1 every 1.5 minutes to 60.0
  return r < 5500 ? 600 : 950;
}

const qx770::TrendDataSet& Data() {
  static const qx770::TrendDataSet data = [] {
    qx770::TrendDataSet d;
    for (int s = 0; s < qx770::kSeriesCount; ++s) d.Series(s).resize(kRecords);
    d.Labels.reserve(kRecords, kRecords * 20);
    const std::time_t start = 1767225600;  // 2026-01-01 00:00:00
    for (std::size_t i = 0; i < kRecords; ++i) {
      const std::size_t r = i % 5760;
      const double noise = 0.3 * std::sin(double(i) / 7.0);
      d.TempSv[i] = TemperatureTenths(r) / 10.0;
      d.TempPv[i] = std::round((TemperatureTenths(r > 8 ? r - 8 : r) / 10.0 + noise) * 10) / 10;
      d.TempMv[i] = 50;
      d.HumiSv[i] = HumidityTenths(r) / 10.0;
      d.HumiPv[i] = std::round((HumidityTenths(r > 4 ? r - 4 : r) / 10.0 - noise) * 10) / 10;
      d.HumiMv[i] = 30;
      if (i == 0) {
        d.Labels.push_back("");
        continue;
      }
      const std::time_t t = start + std::time_t(i) * 15;
      std::tm tm{};
      gmtime_r(&t, &tm);
      char text[32];
      std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
      d.Labels.push_back(text);
    }
    d.Decimals = {1, 1, 1, 1, 1, 1};
    return d;
  }();
  return data;
}

void Run(benchmark::State& state, std::size_t first) {
  const qx770::TrendDataSet& data = Data();
  std::size_t steps = 0;
  for (auto _ : state) {
    const qx770::StepAnalysis a = qx770::AnalyseSteps(data, first, data.Count() - 1, {});
    steps = a.loops[0].size() + a.loops[1].size();
    benchmark::DoNotOptimize(a);
  }
  state.counters["steps"] = double(steps);
}

void BM_StepAnalysis10M(benchmark::State& state) { Run(state, 1); }

void BM_StepsAndCycles10M(benchmark::State& state) {
  const qx770::TrendDataSet& data = Data();
  std::size_t cycles = 0;
  for (auto _ : state) {
    const qx770::StepAnalysis a = qx770::AnalyseSteps(data, 1, data.Count() - 1, {});
    const qx770::CycleAnalysis c = qx770::FindCycles(a, {1, 1});
    const qx770::CycleVerdict v = qx770::JudgeCycles(a, c);
    cycles = c.cycles.size();
    benchmark::DoNotOptimize(v);
  }
  state.counters["cycles"] = double(cycles);
}
BENCHMARK(BM_StepsAndCycles10M)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StepAnalysis10M)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StepsOfAZoom10M(benchmark::State& state) {
  const std::shared_ptr<const qx770::TrendDataSet> data(&Data(), [](const qx770::TrendDataSet*) {});
  qx770::WholeStepsCache cache;
  cache.Of(data, {});
  const std::size_t first = data->Count() / 2, last = first + 5760;
  std::size_t steps = 0;
  for (auto _ : state) {
    const qx770::StepAnalysis a = qx770::SelectSteps(*cache.Of(data, {}), *data, first, last);
    steps = a.loops[0].size() + a.loops[1].size();
    benchmark::DoNotOptimize(a);
  }
  state.counters["steps"] = double(steps);
}
BENCHMARK(BM_StepsOfAZoom10M)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
