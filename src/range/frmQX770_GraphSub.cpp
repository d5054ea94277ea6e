/*
 * A modal dialog that plots a stretch of the shared trend records in a chart of its own, with
 * setup controls, a row of series check cells and labels for the two ends of the range. The
 * constructor builds the controls, Form_Load() takes over the main chart's visibility, colours and
 * comparison, and a short timer then leads to PlotRange(). SetRange() stores another stretch and
 * starts the same timer. Work that may take long runs through WithProgress(), beside the event
 * loop. What the dialog needs from its opener comes in links_, whose optional members are tested
 * before use.
 */
#include "range/frmQX770_GraphSub.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <utility>

#include "components/BackgroundWork.h"
#include "components/chart/ChartCodes.h"
#include "components/chart/ChartComponent.h"
#include "components/widgets/ClickableLabel.h"
#include "components/widgets/Dialogs.h"
#include "components/grid/GridComponent.h"
#include "components/TextDecoding.h"
#include "components/Twips.h"
#include "components/widgets/WindowPlacement.h"
#include "components/widgets/WindowParts.h"
#include "data/mdlQX770_Common.h"
#include "graph/ChartNotes.h"
#include "graph/ChartSetup.h"
#include "graph/GraphSetupControls.h"
#include "output/ScreenCapture.h"
#include "range/frmSelectRange.h"

namespace qx770 {

namespace {
const char* const kGreenLabel = "background-color: rgb(0, 255, 0);";
}  // namespace

frmQX770_GraphSub::frmQX770_GraphSub(RangeWindowLinks links, QWidget* parent)
    : QDialog(parent), links_(std::move(links)) {
  setWindowTitle(QStringLiteral("Range Graph View"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  // Comes before BuildControls(), which takes the check row's font family from this window.
  if (parent) setFont(parent->font());
  setModal(true);
  BuildControls();
  if (links_.notes) {
    new ChartNotes(ChartFX1, links_.notes);
    setup->shownNotes = [notes = links_.notes] { return NotesReadOf(*notes); };
  }
  // Starting a running timer begins its interval again, so several range changes within 50 ms lead
  // to one plot.
  tmrRefresh.setInterval(50);
  tmrRefresh.setSingleShot(true);
  connect(&tmrRefresh, &QTimer::timeout, this, &frmQX770_GraphSub::tmrRefresh_Timer);
  // Needs the controls and the timer's connection from above, since it fills the former and starts
  // the latter.
  Form_Load();
  FitToScreen(AvailableArea(parentWidget() ? parentWidget() : this));
}

frmQX770_GraphSub::~frmQX770_GraphSub() = default;

// The order matters: the comparison and the setup controls are given the chart when they are made,
// and BuildGraphSetup() puts its groups into Frame1.
void frmQX770_GraphSub::BuildControls() {
  client_ = new QWidget(this);
  // The designed size in twips, 1440 to the inch; at 96 dots per inch it is 1016 by 705 pixels.
  // FitToScreen() reads it back as the client's minimum size.
  client_->setMinimumSize(TwipsToPixels(15240, this), TwipsToPixels(10575, this));
  // The client's own size is watched, not the dialog's, because inside a scroll area the two
  // differ.
  client_->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(client_);
  QWidget* const client = client_;
  Frame6 = new QGroupBox(QStringLiteral("Select Range"), client);
  Place(Frame6, 120, 120, 3495, 975);
  lblDT_S = new ClickableLabel(Frame6);
  lblDT_E = new ClickableLabel(Frame6);
  for (ClickableLabel* l : {lblDT_S, lblDT_E}) {
    l->setFrameShape(QFrame::Box);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QString::fromLatin1(kGreenLabel));
  }
  Place(lblDT_S, 120, 240, 3255, 255);
  Place(lblDT_E, 120, 600, 3255, 255);
  connect(lblDT_S, &ClickableLabel::clicked, this, &frmQX770_GraphSub::lblDT_S_Click);
  connect(lblDT_E, &ClickableLabel::clicked, this, &frmQX770_GraphSub::lblDT_E_Click);

  Command1 = MakeButton(client, QStringLiteral("Graph Save"), kLightBlue);
  Place(Command1, 120, 1320, 3495, 375);
  btnExit = MakeButton(client, QStringLiteral("&Close"), kLightBlue);
  Place(btnExit, 120, 1800, 3495, 375);
  connect(Command1, &QPushButton::clicked, this, &frmQX770_GraphSub::Command1_Click);
  connect(btnExit, &QPushButton::clicked, this, &frmQX770_GraphSub::btnExit_Click);

  ChartFX1 = new ChartComponent(client);
  ChartFX1->OpenMenuOnKeysOf(this);
  comparison_ = new ChartComparison(ChartFX1, this, [this](const QString& path) { return ReadCompared(path); });
  // A function, so the folder is looked up when it is asked for.
  comparison_->folder = [this] { return links_.dataFolder; };
  comparison_->note = links_.note;
  progress_ = new QProgressBar(client);
  // WithProgress() sets thousandths: a quarter done is 250.
  progress_->setRange(0, 1000);
  progress_->setTextVisible(false);
  Place(progress_, 5880, 6180, 3495, 255);  // over the middle of the chart
  progress_->hide();
  Frame1 = new QGroupBox(QStringLiteral("Graph Setup"), client);
  Place(Frame1, 3720, 120, 11415, 2055);
  BuildGraphSetup();
  // Moves the chart, the range boxes and the progress bar, so all of them have to exist by now.
  LayOutClient();
  // The order of this list is the order of the Tab key, and focusNextPrevChild() follows it. A
  // control added to the window needs its place here as well.
  tabChain_.Set({lblDT_S, lblDT_E, Command1, btnExit, setup->chb3D, setup->chbScroll, setup->chbZoom, sprdUseItem,
               setup->chbBorder, setup->lblColor_Border, setup->chbYaxis, setup->sprdMargin, setup->btnPrint,
               setup->cmbThick, setup->txtG_Title, ChartFX1, setup->txtYMax, setup->txtYMin, setup->txtY2Max,
               setup->txtY2Min});
}

void frmQX770_GraphSub::BuildGraphSetup() {
  setup = new GraphSetupControls(Frame1, ChartFX1, *links_.settings);
  setup->note = links_.note;
  setup->followed = links_.followed;
  // The job is put together when it is asked for, so the path comes from outputPathFor at that
  // moment; without that function the path is empty.
  setup->printJob = [this] {
    return PrintJob{links_.outputPathFor ? links_.outputPathFor(QStringLiteral("pdf")) : QString(),
                    [this](const QString& text) { ShowMessage(this, text); }};
  };
  setup->reportJob = [this] {
    // The report's path is derived from the same pdf path as the print's, through ReportPdfPath().
    return TestReportJob{links_.outputPathFor ? ReportPdfPath(links_.outputPathFor(QStringLiteral("pdf"))) : QString(),
                         links_.shownLog, [this](const QString& text) { ShowMessage(this, text); },
                         links_.reportSource};
  };
  QGroupBox* frame3 = MakeGroup(Frame1, QStringLiteral("Graph"), 120, 240, 3495, 1695,
                                {{setup->chb3D, 240, 360, 615, 255},
                                 {setup->chbScroll, 960, 360, 1335, 255},
                                 {setup->chbZoom, 2400, 360, 975, 255}});
  sprdUseItem = new GridComponent(frame3);
  sprdUseItem->SetColCount(6);
  sprdUseItem->SetRowCount(1);
  sprdUseItem->SetHeaderRows({{QStringLiteral(" T. SV"), QStringLiteral(" T. PV"), QStringLiteral(" T. MV"),
                               QStringLiteral(" H. SV"), QStringLiteral(" H. PV"), QStringLiteral(" H. MV")}});
  // Grid columns count from 1 and chart series from 0, so column c stands for series c - 1 here,
  // in Form_Load() and in the click handler.
  for (int c = 1; c <= 6; ++c) sprdUseItem->SetColumnKind(c, CellKind::Check);
  sprdUseItem->SetFitToSize(true);
  sprdUseItem->setCursor(Qt::PointingHandCursor);
  sprdUseItem->setFont(QFont(font().family(), 8));
  Place(sprdUseItem, 240, 720, 2985, 720);
  connect(sprdUseItem, &GridComponent::CheckCellClick, this, &frmQX770_GraphSub::sprdUseItem_CheckCellClick);

  MakeGroup(Frame1, QStringLiteral("Border"), 3720, 240, 975, 975,
            {{setup->chbBorder, 120, 240, 735, 255}, {setup->lblColor_Border, 120, 600, 735, 255}});
  MakeGroup(Frame1, QStringLiteral("Y Axis"), 3720, 1320, 975, 615, {{setup->chbYaxis, 120, 240, 735, 255}});
  MakeGroup(Frame1, QStringLiteral("Print && Margin (mm)"), 4800, 240, 6495, 975,
            {{setup->sprdMargin, 120, 240, 3915, 615}, {setup->btnPrint, 4080, 240, 2295, 615}});
  MakeGroup(Frame1, QStringLiteral("Thick"), 4800, 1320, 1335, 615, {{setup->cmbThick, 240, 240, 855, 300}});
  MakeGroup(Frame1, QStringLiteral("Title"), 6240, 1320, 5055, 615, {{setup->txtG_Title, 120, 240, 4815, 255}});
  setup->PlaceRangeBoxes(client_, 2280, 10080);
}

void frmQX770_GraphSub::Form_Load() {
  const TrendDataSet& data = mdlQX770_Common::TrendData();
  // Both ends are included: 500 records give 0 to 499. An empty set gives 0 to 0, since Count() -
  // 1 would name no record.
  chosen_ = RecordRange{0, data.Empty() ? 0 : data.Count() - 1};
  // Kept until the first plot, because the chart has no records yet.
  if (links_.mainChart) carried_ = links_.mainChart->Comparison();
  ShowRangeEnds();
  SetupSeries(*ChartFX1);
  PrepareRangeChart();
  CopyMainChartColors();
  setup->LoadMargins();
  ChartFX1->SetZoom(true);
  sprdUseItem->SetRow(1);
  for (int c = 1; c <= 6; ++c) {
    // Without a main chart every series starts shown.
    const bool shown = !links_.mainChart || links_.mainChart->GetSeriesVisible(c - 1);
    ChartFX1->SetSeriesVisible(c - 1, shown);
    // SetText() writes to the grid's current cell, so the row and column are set first.
    sprdUseItem->SetCol(c);
    sprdUseItem->SetText(shown ? QStringLiteral("1") : QStringLiteral("0"));
  }
  // The timer can fire only once an event loop runs, so the constructor returns before any records
  // are plotted.
  tmrRefresh.start();
}

// At the designed size every control stands at its designed place; a larger
// window gives all its extra room to the chart, and the range boxes keep to
// the chart's corners.
void frmQX770_GraphSub::LayOutClient() {
  const QSize designed(TwipsToPixels(15240, this), TwipsToPixels(10575, this));
  // With a client of 1216 by 805 pixels and a design of 1016 by 705, the chart gains 200 by 100.
  // The lower bound of zero keeps the chart from shrinking below its designed size.
  const QSize extra = (client_->size() - designed).expandedTo(QSize(0, 0));
  PlaceStretched(ChartFX1, 120, 2280, 15015, 8175, QPoint(0, 0), extra);
  setup->FollowChart(0, extra);
  // Taking off half the bar's own size puts its middle, not its corner, on the middle of the
  // chart.
  progress_->move(ChartFX1->geometry().center() - progress_->rect().center());
}

// Qt's own order is used only when the chain did not move the focus.
bool frmQX770_GraphSub::focusNextPrevChild(bool next) {
  return tabChain_.Move(next) || QDialog::focusNextPrevChild(next);
}

bool frmQX770_GraphSub::eventFilter(QObject* watched, QEvent* event) {
  if (watched == client_ && event->type() == QEvent::Resize) LayOutClient();
  // The event is passed on, so the client still handles its own resize.
  return QDialog::eventFilter(watched, event);
}

void frmQX770_GraphSub::FitToScreen(const QRect& available) {
  const QSize designed = client_->minimumSize();
  const QMargins frame = WindowFrame(this);
  // When the designed size and the window frame do not fit the screen, the client moves into a
  // scroll area. The test of its parent keeps a second call from wrapping it again, as it is then
  // no longer a direct child of the dialog.
  if (!FitsInArea(designed, frame, available) && client_->parentWidget() == this) {
    layout()->removeWidget(client_);
    layout()->addWidget(MakeClientScrollArea(client_));
  }
  // The scroll bar's extent goes into the size, as a bar takes room from the client.
  resize(SizeInArea(designed, frame, available, style()->pixelMetric(QStyle::PM_ScrollBarExtent)));
  CentreWindow(this, available);
}

// Centred on the screen, as the main window is, rather than over its opener.
void frmQX770_GraphSub::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only the first show places the window, so one shown again stays where the user moved it.
  if (placed_) return;
  placed_ = true;
  // Placed when it was built; on platforms that report the frame by now,
  // centred again on the true frame.
  if (FrameKnown(this)) CentreWindow(this, AvailableArea(parentWidget() ? parentWidget() : this));
}

void frmQX770_GraphSub::PrepareRangeChart() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ChartFX1->SetBackColor(ButtonFaceColor());
  ChartFX1->SetPanelBackColor(0xFFFFFF);
  // Gives the chart 300 points with empty labels, which stand until PlotRange() loads the records.
  ChartFX1->OpenData(kValueBlock, kSeriesCount, 300);
  for (int p = 0; p < 300; ++p) ChartFX1->SetPointLabel(p, std::string());
  ChartFX1->CloseData(kValueBlock);
  QApplication::restoreOverrideCursor();
}

void frmQX770_GraphSub::CopyMainChartColors() {
  // Colours are set between opening and closing the colour block. Without a main chart the block
  // is closed again with no colour copied.
  ChartFX1->OpenData(kColourBlock, kSeriesCount, 1);
  if (links_.mainChart)
    for (int s = 0; s < 6; ++s) ChartFX1->SetSeriesColor(s, links_.mainChart->GetSeriesColor(s));
  ChartFX1->CloseData(kColourBlock);
  ChartFX1->Refresh();
}

void frmQX770_GraphSub::tmrRefresh_Timer() {
  tmrRefresh.stop();
  PlotRange();
}

// The chart reads the stretch straight from the shared data set, which holds
// still while this window is open (hold_).
void frmQX770_GraphSub::PlotRange() {
  // Override cursors stack in Qt, so each one set here needs its restore at the end.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The shared pointer keeps the records alive through the whole plot, including the time
  // PrepareWithProgress() lets events run.
  const std::shared_ptr<const TrendDataSet> data = mdlQX770_Common::TrendDataShared();
  // The dialog only hands over records inside the data set with last > first;
  // the clamp keeps any other range from reading outside it.
  const std::size_t last = std::min(chosen_.last, data->Count() - 1);
  // Limited by last and not by the count, so first can never lie behind it. With 100 records, 20
  // to 150 becomes 20 to 99, and 120 to 150 becomes 99 to 99.
  const std::size_t first = std::min(chosen_.first, last);
  ChartDataArray array;
  array.AddDataSet(data, first, last);
  if (!array.LevelsReady()) PrepareWithProgress(array);
  // Reached even when the preparation failed, which is only noted. The exchange below empties
  // carried_, so plotting another range leaves alone a comparison chosen in this window since.
  ChartFX1->LoadChartData(array);
  // The main chart's comparison comes along on the first plot.
  if (carried_) ChartFX1->SetComparison(std::exchange(carried_, nullptr));
  SetupSeries(*ChartFX1);
  QApplication::restoreOverrideCursor();
}

// Work beside the event loop, with a bar over the chart once it takes
// longer than a quarter second; failed(reason) when it could not be done.
template <class Work, class Failed>
auto frmQX770_GraphSub::WithProgress(Work&& work, Failed failed) {
  constexpr qint64 kProgressAfterMs = 250;
  // In both uses here work and failed return the same type, which becomes the result. The progress
  // function touches widgets, so it has to run on the GUI thread.
  auto result = RunBesideEventLoop(
      std::forward<Work>(work),
      [this](double done, qint64 elapsedMs) {
        if (elapsedMs > kProgressAfterMs && !progress_->isVisible()) {
          progress_->show();
          progress_->raise();
        }
        progress_->setValue(int(1000.0 * done));
      },
      std::move(failed));
  // Reached after success and failure alike, so the bar does not stay over the chart.
  progress_->hide();
  return result;
}

// The levels the chart draws with are the main chart's as a rule; they are
// built here only when the main chart shows another set.
void frmQX770_GraphSub::PrepareWithProgress(ChartDataArray& array) {
  // The array can be captured by reference because WithProgress() returns only when the work has
  // ended. The bool is there because WithProgress() stores a result; nobody reads it.
  WithProgress(
      [&array](const WorkProgress& report) {
        array.PrepareLevels(report);
        return true;
      },
      [this](const QString& reason) {
        if (links_.note) links_.note(QStringLiteral("The range graph could not be prepared: %1").arg(reason));
        return false;
      });
}

ChartComparison::Read frmQX770_GraphSub::ReadCompared(const QString& path) {
  // Without a reader the caller gets an empty Read.
  if (!links_.readLog) return {};
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ChartComparison::Read read = WithProgress(
      [this, &path](const WorkProgress& report) {
        // A total of zero is replaced by 1 to avoid dividing by zero. 50 of 200 reports 0.25.
        return links_.readLog(path,
                              [&report](std::size_t d, std::size_t t) { report(double(d) / double(t ? t : 1)); });
      },
      [](const QString& reason) {
        ChartComparison::Read failed;
        // The error is held as bytes, so the reason is converted to the local 8-bit encoding.
        failed.result.error = reason.toLocal8Bit().toStdString();
        return failed;
      });
  QApplication::restoreOverrideCursor();
  return read;
}

// Nothing is taken from exec(); another stretch reaches this window through SetRange().
void frmQX770_GraphSub::OpenSelectRange() {
  frmSelectRange dialog(this);
  dialog.exec();
}

// The labels change at once, and the chart follows when the timer fires.
void frmQX770_GraphSub::SetRange(RecordRange range) {
  chosen_ = range;
  ShowRangeEnds();
  tmrRefresh.start();
}

void frmQX770_GraphSub::ShowRangeEnds() {
  const TrendDataSet& data = mdlQX770_Common::TrendData();
  // An index outside the data set gives an empty label, so with no records both ends are blank.
  const auto label = [&data](std::size_t i) { return i < data.Count() ? DecodeText(data.Labels[i]) : QString(); };
  lblDT_S->setText(label(chosen_.first));
  lblDT_E->setText(label(chosen_.last));
}

// Either label opens the same dialog, which is not told which end was clicked.
void frmQX770_GraphSub::lblDT_S_Click() { OpenSelectRange(); }
void frmQX770_GraphSub::lblDT_E_Click() { OpenSelectRange(); }

void frmQX770_GraphSub::Command1_Click() {
  // RunGraphSave() returns only when its window has closed, so the message function may hold this
  // dialog.
  RunGraphSave(this, ChartFX1,
               {links_.dataFolder, links_.shownLog, [this](const QString& text) { ShowMessage(this, text); }});
}

void frmQX770_GraphSub::btnExit_Click() { close(); }

void frmQX770_GraphSub::sprdUseItem_CheckCellClick(int col, int /*row*/, int /*buttonState*/) {
  sprdUseItem->SetRow(1);
  sprdUseItem->SetCol(col);
  // The state is read from the cell's text, not from the handler's button argument. A click in
  // column 3, T. MV, switches series 2.
  const bool shown = IsTickedText(sprdUseItem->Text());
  // The main window's check cell follows, so its row, UseItem.CFG and its
  // chart keep agreeing.
  if (links_.seriesShown) links_.seriesShown(col - 1, shown);
  ChartFX1->SetSeriesVisible(col - 1, shown);
}

}  // namespace qx770
