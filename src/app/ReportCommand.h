#pragma once
// The command line's report: "QX770_GView --report OUT.pdf LOG.DAT..." writes
// the test report of the whole log without a window; several logs are
// reported on joined, as "Join" plots them. The tolerances are those
// kept in Tolerance.CFG unless --tolerance T,H (°C, %) or --rate-tolerance P
// (% of the programmed rate) give others, and --loops temperature|humidity|
// both the loops the verdict takes (a loop left out is listed as such and
// never judged); the report's fields are those kept
// in ReportFields.CFG with what --field NAME=VALUE gives instead; the chart
// takes the series colours and the shown series the main window starts with.
// Notes: the notes file beside each log (its path + ".notes", RUN1.DAT.notes;
// none there is no note) and each --notes FILE (repeatable, in the order
// given; a file named twice is read once) are read; their excused stretches
// are left out of the figures and the verdict, and the report lists the notes
// (data/LogNotes.h, graph/TestReport.h).
// A report written prints its verdict line (the PDF's headline) on stdout.
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace qx770 {

struct ReportCommand {
  QString output;  // the PDF, written under exactly this name
  QStringList logs;                      // one log, or several to join
  std::optional<QString> tolerance;      // --tolerance as given
  std::optional<QString> rateTolerance;  // --rate-tolerance as given
  std::optional<QString> loops;          // --loops as given
  QStringList fields;                    // --field NAME=VALUE, each as given, in order
  bool allSteps = false;                 // --all-steps
  QStringList notes;                     // --notes FILE, each as given, in order
};

// A tolerance as typed (ParseTolerance: digits with "." for decimals, at most
// three, from 0 to 1000). Nothing for anything else (a sign, a comma, an
// exponent, spaces, an empty text).
std::optional<double> ParseToleranceText(const QString& text);
// "T,H": two such tolerances, temperature then humidity.
std::optional<std::array<double, 2>> ParseBandTolerances(const QString& text);

// Writes the report; false with one line for the user in error (a missing or
// unreadable log, a log without records, a bad tolerance or --loops, a --field without
// a name and "=", a --notes file that is missing, a notes file that cannot be
// read or has lines that are not notes (named by number), an output that
// cannot be written). Of several logs, every one must read: a report that
// left one out would pass a test on part of its records. exeDir: where the settings files are looked for.
// verdict, when given, gets the report's verdict line (printed on the command line).
bool RunReportCommand(const ReportCommand& command, const QString& exeDir, QString* error, QString* verdict = nullptr);

}  // namespace qx770
