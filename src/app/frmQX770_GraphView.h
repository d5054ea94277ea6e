#pragma once
// frmQX770_GraphView: the main window. Data folder and file list, the chart of
// the log chosen last, the "Graph Setup" panel, and the buttons that open the
// other windows. Closing it (by any route) asks "Quit?" and ends the program.
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <vector>

#include "components/widgets/WindowParts.h"
#include "graph/Settings.h"
#include "graph/TestReport.h"

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace qx770 {
class ChartComparison;
class ChartComponent;
class ClickableLabel;
class FileListComponent;
class FolderWatch;
class LogFollower;
class NotesStore;
class ShownRun;
struct TrendDataSet;
class GradientLabel;
class GraphSetupControls;
class ViewSettings;
class GridComponent;
struct JoinLoad;
struct LogLoad;
struct RangeWindowLinks;

class frmQX770_GraphView : public QMainWindow {
  Q_OBJECT
 public:
  // exeDir: the folder that holds the settings files and the help folder.
  explicit frmQX770_GraphView(QString exeDir, QWidget* parent = nullptr);
  ~frmQX770_GraphView() override;

  // Reads path into the shared data set and hands it to the chart. False when
  // the file could not be read (the earlier data and chart stay as they were).
  bool LoadLogFile(const QString& path);
  // Reads the logs at paths and shows them joined as one test (see
  // data/LogJoin.h); the status bar names them, the records and what the
  // join did. False when none could be read (the chart stays as it was).
  bool JoinLogFiles(const QStringList& paths);
  // The paths of the joined logs shown, in the set's order; empty while a
  // single log is shown.
  QStringList JoinedLogs() const;
  // The list's folder, the separator, and name.
  QString ChosenFilePath(const QString& name) const;
  // "<name of the chosen log>.<suffix>" in the data folder: what a print to
  // PDF or a copy of the workbook proposes.
  QString OutputPathFor(const QString& suffix) const;
  // Puts folder into the folder label and starts the deferred list refresh.
  void SetDataFolder(const QString& folder);
  // A note in the status bar: where a file went, a setting not saved.
  void ShowNote(const QString& text);
  void RefreshFileList();
  // Following the shown log (LogFollower): what was appended to it extends
  // the data set and the chart; a rewritten log is read again, a vanished
  // one leaves the chart as it was. The follower looks on every change the
  // system reports and once a second; FollowShownLog looks now. The file
  // list takes in logs that appear or vanish meanwhile (FolderWatch);
  // PickUpListChanges lists the folder now. Both read beside the event loop.
  void FollowShownLog();
  void PickUpListChanges();
  LogFollower& Follower() const;
  // What is shown: the log or joined logs, their followers and reloads.
  ShownRun& Run() const { return *run_; }
  // Comparing the shown log with another run ("Compare with...").
  ChartComparison& Comparison() const { return *comparison_; }
  // The notes of the shown logs, which both graph windows show and change.
  NotesStore& Notes() const { return *notes_; }
  // The status bar's standing text about the followed log.
  QString FollowText() const;
  // Opens what the command line or a drop names, for this run only
  // (Folder.CFG is left alone): a folder becomes the data folder; a log file's
  // folder becomes the data folder with the log chosen and plotted. Anything
  // else gives a message naming it and changes nothing. False in that case.
  bool OpenPath(const QString& path);
  // Several log files (a command line or a drop naming more than one) open
  // joined: the folder of the first becomes the data folder, the logs are
  // selected in the list (those in it) and joined. One path opens as
  // OpenPath does. False, with a message, when one is missing or no log file.
  bool OpenPaths(const QStringList& paths);
  // The folder that holds "Help": the executable's folder, or for an
  // installed program its data folder (../share/qx770-gview from bin).
  QString HelpFolder() const;

  const QString& ExeDir() const { return exeDir_; }
  ChartComponent* Chart() const { return ChartFX1; }
  GridComponent* UseItemGrid() const { return sprdUseItem; }
  // Ticks or unticks the visibility cell of series s and saves UseItem.CFG.
  void SetSeriesShown(int series, bool shown);
  // What the range window takes from this window: its chart, the shared
  // settings, the output path and the visibility row.
  RangeWindowLinks RangeLinks();
  // UseItem.CFG from the visibility row; a failure is noted.
  void SaveSeriesVisibility();
  // Sizes and centres the window for a screen whose available area is
  // available: the designed size when it fits, else the client in a scroll
  // area. The window may be enlarged (or maximised) from there.
  void FitToScreen(const QRect& available);
  QWidget* Client() const { return client_; }

  // Controls, named as in the design.
  QLabel* Label5;  // "Folder"
  ClickableLabel* lblFolder;  // the data folder; a click opens "Select Folder"
  QGroupBox* Frame6;  // "File List"
  FileListComponent* File1;  // the data folder's .DAT files
  QTimer tmrRefresh_List;  // 50 ms, once: re-reads the folder after "Select Folder"
  QPushButton* Command2;  // "?" (help)
  QPushButton* Command1;  // "Graph Save"
  QPushButton* btnToExcel;  // "Excel"
  QPushButton* btnExit;  // "&Close"
  QGroupBox* Frame1;  // "Graph Setup"
  QPushButton* btnSubGraph;  // "Range Graph"
  ChartComponent* ChartFX1;  // the chart of the chosen log
  GradientLabel* lblMsg;  // "Please wait..... Sending Data to Excel."
  GridComponent* sprdColor_Graph;  // the series colours "1" .. "6" (in "Graph")
  GridComponent* sprdUseItem;  // the shown series: "TEMP. SV" .. "HUMI. MV"
  GraphSetupControls* setup;  // the "Graph Setup" controls both graph windows share

  // Handlers, one per control event.
  void Form_Load();
  void File1_Click(const QString& name);
  void File1_Join(const QStringList& names);
  void File1_CompareWith(const QString& name);
  void tmrRefresh_List_Timer();
  void lblFolder_Click();
  void Command2_Click();
  void Command1_Click();
  void btnToExcel_Click();
  void btnExit_Click();
  void btnSubGraph_Click();
  void sprdColor_Graph_CellClick(int col, int row);
  void sprdUseItem_CheckCellClick(int col, int row, int buttonState);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  // A log file or a folder dropped onto the window opens as OpenPath does.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildControls();
  void BuildGraphSetup();
  void LayOutClient();
  void PointListAt(const QString& folder);
  LogLoad ReadWithProgress(const QString& path);
  void BuildComparison();
  // The chart takes the shown set; a comparison stays with the same run.
  void ShowShownSet(bool sameRun);
  // The name outputs take: the chosen log's base name, or for joined logs
  // "<first>-<last>" of their base names.
  QString ShownBaseName() const;
  // The logs shown (every joined one) and their skipped lines, for a report.
  ReportSource ReportedSource() const;
  void BuildFollowing();
  void ShownSetGrew(bool first);
  void ShowJoinNote();
  void ShownPresence(const QString& note);
  // The path of the log shown (the last of joined ones), empty before the first.
  QString ShownFile() const;
  void TakeListing(const QStringList& names);
  void FolderUnreadable(const QString& reason);
  void ShowFollowState();
  void BuildNotes();

  TabChain tabChain_;
  QString exeDir_;
  SettingsFiles settings_;
  ViewSettings* viewSettings_ = nullptr;  // shared with the range window
  QWidget* client_ = nullptr;  // the designed 15240 x 11025 twips area
  bool placed_ = false;        // centred on its first showing
  // The status bar's note on the join (and what the join did besides) as
  // last shown: while it shows, its count follows the appends.
  QString joinNote_;
  QProgressBar* progress_ = nullptr;
  ShownRun* run_ = nullptr;  // what is shown
  bool grewWhileShown_ = false;  // records were appended to it since it was read
  NotesStore* notes_ = nullptr;  // the notes of the shown logs
  ChartComparison* comparison_ = nullptr;  // the chart's comparison with another run
  FolderWatch* folderWatch_ = nullptr;  // keeps File1 up to date
  bool folderGone_ = false;      // the list's folder cannot be read (noted once)
  QLabel* followLabel_ = nullptr;
};

}  // namespace qx770
