#pragma once
// frmQX770_GraphSub: "Range Graph View", the chart of a stretch of the loaded
// log, from a start record to an end record. Opened modally from the main
// window on the whole log; a click on either time stamp opens "Select Range".
// Its chart reads the shared data set in place, no copy of its own: while
// the window is open the set is held, so a followed log's new records wait.
#include <QDialog>
#include <QString>
#include <QTimer>
#include <cstddef>
#include <functional>
#include <memory>

#include "components/widgets/WindowParts.h"
#include "data/TrendDataSet.h"
#include "data/mdlQX770_Common.h"
#include "graph/ChartComparison.h"
#include "graph/TestReport.h"
#include "graph/Settings.h"

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace qx770 {
class ChartComponent;
class ChartDataArray;
class ClickableLabel;
class GraphSetupControls;
class ViewSettings;
class GridComponent;
class NotesStore;

// A stretch of the loaded log: records first..last, both included.
struct RecordRange {
  std::size_t first = 0;
  std::size_t last = 0;
};

// What the range window takes from the window that opens it.
struct RangeWindowLinks {
  const ChartComponent* mainChart = nullptr;  // series colours and visibility at opening
  ViewSettings* settings = nullptr;  // the opener's settings, shared (the print margins' folder too)
  // "<name of the chosen log>.<suffix>" in the data folder, as a print proposes it.
  std::function<QString(const QString& suffix)> outputPathFor;
  // A visibility cell of the range window was clicked: series is now shown or hidden.
  std::function<void(int series, bool shown)> seriesShown;
  QString dataFolder;  // where "Graph Save" opens its Save dialog
  QString shownLog;    // the log shown: "Graph Save" never replaces it
  // The opener's status bar: a settings file that could not be written.
  std::function<void(const QString&)> note;
  // Reads a log to compare with (the opener's read, on any thread).
  std::function<ChartComparison::Read(const QString& path, const ReadProgress& progress)> readLog;
  ReportSource reportSource;  // the logs shown (every joined one), as a test report names them
  NotesStore* notes = nullptr;  // the notes of the logs shown, shared with the opener
  // Whether the log shown is being followed, as the opener tells it (the
  // last step of a stretch at the log's end is then in progress).
  std::function<bool()> followed;
};

class frmQX770_GraphSub : public QDialog {
  Q_OBJECT
 public:
  frmQX770_GraphSub(RangeWindowLinks links, QWidget* parent);
  ~frmQX770_GraphSub() override;

  void PlotRange();
  void PrepareRangeChart();
  void CopyMainChartColors();
  // The stretch shown now (or queued for the next plot).
  RecordRange Range() const { return chosen_; }
  // Shows range in the two time stamps and queues its plot.
  void SetRange(RecordRange range);
  // Sizes and centres the window for a screen whose available area is
  // available: the designed size when it fits, else the client in a scroll area.
  void FitToScreen(const QRect& available);
  QWidget* Client() const { return client_; }

  QGroupBox* Frame6;  // "Select Range"
  ClickableLabel* lblDT_S;  // the start record's time stamp; a click opens "Select Range"
  ClickableLabel* lblDT_E;  // the end record's time stamp; a click opens "Select Range"
  QPushButton* Command1;  // "Graph Save"
  QPushButton* btnExit;  // "&Close"
  QGroupBox* Frame1;  // "Graph Setup"
  GridComponent* sprdUseItem;  // the shown series: " T. SV" .. " H. MV"
  ChartComponent* ChartFX1;  // the chart of the range
  GraphSetupControls* setup;  // the "Graph Setup" controls both graph windows share
  QTimer tmrRefresh;  // 50 ms, once: plots the range

  // Handlers, one per control event.
  void Form_Load();
  void tmrRefresh_Timer();
  void lblDT_S_Click();
  void lblDT_E_Click();
  void Command1_Click();
  void btnExit_Click();
  void sprdUseItem_CheckCellClick(int col, int row, int buttonState);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void BuildControls();
  void BuildGraphSetup();
  void LayOutClient();
  void OpenSelectRange();
  void ShowRangeEnds();
  void PrepareWithProgress(ChartDataArray& array);
  template <class Work, class Failed>
  auto WithProgress(Work&& work, Failed failed);
  ChartComparison::Read ReadCompared(const QString& path);
  TabChain tabChain_;
  RangeWindowLinks links_;
  RecordRange chosen_;
  QWidget* client_ = nullptr;  // the designed 15240 x 10575 twips area
  bool placed_ = false;        // centred on its first showing
  QProgressBar* progress_ = nullptr;  // a long plot's progress, over the chart
  ChartComparison* comparison_ = nullptr;
  std::shared_ptr<const ComparedRun> carried_;  // the main chart's comparison, until the first plot
  mdlQX770_Common::TrendDataHold hold_;
};

}  // namespace qx770
