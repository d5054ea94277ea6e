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
//
// Notes on the logs (data/LogNotes.h): the excused stretches among them are
// left out of the tolerance figures and the verdict (data/StepAnalysis.h);
// each excused stretch in the records reported is listed under the verdict
// with its times, length and text, and every note in them stands in the
// table "Notes" (time, end, excused, text) after the statistics.
//
// When the steps repeat (data/Cycles.h), the verdict line judges cycles
// ("PASS: 30 of 30 cycles", "FAIL: 1 of 30 cycles; first: cycle 13, step 3,
// ..."), and a cycle table follows the statistics.
//
// A report stays within 20 pages unless every step is asked for
// (allSteps). When its tables do not fit, it holds the steps of the first
// and last cycle (without cycles, the first and last five steps of each
// loop) and as many failed steps, from the first, as the pages left hold.
// The cycle table stays whole when it leaves room for every failed step or
// takes at most half of the pages the shortest report leaves; else it holds
// the first and last cycle and as many failed cycles, from the first, as
// that half holds. Each run of rows left out stands as one row that counts
// them and names the .tsv (ReportStepsTsvPath) that holds every step and
// every cycle. A loop's table without steps is its title over one line
// ("Not in use, not judged"); the signature block goes on the page of the
// legend's last definition.
#include <QLocale>
#include <QPageSize>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "components/widgets/ReportFields.h"
#include "data/LogNotes.h"
#include "data/StepAnalysis.h"
#include "data/TrendDataSet.h"

class QWidget;

namespace qx770 {

class ChartComponent;

// What the logs as read say about themselves, beside their records.
struct ReportSource {
  QStringList logs;                         // every log's file name, in the set's order
  std::optional<std::size_t> skippedLines;  // lines with fewer than nine fields, when the reader counted them
};

// The notes read for the logs shown or reported: the notes file beside each
// log (its path + ".notes", when there) and the others given, each file once.
struct NotesRead {
  std::vector<LogNote> notes;  // every note of the files read, in their order
  QStringList from;            // the file names read
  // The first file that could not be read or holds lines that are no note,
  // in a sentence for the user; its notes are not taken. Empty when none.
  QString problem;
};
NotesRead ReadNotesFor(const QStringList& logPaths, const QStringList& others = {});

// What a report covers: one description, whether the window or the command
// line asks for the report, printed on page 1 and named on every page.
struct ReportSubject {
  ReportSource source;
  std::shared_ptr<const TrendDataSet> data;
  std::size_t first = 0, last = 0;  // the records reported, inclusive, first <= last < data->Count()
  StepTolerances tolerances;
  // The whole set's steps for these tolerances, when worked out before
  // (WholeStepsCache); worked out for the report otherwise.
  std::shared_ptr<const WholeSteps> steps;
  bool followed = false;  // the log is followed: its last step is in progress
  QString tolerancesFrom;  // where they came from: "Tolerance.CFG", "--tolerance 1.5,3", ...
  ReportFields fields;
  QString version;     // the program's
  QDateTime written;   // when the report was made, local time
  // What the step analysis says besides the steps, one "Label:\tvalue" line
  // each (clock changes, loops not in use, gaps inside a step, excused
  // stretches): printed with the subject. Empty until the analysis gives them.
  QStringList analysisNotes;
  // The notes on the logs, whatever their times (those in the records
  // reported are printed, their excused stretches judged by), and the
  // files they were read from ("RUN1.DAT.notes"), named in the subject.
  std::vector<LogNote> notes;
  QStringList notesFrom;

  // "A.DAT, B.DAT": every log, as the title and the pages' feet name it.
  QString Name() const { return source.logs.join(QStringLiteral(", ")); }
};

// A subject with the program's version and the time now.
ReportSubject MakeReportSubject(ReportSource source, std::shared_ptr<const TrendDataSet> data, std::size_t first,
                                std::size_t last, const StepTolerances& tolerances, QString tolerancesFrom,
                                ReportFields fields);

struct TestReportRequest {
  ReportSubject subject;
  // The chart whose look the report's chart takes: its font, series
  // colours, shown series, 3D, line width, border, background colours,
  // title and whether the tolerance band shows (drawn with the report's
  // tolerances). The program's defaults when none.
  const ChartComponent* look = nullptr;
  QLocale locale;         // picks the paper (PaperForLocale)
  bool allSteps = false;  // every step in the PDF, however many pages they take
};


// Writes the report to path in one step: a part file beside it is renamed
// over path once complete, so a failure leaves an older file whole. False
// with the reason in error.
// headline, when given, gets the report's verdict line.
bool WriteTestReport(const QString& path, const TestReportRequest& request, QString* error = nullptr,
                     QString* headline = nullptr);

// Where a report too long for every step puts them all: "<report
// name>-steps.tsv" beside the PDF: UTF-8, per loop its title line, the
// step table's header and rows, tab-separated; a blank line between loops;
// with cycles, a blank line and the whole cycle table the same way (title
// line "Cycles", header, a row a cycle).
QString ReportStepsTsvPath(const QString& reportPdfPath);

// The report's name beside a print's PDF: "<log name>-report.pdf" for
// "<log name>.pdf", in the same folder.
QString ReportPdfPath(const QString& printPdfPath);

// What a window adds to a report it saves.
struct TestReportJob {
  QString proposedPdfPath;  // "<log name>-report.pdf" in the data folder
  QString shownLog;         // the log shown: never replaced by a report
  // Tells the user where the report went ("Test report saved as ...").
  std::function<void(const QString&)> report;
  ReportSource source;  // the logs the chart's records come from
};

// "Test Report...": a Save dialog proposes the job's PDF, adds ".pdf" when
// missing, asks before replacing a file and refuses the shown log; the report
// is written there and the job reports it. A failure is shown in a message;
// a cancel does nothing.
void SaveTestReport(QWidget* parent, const TestReportRequest& request, const TestReportJob& job);

}  // namespace qx770
