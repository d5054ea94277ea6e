// Following a shown log of 10,000,000 records while a run of 10,000,000 is
// compared with it: the time of one append of 1,000 records to the chart,
// as the follower hands them over (ChartComponent::GrowData: the set
// extended, its levels, the axis labels, every overlay told, the compared
// run lined up again, the axes scaled), short of painting; replot_ms is the
// replot painted after it. Both logs are sampled every second with real
// calendar times. By elapsed time both runs end together, so the compared
// records past the shown run's old end are few; at program start the
// compared program starts 1,000,000 records later than the shown one, so
// that many compared records lie before the shown run's first record and
// are placed again at each append (the mean interval changes).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include <qcustomplot.h>

#include "bench_app.h"
#include "components/chart/ChartComponent.h"
#include "components/chart/CompareOverlay.h"

namespace {

using qx770::TrendDataSet;

constexpr std::size_t kRecords = 10'000'000, kBatch = 1000, kAppends = 50;
constexpr std::size_t kProgramLead = 1'000'000;  // at program start: the compared program starts this much later
constexpr int kWidth = 1001, kHeight = 545;

// "YYYY-MM-DD HH:MM:SS" of t seconds since 1970-01-01 (civil calendar).
void StampOf(std::int64_t t, char (&text)[64]) {
  const std::int64_t days = t / 86400, s = t % 86400;
  // Days to a civil date (H. Hinnant's days_from_civil, inverted).
  const std::int64_t z = days + 719468, era = z / 146097, doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
  const std::int64_t d = doy - (153 * mp + 2) / 5 + 1, m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = yoe + era * 400 + (m <= 2);
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", (long long)y, (long long)m,
                (long long)d, (long long)(s / 3600), (long long)(s / 60 % 60), (long long)(s % 60));
}

// Records from..from+n-1 of a log sampled every second from start (seconds
// since 1970), its temperature SV stepping from 25 to 60 at record svStep;
// room is left for `room` more records.
std::shared_ptr<TrendDataSet> Records(std::int64_t start, std::size_t from, std::size_t n, std::size_t svStep,
                                      double lift, std::size_t room = 0) {
  auto set = std::make_shared<TrendDataSet>();
  for (int s = 0; s < qx770::kSeriesCount; ++s) {
    std::vector<double>& v = set->Series(s);
    v.reserve(n + room);
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t i = from + k;
      v.push_back(s == 0 ? (i < svStep ? 25.0 : 60.0)
                         : lift + 20.0 * s + 10.0 * std::sin(double(i) * 2e-4 * (s + 1)) +
                               0.2 * std::sin(double(i) * 1.3));
    }
  }
  set->Labels.reserve(n + room, (n + room) * 19);
  char text[64];
  for (std::size_t k = 0; k < n; ++k) {
    StampOf(start + std::int64_t(from + k), text);
    set->Labels.push_back(text);
  }
  return set;
}

constexpr std::int64_t kShownStart = 1'767'225'600;    // 2026-01-01 00:00:00
constexpr std::int64_t kComparedStart = 1'735'689'600;  // 2025-01-01 00:00:00
constexpr std::size_t kShownSvStep = 3600;

void BM_FollowCompared10M(benchmark::State& state) {
  qx770::bench::EnsureApplication();
  const bool atProgramStart = state.range(0) != 0;
  const std::shared_ptr<TrendDataSet> shown =
      Records(kShownStart, 0, kRecords, kShownSvStep, 0, kBatch * (kAppends + 8));
  std::vector<std::shared_ptr<TrendDataSet>> batches;
  for (std::size_t k = 0; k < kAppends + 1; ++k)
    batches.push_back(Records(kShownStart, kRecords + k * kBatch, kBatch, kShownSvStep, 0));
  {
    auto chart = std::make_unique<qx770::ChartComponent>();
    for (int s = 0; s < qx770::kSeriesCount; ++s) chart->SetSeriesLegend(s, qx770::kSeriesLegends[s]);
    for (int s = 3; s < qx770::kSeriesCount; ++s) chart->SetSeriesAxis(s, 1);
    chart->resize(kWidth, kHeight);
    chart->show();
    qx770::ChartDataArray array;
    array.AddDataSet(shown);
    chart->LoadChartData(array);
    auto run = std::make_shared<qx770::ComparedRun>();
    run->data = Records(kComparedStart, 0, kRecords, kShownSvStep + kProgramLead, 3.0);
    run->name = QStringLiteral("RUN_0312.DAT");
    qx770::SetSessionAlignMode(atProgramStart ? qx770::AlignMode::ProgramStart : qx770::AlignMode::ElapsedTime);
    chart->SetComparison(run);
    QApplication::processEvents();
    auto* plot = static_cast<QCustomPlot*>(chart->PlotWidget());
    plot->replot(QCustomPlot::rpImmediateRefresh);
    const auto Append = [&](const TrendDataSet& batch) {
      chart->GrowData([&] {
        const std::size_t first = shown->Count();
        shown->Append(batch);
        return first;
      });
    };
    Append(*batches[0]);  // the first append after the comparison: left out, as the follower's first
    const qx770::ComparedRun* compared = chart->Comparison().get();
    double replotMs = 0;
    std::size_t next = 1;
    for (auto _ : state) {
      Append(*batches[next++]);
      state.PauseTiming();
      const auto start = std::chrono::steady_clock::now();
      plot->replot(QCustomPlot::rpImmediateRefresh);
      replotMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      state.ResumeTiming();
    }
    state.counters["replot_ms"] = replotMs / double(state.iterations());
    const auto now = chart->Comparison();
    if (!now || now.get() != compared || now->alignedCount != shown->Count())
      state.SkipWithError("the comparison was lined up afresh, not extended");
    else if (now->alignment.mode != (atProgramStart ? qx770::AlignMode::ProgramStart : qx770::AlignMode::ElapsedTime))
      state.SkipWithError("not lined up as meant");
    chart->hide();
  }
  qx770::SetSessionAlignMode(qx770::AlignMode::ElapsedTime);
}
BENCHMARK(BM_FollowCompared10M)
    ->ArgName("program_start")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kAppends)
    ->Unit(benchmark::kMillisecond);

}  // namespace
