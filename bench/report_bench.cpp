// The test report of logs made by qx770_loggen, of 1,000,000 and 10,000,000
// records:
// - BM_TestReport/<records>: the log read once; per iteration the whole
//   report is written (step analysis, statistics, the chart's levels and
//   layout, the choice of the steps that fit, the PDF through its part file
//   and the steps' .tsv beside it when not all fit). Reported with its page
//   count ("pages").
// - BM_ReportCommand1M: the command line's work, "--report OUT.pdf LOG.DAT"
//   without starting a process: the log read, then the report.
// Both in wall-clock time.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <memory>

#include "app/ReportCommand.h"
#include "bench_app.h"
#include "data/LogReader.h"
#include "graph/TestReport.h"
#include "support/SampleData.h"

namespace {

constexpr long kLines = 1000000;

QString LogPath(long lines = kLines) { return QString::fromStdString(qx770::test::GeneratedLogPath(lines)); }

QString OutPath() { return QDir::temp().filePath(QStringLiteral("qx770_bench_report.pdf")); }

int PdfPages(const QString& pdf) {
  QProcess info;
  info.start(QStringLiteral("pdfinfo"), {pdf});
  info.waitForFinished(30000);
  return QRegularExpression(QStringLiteral(R"(Pages:\s+(\d+))"))
      .match(QString::fromUtf8(info.readAllStandardOutput()))
      .captured(1)
      .toInt();
}

void BM_TestReport(benchmark::State& state) {
  qx770::bench::EnsureApplication();
  const QString log = LogPath(long(state.range(0)));
  if (log.isEmpty()) {
    state.SkipWithError("qx770_loggen could not make the benchmark log");
    return;
  }
  auto data = std::make_shared<qx770::TrendDataSet>();
  if (!qx770::ReadLogFile(QFileInfo(log).filesystemFilePath(), *data).ok || data->Empty()) {
    state.SkipWithError("the benchmark log could not be read");
    return;
  }
  const qx770::TestReportRequest request{
      qx770::MakeReportSubject({{QFileInfo(log).fileName()}, 0}, data, 0, data->Count() - 1, {}, {}, {}), nullptr,
      QLocale::c()};
  for (auto _ : state) {
    QString error;
    if (!qx770::WriteTestReport(OutPath(), request, &error)) state.SkipWithError(qPrintable(error));
  }
  state.counters["records"] = double(data->Count());
  state.counters["pages"] = PdfPages(OutPath());
  QFile::remove(OutPath());
  QFile::remove(qx770::ReportStepsTsvPath(OutPath()));
}
BENCHMARK(BM_TestReport)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ReportCommand1M(benchmark::State& state) {
  qx770::bench::EnsureApplication();
  const QString log = LogPath();
  if (log.isEmpty()) {
    state.SkipWithError("qx770_loggen could not make the benchmark log");
    return;
  }
  const QString settings = QDir::temp().filePath(QStringLiteral("qx770_bench_report_settings"));
  QDir().mkpath(settings);
  qx770::ReportCommand command;
  command.output = OutPath();
  command.logs = {log};
  for (auto _ : state) {
    QString error;
    if (!qx770::RunReportCommand(command, settings, &error))
      state.SkipWithError(qPrintable(error));
  }
  QFile::remove(OutPath());
  QFile::remove(qx770::ReportStepsTsvPath(OutPath()));
}
BENCHMARK(BM_ReportCommand1M)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
