/*
 * Runs the main graph window: it lists the logs of a folder, reads the chosen one or several
 * joined, and draws them on the chart. A choice, join or drop ends in LoadLogFile or JoinLogFiles,
 * which read beside the event loop and hand a usable result to run_->Show; the run's signals then
 * come back to the slots here that renew the chart, the notes and "Range Graph". The records are
 * the program's one set in mdlQX770_Common, so an append or a replacement has to go through run_.
 * Because events still arrive during a read, the entry points test run_->Reading() before they
 * start another.
 */
#include "app/frmQX770_GraphView.h"

#include <utility>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QFileInfo>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>

#include "app/FolderWatch.h"
#include "app/LogFollower.h"
#include "app/LogLoading.h"
#include "app/SeriesColorSettings.h"
#include "app/ShownRun.h"
#include "app/frmSelect_Folder.h"
#include "graph/ChartNotes.h"
#include "graph/NotesStore.h"
#include "components/BackgroundWork.h"
#include "components/DesktopPlatform.h"
#include "components/TextDecoding.h"
#include "components/Twips.h"
#include "components/chart/ChartCodes.h"
#include "components/chart/ChartComponent.h"
#include "components/grid/GridComponent.h"
#include "components/widgets/ClickableLabel.h"
#include "components/widgets/Dialogs.h"
#include "components/widgets/FileListComponent.h"
#include "components/widgets/GradientLabel.h"
#include "components/widgets/StatisticsDialog.h"
#include "components/widgets/StepsDialog.h"
#include "components/widgets/StatusNoteBar.h"
#include "components/widgets/WindowParts.h"
#include "components/widgets/WindowPlacement.h"
#include "data/LogReader.h"
#include "data/NumberFormat.h"
#include "data/mdlQX770_Common.h"
#include "graph/ChartComparison.h"
#include "graph/ChartSetup.h"
#include "graph/GraphSetupControls.h"
#include "graph/Settings.h"
#include "graph/ViewSettings.h"
#include "graph/TestReport.h"
#include "output/ExcelExport.h"
#include "output/HelpLauncher.h"
#include "output/ScreenCapture.h"
#include "range/frmQX770_GraphSub.h"

namespace qx770 {

namespace {

// The local files or folders a drag carries; empty when one is not local.
QStringList DroppedPaths(const QMimeData* mime) {
  QStringList paths;
  if (!mime || !mime->hasUrls()) return paths;
  for (const QUrl& url : mime->urls()) {
    // One path that is not local drops the whole drag, not just itself: two logs dragged with a
    // web link give an empty list, which both drag handlers refuse.
    if (!url.isLocalFile()) return {};
    paths << url.toLocalFile();
  }
  return paths;
}

// Runs work(progress) beside the event loop, showing its progress in bar
// once it takes longer than half a second; failed(reason) when it could not.
template <class Work, class Failed>
auto ReadShowingProgress(QProgressBar* bar, Work work, Failed failed) {
  // The work counts in done and total, the bar in a fraction from 0 to 1. Whatever failed returns
  // comes back as the load, so callers look for a failure in the result and not in an exception.
  auto load = RunBesideEventLoop(
      [&work](const WorkProgress& report) {
        // A total of 0 is divided as 1, so 0 of 0 reports 0.0. Without this it would be
        // not-a-number, and the cast to int for the bar would be undefined.
        return work([&report](std::size_t d, std::size_t t) { report(double(d) / double(t ? t : 1)); });
      },
      [bar](double done, qint64 elapsedMs) {
        if (elapsedMs > 500 && !bar->isVisible()) bar->show();
        // The bar runs from 0 to 1000, so a fraction of 0.375 sets 375. The value is set while the
        // bar is still hidden too, so it appears at the right place.
        bar->setValue(static_cast<int>(1000.0 * done));
      },
      std::move(failed));
  bar->hide();
  return load;
}
}  // namespace

// settings_ is built from the member exeDir_, since the parameter has been moved from by then.
// This relies on exeDir_ being declared before settings_ in the class, because members are
// initialised in the order of declaration.
frmQX770_GraphView::frmQX770_GraphView(QString exeDir, QWidget* parent)
    : QMainWindow(parent), exeDir_(std::move(exeDir)), settings_(exeDir_) {
  setWindowTitle(QStringLiteral("QX770 - Graph Viwer V1.1.0"));
  setFont(CaptionFont());
  setAcceptDrops(true);
  // The order matters: Form_Load fills the list, the grids, the chart and the status bar that
  // BuildControls makes and starts its folder watch, and FitToScreen measures the client widget
  // and the status bar.
  BuildControls();
  Form_Load();
  FitToScreen(AvailableArea(this));
  File1->setFocus(Qt::OtherFocusReason);  // the arrow keys choose a log at once
}

frmQX770_GraphView::~frmQX770_GraphView() = default;

void frmQX770_GraphView::BuildControls() {
  auto* client = client_ = new QWidget(this);
  setCentralWidget(client);
  // LayOutClient measures the extra room from the same 15240 by 11025 twips, and FitToScreen takes
  // this minimum as the designed size, so a change here has to be made in LayOutClient as well.
  client->setMinimumSize(TwipsToPixels(15240, this), TwipsToPixels(11025, this));
  client->installEventFilter(this);

  Label5 = new QLabel(QStringLiteral("Folder"), client);
  Place(Label5, 3720, 240, 735, 255);
  lblFolder = new ClickableLabel(client);
  lblFolder->setText(DefaultDataFolder());
  lblFolder->setFrameShape(QFrame::Box);
  lblFolder->SetElideMiddle(true);
  lblFolder->setStyleSheet(QStringLiteral("background-color: blue; color: yellow;"));
  Place(lblFolder, 4560, 240, 5415, 255);
  connect(lblFolder, &ClickableLabel::clicked, this, &frmQX770_GraphView::lblFolder_Click);

  Frame6 = new QGroupBox(QStringLiteral("File List"), client);
  File1 = new FileListComponent(Frame6);
  File1->setCursor(Qt::PointingHandCursor);
  connect(File1, &FileListComponent::FileChosen, this, &frmQX770_GraphView::File1_Click);
  connect(File1, &FileListComponent::JoinChosen, this, &frmQX770_GraphView::File1_Join);
  connect(File1, &FileListComponent::CompareWithRequested, this, &frmQX770_GraphView::File1_CompareWith);
  tmrRefresh_List.setInterval(50);
  tmrRefresh_List.setSingleShot(true);
  connect(&tmrRefresh_List, &QTimer::timeout, this, &frmQX770_GraphView::tmrRefresh_List_Timer);

  Command2 = MakeButton(client, QStringLiteral("?"), kLightBlue);
  Command2->setFont(CaptionFont(12));
  Place(Command2, 10080, 120, 495, 375);
  Command1 = MakeButton(client, QStringLiteral("Graph Save"), kLightBlue);
  Place(Command1, 10680, 120, 1815, 375);
  btnToExcel = MakeButton(client, QStringLiteral("Excel"), kLightBlue);
  Place(btnToExcel, 12600, 120, 1215, 375);
  btnExit = MakeButton(client, QStringLiteral("&Close"), kLightBlue);
  Place(btnExit, 13920, 120, 1215, 375);
  connect(Command2, &QPushButton::clicked, this, &frmQX770_GraphView::Command2_Click);
  connect(Command1, &QPushButton::clicked, this, &frmQX770_GraphView::Command1_Click);
  connect(btnToExcel, &QPushButton::clicked, this, &frmQX770_GraphView::btnToExcel_Click);
  connect(btnExit, &QPushButton::clicked, this, &frmQX770_GraphView::btnExit_Click);

  ChartFX1 = new ChartComponent(client);
  ChartFX1->OpenMenuOnKeysOf(this);
  btnSubGraph = MakeButton(client, QStringLiteral("Range Graph"), kLightRed);
  // Off until the set holds a record. ShowShownSet, ShownSetGrew and File1_Click set it again from
  // whether the set is empty.
  btnSubGraph->setEnabled(false);
  connect(btnSubGraph, &QPushButton::clicked, this, &frmQX770_GraphView::btnSubGraph_Click);

  lblMsg = new GradientLabel(client);
  lblMsg->setText(QStringLiteral("Please wait..... Sending Data to Excel."));
  lblMsg->hide();

  Frame1 = new QGroupBox(QStringLiteral("Graph Setup"), client);
  BuildGraphSetup();
  // Has to follow the making of both frames, the list, the chart, the banner and the setup
  // controls, since it places every one of them through its pointer.
  LayOutClient();
  // Top to bottom, left to right as the window reads; the chart and its
  // range boxes last.
  tabChain_.Set({File1, lblFolder, Command2, Command1, btnToExcel, btnExit, setup->chb3D, setup->chbScroll,
               setup->chbZoom, sprdColor_Graph, setup->chbBorder, setup->lblColor_Border, setup->chbYaxis,
               setup->sprdMargin, setup->btnPrint, sprdUseItem, setup->cmbThick, setup->txtG_Title, btnSubGraph,
               ChartFX1, setup->txtYMax, setup->txtYMin, setup->txtY2Max, setup->txtY2Min});

  auto* bar = new StatusNoteBar(this);
  setStatusBar(bar);
  // Fetched before BuildFollowing connects FollowChanged, because ShowFollowState writes to this
  // label without testing it.
  followLabel_ = bar->StandingLabel();
  BuildFollowing();
  BuildNotes();
  BuildComparison();
  progress_ = new QProgressBar(this);
  progress_->setRange(0, 1000);
  progress_->setMaximumWidth(TwipsToPixels(3000, this));
  progress_->hide();
  statusBar()->addPermanentWidget(progress_);
}

// The callbacks set here use run_ and notes_, which BuildControls makes only after this method
// returns. They may be stored here, but must not be called before BuildControls is through.
void frmQX770_GraphView::BuildGraphSetup() {
  viewSettings_ = new ViewSettings(settings_, this);
  setup = new GraphSetupControls(Frame1, ChartFX1, *viewSettings_);
  setup->note = [this](const QString& text) { ShowNote(text); };
  // A test still running: the followed log grew while shown.
  setup->followed = [this] {
    // grewWhileShown_ is set by an append and cleared whenever the set is replaced. A log read
    // again after a rewrite therefore counts as finished until its next record arrives.
    return grewWhileShown_ && !Follower().Path().isEmpty() && !Follower().Gone();
  };
  // This job and the report job below are put together at each call, so the output path, the file
  // and the source are those shown when the user prints, not those at start-up.
  setup->printJob = [this] {
    return PrintJob{OutputPathFor(QStringLiteral("pdf")), [this](const QString& text) { ShowNote(text); }};
  };
  setup->reportJob = [this] {
    return TestReportJob{ReportPdfPath(OutputPathFor(QStringLiteral("pdf"))), ShownFile(),
                         [this](const QString& text) { ShowNote(text); }, ReportedSource()};
  };
  // The notes as the store holds them (beside each log, or kept in the
  // settings folder), with the files they come from.
  setup->shownNotes = [this] { return NotesReadOf(*notes_); };
  QGroupBox* graph = MakeGroup(Frame1, QStringLiteral("Graph"), 120, 240, 3495, 1095,
                               {{setup->chb3D, 240, 360, 615, 255},
                                {setup->chbScroll, 960, 360, 1335, 255},
                                {setup->chbZoom, 2400, 360, 975, 255}});
  sprdColor_Graph = new GridComponent(graph);
  sprdColor_Graph->SetColCount(6);
  sprdColor_Graph->SetRowCount(1);
  sprdColor_Graph->SetHeaderVisible(false);
  sprdColor_Graph->SetFitToSize(true);
  sprdColor_Graph->SetRow(1);
  // Grid columns count from 1 and chart series from 0: column 1 carries series 0 and column 6
  // carries series 5. The click handlers of both grids make the same shift.
  for (int c = 1; c <= 6; ++c) {
    sprdColor_Graph->SetCol(c);
    sprdColor_Graph->SetText(QString::number(c));
    // Designed content: the chart's own initial colours, so the row never
    // shows colours the chart does not have.
    sprdColor_Graph->SetBackColor(ChartFX1->GetSeriesColor(c - 1));
  }
  Place(sprdColor_Graph, 240, 720, 2985, 300);
  sprdColor_Graph->setCursor(Qt::PointingHandCursor);
  connect(sprdColor_Graph, &GridComponent::CellClick, this, &frmQX770_GraphView::sprdColor_Graph_CellClick);

  MakeGroup(Frame1, QStringLiteral("Border"), 3720, 240, 975, 975,
            {{setup->chbBorder, 120, 240, 735, 255}, {setup->lblColor_Border, 120, 600, 735, 255}});
  MakeGroup(Frame1, QStringLiteral("Y Range"), 4800, 240, 1095, 975, {{setup->chbYaxis, 120, 240, 855, 255}});
  MakeGroup(Frame1, QStringLiteral("Print && Margin (mm)"), 6000, 240, 5295, 975,
            {{setup->sprdMargin, 120, 240, 3915, 615}, {setup->btnPrint, 4080, 240, 1095, 615}});

  sprdUseItem = new GridComponent(Frame1);
  SetupUseItemRow(*sprdUseItem);
  sprdUseItem->SetFitToSize(true);
  sprdUseItem->setCursor(Qt::PointingHandCursor);
  sprdUseItem->setFont(QFont(font().family(), 8));
  Place(sprdUseItem, 120, 1440, 5880, 600);
  connect(sprdUseItem, &GridComponent::CheckCellClick, this, &frmQX770_GraphView::sprdUseItem_CheckCellClick);

  MakeGroup(Frame1, QStringLiteral("Thick"), 6120, 1320, 1335, 615, {{setup->cmbThick, 240, 240, 855, 300}});
  MakeGroup(Frame1, QStringLiteral("Title"), 7560, 1320, 3735, 615, {{setup->txtG_Title, 120, 240, 3495, 255}});
  setup->PlaceRangeBoxes(client_, 2760, 10560);
}

// At the designed size every control stands at its designed place. A larger
// window gives its extra room to the chart, and a quarter of the extra height
// to the file list (with the "Graph Setup" group beside it); the range boxes
// and "Range Graph" keep to the chart's corners, the banner to its middle.
void frmQX770_GraphView::LayOutClient() {
  const QSize designed(TwipsToPixels(15240, this), TwipsToPixels(11025, this));
  // A client smaller than designed would give negative room; expandedTo raises each side to at
  // least 0, so controls never shrink below their designed size.
  const QSize extra = (client_->size() - designed).expandedTo(QSize(0, 0));
  const int list = extra.height() / 4;
  // The chart's height is what the list leaves, not three quarters worked out anew, so rounding
  // loses no pixel: 101 extra pixels give the list 25 and the chart 76.
  const QSize chart(extra.width(), extra.height() - list);
  PlaceStretched(Frame6, 120, 120, 3495, 2535, QPoint(0, 0), QSize(0, list));
  PlaceStretched(File1, 120, 240, 3255, 2070, QPoint(0, 0), QSize(0, list));
  PlaceStretched(Frame1, 3720, 600, 11415, 2055, QPoint(0, 0), QSize(0, list));
  // Moves down by as much as the list and the setup group above it grew, which keeps the gap
  // between them. btnSubGraph takes the same offset and so stays at the chart's top left corner.
  PlaceStretched(ChartFX1, 120, 2760, 15015, 8175, QPoint(0, list), chart);
  PlaceStretched(btnSubGraph, 1560, 2760, 1575, 375, QPoint(0, list), QSize(0, 0));
  PlaceStretched(lblMsg, 3720, 5040, 8055, 735, QPoint(chart.width() / 2, list + chart.height() / 2), QSize(0, 0));
  setup->FollowChart(list, chart);
}

bool frmQX770_GraphView::focusNextPrevChild(bool next) {
  // The chain is asked first; Qt's own order is used only when the chain did not move the focus.
  return tabChain_.Move(next) || QMainWindow::focusNextPrevChild(next);
}

bool frmQX770_GraphView::eventFilter(QObject* watched, QEvent* event) {
  // A resize event comes after the widget has its new size, so LayOutClient can read
  // client_->size(). The event is then passed on and not swallowed.
  if (watched == client_ && event->type() == QEvent::Resize) LayOutClient();
  return QMainWindow::eventFilter(watched, event);
}

void frmQX770_GraphView::Form_Load() {
  settings_.RemoveKilledWriteParts();
  File1->SetPattern(QStringLiteral("*.DAT"));
  if (const std::optional<QString> folder = settings_.ReadFolderConfig()) {
    lblFolder->setText(*folder);
    if (!QFileInfo::exists(*folder)) {
      // The kept folder stays in Folder.CFG (a drive not yet there may come
      // back); the note names it, so the change of folder is not a silent one.
      const QString exeFolder = QDir::toNativeSeparators(exeDir_);
      lblFolder->setText(exeFolder);
      ShowNote(QStringLiteral("The data folder %1 (kept in %2) cannot be found; showing %3 instead.")
                   .arg(QDir::toNativeSeparators(*folder), settings_.FolderConfig(), exeFolder));
    }
  } else {
    // The label already shows this folder from BuildControls, so only a failure to create it
    // changes the text. An existing folder is taken as it is.
    const QString fallback = DefaultDataFolder();
    if (!QFileInfo::exists(fallback) && !QDir().mkpath(fallback)) {
      ShowMessage(this, QStringLiteral("Cannot create the data folder %1.").arg(fallback));
      lblFolder->setText(QDir::toNativeSeparators(exeDir_));
    }
  }
  // Comes after both branches, since only then does the label hold the folder finally settled on.
  PointListAt(lblFolder->text());
  SetupSeries(*ChartFX1);
  ClearChart(*ChartFX1);
  // When no colours could be loaded, the row is painted from the chart, so grid and chart agree in
  // either case.
  if (!LoadChartColors(settings_.ChartColor(), *sprdColor_Graph, *ChartFX1))
    ShowSeriesColors(*sprdColor_Graph, *ChartFX1);
  setup->SetSwatchColor(ChartFX1->GetBorderColor());
  setup->LoadMargins();
  RestoreSeriesVisibility(settings_, *sprdUseItem, *ChartFX1);
  ChartFX1->SetZoom(true);
}

void frmQX770_GraphView::PointListAt(const QString& folder) {
  // On Windows the watch holds the folder open, and a folder deleted while
  // held stays behind, empty, until it is let go.
  folderWatch_->Stop();
  QString reason;
  if (!File1->SetPath(folder, &reason)) {
    const QString exeFolder = QDir::toNativeSeparators(exeDir_);
    ShowMessage(this, QStringLiteral("Cannot open the folder %1 (%2).\nShowing %3 instead.")
                          .arg(folder, reason, exeFolder));
    lblFolder->setText(exeFolder);
    File1->SetPath(exeFolder);
  }
  // A new folder starts with a clean state: if it becomes unreadable later, FolderUnreadable sees
  // the first failure again and says so.
  folderGone_ = false;
  // Takes the list's own path, not the argument, because the list may have fallen back to the
  // program's folder above.
  folderWatch_->Start(File1->Path(), File1->Pattern());
}

QString frmQX770_GraphView::ChosenFilePath(const QString& name) const {
  return File1->Path() + QDir::separator() + name;
}

void frmQX770_GraphView::File1_Click(const QString& name) {
  // A choice that comes while a read is out is dropped, not queued. Disabling the window stops its
  // mouse and keys, but not calls that come from elsewhere through the event loop.
  if (run_->Reading()) return;
  setEnabled(false);
  const bool loaded = LoadLogFile(ChosenFilePath(name));
  setEnabled(true);
  // A file that was not loaded leaves the selection on the one shown (the
  // export takes the selected name), or on none when that is not listed.
  const QStringList joined = JoinedLogs();
  if (!loaded && joined.size() > 1) {
    QStringList names;
    for (const QString& path : joined) names << QFileInfo(path).fileName();
    File1->ShowSelectedNames(names);
  } else if (!loaded) {
    // Building the path again from the listed folder tells whether the shown log lies in it. With
    // D:\A\X.DAT shown and D:\B listed the result is D:\B\X.DAT, which differs, so a file that
    // merely has the same name is not selected.
    const QString shownFile = ShownFile(), shownName = QFileInfo(shownFile).fileName();
    if (!shownFile.isEmpty() && ChosenFilePath(shownName) == shownFile)
      File1->ShowSelected(shownName);
    else
      File1->ShowNoneSelectedAfter(name);
  }
  // A failed load with an empty set leaves the button as it was; otherwise it follows whether
  // there are records.
  if (loaded || !mdlQX770_Common::TrendData().Empty())
    btnSubGraph->setEnabled(!mdlQX770_Common::TrendData().Empty());
  // Disabling the window took the focus from the list, so it is given back for the arrow keys to
  // go on from there.
  File1->setFocus();
}

LogLoad frmQX770_GraphView::ReadWithProgress(const QString& path) {
  // The read runs beside the event loop so the window can show progress; the
  // window takes no input meanwhile, so nothing else touches the data.
  return ReadShowingProgress(
      progress_, [&path](const ReadProgress& report) { return ReadLog(path, report); }, FailedRead);
}

// Enter or "Join" in the list: one name plots as a click does.
void frmQX770_GraphView::File1_Join(const QStringList& names) {
  if (run_->Reading() || names.isEmpty()) return;
  if (names.size() == 1) {
    File1_Click(names.constFirst());
    return;
  }
  QStringList paths;
  for (const QString& name : names) paths << ChosenFilePath(name);
  setEnabled(false);
  JoinLogFiles(paths);
  setEnabled(true);
  File1->setFocus();
}

// True when at least the join as a whole succeeded. Logs that could not be read are left out, and
// only when the result itself is not ok are their reasons gathered into a message.
bool frmQX770_GraphView::JoinLogFiles(const QStringList& paths) {
  JoinLoad load;
  {
    const ShownRun::ReadScope reading(*run_);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    load = ReadShowingProgress(
        progress_, [&paths](const ReadProgress& report) { return ReadJoined(paths, report); },
        [&paths](const QString& reason) { return FailedJoin(paths, reason); });
    // Shown while the read scope is still open, so that a rewrite that waited is taken up, when
    // the scope ends, against the new run and not the one just left.
    if (load.result.ok()) run_->Show(load);
    QApplication::restoreOverrideCursor();
  }
  if (!load.result.ok()) {
    QStringList reasons;
    for (const JoinedLog& log : load.result.leftOut)
      reasons << QStringLiteral("%1: %2").arg(QString::fromStdString(log.name),
                                              QString::fromLocal8Bit(log.result.error));
    ShowMessage(this, QStringLiteral("None of the logs could be read:\n%1").arg(reasons.join(QLatin1Char('\n'))));
    return false;
  }
  ShowJoinNote();
  return true;
}

// "Joined A.DAT, B.DAT: 1,234 records" with the records the set holds now.
void frmQX770_GraphView::ShowJoinNote() {
  // The text is kept so that ShownSetGrew can tell whether the status bar still shows it and may
  // be renewed with the new count.
  joinNote_ = run_->JoinNote();
  statusBar()->showMessage(joinNote_);
}

QStringList frmQX770_GraphView::JoinedLogs() const {
  const auto shown = run_->Current();
  // Empty for a single log as well as for none, so callers can tell a join by the size of the list
  // alone.
  return shown && shown->Joined() ? shown->parts : QStringList();
}

QString frmQX770_GraphView::ShownFile() const { return run_->LastPart(); }

LogFollower& frmQX770_GraphView::Follower() const { return run_->Follower(); }

// The chart draws the program's set, which the shown run replaced; the same
// run read again keeps its comparison, lined up anew.
void frmQX770_GraphView::ShowShownSet(bool sameRun) {
  // Taken before ShowSharedSet, after which the chart may have lost it. It is put back only for
  // the same run and only when the chart has no comparison; another run leaves it null and starts
  // without one.
  const auto compared = sameRun ? ChartFX1->Comparison() : nullptr;
  ShowSharedSet(*ChartFX1);
  if (compared && !ChartFX1->Comparison()) ChartFX1->SetComparison(compared);
  grewWhileShown_ = false;
  notes_->Show(run_->Current()->parts);
  btnSubGraph->setEnabled(!mdlQX770_Common::TrendData().Empty());
  setup->ShownSetChanged(sameRun);
}

ReportSource frmQX770_GraphView::ReportedSource() const {
  ReportSource source;
  const auto shown = run_->Current();
  // Before the first log there is no snapshot, and the source goes out without any log names.
  if (!shown) return source;
  for (const QString& path : shown->parts) source.logs << QFileInfo(path).fileName();
  source.skippedLines = shown->skipped;
  return source;
}

QString frmQX770_GraphView::ShownBaseName() const {
  // Joined logs are named by the first and last part: A.DAT, B.DAT and C.DAT give "A-C". Otherwise
  // the name selected in the list counts; only the last suffix is cut, so RUN.1.DAT gives "RUN.1".
  const QStringList joined = JoinedLogs();
  if (joined.size() > 1)
    return QFileInfo(joined.constFirst()).completeBaseName() + QLatin1Char('-') +
           QFileInfo(joined.constLast()).completeBaseName();
  return QFileInfo(File1->FileName()).completeBaseName();
}

bool frmQX770_GraphView::LoadLogFile(const QString& path) {
  LogLoad load;
  // Kept apart from result.ok, because a file can be read without error and still be no log. Then
  // nothing is replaced, the note below says why, and the false result makes File1_Click put the
  // old selection back.
  bool shown = false;
  {
    // The scope and the wait cursor end with this block, before any message box opens. Otherwise a
    // waiting rewrite would be held up until the user closed the message.
    const ShownRun::ReadScope reading(*run_);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    load = ReadWithProgress(path);
    // A log without a complete record yet (a test that just started) is shown
    // empty and followed like any other; a file that is no log is not.
    shown = Shown(load);
    if (shown) run_->Show(path, load);
    QApplication::restoreOverrideCursor();
  }
  const LogReadResult& result = load.result;
  if (!result.ok) {
    ShowMessage(this, QStringLiteral("Cannot read the file %1:\n%2")
                          .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(result.error)));
    return false;
  }
  const QString name = QFileInfo(path).fileName();
  // Only the first case that fits is told, so the order ranks them: a file with LF line ends and
  // no record gets the note on line ends, which explains the missing records, and not the one that
  // says records are still to come.
  if (load.notALog)
    statusBar()->showMessage(NotALogNote(name));
  else if (result.lfLineEndsOnly)
    statusBar()->showMessage(
        QStringLiteral("%1 uses LF line ends only; records end with CR LF, so the whole file reads as %2.")
            .arg(name, result.records > 0 ? QStringLiteral("one record")
                                          : QStringLiteral("one incomplete line and the chart is unchanged")));
  else if (result.records == 0)
    statusBar()->showMessage(QStringLiteral("%1 holds no complete record yet; its records show as they are written.").arg(name));
  else if (result.skipped > 0 || result.unreadable > 0)
    statusBar()->showMessage(QString::fromStdString(LineNotes(result.skipped, result.unreadable)));
  else
    statusBar()->clearMessage();
  return shown;
}

// ---- Comparing with another run -------------------------------------------

// The compared log is read as a shown one is, beside the event loop with the
// progress bar; the window takes no input meanwhile.
void frmQX770_GraphView::BuildComparison() {
  comparison_ = new ChartComparison(ChartFX1, this, [this](const QString& path) {
    // This counts as a read of the window although the shown run stays: a rewrite of the shown log
    // waits for it, and closeEvent refuses to close until it is done.
    const ShownRun::ReadScope reading(*run_);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const LogLoad load = ReadWithProgress(path);
    QApplication::restoreOverrideCursor();
    return ChartComparison::Read{load.result, load.data};
  });
  comparison_->folder = [this] { return File1->Path(); };
  comparison_->note = [this](const QString& text) { ShowNote(text); };
  File1->compareOffered = [this](const QString& name) {
    // ShownFile is the last part of a join. With A.DAT and B.DAT joined, B.DAT is not offered for
    // comparison, while A.DAT still is.
    return !ShownFile().isEmpty() && ChosenFilePath(name) != ShownFile();
  };
}

void frmQX770_GraphView::File1_CompareWith(const QString& name) {
  if (run_->Reading() || ShownFile().isEmpty()) return;
  comparison_->CompareWith(ChosenFilePath(name));
}

// ---- Following the shown log ---------------------------------------------

void frmQX770_GraphView::BuildFollowing() {
  run_ = new ShownRun(this);
  // The chart draws from the shared set itself: the set grows inside GrowData.
  run_->grow = [this](const std::function<std::size_t()>& append) {
    // On either path the append has to run, since it is what extends the set. The chart takes part
    // only when it draws this very set; if it draws another, the set grows without it.
    if (ChartFX1->Data() == mdlQX770_Common::TrendDataShared())
      ChartFX1->GrowData(append);
    else
      append();
  };
  // The range dialogs read the set in place; "Statistics" and "Steps" hold
  // the set they show and take the next.
  run_->mayReplace = [] {
    // With no modal window open, only a hold on the set stands in the way. Any modal window other
    // than those two puts the replacement off, and the run tries again later.
    const QWidget* modal = QApplication::activeModalWidget();
    return !mdlQX770_Common::TrendDataHeld() &&
           (!modal || qobject_cast<const StatisticsDialog*>(modal) || qobject_cast<const StepsDialog*>(modal));
  };
  connect(run_, &ShownRun::Replaced, this, &frmQX770_GraphView::ShowShownSet);
  connect(run_, &ShownRun::Grew, this, &frmQX770_GraphView::ShownSetGrew);
  connect(run_, &ShownRun::Note, this, &frmQX770_GraphView::ShowNote);
  connect(run_, &ShownRun::Presence, this, &frmQX770_GraphView::ShownPresence);
  connect(run_, &ShownRun::FollowChanged, this, &frmQX770_GraphView::ShowFollowState);
  folderWatch_ = new FolderWatch(this);
  connect(folderWatch_, &FolderWatch::Listed, this, &frmQX770_GraphView::TakeListing);
  connect(folderWatch_, &FolderWatch::Unreadable, this, &frmQX770_GraphView::FolderUnreadable);
}

QString frmQX770_GraphView::FollowText() const { return run_->FollowText(); }

void frmQX770_GraphView::BuildNotes() {
  notes_ = new NotesStore(settings_, this);
  connect(notes_, &NotesStore::Note, this, &frmQX770_GraphView::ShowNote);
  new ChartNotes(ChartFX1, notes_);
}

void frmQX770_GraphView::ShowFollowState() { followLabel_->setText(FollowText()); }

void frmQX770_GraphView::FollowShownLog() { run_->Look(); }

void frmQX770_GraphView::PickUpListChanges() { folderWatch_->Look(); }

// A vanished folder has its own note, which says more.
void frmQX770_GraphView::ShownPresence(const QString& note) {
  if (folderGone_) return;
  if (note.isEmpty())
    statusBar()->clearMessage();
  else
    statusBar()->showMessage(note);
}

void frmQX770_GraphView::ShownSetGrew(bool first) {
  grewWhileShown_ = true;
  const auto shown = run_->Current();
  // Compared before anything is written: the count is renewed only while the join note still
  // stands in the bar, so a newer note, such as a failed save, is not overwritten by every append.
  const bool joinNoted = shown->Joined() && statusBar()->currentMessage() == joinNote_;
  if (joinNoted)
    ShowJoinNote();
  else if (first)
    statusBar()->clearMessage();  // the note that no record was there yet
  btnSubGraph->setEnabled(!mdlQX770_Common::TrendData().Empty());
  // An append counts as the same run, unlike a newly chosen log, for which ShowShownSet passes
  // false.
  setup->ShownSetChanged(true);
}

// The folder's listing: the list shows it; the shown log listed again after
// it was away is selected again.
void frmQX770_GraphView::TakeListing(const QStringList& names) {
  File1->TakeNames(names);
  // Reads the old state and clears it in one step, since a listing proves the folder can be read
  // again. The old value is still needed for the selection below.
  const bool wasGone = std::exchange(folderGone_, false);
  if (wasGone) statusBar()->clearMessage();
  const QString shownFile = ShownFile(), shownName = QFileInfo(shownFile).fileName();
  // Selects only when the list has no selection, so a name the user has chosen meanwhile stays.
  // The path test keeps out a file of the same name in another folder.
  if ((wasGone || Follower().Gone()) && File1->FileName().isEmpty() && !shownFile.isEmpty() &&
      ChosenFilePath(shownName) == shownFile)
    File1->ShowSelected(shownName);
}

// A folder that vanished or cannot be read lists nothing: the list is
// emptied, and the note says so, until the folder can be read again.
void frmQX770_GraphView::FolderUnreadable(const QString& reason) {
  File1->TakeNames({});
  // The note is shown only on the change from readable to unreadable. Further failed looks find
  // the flag set and leave the status bar to later notes.
  if (!std::exchange(folderGone_, true))
    statusBar()->showMessage(QStringLiteral("The folder %1 cannot be read (%2); the list is empty until it can.")
                                 .arg(File1->Path(), reason));
}

// True means that the path was taken up, not that the log was read: a read that fails afterwards
// shows its own message.
bool frmQX770_GraphView::OpenPath(const QString& path) {
  const QFileInfo info(path);
  const QString shown = QDir::toNativeSeparators(path);
  if (!info.exists()) {
    ShowMessage(this, QStringLiteral("%1 does not exist.").arg(shown));
    return false;
  }
  // QDir::match ignores case, so run.dat passes the *.DAT pattern as RUN.DAT does.
  const bool isLog = info.isFile() && QDir::match(File1->Pattern(), info.fileName());
  if (!info.isDir() && !isLog) {
    ShowMessage(this, QStringLiteral("%1 is neither a .DAT log file nor a folder.").arg(shown));
    return false;
  }
  // A refresh still waiting from SetDataFolder is dropped, because PointListAt lists the folder
  // right away.
  tmrRefresh_List.stop();
  const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
  lblFolder->setText(QDir::toNativeSeparators(QDir::cleanPath(folder)));
  PointListAt(lblFolder->text());
  if (!isLog) return true;
  // Chosen in the list as a click would choose it, so the list, the chart and
  // "Range Graph" all follow.
  const QString name = info.fileName();
  for (int i = 0; i < File1->Count(); ++i)
    if (File1->Item(i) == name) {
      File1->Select(i);
      return true;
    }
  if (File1->Path() == lblFolder->text()) File1_Click(name);  // a file the list does not show
  return true;
}

// One log file or folder, or several log files (joined).
void frmQX770_GraphView::dragEnterEvent(QDragEnterEvent* event) {
  const QStringList paths = DroppedPaths(event->mimeData());
  const auto isLog = [this](const QFileInfo& info) {
    return info.isFile() && QDir::match(File1->Pattern(), info.fileName());
  };
  // Every path has to be a log, except that a folder may come alone: two logs or one folder are
  // accepted, a log together with a folder is not.
  bool acceptable = !paths.isEmpty() && !run_->Reading();
  for (const QString& path : paths)
    acceptable = acceptable && (isLog(QFileInfo(path)) || (paths.size() == 1 && QFileInfo(path).isDir()));
  if (acceptable) event->acceptProposedAction();
}

void frmQX770_GraphView::dropEvent(QDropEvent* event) {
  const QStringList paths = DroppedPaths(event->mimeData());
  // Tested again although dragEnterEvent did so, since a read may have begun while the drag hung
  // over the window.
  if (paths.isEmpty() || run_->Reading()) return;
  event->acceptProposedAction();
  activateWindow();
  OpenPaths(paths);
}

// Needs at least one path, which dropEvent makes sure of: an empty list would pass the size test
// and the loop and then reach constFirst, which has no entry to give.
bool frmQX770_GraphView::OpenPaths(const QStringList& paths) {
  if (paths.size() == 1) return OpenPath(paths.constFirst());
  // A log that is not there is left out of the join, which names it; a
  // folder or another file is no log to join.
  for (const QString& path : paths) {
    const QFileInfo info(path);
    if (info.exists() && !(info.isFile() && QDir::match(File1->Pattern(), info.fileName()))) {
      ShowMessage(this, QStringLiteral("%1 is not a .DAT log file; only log files can be joined.")
                            .arg(QDir::toNativeSeparators(path)));
      return false;
    }
  }
  tmrRefresh_List.stop();
  // The list can show one folder only, so it takes that of the first path.
  lblFolder->setText(QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(paths.constFirst()).absolutePath())));
  PointListAt(lblFolder->text());
  QStringList absolute, names;
  for (const QString& path : paths) {
    // Every path is joined, but only names from the first path's folder can be selected in the
    // list. Two logs from one folder and a third from another give a join of three with two names
    // selected.
    absolute << QFileInfo(path).absoluteFilePath();
    if (QFileInfo(path).absolutePath() == QFileInfo(paths.constFirst()).absolutePath())
      names << QFileInfo(path).fileName();
  }
  File1->ShowSelectedNames(names);
  return JoinLogFiles(absolute);
}

QString frmQX770_GraphView::HelpFolder() const {
  // A Help folder beside the program wins over the installed one. When neither exists the
  // program's folder is returned all the same, so callers always get a path to try.
  if (QFileInfo::exists(exeDir_ + QStringLiteral("/Help"))) return exeDir_;
  const QString installed = QDir::cleanPath(exeDir_ + QStringLiteral("/" QX770_INSTALLED_DATA_DIR));
  return QFileInfo::exists(installed + QStringLiteral("/Help")) ? installed : exeDir_;
}

QString frmQX770_GraphView::OutputPathFor(const QString& suffix) const {
  // Output goes to the listed folder under the shown name: A.DAT to C.DAT joined give A-C.pdf for
  // "pdf". With no name selected the file is called "QX770 chart.pdf".
  const QString base = ShownBaseName();
  return ChosenFilePath((base.isEmpty() ? QStringLiteral("QX770 chart") : base) + QLatin1Char('.') + suffix);
}

void frmQX770_GraphView::SetDataFolder(const QString& folder) {
  lblFolder->setText(folder);
  // Starting a running timer sets it back to its full 50 ms, so several changes in quick
  // succession list only the last folder.
  tmrRefresh_List.start();
}

void frmQX770_GraphView::tmrRefresh_List_Timer() {
  tmrRefresh_List.stop();
  RefreshFileList();
}

void frmQX770_GraphView::RefreshFileList() { PointListAt(lblFolder->text()); }

void frmQX770_GraphView::lblFolder_Click() {
  frmSelect_Folder dialog(this, exeDir_);
  dialog.exec();
}

void frmQX770_GraphView::Command2_Click() {
  // The fallback below captures this by copy, so it does not depend on the local still being there
  // when it is called.
  const QString helpFolder = HelpFolder();
  RunApp(QStringLiteral("OPEN"), HelpFilePath(helpFolder), QString(), exeDir_, 10, this,
         [this, helpFolder] { ShowHelpPages(this, HelpPagesPath(helpFolder)); });
}

void frmQX770_GraphView::Command1_Click() {
  RunGraphSave(this, ChartFX1, {File1->Path(), ShownFile(), [this](const QString& text) { ShowNote(text); }});
}

void frmQX770_GraphView::btnToExcel_Click() {
  // A join exports the parts of the shown run, a single log the name selected in the list. The
  // second is right only as long as File1_Click restores the selection after a load that failed.
  if (const QStringList joined = JoinedLogs(); joined.size() > 1)
    RunJoinedExcelExport(this, lblMsg, joined, ShownBaseName(), [this](const QString& text) { ShowNote(text); });
  else
    RunExcelExport(this, lblMsg, ChosenFilePath(File1->FileName()), [this](const QString& text) { ShowNote(text); });
}

void frmQX770_GraphView::btnExit_Click() { close(); }

void frmQX770_GraphView::btnSubGraph_Click() {
  if (mdlQX770_Common::TrendData().Empty()) return;
  {
    // The inner block destroys the range window before TakeHeld runs. That window reads the set in
    // place, so appends that came meanwhile can go in only once it is gone.
    frmQX770_GraphSub sub(RangeLinks(), this);
    sub.exec();
  }
  run_->TakeHeld();
}

RangeWindowLinks frmQX770_GraphView::RangeLinks() {
  // The fields are filled by position, so this order has to match the struct. Paths and source are
  // taken as the window opens, while the callbacks ask for the state at each call.
  return RangeWindowLinks{ChartFX1,
                          viewSettings_,
                          [this](const QString& suffix) { return OutputPathFor(suffix); },
                          [this](int series, bool shown) { SetSeriesShown(series, shown); },
                          File1->Path(),
                          ShownFile(),
                          [this](const QString& text) { ShowNote(text); },
                          [](const QString& path, const ReadProgress& progress) {
                            // Reports to the progress the range window passes in, not to this
                            // window's bar as ReadWithProgress does.
                            LogLoad load = ReadLog(path, progress);
                            return ChartComparison::Read{load.result, load.data};
                          },
                          ReportedSource(),
                          notes_,
                          setup->followed};
}

void frmQX770_GraphView::sprdColor_Graph_CellClick(int col, int /*row*/) {
  // Only columns 1 to 6 stand for a series; any other would give the chart an index outside 0 to
  // 5.
  if (col < 1 || col > 6) return;
  sprdColor_Graph->SetRow(1);
  sprdColor_Graph->SetCol(col);
  const std::optional<std::int32_t> chosen = PickColor(this, sprdColor_Graph->BackColor());
  if (!chosen) return;
  sprdColor_Graph->SetBackColor(*chosen);
  const RGBParts parts = SplitColor(sprdColor_Graph->BackColor());
  ChartFX1->OpenData(kColourBlock, kSeriesCount, 1);
  ChartFX1->SetSeriesColor(col - 1, JoinColor(parts));
  ChartFX1->CloseData(kColourBlock);
  ChartFX1->Refresh();
  QString error;
  // Saved after the chart has its new colour, so a failed save costs only the keeping: the colour
  // stays on screen and a note says it was not saved.
  if (!SaveChartColors(settings_.ChartColor(), *sprdColor_Graph, &error))
    ShowNote(SettingsNotSaved(settings_.ChartColor(), error));
}

void frmQX770_GraphView::ShowNote(const QString& text) { statusBar()->showMessage(text); }

void frmQX770_GraphView::SaveSeriesVisibility() {
  QString error;
  if (!settings_.SaveUseItem(*sprdUseItem, &error)) ShowNote(SettingsNotSaved(settings_.UseItem(), error));
}

void frmQX770_GraphView::sprdUseItem_CheckCellClick(int col, int /*row*/, int /*buttonState*/) {
  // The whole row is saved, not just the cell clicked. The new state is then read from the cell's
  // text, which is why the button state passed in goes unused; column 3 switches series 2.
  SaveSeriesVisibility();
  sprdUseItem->SetRow(1);
  sprdUseItem->SetCol(col);
  ChartFX1->SetSeriesVisible(col - 1, IsTickedText(sprdUseItem->Text()));
}

void frmQX770_GraphView::SetSeriesShown(int series, bool shown) {
  sprdUseItem->SetRow(1);
  sprdUseItem->SetCol(series + 1);
  // Written before SaveSeriesVisibility, which saves what the grid holds; the other way round the
  // old tick would be kept. This is the way in for the range window, so its switches and this row
  // agree.
  sprdUseItem->SetText(shown ? QStringLiteral("1") : QStringLiteral("0"));
  SaveSeriesVisibility();
  ChartFX1->SetSeriesVisible(series, shown);
}

void frmQX770_GraphView::FitToScreen(const QRect& available) {
  const QSize designed = client_->minimumSize() + QSize(0, statusBar()->sizeHint().height());
  const QMargins frame = WindowFrame(this);
  // The test on the central widget lets the client be wrapped once only; on a second call it
  // already sits inside the scroll area.
  if (!FitsInArea(designed, frame, available) && centralWidget() == client_) {
    // Taken out first because setCentralWidget deletes the widget it replaces, and the client has
    // to live on inside the scroll area.
    takeCentralWidget();
    setCentralWidget(MakeClientScrollArea(client_));
  }
  resize(SizeInArea(designed, frame, available, style()->pixelMetric(QStyle::PM_ScrollBarExtent)));
  CentreWindow(this, available);
}

void frmQX770_GraphView::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // A show event comes each time the window is shown again, so only the first one may centre it;
  // later ones would undo where the user has put it.
  if (placed_) return;
  placed_ = true;
  // Placed when it was built; on platforms that report the frame by now,
  // centred again on the true frame.
  if (FrameKnown(this)) CentreWindow(this, AvailableArea(this));
}

void frmQX770_GraphView::closeEvent(QCloseEvent* event) {
  // While a read is out the close is refused without a question, since the test stops at
  // Reading(). The read still uses members of this window, so it must not go away under it.
  if (run_->Reading() || !AskYesNo(this, QStringLiteral("Quit?"), QStringLiteral("Confirm"))) {
    event->ignore();
    return;
  }
  event->accept();
  // Ends the whole program, even if another window is still open.
  QApplication::quit();
}

}  // namespace qx770
