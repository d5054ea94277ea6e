/*
 * Turns a parsed command line into a written test report, without showing a window.
 * RunReportCommand starts from the saved settings, lays the command's tolerances and fields over
 * them, reads the logs into one set, prepares a chart for its look, adds the notes and hands
 * everything to WriteTestReport. Each step returns false through Fail at the first problem, with
 * one message for the user, and the steps after it do not run. The cheap checks of the options
 * come before the logs are read.
 */
#include "app/ReportCommand.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include "app/LogLoading.h"
#include "app/SeriesColorSettings.h"
#include "components/chart/ChartComponent.h"
#include "components/widgets/Dialogs.h"
#include "components/widgets/WindowParts.h"
#include "graph/ChartSetup.h"
#include "graph/Settings.h"
#include "graph/ViewSettings.h"
#include "graph/TestReport.h"
#include "data/ToleranceText.h"

namespace qx770 {

namespace {
// Returns false so that a caller can set the message and leave in one statement; error may be
// null.
bool Fail(QString* error, const QString& why) {
  if (error) *error = why;
  return false;
}

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

// The kept tolerances with what the command line gives instead.
bool TolerancesFor(const ReportCommand& command, StepTolerances& tolerances, QString* error) {
  // Each option replaces its own part of tolerances and leaves the rest as kept. On a bad option
  // the parts already replaced stay so, which is harmless because the caller gives up on false.
  if (command.tolerance) {
    const auto band = ParseBandTolerances(*command.tolerance);
    if (!band)
      return Fail(error,
                  QStringLiteral("Bad --tolerance \"%1\": give the temperature and humidity tolerances as "
                                 "T,H, two numbers from 0 to %2 with \".\" for decimals, at most %3 of them "
                                 "(for example 2,5 or 1.5,3).")
                      .arg(*command.tolerance)
                      .arg(kMaxTolerance)
                      .arg(kToleranceDecimals));
    tolerances.band = *band;
  }
  if (command.rateTolerance) {
    const auto rate = ParseToleranceText(*command.rateTolerance);
    if (!rate)
      return Fail(error, QStringLiteral("Bad --rate-tolerance \"%1\": give a percentage from 0 to %2 with \".\" "
                                        "for decimals, at most %3 of them (for example 10).")
                             .arg(*command.rateTolerance)
                             .arg(kMaxTolerance)
                             .arg(kToleranceDecimals));
    tolerances.ratePercent = *rate;
  }
  if (command.loops) {
    const auto judged = ParseJudgedLoops(command.loops->toStdString());
    // A text that parses but selects neither loop is refused too, since the verdict would have
    // nothing to judge.
    if (!judged || *judged == std::array<bool, 2>{false, false})
      return Fail(error, QStringLiteral("Bad --loops \"%1\": give temperature, humidity or both.").arg(*command.loops));
    tolerances.judged = *judged;
  }
  return true;
}

// Where the tolerances came from, as the report names it.
QString TolerancesFrom(const ReportCommand& command) {
  QStringList given;
  if (command.tolerance) given << QStringLiteral("--tolerance ") + *command.tolerance;
  if (command.rateTolerance) given << QStringLiteral("--rate-tolerance ") + *command.rateTolerance;
  if (command.loops) given << QStringLiteral("--loops ") + *command.loops;
  if (given.isEmpty()) return QStringLiteral("Tolerance.CFG");
  // With --tolerance 2,5 alone the text is "--tolerance 2,5, the rest from Tolerance.CFG"; with
  // all three options given nothing comes from the file, and it is not named.
  if (!command.tolerance || !command.rateTolerance || !command.loops)
    given << QStringLiteral("the rest from Tolerance.CFG");
  return given.join(QStringLiteral(", "));
}

// The kept fields with what --field gives instead.
bool FieldsFor(const ReportCommand& command, ReportFields& fields, QString* error) {
  for (const QString& given : command.fields) {
    // The first "=" divides name from value, so "Note=a=b" sets Note to "a=b". A value may be
    // empty, a name may not: eq is -1 without "=" and 0 when the text starts with it, and a name
    // of spaces is refused as well.
    const qsizetype eq = given.indexOf(QLatin1Char('='));
    if (eq <= 0 || given.left(eq).trimmed().isEmpty())
      return Fail(error, QStringLiteral("Bad --field \"%1\": give it as NAME=VALUE (for example Operator=J. Kim).")
                             .arg(given));
    fields.Set(given.left(eq), given.mid(eq + 1));
  }
  return true;
}

// The look the main window's chart starts with.
void SetUpLook(ChartComponent& look, const ViewSettings& settings) {
  SetupSeries(look);
  look.SetBackColor(ButtonFaceColor());
  look.SetPanelBackColor(0xFFFFFF);
  look.SetChart3D(true);
  look.SetToleranceBand(settings.ToleranceBand());
  // The saved colours and shown series go on last, over what SetupSeries set up.
  ApplySavedSeriesLook(settings.Files(), look);
}
}  // namespace

std::optional<double> ParseToleranceText(const QString& text) { return ParseTolerance(text.toStdString()); }

std::optional<std::array<double, 2>> ParseBandTolerances(const QString& text) {
  const QStringList parts = text.split(QLatin1Char(','));
  // The comma separates the two values and cannot be a decimal sign: "2,5" is 2 for temperature
  // and 5 for humidity, while "1,5,3" splits into three parts and is refused.
  if (parts.size() != 2) return std::nullopt;
  const auto t = ParseToleranceText(parts[0]), h = ParseToleranceText(parts[1]);
  if (!t || !h) return std::nullopt;
  return std::array<double, 2>{*t, *h};
}

namespace {
// The records to report on: one log read, or several joined; their name for
// the report ("A.DAT, B.DAT" when joined).
bool ReadReported(const ReportCommand& command, std::shared_ptr<TrendDataSet>& data, ReportSource& source,
                  QStringList& paths, QString* error) {
  // Every path is checked before any log is read. The output is compared with each of them because
  // writing the report over a log would destroy the records it reports on.
  for (const QString& path : command.logs) {
    if (!QFileInfo::exists(path))
      return Fail(error, QStringLiteral("Cannot read the log %1: there is no such file.").arg(Native(path)));
    if (SameFile(command.output, path))
      return Fail(error,
                  QStringLiteral("Cannot write the report %1: it is the log itself.").arg(Native(command.output)));
  }
  if (command.logs.size() == 1) {
    const LogLoad load = ReadLog(command.logs.constFirst());
    if (!load.result.ok)
      return Fail(error, QStringLiteral("Cannot read the log %1: %2.")
                             .arg(Native(command.logs.constFirst()), QString::fromLocal8Bit(load.result.error)));
    data = load.data;
    source = {{QFileInfo(command.logs.constFirst()).fileName()}, load.result.skipped};
    paths = command.logs;
  } else {
    const JoinLoad join = ReadJoined(command.logs);
    // A join can succeed with some logs left out, but here a single one left out refuses the whole
    // report; the first of them is named.
    if (!join.result.leftOut.empty()) {
      const JoinedLog& left = join.result.leftOut.front();
      return Fail(error, QStringLiteral("Cannot read the log %1: %2.")
                             .arg(Native(QString::fromStdU16String(left.path.u16string())),
                                  QString::fromLocal8Bit(left.result.error)));
    }
    data = join.data;
    source.logs.clear();
    // The names and paths follow the order of the joined set, not that of the command line, and
    // the notes are later looked up by these same paths.
    paths = join.JoinedPaths();
    for (const QString& path : paths) source.logs << QFileInfo(path).fileName();
    source.skippedLines = join.result.skipped;
  }
  // RunReportCommand relies on this test: it takes data->Count() - 1 as the last record, which
  // needs at least one.
  if (!data || data->Empty())
    return Fail(error,
                command.logs.size() == 1
                    ? QStringLiteral("The log %1 holds no complete record.").arg(Native(command.logs.constFirst()))
                    : QStringLiteral("The logs hold no complete record."));
  return true;
}

// The notes beside each log (when there) and those of each --notes file;
// any file that cannot be read or holds a line that is no note refuses.
bool ReadNotes(const ReportCommand& command, const QStringList& logs, ReportSubject& subject, QString* error) {
  // logs are the paths actually read, whose neighbouring notes files are looked for, and
  // command.notes are the files named outright. Subject is changed only after all of them were
  // read without a problem.
  NotesRead read = ReadNotesFor(logs, command.notes);
  if (!read.problem.isEmpty()) return Fail(error, read.problem);
  subject.notes = std::move(read.notes);
  subject.notesFrom = read.from;
  return true;
}
}  // namespace

bool RunReportCommand(const ReportCommand& command, const QString& exeDir, QString* error, QString* verdict) {
  const ViewSettings settings{SettingsFiles(exeDir)};  // read as the windows read them
  StepTolerances tolerances = settings.Tolerances();
  if (!TolerancesFor(command, tolerances, error)) return false;
  ReportFields fields = settings.Fields();
  if (!FieldsFor(command, fields, error)) return false;
  std::shared_ptr<TrendDataSet> data;
  ReportSource source;
  QStringList paths;
  if (!ReadReported(command, data, source, paths, error)) return false;
  // The window is never shown. It owns look as its child, so the chart lives until this function
  // returns and must not be deleted separately; request merely borrows the pointer.
  QWidget window;  // the main window's font, which its chart takes
  window.setFont(CaptionFont());
  auto* look = new ChartComponent(&window);
  SetUpLook(*look, settings);
  // The range is inclusive and covers the whole set: 500 records give 0 to 499. Source and fields
  // are moved from here and must not be used below, which is why paths is kept apart for the
  // notes.
  ReportSubject subject = MakeReportSubject(std::move(source), data, 0, data->Count() - 1, tolerances,
                                            TolerancesFrom(command), std::move(fields));
  if (!ReadNotes(command, paths, subject, error)) return false;
  const TestReportRequest request{std::move(subject), look, QLocale(), command.allSteps};
  QString why;
  // The writer's reason goes into why first, so that it can be wrapped in a message naming the
  // output file; verdict is passed straight through.
  if (!WriteTestReport(command.output, request, &why, verdict))
    return Fail(error, QStringLiteral("Cannot write the report %1: %2.").arg(Native(command.output), why));
  return true;
}

}  // namespace qx770
