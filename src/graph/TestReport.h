#pragma once
// The test report: one PDF that tells how a chamber test went over a stretch
// of a log. Page 1: the log, its first and last time stamp and record count,
// the tolerances, the verdict line and the chart as it prints. Then the
// statistics of the stretch and the steps of each loop with PASS or FAIL and
// the reason. Landscape, A4 or Letter by the locale; text never under 8 pt;
// every page carries the log name and its number ("Page 2 of 3").
//
// Steps are numbered per loop in time order, soaks and ramps only (see
// data/StepVerdict.h); the tables and the verdict line use the same numbers.
#include <QLocale>
#include <QPageSize>
#include <QString>
#include <cstddef>
#include <functional>
#include <memory>

#include "data/StepAnalysis.h"
#include "data/TrendDataSet.h"

class QWidget;

namespace qx770 {

class ChartComponent;

struct TestReportRequest {
  QString logName;  // the log's file name, printed on every page
  std::shared_ptr<const TrendDataSet> data;
  std::size_t first = 0, last = 0;  // the records reported, inclusive, first <= last < data->Count()
  StepTolerances tolerances;
  // The chart whose look the report's chart takes: its font, series
  // colours, shown series, 3D, line width, border, background colours,
  // title and whether the tolerance band shows (drawn with the report's
  // tolerances). The program's defaults when none.
  const ChartComponent* look = nullptr;
  QLocale locale;  // picks the paper (PaperForLocale)
};


// Writes the report to path in one step: a part file beside it is renamed
// over path once complete, so a failure leaves an older file whole. False
// with the reason in error.
bool WriteTestReport(const QString& path, const TestReportRequest& request, QString* error = nullptr);

// The report's name beside a print's PDF: "<log name>-report.pdf" for
// "<log name>.pdf", in the same folder.
QString ReportPdfPath(const QString& printPdfPath);

// What a window adds to a report it saves.
struct TestReportJob {
  QString proposedPdfPath;  // "<log name>-report.pdf" in the data folder
  QString shownLog;         // the log shown: never replaced by a report
  // Tells the user where the report went ("Test report saved as ...").
  std::function<void(const QString&)> report;
};

// "Test Report...": a Save dialog proposes the job's PDF, adds ".pdf" when
// missing, asks before replacing a file and refuses the shown log; the report
// is written there and the job reports it. A failure is shown in a message;
// a cancel does nothing.
void SaveTestReport(QWidget* parent, const TestReportRequest& request, const TestReportJob& job);

}  // namespace qx770
