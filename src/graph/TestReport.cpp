#include "graph/TestReport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "components/AtomicFile.h"
#include "components/TextDecoding.h"
#include "components/chart/ChartCodes.h"
#include "components/chart/ChartComponent.h"
#include "components/chart/NotesOverlay.h"
#include "components/widgets/Dialogs.h"
#include "components/widgets/StatisticsDialog.h"
#include "components/widgets/StepsDialog.h"
#include "components/widgets/ToleranceDialog.h"
#include "data/Cycles.h"
#include "data/NumberFormat.h"
#include "data/Statistics.h"
#include "data/StepVerdict.h"
#include "data/ToleranceRule.h"
#include "graph/ChartSetup.h"
#include "output/PrintMargins.h"

namespace qx770 {

namespace {

// Sizes in points. Nothing is printed smaller than kSmallPt.
constexpr double kMarginMm = 12;
constexpr double kTitlePt = 16, kVerdictPt = 14, kHeadingPt = 11, kBodyPt = 10, kTablePt = 9, kSmallPt = 8;
constexpr double kMinChartMm = 90;  // the chart goes on a page of its own below this height
constexpr int kMaxPages = 20;       // a report longer than this holds only some of the steps
constexpr int kEndSteps = 5;       // the first and last steps of each loop a shortened report holds
constexpr double kCellPad = 1.5;  // points of room left and right of a cell's text
const QColor kPassColour(0x1B, 0x7A, 0x32), kFailColour(0xC6, 0x28, 0x28), kOpenColour(0x55, 0x55, 0x55);
const QColor kRule(0xA0, 0xA0, 0xA0), kHeaderFill(0xE4, 0xE4, 0xE4), kStripeFill(0xF4, 0xF4, 0xF4);

QString Text(const std::string& s) { return QString::fromStdString(s); }
QString Count(std::size_t n) { return Text(FormatCount(n)); }

// ---- What the report says -------------------------------------------------

// A table with its title; the result column's PASS and FAIL are coloured.
// A note row (a cell of its own across the table) says which rows are left out.
struct ReportTable {
  QString title;
  TextTable text;
  std::vector<Qt::Alignment> align;  // per column
  int resultColumn = -1;
  int wrapColumn = -1;               // takes what room is left, its text wrapped
  std::vector<std::size_t> noteRows;  // rows of one cell across the table, in order
  // Per row of a step table: the date its step starts on, and how many days
  // after that its last record falls (none when the stamps are no dates).
  // The printed table shows the date on a row of its own where it changes
  // (and atop each page), the start and end as times (OnDays).
  struct Dates {
    QString day;
    std::optional<long long> endAfter;
  };
  std::vector<Dates> dates;
  int startColumn = -1, endColumn = -1;
  // A step table without steps: the one line its title stands over in the
  // PDF instead of the header and rows (the .tsv's row).
  QString empty;
  bool IsNote(std::size_t row) const { return std::binary_search(noteRows.begin(), noteRows.end(), row); }
};

constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter, kRight = Qt::AlignRight | Qt::AlignVCenter;

// Records compared and records within the band, counted over a step's
// records by the one rule the analysis judges by: the share is made of
// these when it is printed, so one record outside of millions never shows
// as 100.0%.
struct WithinCount {
  std::size_t within = 0, compared = 0;
};

WithinCount CountWithin(const TrendDataSet& data, const Step& step, double band,
                        const std::vector<RecordRun>& excused) {
  const ToleranceRule rule = ToleranceRule::ForLoop(data, step.loop, band);
  const std::vector<double>& sv = data.Series(SvSeries(step.loop));
  const std::vector<double>& pv = data.Series(PvSeries(step.loop));
  WithinCount n;
  RunCursor skip(excused);
  for (std::size_t i = step.first; i <= step.last; ++i) {
    if (skip.Holds(i)) continue;
    n.compared += ToleranceRule::Comparable(sv[i], pv[i]);
    n.within += rule.Within(sv[i], pv[i]);
  }
  return n;
}

// The dialog's column headers as the report prints them: short names,
// each over its unit ("Overshoot\n(°C)"), so that no unit stands apart
// from its name or alone on a line.
QStringList ReportHeader(QStringList header) {
  for (QString& h : header)
    h.replace(QStringLiteral("Programmed rate"), QStringLiteral("Programmed"))
        .replace(QStringLiteral("Achieved rate"), QStringLiteral("Achieved"))
        .replace(QStringLiteral("Within tolerance"), QStringLiteral("Within\nband"))
        .replace(QStringLiteral("Stability ±"), QStringLiteral("Stability"))
        .replace(QStringLiteral(" ("), QStringLiteral("\n("));
  return header;
}

// A table's header as one line of text (the .tsv's).
QString HeaderLine(const QString& header) { return QString(header).replace(QLatin1Char('\n'), QLatin1Char(' ')); }

// The day a record falls on (days since 1970-01-01), when its label is a
// time stamp.
std::optional<long long> DayOf(const TrendDataSet& data, std::size_t i) {
  const std::optional<std::int64_t> t = LabelTime(data.Labels[i]);
  if (!t) return std::nullopt;
  return (*t >= 0 ? *t : *t - 86399) / 86400;
}

// A step's dates: its start's date as the label writes it ("2026-03-09"),
// and the days from it to the step's last record.
ReportTable::Dates StepDates(const TrendDataSet& data, const Step& step, const QString& start) {
  const std::optional<long long> first = DayOf(data, step.first), last = DayOf(data, step.last);
  if (!first || !last || !start.contains(QLatin1Char(' '))) return {};
  return {start.section(QLatin1Char(' '), 0, 0), *last - *first};
}

// The time of a "<date> <time>" cell.
QString TimeOf(const QString& stamp) { return stamp.section(QLatin1Char(' '), 1); }

// The table as printed: the start and the end as times, an end on a later
// day than the start with "+N d"; the dates go on rows of their own, and a
// time stamp of the Notes on the step's start day reads as a time too
// ("outside 07:40:00 for 0:06:00").
ReportTable OnDays(ReportTable table) {
  for (std::size_t r = 0; r < table.text.rows.size() && r < table.dates.size(); ++r) {
    const ReportTable::Dates& d = table.dates[r];
    if (d.day.isEmpty() || !d.endAfter) continue;
    QStringList& cells = table.text.rows[r];
    cells[table.startColumn] = TimeOf(cells[table.startColumn]);
    cells[table.endColumn] = TimeOf(cells[table.endColumn]);
    if (*d.endAfter > 0) cells[table.endColumn] += QStringLiteral(" +%1 d").arg(*d.endAfter);
    if (table.wrapColumn >= 0) cells[table.wrapColumn].replace(d.day + QLatin1Char(' '), QString());
  }
  return table;
}

// The report's words for a reason the table must keep on one line: the
// verdict line keeps the analysis' own.
QString ShortReason(QString reason) {
  return reason.replace(QStringLiteral("out of tolerance at "), QStringLiteral("outside "));
}

// One loop's steps as the "Steps" dialog shows them (numbered as the
// verdict names them), their records ("12–40", from 1) and the share within made of
// counts.
ReportTable StepTable(const StepAnalysis& analysis, Loop loop, const ReportSubject& subject) {
  const TrendDataSet& data = *subject.data;
  const std::vector<Step>& steps = analysis.loops[std::size_t(loop)];
  const TextTable shown = StepTableText(analysis, loop, data.Decimals[std::size_t(SvSeries(loop))],
                                        [&data](std::size_t i) { return DecodeText(data.Labels[i]); });
  const qsizetype end = shown.header.indexOf(QStringLiteral("End"));
  const qsizetype within = shown.header.indexOf(QStringLiteral("Within tolerance"));
  const qsizetype reason = shown.header.indexOf(QStringLiteral("Notes"));
  const qsizetype settling = shown.header.indexOf(QStringLiteral("Settling"));
  const auto withRecords = [end](QStringList cells, const QString& records) {
    cells.insert(end + 1, records);
    return cells;
  };
  ReportTable table;
  table.title = loop == Loop::Temperature ? QStringLiteral("Temperature steps") : QStringLiteral("Humidity steps");
  table.text.header = withRecords(ReportHeader(shown.header), QStringLiteral("Records"));
  for (std::size_t i = 0; i < shown.rows.size(); ++i) {
    QStringList cells = shown.rows[i];
    const Step& step = steps[i];
    if (within >= 0 && !cells[within].isEmpty()) {
      const WithinCount n = CountWithin(data, step, subject.tolerances.band[std::size_t(loop)], analysis.excused);
      cells[within] = Text(FormatShare(n.within, n.compared));
    }
    const QString records = Count(step.first + 1) + QStringLiteral("–") + Count(step.last + 1);
    if (reason >= 0) cells[reason] = ShortReason(cells[reason]);
    if (settling >= 0 && !step.settledAt && !cells[settling].isEmpty()) cells[settling] = QStringLiteral("–");
    table.dates.push_back(StepDates(data, step, cells[end - 1]));
    table.text.rows.push_back(withRecords(cells, records));
  }
  if (table.text.rows.empty()) {
    const std::size_t l = std::size_t(loop);
    table.empty = analysis.notInUse[l]  ? QStringLiteral("Not in use, not judged")
                  : analysis.leftOut[l] ? QStringLiteral("Not judged: left out by the user")
                                        : QStringLiteral("No steps");
    table.text.rows.push_back({QString(), table.empty});
  }
  table.startColumn = int(table.text.header.indexOf(QStringLiteral("Start")));
  table.endColumn = int(table.text.header.indexOf(QStringLiteral("End")));
  table.align.assign(table.text.header.size(), kRight);
  table.align[1] = table.align[2] = table.align[3] = kLeft;  // the kind, the start and the end
  table.resultColumn = int(table.text.header.indexOf(QStringLiteral("Result")));
  table.wrapColumn = int(table.text.header.indexOf(QStringLiteral("Notes")));
  if (table.resultColumn >= 0) table.align[std::size_t(table.resultColumn)] = Qt::AlignHCenter | Qt::AlignVCenter;
  if (table.wrapColumn >= 0) table.align[std::size_t(table.wrapColumn)] = kLeft;
  return table;
}

// The unit a series' figures are in, as the step tables write it: " (°C)",
// " (%RH)", " (%)" for an MV.
QString SeriesUnit(const QString& series) {
  if (series.endsWith(QStringLiteral("MV"))) return QStringLiteral(" (%)");
  return series.startsWith(QStringLiteral("HUMI")) ? QStringLiteral(" (%RH)") : QStringLiteral(" (°C)");
}

std::array<ReportTable, 2> StatisticsSection(const ReportSubject& r, const std::vector<RecordRun>& excused) {
  const TrendDataSet& data = *r.data;
  const ViewStats stats = ComputeViewStats(data, r.first, r.last, r.tolerances.band, excused);
  const std::array<TextTable, 2> text =
      StatisticsTables(stats, r.tolerances.band, [&data](std::size_t i) { return DecodeText(data.Labels[i]); });
  std::array<ReportTable, 2> tables;
  tables[0].title = QStringLiteral("Statistics of the series");
  tables[1].title = QStringLiteral("How PV held SV");
  for (std::size_t i = 0; i < tables.size(); ++i) tables[i].text = text[i];
  for (QString& h : tables[1].text.header)
    if (h == QStringLiteral("Within tolerance")) h = QStringLiteral("Within band");  // the steps' name
  for (QStringList& row : tables[0].text.rows)
    if (!row.isEmpty()) row[0] += SeriesUnit(row[0]);
  for (ReportTable& t : tables) {
    t.align.assign(t.text.header.size(), kRight);
    t.align[0] = kLeft;  // the series, the loop
  }
  tables[1].align.back() = kLeft;  // the time stamp
  return tables;
}

// Fields of the reported records that could not be read as numbers (an
// overflowing or garbled field reads as infinity or NaN).
std::size_t UnreadableFields(const TrendDataSet& data, std::size_t first, std::size_t last) {
  std::size_t n = 0;
  for (int s = 0; s < kSeriesCount; ++s)
    for (std::size_t i = first; i <= last; ++i) n += !ToleranceRule::Finite(data.Series(s)[i]);
  return n;
}

// The verdict line: a failure counts the failed steps, then names the first
// ("FAIL: 2 of 19 steps; first: step 9, temperature, not settled").
QString Headline(const StepVerdict& verdict) {
  const QString text = Text(verdict.text);
  const QString fail = QStringLiteral("FAIL: ");
  if (verdict.judged == 0 || verdict.pass || !text.startsWith(fail)) return text;
  return QStringLiteral("FAIL: %1 of %2 steps; first: %3")
      .arg(Count(verdict.judged - verdict.passed), Count(verdict.judged), text.mid(fail.size()));
}

struct ReportContent;
void AddCycles(ReportContent& c, const StepAnalysis& analysis, const ReportSubject& r);

// The subject as "Label:\tvalue" lines.
QStringList SubjectLines(const ReportSubject& r) {
  const TrendDataSet& data = *r.data;
  QStringList lines;
  lines << QStringLiteral("%1:\t%2").arg(r.source.logs.size() > 1 ? QStringLiteral("Logs") : QStringLiteral("Log"),
                                         r.Name())
        << QStringLiteral("First record:\t%1 (record %2)").arg(DecodeText(data.Labels[r.first]), Count(r.first + 1))
        << QStringLiteral("Last record:\t%1 (record %2)").arg(DecodeText(data.Labels[r.last]), Count(r.last + 1))
        << QStringLiteral("Records:\t%1").arg(Count(r.last - r.first + 1));
  QString tolerances = ToleranceSummary(r.tolerances).replace(QStringLiteral(": "), QStringLiteral(":\t"));
  if (!r.tolerancesFrom.isEmpty()) tolerances += QStringLiteral(" (%1)").arg(r.tolerancesFrom);
  lines << tolerances;
  lines << QStringLiteral("Lines skipped:\t%1")
               .arg(r.source.skippedLines ? QStringLiteral("%1 (fewer than nine fields)").arg(Count(*r.source.skippedLines))
                                          : QStringLiteral("not counted"))
        << QStringLiteral("Unreadable fields:\t%1").arg(Count(UnreadableFields(data, r.first, r.last)));
  lines << r.analysisNotes;
  lines << QStringLiteral("Written:\t%1 by QX770_GView %2")
               .arg(r.written.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), r.version);
  return lines;
}

// Each figure's definition and the pass rules, as the analysis applies them.
QStringList Legend(const StepTolerances& t) {
  const QString band = QStringLiteral("± %1 °C, ± %2 %RH").arg(Text(FormatNumber(t.band[0])), Text(FormatNumber(t.band[1])));
  return {
      QStringLiteral(
          "Steps:\tread from each loop's SV: a soak holds SV for at least a minute and three records; a ramp "
          "moves SV in one direction; a jump is a change too quick for a ramp (no verdict, no number). "
          "Steps meet at a record; soaks and ramps are numbered per loop in time order. The tables give "
          "the date on a row of its own where it changes; an end \"+1 d\" falls on the next day."),
      QStringLiteral("Within band:\trecords with |PV − SV| inside the band (%1; a reading on the edge is inside) "
                     "of the records compared; a record whose SV or PV is unreadable is not compared. The Steps and "
                     "Statistics windows call it \"Within tolerance\".")
          .arg(band),
      QStringLiteral("Settling:\tfrom a soak's start to the first record of the first run inside the band that "
                     "lasts a minute and three records. A soak PASSES when it settles and PV then stays inside to the "
                     "soak's end; else it FAILS \"not settled\" (its Settling reads \"–\"), or \"out of tolerance at\" "
                     "(in the tables \"outside\") the first record outside \"for\" the time until PV is back inside."),
      QStringLiteral("Overshoot:\tthe largest excursion of PV beyond SV on the far side from where PV came. "
                     "Stability: half of PV's max − min after settling; Std. dev.: its sample standard deviation."),
      QStringLiteral("Rates:\tprogrammed = SV's change over the time the program took (a staircase counts one tread per change of SV); achieved = least-squares slope of PV; "
                     "both per minute. A ramp PASSES when they differ by at most %1 % of the programmed rate, else "
                     "FAILS \"rate off by ...\". Max. lag: the largest |PV − SV| on the ramp.")
          .arg(Text(FormatNumber(t.ratePercent))),
      QStringLiteral("Verdict:\tPASS when every judged soak and ramp of the loops in use passed; FAIL counts the "
                     "failed ones and names the first in time. Steps are measured on the whole log, whatever the range; a step cut by the range or the log's end, "
                     "the last step of a log still followed (\"in progress\"), a soak under "
                     "a minute or three records, a loop not in use (SV 0.0, or PV never near SV with MV 0) and a "
                     "stretch in which a loop is off (\"Loop off\": SV 0.0 and MV 0) are not judged; with nothing judged the verdict reads \"No step to judge\"."),
      QStringLiteral("Excused:\tthe records of a note's stretch marked excused (the door opened as the test plan "
                     "allows) are left out of every tolerance figure and of the verdict, as a record not compared "
                     "is; the data and the chart keep them. A step all of whose records are excused is not "
                     "judged. The verdict line gives the excused stretches' count and their length added up."),
  };
}

// The cycle table as the "Steps" dialog shows it, headers over their units.
ReportTable CycleTable(const StepAnalysis& analysis, const CycleAnalysis& cycles, const ReportSubject& subject) {
  const TrendDataSet& data = *subject.data;
  ReportTable table;
  table.title = QStringLiteral("Cycles");
  table.text = CycleTableText(analysis, cycles, data.Decimals[std::size_t(SvSeries(*cycles.loop))],
                              [&data](std::size_t i) { return DecodeText(data.Labels[i]); });
  for (QString& h : table.text.header) h = ReportHeader({h}).front().replace(QStringLiteral(" within"), QStringLiteral("\nwithin"));
  for (std::size_t k = 0; k < cycles.cycles.size(); ++k)
    table.dates.push_back(StepDates(data, Step{.first = cycles.cycles[k].first, .last = cycles.cycles[k].last},
                                    table.text.rows[k][1]));
  table.startColumn = 1, table.endColumn = 2;
  table.align.assign(table.text.header.size(), kRight);
  table.align[1] = table.align[2] = kLeft;
  table.resultColumn = int(table.text.header.size()) - 2;
  table.wrapColumn = int(table.text.header.size()) - 1;
  table.align[std::size_t(table.resultColumn)] = Qt::AlignHCenter | Qt::AlignVCenter;
  table.align[std::size_t(table.wrapColumn)] = kLeft;
  return table;
}

// Everything the pages show, worked out before the first is drawn.
struct ReportContent {
  QString name;         // of the subject, on every page
  QString headline;     // the verdict line
  bool judged = false, pass = false;
  QStringList fields;   // "Label:\tvalue" lines, an empty value to fill in by hand
  QStringList summary;  // "Label:\tvalue" lines
  QStringList excused;  // "Excused:\tfrom to to, length: text" lines, under the verdict
  std::vector<ReportTable> statistics;
  ReportTable notes;    // every note in the records reported; no rows when none
  std::array<ReportTable, 2> steps;  // temperature, humidity: every step
  QStringList legend;
  // With cycles: their table, and per loop the step rows a shortened report
  // keeps besides the failed ones (those of the first and last cycle).
  std::optional<ReportTable> cycles;
  std::array<std::vector<bool>, 2> cycleEnds;
};

// The notes of the subject whose records lie in those reported, with their
// records cut to them.
std::vector<std::pair<const LogNote*, RecordRun>> NotesInRange(const ReportSubject& r) {
  std::vector<std::pair<const LogNote*, RecordRun>> in;
  for (const LogNote& note : r.notes)
    if (const std::optional<RecordRun> run = NoteRecords(note, *r.data))
      if (run->last >= r.first && run->first <= r.last)
        in.emplace_back(&note, RecordRun{std::max(run->first, r.first), std::min(run->last, r.last)});
  return in;
}

// Each excused stretch in the records reported: its records' times, the
// length the verdict counts, its text.
QStringList ExcusedLines(const ReportSubject& r, const StepAnalysis& analysis) {
  const TimeLine line(*r.data);
  QStringList lines;
  for (const auto& [note, run] : NotesInRange(r)) {
    if (!note->excused || !note->IsStretch()) continue;
    lines << QStringLiteral("Excused:\t%1 to %2, %3: %4")
                 .arg(DecodeText(r.data->Labels[run.first]), DecodeText(r.data->Labels[run.last]),
                      Text(SpanText(RunLength(line, run, analysis.timesUsable), analysis.timesUsable)),
                      Text(note->text));
  }
  return lines;
}

// Every note in the records reported, in time order as the file gives them.
ReportTable NotesTable(const ReportSubject& r) {
  ReportTable table;
  table.title = QStringLiteral("Notes");
  table.text.header = {QStringLiteral("Time"), QStringLiteral("End"), QStringLiteral("Excused"), QStringLiteral("Text")};
  for (const auto& [note, run] : NotesInRange(r))
    table.text.rows.push_back({Text(note->start), Text(note->end),
                               note->excused && note->IsStretch() ? QStringLiteral("yes") : QString(),
                               Text(note->text)});
  table.align = {kLeft, kLeft, Qt::AlignHCenter | Qt::AlignVCenter, kLeft};
  table.wrapColumn = 3;
  return table;
}

// Where the notes came from and how many fall outside the records reported.
QString NotesLine(const ReportSubject& r, std::size_t inRange) {
  const QString from = r.notesFrom.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(r.notesFrom.join(", "));
  QString line = QStringLiteral("Notes:\t%1 in the records reported%2").arg(Count(inRange), from);
  if (r.notes.size() > inRange) line += QStringLiteral("; %1 outside them").arg(Count(r.notes.size() - inRange));
  return line;
}

ReportContent Content(const ReportSubject& r) {
  const std::vector<RecordRun> excused = ExcusedRecords(r.notes, *r.data);
  const std::shared_ptr<const WholeSteps> whole =
      r.steps ? r.steps : std::make_shared<const WholeSteps>(AnalyseWholeSet(*r.data, r.tolerances, excused));
  const StepAnalysis analysis = SelectSteps(*whole, *r.data, r.first, r.last, r.followed);
  const StepVerdict verdict = JudgeSteps(analysis);
  ReportContent c;
  c.name = r.Name();
  c.headline = Headline(verdict);
  c.judged = verdict.judged > 0;
  c.pass = verdict.pass;
  AddCycles(c, analysis, r);
  for (const auto& [name, value] : r.fields.Printed()) c.fields << name + QStringLiteral(":\t") + value;
  ReportSubject withNotes = r;
  const auto label = [&r](std::size_t i) { return DecodeText(r.data->Labels[i]); };
  withNotes.analysisNotes << StepNotes(analysis, label);
  c.summary = SubjectLines(withNotes);
  c.excused = ExcusedLines(r, analysis);
  c.notes = NotesTable(r);
  if (!r.notes.empty() || !r.notesFrom.isEmpty()) c.summary << NotesLine(r, c.notes.text.rows.size());
  if (!analysis.timesUsable)
    c.summary << QStringLiteral(
        "Times:\tnot every record has a usable time stamp: durations count records, rates are per record");
  for (ReportTable& t : StatisticsSection(r, excused)) c.statistics.push_back(std::move(t));
  for (Loop loop : {Loop::Temperature, Loop::Humidity}) c.steps[std::size_t(loop)] = StepTable(analysis, loop, r);
  c.legend = Legend(r.tolerances);
  if (c.cycles)
    c.legend << QStringLiteral(
        "Cycles:\twhere the soaks and ramps of a loop repeat (at least twice, jumps and loop-off stretches left "
        "out), each repetition is a cycle; its steps are numbered in it (\"cycle 13, step 3\"). A cycle PASSES when "
        "every judged step of it passed; one holding a cut step is not judged. Hot and cold soak: the time at the "
        "highest and lowest soak SV of the cycle and the share of its records within the band; rates: the achieved "
        "rate of its first ramp up and down. Steps before, after or outside the cycles are judged as steps.");
  return c;
}

// The cycles of the analysis, when its steps repeat: the headline over
// cycles and steps, the cycle table, and the step rows of the first and last
// cycle for a shortened report.
void AddCycles(ReportContent& c, const StepAnalysis& analysis, const ReportSubject& r) {
  const TrendDataSet& data = *r.data;
  const CycleAnalysis cycles =
      FindCycles(analysis, {data.Decimals[std::size_t(SvSeries(Loop::Temperature))],
                            data.Decimals[std::size_t(SvSeries(Loop::Humidity))]});
  if (!cycles.Found()) return;
  const CycleVerdict verdict = JudgeCycles(analysis, cycles);
  c.headline = Text(CycleHeadline(verdict));
  c.judged = verdict.cycles + verdict.steps > 0;
  c.pass = verdict.pass;
  c.cycles = CycleTable(analysis, cycles, r);
  const std::size_t lastCycle = cycles.cycles.size() - 1;
  for (std::size_t l = 0; l < 2; ++l)
    for (const Step& s : analysis.loops[l]) {
      const std::optional<std::size_t> k = CycleOfStep(cycles.cycles, s);
      c.cycleEnds[l].push_back(k && (*k == 0 || *k == lastCycle));
    }
}

// ---- Pages ----------------------------------------------------------------

// text's words, a lone "±" kept with the word after it.
QStringList HeaderWords(const QString& text) {
  QStringList words;
  for (const QString& word : text.split(QLatin1Char(' ')))
    if (!words.isEmpty() && words.back() == QStringLiteral("±"))
      words.back() += QLatin1Char(' ') + word;
    else
      words << word;
  return words;
}

// A word wider than width in pieces that fit, broken between letters
// (never inside one letter made of several characters).
QStringList SplitWord(const QString& word, double width, const QFontMetricsF& metrics) {
  QStringList pieces;
  QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, word);
  qsizetype start = 0, fits = 0;
  for (qsizetype at = letters.toNextBoundary(); at >= 0; at = letters.toNextBoundary()) {
    if (fits > start && metrics.horizontalAdvance(word.mid(start, at - start)) > width) {
      pieces << word.mid(start, fits - start);
      start = fits;
    }
    fits = at;
  }
  pieces << word.mid(start);
  return pieces;
}

// text broken into lines no wider than width: at its spaces, and a word
// wider than width between its letters; its own line breaks (a name over
// its unit) kept. Measured and drawn as these lines, a text never runs over
// its cell or the page and is never cut.
QString Wrapped(const QString& text, double width, const QFontMetricsF& metrics) {
  if (!text.contains(QLatin1Char('\n')) && metrics.horizontalAdvance(text) <= width) return text;
  QStringList lines;
  for (const QString& given : text.split(QLatin1Char('\n'))) {
    bool first = true;
    for (const QString& word : HeaderWords(given)) {
      const QString longer = first ? word : lines.back() + QLatin1Char(' ') + word;
      if (!first && metrics.horizontalAdvance(longer) <= width)
        lines.back() = longer;
      else if (metrics.horizontalAdvance(word) <= width)
        lines << word;
      else
        lines << SplitWord(word, width, metrics);
      first = false;
    }
  }
  return lines.join(QLatin1Char('\n'));
}

// The height of text's lines as Wrapped broke them.
double LinesHeight(const QString& lines, const QFontMetricsF& metrics) {
  if (!lines.contains(QLatin1Char('\n'))) return metrics.height();
  return metrics.boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignLeft | Qt::AlignTop, lines).height();
}

// Lays the content out top to bottom, page after page. Without a painter it
// only counts the pages (the footers need the total); with one it draws.
class PageFlow {
 public:
  PageFlow(QPdfWriter& writer, QPainter* painter, QFont base, QString logName, int pages)
      : writer_(writer), painter_(painter), base_(std::move(base)), logName_(std::move(logName)), pages_(pages) {
    const QRect paint = writer.pageLayout().paintRectPixels(writer.resolution());
    // The names wrap left of the page number, as wide as the widest one.
    const QFontMetricsF small(Font(kSmallPt), &writer_);
    footerName_ = Wrapped(QStringLiteral("Test report: %1").arg(logName_),
                          paint.width() - small.horizontalAdvance(QStringLiteral("Page 999 of 999")) - Pt(12), small);
    footer_ = LinesHeight(footerName_, small) + Pt(6);
    area_ = QRectF(0, 0, paint.width(), paint.height() - footer_);
    y_ = area_.top();
    Footer();
  }

  double Pt(double points) const { return points * writer_.resolution() / 72.0; }
  // The font at points or a little more: fonts come in whole pixels, and
  // the pixel is rounded up so that no text falls under its size.
  QFont Font(double points, bool bold = false) const {
    QFont font = base_;
    font.setPixelSize(int(std::ceil(Pt(points) - 1e-6)));
    font.setBold(bold);
    return font;
  }
  double LineHeight(const QFont& font) const { return QFontMetricsF(font, &writer_).height(); }
  double Width() const { return area_.width(); }
  double Remaining() const { return area_.bottom() - y_; }
  int Page() const { return page_; }
  QPainter* Painter() const { return painter_; }

  void NewPage() {
    if (painter_) writer_.newPage();
    ++page_;
    y_ = area_.top();
    Footer();
  }
  // The next height of the page, on a new page when it does not fit here.
  QRectF Take(double height) {
    if (height > Remaining() && y_ > area_.top()) NewPage();
    const QRectF r(area_.left(), y_, area_.width(), height);
    y_ += height;
    return r;
  }
  void Gap(double points) { y_ = std::min(area_.bottom(), y_ + Pt(points)); }

  // One line of text (wrapped when longer than the page is wide).
  void Line(const QString& text, double points, bool bold = false, const QColor& colour = Qt::black) {
    const QFont font = Font(points, bold);
    const QFontMetricsF metrics(font, &writer_);
    const QString lines = Wrapped(text, Width(), metrics);
    const QRectF at = Take(LinesHeight(lines, metrics));
    if (!painter_) return;
    painter_->setFont(font);
    painter_->setPen(colour);
    painter_->drawText(at, Qt::AlignLeft | Qt::AlignTop, lines);
  }
  // "Label:\tvalue" lines with the values in one column, each wrapped in
  // its column (a label of the user's own takes at most a third of the
  // page); with writeOn, an empty value is a line to write on.
  // The last line goes on a new page unless keepWith more fits below it.
  void Pairs(const QStringList& lines, double points, bool writeOn = false, double keepWith = 0) {
    const QFont font = Font(points), bold = Font(points, true);
    const QFontMetricsF fb(bold, &writer_), fm(font, &writer_);
    const double labels = PairLabels(lines, fb), tab = labels + Pt(8);
    for (qsizetype i = 0; i < lines.size(); ++i) {
      const QString value = lines[i].section(QLatin1Char('\t'), 1);
      const auto [label, text, h] = PairLines(lines[i], labels, tab, fb, fm, writeOn);
      if (i + 1 == lines.size() && keepWith > 0 && h + keepWith > Remaining() && y_ > area_.top()) NewPage();
      const QRectF at = Take(h);
      if (!painter_) continue;
      painter_->setPen(Qt::black);
      painter_->setFont(bold);
      painter_->drawText(at, Qt::AlignLeft | Qt::AlignTop, label);
      painter_->setFont(font);
      if (value.isEmpty() && writeOn) {
        painter_->setPen(QPen(Qt::black, Pt(0.5)));
        painter_->drawLine(QPointF(at.left() + tab, at.bottom() - Pt(2)),
                           QPointF(std::min(at.right(), at.left() + tab + Pt(220)), at.bottom() - Pt(2)));
      }
      painter_->drawText(at.adjusted(tab, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
    }
  }
  // The height Pairs takes for lines on one page.
  double PairsHeight(const QStringList& lines, double points, bool writeOn = false) const {
    const QFontMetricsF fb(Font(points, true), &writer_), fm(Font(points), &writer_);
    const double labels = PairLabels(lines, fb), tab = labels + Pt(8);
    double height = 0;
    for (const QString& l : lines) height += PairLines(l, labels, tab, fb, fm, writeOn).height;
    return height;
  }
  void Table(const ReportTable& table);

 private:
  // The width of Pairs' labels: the widest, at most a third of the page.
  double PairLabels(const QStringList& lines, const QFontMetricsF& bold) const {
    double labels = 0;
    for (const QString& l : lines) labels = std::max(labels, bold.horizontalAdvance(l.section(QLatin1Char('\t'), 0, 0)));
    return std::min(labels, Width() / 3);
  }
  // A "Label:\tvalue" line as Pairs draws it: the label and the value
  // wrapped in their columns, and the height they take.
  struct PairText {
    QString label, text;
    double height;
  };
  PairText PairLines(const QString& line, double labels, double tab, const QFontMetricsF& bold,
                     const QFontMetricsF& metrics, bool writeOn) const {
    PairText p{Wrapped(line.section(QLatin1Char('\t'), 0, 0), labels, bold),
               Wrapped(line.section(QLatin1Char('\t'), 1), Width() - tab, metrics), 0};
    p.height = std::max({metrics.height() * (writeOn ? 1.6 : 1.0), LinesHeight(p.label, bold), LinesHeight(p.text, metrics)});
    return p;
  }
  struct Layout {
    double points = kTablePt;  // the table's text size
    bool fits = true;          // every column as wide as its text, the wrapping one perhaps narrower
    bool oneLine = true;       // every column as wide as its text, the wrapping one too
    std::vector<double> widths;
    std::vector<double> rowHeights;
    QStringList header;  // broken into lines at spaces to fit the widths
    double headerHeight = 0;
  };
  Layout Measure(const ReportTable& table) const;
  // A cell's text in a column of width, as measured and drawn.
  QString CellLines(const QString& text, double width, const QFontMetricsF& metrics) const {
    return Wrapped(text, width - 2 * kCellPad * Pt(1), metrics);
  }
  Layout MeasureAt(const ReportTable& table, double points) const;
  void DrawRow(const ReportTable& table, const Layout& layout, const QStringList& cells, const QRectF& at, bool header,
               bool stripe, bool note = false);
  void DayRow(const Layout& layout, const QString& day, const QRectF& at);
  void Footer() {
    if (!painter_) return;
    const QFont font = Font(kSmallPt);
    const QRectF band(area_.left(), area_.bottom() + Pt(6), area_.width(), footer_ - Pt(6));
    painter_->setPen(QPen(kRule, Pt(0.5)));
    painter_->drawLine(QPointF(band.left(), band.top() - Pt(3)), QPointF(band.right(), band.top() - Pt(3)));
    painter_->setFont(font);
    painter_->setPen(Qt::black);
    painter_->drawText(band, Qt::AlignLeft | Qt::AlignVCenter, footerName_);
    painter_->drawText(band, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Page %1 of %2").arg(page_).arg(pages_));
  }

  QPdfWriter& writer_;
  QPainter* painter_;
  QFont base_;
  QString logName_;
  QString footerName_;  // "Test report: <names>", in lines
  int pages_;
  int page_ = 1;
  QRectF area_;
  double footer_ = 0;
  double y_ = 0;
};

// At the table size, or at the smallest when a row would take more than a
// line at the table size.
PageFlow::Layout PageFlow::Measure(const ReportTable& table) const {
  const Layout layout = MeasureAt(table, kTablePt);
  return layout.oneLine ? layout : MeasureAt(table, kSmallPt);
}

PageFlow::Layout PageFlow::MeasureAt(const ReportTable& table, double points) const {
  const QFontMetricsF fm(Font(points), &writer_), fb(Font(points, true), &writer_);
  // Room around the text, and a little more so that the printed text never
  // wraps where the measured one just fitted.
  const double pad = kCellPad * Pt(1), slack = Pt(1);
  const int columns = int(table.text.header.size());
  std::vector<double> cells(columns, 0), words(columns, 0), headers(columns, 0);
  for (std::size_t r = 0; r < table.text.rows.size(); ++r)
    for (int c = 0; c < std::min<int>(columns, int(table.text.rows[r].size())) && !table.IsNote(r); ++c)
      cells[c] = std::max(cells[c], (c == table.resultColumn ? fb : fm).horizontalAdvance(table.text.rows[r][c]));
  for (int c = 0; c < columns; ++c) {
    for (const QString& line : table.text.header[c].split(QLatin1Char('\n'))) {
      headers[c] = std::max(headers[c], fb.horizontalAdvance(line));
      for (const QString& word : HeaderWords(line)) words[c] = std::max(words[c], fb.horizontalAdvance(word));
    }
  }
  // Headers on one line when the table fits so, else wrapped at their words.
  const auto widths = [&](const std::vector<double>& header) {
    std::vector<double> w(columns);
    for (int c = 0; c < columns; ++c) w[c] = std::max(cells[c], header[c]) + 2 * pad + slack;
    return w;
  };
  const auto sum = [](const std::vector<double>& w) {
    double total = 0;
    for (double x : w) total += x;
    return total;
  };
  Layout layout;
  layout.points = points;
  layout.widths = widths(headers);
  if (sum(layout.widths) > Width()) layout.widths = widths(words);
  double total = sum(layout.widths);
  layout.oneLine = total <= Width();
  if (table.wrapColumn >= 0 && total > Width()) {
    const double rest = total - layout.widths[table.wrapColumn];
    layout.widths[table.wrapColumn] = std::max(Pt(40), Width() - rest);
    total = rest + layout.widths[table.wrapColumn];
  }
  layout.fits = total <= Width();
  if (!layout.fits)
    for (double& w : layout.widths) w *= Width() / total;
  else if (table.wrapColumn >= 0)
    layout.widths[table.wrapColumn] += Width() - total;  // the table spans the page
  const double vpad = Pt(1.5);
  int headerLines = 1;
  for (int c = 0; c < columns; ++c) {
    layout.header << Wrapped(table.text.header[c], layout.widths[c] - 2 * pad, fb);
    headerLines = std::max(headerLines, int(layout.header.back().count(QLatin1Char('\n'))) + 1);
  }
  layout.headerHeight = headerLines * fb.height() + 2 * vpad;
  // A cell wider than its column (the reason's) is wrapped (CellLines);
  // a note row across the table.
  double across = 0;
  for (double w : layout.widths) across += w;
  for (std::size_t r = 0; r < table.text.rows.size(); ++r) {
    const QStringList& row = table.text.rows[r];
    double h = fm.height();
    if (table.IsNote(r))
      h = std::max(h, LinesHeight(CellLines(row.value(0), across, fm), fm));
    else
      for (int c = 0; c < std::min<int>(columns, int(row.size())); ++c)
        if (!row[c].isEmpty()) h = std::max(h, LinesHeight(CellLines(row[c], layout.widths[c], c == table.resultColumn ? fb : fm), fm));
    layout.rowHeights.push_back(h + 2 * vpad);
  }
  return layout;
}

void PageFlow::DrawRow(const ReportTable& table, const Layout& layout, const QStringList& cells, const QRectF& at,
                       bool header, bool stripe, bool note) {
  if (!painter_) return;
  const double pad = kCellPad * Pt(1), vpad = Pt(1.5);
  const QFont font = Font(layout.points), bold = Font(layout.points, true);
  double width = 0;
  for (double w : layout.widths) width += w;
  const QRectF row(at.left(), at.top(), width, at.height());
  if (header || stripe) painter_->fillRect(row, header ? kHeaderFill : kStripeFill);
  if (note) {
    painter_->setFont(font);
    painter_->setPen(Qt::black);
    painter_->drawText(row.adjusted(pad, vpad, -pad, -vpad), int(kLeft), CellLines(cells.value(0), width, QFontMetricsF(font, &writer_)));
    painter_->setPen(QPen(kRule, Pt(0.5)));
    painter_->drawLine(row.bottomLeft(), row.bottomRight());
    return;
  }
  double x = row.left();
  for (int c = 0; c < int(layout.widths.size()); ++c) {
    const QRectF cell(x, row.top(), layout.widths[c], row.height());
    x += layout.widths[c];
    const QString text = c < cells.size() ? cells[c] : QString();
    if (text.isEmpty()) continue;
    const bool result = !header && c == table.resultColumn;
    painter_->setFont(header || result ? bold : font);
    painter_->setPen(result ? (text == QLatin1String("PASS") ? kPassColour : kFailColour) : QColor(Qt::black));
    // Headers come broken into lines already.
    const int flags = header ? int(Qt::AlignHCenter | Qt::AlignVCenter) : int(table.align[c]);
    const QString lines = header ? text : CellLines(text, layout.widths[c], QFontMetricsF(painter_->font(), &writer_));
    painter_->drawText(cell.adjusted(pad, vpad, -pad, -vpad), flags, lines);
  }
  painter_->setPen(QPen(kRule, Pt(0.5)));
  painter_->drawLine(row.bottomLeft(), row.bottomRight());
}

// The table's title, header and rows; a page break repeats the title
// ("(continued)") and the header. The title never stands alone at a page's end.
void PageFlow::Table(const ReportTable& table) {
  const double title = LineHeight(Font(kHeadingPt, true)) + Pt(3);
  if (!table.empty.isEmpty()) {
    if (title + LineHeight(Font(kBodyPt)) > Remaining()) NewPage();
    Line(table.title, kHeadingPt, true);
    Gap(3);
    Line(table.empty, kBodyPt);
    return;
  }
  const Layout layout = Measure(table);
  const double first = layout.rowHeights.empty() ? 0 : layout.rowHeights.front();
  const auto head = [&](bool continued) {
    const QRectF at = Take(title);
    if (painter_) {
      painter_->setFont(Font(kHeadingPt, true));
      painter_->setPen(Qt::black);
      painter_->drawText(at, Qt::AlignLeft | Qt::AlignTop,
                         continued ? table.title + QStringLiteral(" (continued)") : table.title);
    }
    DrawRow(table, layout, layout.header, Take(layout.headerHeight), true, false);
  };
  const double dayRow = LineHeight(Font(layout.points, true)) + Pt(3);
  const auto dayOf = [&table](std::size_t r) { return r < table.dates.size() ? table.dates[r].day : QString(); };
  if (title + layout.headerHeight + (dayOf(0).isEmpty() ? 0 : dayRow) + first > Remaining()) NewPage();
  head(false);
  QString day;  // the date row last drawn on this page
  for (std::size_t r = 0; r < table.text.rows.size(); ++r) {
    const bool newDay = !dayOf(r).isEmpty() && dayOf(r) != day;
    if (layout.rowHeights[r] + (newDay ? dayRow : 0) > Remaining()) {
      NewPage();
      head(true);
      day.clear();
    }
    if (!dayOf(r).isEmpty() && dayOf(r) != day) {
      day = dayOf(r);
      DayRow(layout, day, Take(dayRow));
    }
    DrawRow(table, layout, table.text.rows[r], Take(layout.rowHeights[r]), false, r % 2 == 1, table.IsNote(r));
  }
}

// The date of the rows below it, bold across the table.
void PageFlow::DayRow(const Layout& layout, const QString& day, const QRectF& at) {
  if (!painter_) return;
  double width = 0;
  for (double w : layout.widths) width += w;
  const QRectF row(at.left(), at.top(), width, at.height());
  painter_->setFont(Font(layout.points, true));
  painter_->setPen(Qt::black);
  painter_->drawText(row.adjusted(Pt(2), 0, -Pt(2), -Pt(1)), int(Qt::AlignLeft | Qt::AlignBottom), day);
  painter_->setPen(QPen(kRule, Pt(0.5)));
  painter_->drawLine(row.bottomLeft(), row.bottomRight());
}

// The rows a shortened table keeps besides its failed ones: its first and
// last `ends`.
std::vector<bool> EndRows(std::size_t rows, std::size_t ends) {
  std::vector<bool> keep(rows);
  for (std::size_t r = 0; r < rows; ++r) keep[r] = r < ends || r + ends >= rows;
  return keep;
}

// The rows of full the PDF holds when not all of them fit: those marked in
// keep and the first `failing` failed ones, each run of rows left out
// standing as one note row that says how many (of noun: "step", "cycle")
// and where they all are.
ReportTable Shortened(const ReportTable& full, std::vector<bool> keep, std::size_t failing, const QString& noun,
                      const QString& tsvName) {
  const std::vector<QStringList>& rows = full.text.rows;
  keep.resize(rows.size(), false);
  for (std::size_t r = 0; r < rows.size() && failing > 0; ++r)
    if (full.resultColumn >= 0 && rows[r].value(full.resultColumn) == QLatin1String("FAIL")) {
      keep[r] = true;
      --failing;
    }
  ReportTable cut = full;
  cut.text.rows.clear();
  cut.dates.clear();
  cut.noteRows.clear();
  for (std::size_t r = 0; r < rows.size();) {
    if (keep[r]) {
      cut.dates.push_back(r < full.dates.size() ? full.dates[r] : ReportTable::Dates{});
      cut.text.rows.push_back(rows[r++]);
      continue;
    }
    std::size_t left = 0;
    for (; r < rows.size() && !keep[r]; ++r) ++left;
    cut.noteRows.push_back(cut.text.rows.size());
    cut.dates.emplace_back();
    cut.text.rows.push_back({QStringLiteral("… %1 %2 not shown here: every %3 is in %4")
                                 .arg(Count(left), left == 1 ? noun : noun + QLatin1Char('s'), noun, tsvName)});
  }
  return cut;
}

// What the PDF holds of the tables a report too long may shorten.
struct Shown {
  std::array<ReportTable, 2> steps;  // as printed (OnDays)
  std::optional<ReportTable> cycles;
  QString note;  // what the PDF says of the rows left out; empty when none is
};

// The whole report on the flow's pages; the chart is drawn by drawChart.
void LayOut(PageFlow& flow, const ReportContent& content, const Shown& shown,
            const std::function<void(const QRect&)>& drawChart) {
  flow.Line(QStringLiteral("Test report: %1").arg(content.name), kTitlePt, true);
  flow.Gap(4);
  const QColor colour = !content.judged ? kOpenColour : content.pass ? kPassColour : kFailColour;
  flow.Line(content.headline, kVerdictPt, true, colour);
  flow.Gap(4);
  if (!content.excused.isEmpty()) {
    flow.Pairs(content.excused, kBodyPt);
    flow.Gap(4);
  }
  flow.Pairs(content.fields, kBodyPt, true);
  flow.Gap(4);
  flow.Pairs(content.summary, kBodyPt);
  flow.Gap(6);
  const double chartMin = flow.Pt(kMinChartMm / 25.4 * 72);
  if (flow.Remaining() < chartMin) flow.NewPage();
  const QRectF chart = flow.Take(flow.Remaining());
  if (flow.Painter()) drawChart(chart.toAlignedRect());
  flow.NewPage();
  for (const ReportTable& table : content.statistics) {
    flow.Table(table);
    flow.Gap(8);
  }
  if (shown.cycles) {
    flow.Table(OnDays(*shown.cycles));
    flow.Gap(8);
  }
  if (!content.notes.text.rows.empty()) {
    flow.Table(content.notes);
    flow.Gap(8);
  }
  if (!shown.note.isEmpty()) {
    flow.Line(shown.note, kBodyPt, true);
    flow.Gap(4);
  }
  for (const ReportTable& table : shown.steps) {
    flow.Table(table);
    flow.Gap(8);
  }
  // The signature block never stands alone: it goes with the legend's last
  // definition.
  const QStringList signature = {QStringLiteral("Checked by (name):\t"), QStringLiteral("Signature:\t"),
                                 QStringLiteral("Date:\t")};
  const double signatureHeight = flow.Pt(10) + flow.PairsHeight(signature, kBodyPt, true);
  flow.Line(QStringLiteral("Definitions and pass rules"), kHeadingPt, true);
  flow.Gap(2);
  flow.Pairs(content.legend, kTablePt, false, signatureHeight);
  flow.Gap(10);
  flow.Pairs(signature, kBodyPt, true);
}

// The pages a layout takes, counted without drawing.
int PagesOf(QPdfWriter& writer, const QFont& base, const ReportContent& content, const Shown& shown) {
  PageFlow count(writer, nullptr, base, content.name, 0);
  LayOut(count, content, shown, {});
  return count.Page();
}

// The largest n in [0, high] for which fits(n) holds, fits(0) taken as
// holding and fits as holding for every n below one it holds for.
std::size_t Most(std::size_t high, const std::function<bool(std::size_t)>& fits) {
  std::size_t low = 0;
  while (low < high) {
    const std::size_t mid = low + (high - low + 1) / 2;
    if (fits(mid))
      low = mid;
    else
      high = mid - 1;
  }
  return low;
}

// What the PDF says of the rows it leaves out.
QString LeftOutNote(const ReportContent& content, bool cyclesCut, const QString& tsvName) {
  if (cyclesCut)
    return QStringLiteral(
               "Not every cycle and step fits in this report: it holds the failed cycles and failed steps that fit, "
               "and the first and last cycle with their steps. Every cycle and every step is in %1, beside this "
               "report.")
        .arg(tsvName);
  if (content.cycles)
    return QStringLiteral(
               "Not every step fits in this report: it holds every cycle, every failed step that fits, and the steps "
               "of the first and last cycle. Every step is in %1, beside this report.")
        .arg(tsvName);
  return QStringLiteral(
             "Not every step fits in this report: it holds every failed step that fits, and the first and last %1 "
             "of each loop. Every step is in %2, beside this report.")
      .arg(kEndSteps)
      .arg(tsvName);
}

// The tables the PDF holds: all of them when they fit in kMaxPages (or
// allSteps). Else the step tables hold the first and last kEndSteps steps
// of each loop, or with cycles the steps of the first and last cycle, and
// as many failed steps, from the first, as the pages left hold. The cycle
// table stays whole when it leaves room for every failed step, or when it
// takes no more than half of the pages the shortest report leaves;
// else it holds the first and last cycle and as many failed cycles, from
// the first, as fit in that half.
Shown TablesShown(QPdfWriter& writer, const QFont& base, const ReportContent& content, bool allSteps,
                  const QString& tsvName) {
  Shown shown{{OnDays(content.steps[0]), OnDays(content.steps[1])}, content.cycles, {}};
  const auto pages = [&](const Shown& s) { return PagesOf(writer, base, content, s); };
  if (allSteps || pages(shown) <= kMaxPages) return shown;
  const auto steps = [&](std::size_t failing) {
    std::array<ReportTable, 2> cut;
    for (std::size_t l = 0; l < 2; ++l) {
      const ReportTable& full = content.steps[l];
      cut[l] = OnDays(Shortened(full, content.cycles ? content.cycleEnds[l] : EndRows(full.text.rows.size(), kEndSteps),
                                failing, QStringLiteral("step"), tsvName));
    }
    return cut;
  };
  const auto cycles = [&](std::size_t failing) {
    return Shortened(*content.cycles, EndRows(content.cycles->text.rows.size(), 1), failing, QStringLiteral("cycle"),
                     tsvName);
  };
  const auto with = [&](std::array<ReportTable, 2> s, std::optional<ReportTable> c, bool cyclesCut) {
    return Shown{std::move(s), std::move(c), LeftOutNote(content, cyclesCut, tsvName)};
  };
  shown.note = LeftOutNote(content, false, tsvName);
  if (content.cycles && pages(with(steps(std::numeric_limits<std::size_t>::max()), content.cycles, false)) > kMaxPages) {
    const int least = pages(with(steps(0), cycles(0), true));
    const int share = least + std::max(0, kMaxPages - least) / 2;
    if (pages(with(steps(0), content.cycles, false)) > share) {
      const std::size_t n = Most(content.cycles->text.rows.size(),
                                 [&](std::size_t n) { return pages(with(steps(0), cycles(n), true)) <= share; });
      shown.cycles = cycles(n);
      shown.note = LeftOutNote(content, true, tsvName);
    }
  }
  const std::size_t high = std::max(content.steps[0].text.rows.size(), content.steps[1].text.rows.size());
  const std::size_t failing = Most(high, [&](std::size_t n) {
    return pages(Shown{steps(n), shown.cycles, shown.note}) <= kMaxPages;
  });
  shown.steps = steps(failing);
  return shown;
}

// Every step of both loops as tab-separated lines, as the "Steps" dialog's
// Copy puts them: per loop its title, the header and one line a step,
// with a blank line between the loops; then, with cycles, a blank line and
// the cycle table the same way.
QByteArray StepsTsv(const ReportContent& content) {
  QStringList lines;
  const auto add = [&lines](const ReportTable& table) {
    if (!lines.isEmpty()) lines << QString();
    QStringList header;
    for (const QString& h : table.text.header) header << HeaderLine(h);
    lines << table.title << header.join(QLatin1Char('\t'));
    for (const QStringList& row : table.text.rows) lines << row.join(QLatin1Char('\t'));
  };
  for (const ReportTable& table : content.steps) add(table);
  if (content.cycles) add(*content.cycles);
  return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

// The report's chart: the stretch reported, in the look of the chart given.
void SetUpChart(ChartComponent& chart, const TestReportRequest& r) {
  SetupSeries(chart);
  chart.SetChart3D(true);
  chart.SetPanelBackColor(0xFFFFFF);
  if (const ChartComponent* look = r.look) {
    chart.OpenData(kColourBlock, kSeriesCount, 1);
    for (int s = 0; s < kSeriesCount; ++s) chart.SetSeriesColor(s, look->GetSeriesColor(s));
    chart.CloseData(kColourBlock);
    for (int s = 0; s < kSeriesCount; ++s) chart.SetSeriesVisible(s, look->GetSeriesVisible(s));
    chart.SetLineWidth(std::int16_t(look->GetLineWidth()));
    chart.SetChart3D(look->GetChart3D());
    chart.SetBorderColor(look->GetBorderColor());
    chart.SetBorder(look->GetBorder());
    chart.SetBackColor(look->GetBackColor());
    chart.SetPanelBackColor(look->GetPanelBackColor());
    chart.SetTitle(TitlePos::Top, look->GetTitle(TitlePos::Top));
    chart.SetToleranceBand(look->GetToleranceBand());
  } else {
    chart.SetBackColor(ButtonFaceColor());
  }
  // The humidity axis named with its unit, as the temperature axis is.
  chart.SetTitle(TitlePos::Right, QStringLiteral("HUMI.(%RH)"));
  chart.SetBandTolerances(r.subject.tolerances.band);
  ChartDataArray array;
  array.AddDataSet(r.subject.data, r.subject.first, r.subject.last);
  chart.LoadChartData(array);
  // The notes of the chart reported from, on the same records.
  if (r.look && r.look->Data() == r.subject.data)
    chart.Overlay<NotesOverlay>()->SetNotes(r.look->Overlay<NotesOverlay>()->Notes());
}

bool Fail(QString* error, const QString& why) {
  if (error) *error = why;
  return false;
}

// font with a letter spacing of the least step Qt keeps (1/64 pixel, too
// small to see): Qt does not join letters into one glyph ("ff", "fi") in
// spaced text, so the PDF's text reads back as written ("rate off by",
// "office.DAT") for a lab's script that searches its reports. Scripts that
// need joining (Arabic, Indic) are still shaped; Hangul reads back whole.
QFont ReadBackFont(QFont font) {
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1.0 / 64);
  // Letters at their design advances: advances hinted to whole pixels left
  // gaps that a reader takes for spaces ("Te st re port", Windows' fonts).
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

}  // namespace

bool WriteTestReport(const QString& path, const TestReportRequest& request, QString* error, QString* headline) {
  const ReportSubject& subject = request.subject;
  if (!subject.data || subject.first > subject.last || subject.last >= subject.data->Count())
    return Fail(error, QStringLiteral("there are no records to report"));
  const ReportContent content = Content(subject);
  if (headline) *headline = content.headline;
  // The chart takes its text font from the window it stands in, as the
  // look's chart did from its own.
  QWidget window;
  window.setFont(ReadBackFont(request.look ? request.look->font() : QApplication::font()));
  auto* chart = new ChartComponent(&window);
  SetUpChart(*chart, request);

  QSaveFile file(path);
  if (!OpenForReplacing(file, error)) return false;
  QPdfWriter writer(&file);
  writer.setTitle(QStringLiteral("Test report: %1").arg(content.name));
  writer.setCreator(QStringLiteral("QX770_GView %1").arg(subject.version));
  writer.setPageLayout(QPageLayout(QPageSize(PaperForLocale(request.locale)), QPageLayout::Landscape,
                                   QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
  // The chart lays itself out at its print resolution; the page stands at
  // the same, so the chart's text keeps its point size as on a printed page.
  writer.setResolution(chart->PrintResolution());
  const QFont base = ReadBackFont(QApplication::font());

  const QString tsv = ReportStepsTsvPath(path);
  const Shown shown = TablesShown(writer, base, content, request.allSteps, QFileInfo(tsv).fileName());
  if (!shown.note.isEmpty() && !AtomicWriteFile(tsv, StepsTsv(content), error)) {
    file.cancelWriting();
    return false;
  }
  const int pages = PagesOf(writer, base, content, shown);
  PrintPainter painter(&writer);
  if (!painter.IsActive()) {
    file.cancelWriting();
    return Fail(error, QStringLiteral("the PDF could not be started"));
  }
  PageFlow flow(writer, &painter.Painter(), base, content.name, pages);
  LayOut(flow, content, shown, [&](const QRect& area) { chart->PrintInto(painter, area); });
  painter.Painter().end();
  if (!file.commit()) return Fail(error, file.errorString());
  return true;
}

namespace {
// One notes file into read; false, with the problem, when it cannot be
// read or has lines that are no note.
bool ReadNotesFile(const QString& path, NotesRead& read) {
  const QString shown = QDir::toNativeSeparators(path);
  QFile file(path);
  if (!QFileInfo::exists(path)) {
    read.problem = QStringLiteral("Cannot read the notes file %1: there is no such file.").arg(shown);
    return false;
  }
  if (!file.open(QIODevice::ReadOnly)) {
    read.problem = QStringLiteral("Cannot read the notes file %1: %2.").arg(shown, file.errorString());
    return false;
  }
  const QByteArray bytes = file.readAll();
  const NotesFile notes = ParseNotes(std::string_view(bytes.constData(), std::size_t(bytes.size())));
  if (const std::vector<std::size_t> bad = notes.BadLineNumbers(); !bad.empty()) {
    QStringList numbers;
    for (std::size_t n : bad) numbers << QString::number(n);
    read.problem = QStringLiteral("The notes file %1 has %2: %3 (a note is start<TAB>end<TAB>flags<TAB>text, "
                                  "flags empty or \"excused\").")
                       .arg(shown, bad.size() == 1 ? QStringLiteral("a line that is no note")
                                                   : QStringLiteral("lines that are no note"),
                            numbers.join(QStringLiteral(", ")));
    return false;
  }
  for (const LogNote& note : notes.Notes()) read.notes.push_back(note);
  read.from << QFileInfo(path).fileName();
  return true;
}
}  // namespace

NotesRead ReadNotesFor(const QStringList& logPaths, const QStringList& others) {
  QStringList files;
  for (const QString& log : logPaths)
    if (const QString beside = log + QStringLiteral(".notes"); !log.isEmpty() && QFileInfo::exists(beside))
      files << beside;
  files << others;
  NotesRead read;
  QStringList done;
  for (const QString& path : files) {
    if (std::any_of(done.begin(), done.end(), [&path](const QString& d) { return SameFile(d, path); })) continue;
    done << path;
    NotesRead one;
    if (!ReadNotesFile(path, one)) {
      if (read.problem.isEmpty()) read.problem = one.problem;
      continue;
    }
    read.notes.insert(read.notes.end(), one.notes.begin(), one.notes.end());
    read.from << one.from;
  }
  return read;
}

QString ReportStepsTsvPath(const QString& reportPdfPath) {
  const QFileInfo pdf(reportPdfPath);
  return QDir(pdf.path()).filePath(pdf.completeBaseName() + QStringLiteral("-steps.tsv"));
}

ReportSubject MakeReportSubject(ReportSource source, std::shared_ptr<const TrendDataSet> data, std::size_t first,
                                std::size_t last, const StepTolerances& tolerances, QString tolerancesFrom,
                                ReportFields fields) {
  ReportSubject subject;
  subject.source = std::move(source);
  subject.data = std::move(data);
  subject.first = first;
  subject.last = last;
  subject.tolerances = tolerances;
  subject.tolerancesFrom = std::move(tolerancesFrom);
  subject.fields = std::move(fields);
  subject.version = QCoreApplication::applicationVersion();
  subject.written = QDateTime::currentDateTime();
  return subject;
}

QString ReportPdfPath(const QString& printPdfPath) {
  const QFileInfo pdf(printPdfPath);
  return QDir(pdf.path()).filePath(pdf.completeBaseName() + QStringLiteral("-report.pdf"));
}

void SaveTestReport(QWidget* parent, const TestReportRequest& request, const TestReportJob& job) {
  const std::optional<QString> pdf =
      AskNewFileName(parent, {QStringLiteral("Save the test report as a PDF file"), QStringLiteral("PDF files|*.pdf"),
                              job.proposedPdfPath, QStringLiteral("pdf"), job.shownLog});
  if (!pdf) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QString error;
  const bool written = WriteTestReport(*pdf, request, &error);
  QApplication::restoreOverrideCursor();
  const QString shown = QDir::toNativeSeparators(*pdf);
  if (!written) {
    ShowMessage(parent, QStringLiteral("The test report could not be written to %1: %2.").arg(shown, error));
    return;
  }
  if (job.report) job.report(QStringLiteral("Test report saved as %1").arg(shown));
}

}  // namespace qx770
