#pragma once
// "Steps": the steps of the chamber program over the records in view
// (AnalyseSteps), one table for the temperature loop and one for humidity,
// one row a step: the number the verdict names it by, its kind (soak,
// ramp, jump, loop off), start and end, duration, SV from -> to, how PV
// settled, overshot and held a soak, how a ramp's rate came out, and the
// result with notes: why it failed, why it is not judged (loop off, cut,
// too short), glitches of SV in it. Cells of figures that do not apply to a
// step are blank. Above the tables, what the analysis says beside the steps
// (StepNotes): loops not in use, loop-off stretches, cut steps, glitches and
// the logged clock's changes.
//
// A click on a row, or Enter on the focused row, zooms the chart to that
// step's records (StepChosen). "Tolerances..." changes what the steps are
// judged by (ToleranceDialog); "Copy" puts both tables on the clipboard as
// tab-separated text, each under a title line and its header row; "Test
// Report..." asks for a report (TestReportRequested). Esc closes.
//
// When the steps repeat (data/Cycles.h), a cycle table stands above the
// loops' tables, its title giving the verdict over cycles and steps: one
// row a cycle, its number, start and end, records, duration, the time in
// the hot and the cold soak and their share within the band, the achieved
// rates up and down, and the result with its first failing step or why it
// is not judged. A click on a row, or Enter on it, zooms the chart to the
// cycle's records (StepChosen, as for a step); Copy puts it first, under
// the title "Cycles" and the verdict. Without cycles the table is hidden.
// It is a Tab stop of its own after "Tolerances..."; the focus starts in
// the temperature table, with cycles or without.
//
// While it is open it takes the records of a followed log as they come
// (TakeSource): the range, the steps, the cycles and the verdict are worked
// out again, and the focus, the current rows and the scroll positions stay.
// When the log shown was replaced by another it says so in one line
// (ShowReplaced) and keeps what it shows.
//
// With a run compared with the shown one, each table ends in a column
// "Compared: <file>" holding, for each numbered step, the compared run's
// step of the same number (over its records that line up with those in
// view): its kind and SV, how it settled and overshot or the rate it
// ramped at, and its result; "no step n" where it has none.
#include <QDialog>
#include <QString>
#include <array>
#include <functional>
#include <optional>

#include "components/widgets/ReportFields.h"
#include "components/widgets/StatisticsDialog.h"
#include "data/Cycles.h"
#include "data/StepAnalysis.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace qx770 {

// What the dialog shows the steps of.
struct StepsSource {
  StatisticsRange range;  // the records in view
  // The steps of those records for the given tolerances.
  std::function<StepAnalysis(const StepTolerances&)> analyse;
  // The time stamp of record i.
  std::function<QString(std::size_t)> label;
  // The decimals each loop's SV is written with in the log (kDecimalsUnknown: as short as exact).
  std::array<int, 2> svDecimals{kDecimalsUnknown, kDecimalsUnknown};
  // The compared run, when there is one.
  struct Compared {
    QString name;  // its file name
    std::function<StepAnalysis(const StepTolerances&)> analyse;
    std::array<int, 2> svDecimals{kDecimalsUnknown, kDecimalsUnknown};
  };
  std::optional<Compared> compared;
};

// One loop's steps as text, as the dialog's table shows them: the header
// (units by loop, durations and rates per record when times are not usable)
// and one row a step, in time order.
TextTable StepTableText(const StepAnalysis& analysis, Loop loop, int svDecimals,
                        const std::function<QString(std::size_t)>& label);

// The cycles as text, as the dialog's cycle table shows them: the header
// (the hot and cold SV with the loop's unit, rates per minute or per record)
// and one row a cycle. svDecimals: of the cycling loop's SV.
TextTable CycleTableText(const StepAnalysis& analysis, const CycleAnalysis& cycles, int svDecimals,
                         const std::function<QString(std::size_t)>& label);

// What the analysis says beside its steps (AnalysisNotes), "Label:\tvalue"
// lines: loops not in use, loop-off stretches, cut steps, glitches, clock
// changes.
QStringList StepNotes(const StepAnalysis& analysis, const std::function<QString(std::size_t)>& label);

class StepsDialog : public QDialog {
  Q_OBJECT
 public:
  StepsDialog(QWidget* parent, StepsSource source, const StepTolerances& tolerances);

  const StepTolerances& Tolerances() const { return tolerances_; }
  const StatisticsRange& Range() const { return source_.range; }
  // The steps of the set as it stands now.
  void TakeSource(StepsSource source);
  // The log shown was replaced by another: note says so above the steps,
  // which stay as they are.
  void ShowReplaced(const QString& note);
  // The report's fields shown beside the tolerances in "Tolerances...".
  void SetReportFields(const ReportFields& fields) { fields_ = fields; }
  const StepAnalysis& Analysis() const { return analysis_; }
  QTableWidget* Table(Loop loop) const { return tables_[std::size_t(loop)]; }
  const CycleAnalysis& Cycles() const { return cycles_; }
  QTableWidget* CycleTable() const { return tblCycles; }
  // What "Copy" puts on the clipboard: the notes (StepNotes) and a blank
  // line when there are any; then per loop a title line, the header row and
  // one line a step, tab-separated; a blank line between the two. With
  // cycles, their table comes first: "Cycles", a tab and the verdict, the
  // header row and one line a cycle, then a blank line.
  QString TableText() const;

 signals:
  void StepChosen(std::size_t first, std::size_t last);  // records of the data set
  void TolerancesChanged(const StepTolerances& tolerances);
  // The user changed the report's fields in "Tolerances...".
  void ReportFieldsChanged(const ReportFields& fields);
  void TestReportRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Recompute();
  void ShowRange();
  void FitWidth();
  void Fill(Loop loop);
  void FillCompared(Loop loop);
  void FillCycles();
  void ChooseCycle(int row);
  void ChooseRow(Loop loop, int row);
  void btnTolerances_Click();
  void btnCopy_Click();
  void btnReport_Click();

  StepsSource source_;
  StepTolerances tolerances_;
  ReportFields fields_;
  StepAnalysis analysis_;
  CycleAnalysis cycles_;           // of analysis_
  QString cycleVerdict_;           // the verdict over cycles and steps, when there are cycles
  StepAnalysis comparedAnalysis_;  // of source_.compared, when there is one
  QLabel* lblRange;       // "Records 1 to 390 of 390"
  QLabel* lblSpan;        // "From <label> to <label>"
  QLabel* lblReplaced;    // shown once the log shown was replaced by another
  QLabel* lblTimes;       // shown when the log has no usable time stamps
  QLabel* lblNotes;       // what is not judged, and the clock's changes (StepNotes)
  QLabel* lblTolerances;  // the tolerances in force
  QStringList notes_;     // StepNotes of analysis_
  std::array<QTableWidget*, 2> tables_{};
  QLabel* lblCycles;         // "Cycles: " and the verdict
  QTableWidget* tblCycles;   // shown when there are cycles
};

}  // namespace qx770
