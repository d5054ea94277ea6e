#pragma once
// The "Graph Setup" controls that both graph windows carry: 3D, scroll bar,
// zoom, border and its colour swatch, Y-range editing with its four boxes,
// line width, title, and the print margin panel. Each window owns one set,
// places it, and it acts on that window's chart only. Nothing here is saved
// except the print margins; the tolerances, the report's fields and the
// tolerance band are the shared ViewSettings', which the chart follows.
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstddef>
#include <functional>
#include <optional>

#include "components/widgets/StepsDialog.h"
#include "graph/Settings.h"
#include "graph/TestReport.h"
#include "graph/ViewSettings.h"
#include "output/PrintMargins.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace qx770 {
class ChartComponent;
class ClickableLabel;
class GridComponent;

class GraphSetupControls : public QObject {
  Q_OBJECT
 public:
  // Creates the controls as children of owner, in their initial states, and
  // puts the chart in the matching state (3D on; zoom comes at the end of the
  // window's start-up; the tolerance band as shared holds it, and on as it
  // changes). shared outlives the controls.
  GraphSetupControls(QWidget* owner, ChartComponent* chart, ViewSettings& shared);

  QCheckBox* chb3D;  // "3D"
  QCheckBox* chbScroll;  // "Scroll Bar"
  QCheckBox* chbZoom;  // "Zoom"
  QCheckBox* chbBorder;  // "Use" (in "Border")
  ClickableLabel* lblColor_Border;  // the border's colour; a click picks another
  QCheckBox* chbYaxis;  // "Edit": the Y limits as typed
  QComboBox* cmbThick;  // the line width (in "Thick")
  QLineEdit* txtG_Title;  // the chart title (in "Title")
  QLineEdit* txtYMax;  // the left axis' maximum
  QLineEdit* txtYMin;  // the left axis' minimum
  QLineEdit* txtY2Max;  // the right axis' maximum
  QLineEdit* txtY2Min;  // the right axis' minimum
  GridComponent* sprdMargin;  // the four print margins in mm (in "Print & Margin (mm)")
  QPushButton* btnPrint;  // "&Print"

  // The window's part of a print: the PDF to propose and where to report.
  std::function<PrintJob()> printJob;
  // The window's part of a test report: the PDF to propose, the log shown
  // (whose file name the report carries) and where to report.
  std::function<TestReportJob()> reportJob;
  // Whether the chart's log is being followed (its last step is then in
  // progress); not followed when unset.
  std::function<bool()> followed;
  // The notes on the logs shown (ReadNotesFor): their excused stretches are
  // left out of the tolerance figures and the verdict in Statistics, Steps
  // and the test report alike; a notes file that could not be used is
  // noted. No notes when unset.
  std::function<NotesRead()> shownNotes;
  // Where a settings file that could not be written, or Y limits refused,
  // are noted (the status bar).
  std::function<void(const QString&)> note;

  std::int32_t SwatchColor() const { return swatchColor_; }
  void SetSwatchColor(std::int32_t colour);
  void LoadMargins();  // PrintMargin.CFG into the margin grid; result ignored
  // Puts the four (hidden) Y-range boxes over the chart's corners: their tops
  // at top and bottom twips of the window, on its left and right edges.
  void PlaceRangeBoxes(QWidget* window, int top, int bottom);
  // Keeps the boxes on the corners of a chart that grew by grow pixels from
  // its designed size (its top-left corner moved down by down pixels).
  void FollowChart(int down, QSize grow);

  // Handlers, one per control event.
  void chb3D_Click();
  void chbScroll_Click();
  void chbZoom_Click();
  void chbBorder_Click();
  void lblColor_Border_Click();
  void cmbThick_Click();
  void txtG_Title_Change(const QString& text);
  void chbYaxis_Click();
  void txtYMax_LostFocus();
  void txtYMin_LostFocus();
  void txtY2Max_LostFocus();
  void txtY2Min_LostFocus();
  void sprdMargin_LostFocus();
  void btnPrint_Click();
  void ChartFX1_Event();
  // "Statistics..." from the chart's menu: the records in view, with the
  // shared tolerances and report fields, set there again when the user
  // changes them in "Tolerances...".
  void ChartFX1_Statistics();
  // "Steps..." from the chart's menu: the steps of the records in view, with
  // the tolerances and report fields as for "Statistics..."; a step chosen there is zoomed to, and
  // "Test Report..." there reports the records the dialog shows.
  void ChartFX1_Steps();
  std::optional<StepsSource::Compared> ComparedSteps(std::size_t first, std::size_t last) const;
  // The chart's set grew, was read again (sameRun) or was replaced by
  // another log: an open "Statistics" or "Steps" takes the records the chart
  // has now (RangeOfGrownSet), or says that it shows the log before.
  void ShownSetChanged(bool sameRun);
  // "Test Report..." from the chart's menu: the records in view.
  void ChartFX1_TestReport();
  // A test report of records first..last of the chart's data set, with the
  // shared tolerances, saved where the user says (SaveTestReport).
  void RequestTestReport(std::size_t first, std::size_t last);
  // "Tolerance band" ticked or cleared in the chart's menu: set in the
  // shared settings (every window's chart follows).
  void ChartFX1_ToleranceBand(bool on);

 private:
  QLineEdit* MakeRangeBox(QWidget* owner, void (GraphSetupControls::*finished)());
  void ShowWidthInForce();
  void ApplyTypedLimits(int axis);
  void NoteFailure(bool written, const QString& path, const QString& error);
  void NoteChange(const SettingChange& change);  // a shared setting not saved
  void ShowToleranceSettings();  // the shared tolerances and band on the chart
  void SaveTolerances(const StepTolerances& tolerances);
  void SaveReportFields(const ReportFields& fields);
  NotesRead ShownNotes() const;  // shownNotes' answer, its problem noted
  // What the dialogs show of range of data.
  StepsSource StepsOf(const std::shared_ptr<const TrendDataSet>& data, StatisticsRange range);
  struct StatisticsParts {
    StatisticsRange range;
    std::function<ViewStats(std::array<double, 2>)> compute;
    std::function<QString(std::size_t)> label;
  };
  StatisticsParts StatisticsOf(const std::shared_ptr<const TrendDataSet>& data, StatisticsRange range);
  // The set the open dialog shows (held by it), and the dialog.
  std::shared_ptr<const TrendDataSet> dialogData_;
  QPointer<StatisticsDialog> statistics_;
  QPointer<StepsDialog> stepsDialog_;
  void FillRangeBoxes();       // the chart's limits into the four boxes
  void ShowLimitsInForce();    // after the chart's Y range changed
  bool settingLimit_ = false;  // a box's own text is being applied
  int boxesTop_ = 0, boxesBottom_ = 0;  // designed tops of the range boxes, twips
  QWidget* owner_;
  ChartComponent* chart_;
  ViewSettings& shared_;
  SettingsFiles settings_;  // the print margins'
  std::int32_t swatchColor_ = 0;
  // The whole set's steps of the shown and of the compared run, kept while
  // neither they nor the tolerances change.
  std::shared_ptr<WholeStepsCache> steps_ = std::make_shared<WholeStepsCache>();
  std::shared_ptr<WholeStepsCache> comparedSteps_ = std::make_shared<WholeStepsCache>();
  bool Followed() const { return followed && followed(); }
};

}  // namespace qx770
