/*
 * Builds the controls around a graph window's chart and turns their events into calls on the
 * chart, the margin settings and the settings the windows share. Axis limits run both ways: typed
 * limits go to the chart, and the boxes are rewritten when its range changes. Tolerances, the band
 * switch and report fields go into shared_, whose signals bring the tolerances and the band back
 * to the chart. The Statistics and Steps dialogs work through functions that hold the data set
 * themselves; ShownSetChanged moves an open dialog on to a grown set or cuts it off from a
 * replaced one.
 */
#include "graph/GraphSetupControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolTip>
#include <functional>

#include "components/Colour.h"
#include "components/TextDecoding.h"
#include "components/chart/ChartCodes.h"
#include "components/chart/ChartComponent.h"
#include "components/chart/ComparedRun.h"
#include "components/grid/GridComponent.h"
#include "components/widgets/ClickableLabel.h"
#include "components/widgets/Dialogs.h"
#include "components/widgets/StatisticsDialog.h"
#include "components/widgets/StepsDialog.h"
#include "components/widgets/WindowParts.h"
#include "data/ParseLeadingNumber.h"
#include "data/Rounding.h"
#include "data/RunAlignment.h"
#include "graph/ChartSetup.h"
#include "graph/Settings.h"
#include "output/PrintMargins.h"

namespace qx770 {

namespace {
// Marks the moments in which an editable combo box would take its typed text
// as a choice: Enter or Return in its text, and the text losing the focus
// (Tab, a click elsewhere, its own list opening). The box emits `activated`
// for typed text that matches an entry at those moments; a choice made in the
// list itself arrives through the list, never through these events.
// When such a moment has passed, ended runs (the box then shows the width
// in force again).
class TypedTextWatch : public QObject {
 public:
  // The box is the parent too, so the watch lives as long as the box it filters.
  TypedTextWatch(QComboBox* box, std::function<void()> ended) : QObject(box), ended_(std::move(ended)) {
    box->installEventFilter(this);
  }
  bool Active() const { return active_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    const bool enter = e->type() == QEvent::KeyPress &&
                       (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return ||
                        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Enter);
    if (enter || e->type() == QEvent::FocusOut) {
      active_ = true;
      // A timer of 0 fires only once control is back in the event loop. By then the box has
      // handled this event and emitted any activated signal for the typed text, so active_ is
      // still true while that signal is delivered.
      QTimer::singleShot(0, this, [this] {
        active_ = false;
        ended_();
      });
    }
    // The event is only observed: the base filter returns false, and the box goes on to handle it.
    return QObject::eventFilter(watched, e);
  }

 private:
  std::function<void()> ended_;
  bool active_ = false;
};
}  // namespace


GraphSetupControls::GraphSetupControls(QWidget* owner, ChartComponent* chart, ViewSettings& shared)
    : QObject(owner), owner_(owner), chart_(chart), shared_(shared), settings_(shared.Files()) {
  auto check = [owner](const QString& caption, bool ticked) {
    auto* box = new QCheckBox(caption, owner);
    box->setChecked(ticked);
    box->setCursor(Qt::PointingHandCursor);
    return box;
  };
  chb3D = check(QStringLiteral("3D"), true);
  chbScroll = check(QStringLiteral("Scroll Bar"), false);
  chbZoom = check(QStringLiteral("Zoom"), true);
  chbBorder = check(QStringLiteral("Use"), false);
  chbYaxis = check(QStringLiteral("Edit"), false);
  // clicked is not emitted by setChecked, so ticking a box in code does not reach the chart. That
  // is why the constructor calls SetChart3D itself to match the ticked 3D box.
  connect(chb3D, &QCheckBox::clicked, this, &GraphSetupControls::chb3D_Click);
  connect(chbScroll, &QCheckBox::clicked, this, &GraphSetupControls::chbScroll_Click);
  connect(chbZoom, &QCheckBox::clicked, this, &GraphSetupControls::chbZoom_Click);
  connect(chbBorder, &QCheckBox::clicked, this, &GraphSetupControls::chbBorder_Click);
  connect(chbYaxis, &QCheckBox::clicked, this, &GraphSetupControls::chbYaxis_Click);

  lblColor_Border = new ClickableLabel(owner);
  lblColor_Border->setFrameShape(QFrame::Box);
  lblColor_Border->setAutoFillBackground(true);
  // Matches the border box, which starts unticked; chbBorder_Click keeps the two together from
  // then on.
  lblColor_Border->SetClickable(false);
  connect(lblColor_Border, &ClickableLabel::clicked, this, &GraphSetupControls::lblColor_Border_Click);

  cmbThick = new QComboBox(owner);
  cmbThick->setEditable(true);
  cmbThick->addItems({QStringLiteral("1"), QStringLiteral("2")});
  cmbThick->setCurrentIndex(0);
  // Without this, Enter in the text would add what was typed to the list of widths.
  cmbThick->setInsertPolicy(QComboBox::NoInsert);
  cmbThick->setCursor(Qt::PointingHandCursor);
  // Typed text changes nothing until an entry is chosen from the list.
  auto* typed = new TypedTextWatch(cmbThick, [this] { ShowWidthInForce(); });
  connect(cmbThick, &QComboBox::activated, this, [this, typed] {
    if (!typed->Active()) cmbThick_Click();
  });

  txtG_Title = new QLineEdit(owner);
  txtG_Title->setAlignment(Qt::AlignCenter);
  connect(txtG_Title, &QLineEdit::textChanged, this, &GraphSetupControls::txtG_Title_Change);

  txtYMax = MakeRangeBox(owner, &GraphSetupControls::txtYMax_LostFocus);
  txtYMin = MakeRangeBox(owner, &GraphSetupControls::txtYMin_LostFocus);
  txtY2Max = MakeRangeBox(owner, &GraphSetupControls::txtY2Max_LostFocus);
  txtY2Min = MakeRangeBox(owner, &GraphSetupControls::txtY2Min_LostFocus);

  sprdMargin = new GridComponent(owner);
  SetupMarginGrid(*sprdMargin);
  sprdMargin->SetFitToSize(true);
  sprdMargin->setCursor(Qt::PointingHandCursor);
  connect(sprdMargin, &GridComponent::LostFocus, this, &GraphSetupControls::sprdMargin_LostFocus);

  btnPrint = MakeButton(owner, QStringLiteral("&Print"), kLightMagenta);
  connect(btnPrint, &QPushButton::clicked, this, &GraphSetupControls::btnPrint_Click);

  connect(chart_, &ChartComponent::ChartEvent, this, &GraphSetupControls::ChartFX1_Event);
  connect(chart_, &ChartComponent::StatisticsRequested, this, &GraphSetupControls::ChartFX1_Statistics);
  connect(chart_, &ChartComponent::StepsRequested, this, &GraphSetupControls::ChartFX1_Steps);
  connect(chart_, &ChartComponent::TestReportRequested, this, &GraphSetupControls::ChartFX1_TestReport);
  connect(chart_, &ChartComponent::ToleranceBandToggled, this, &GraphSetupControls::ChartFX1_ToleranceBand);
  connect(chart_, &ChartComponent::YRangeChanged, this, &GraphSetupControls::ShowLimitsInForce);
  // Both signals lead to one handler that reads both settings again, so a change made in one
  // window also reaches the charts of the others that share them.
  connect(&shared_, &ViewSettings::TolerancesChanged, this, &GraphSetupControls::ShowToleranceSettings);
  connect(&shared_, &ViewSettings::ToleranceBandChanged, this, &GraphSetupControls::ShowToleranceSettings);
  chart_->SetChart3D(true);
  ShowToleranceSettings();
  SetSwatchColor(ButtonFaceColor());
}

// Typing changes nothing until the box is left or Enter is pressed in it.
QLineEdit* GraphSetupControls::MakeRangeBox(QWidget* owner, void (GraphSetupControls::*finished)()) {
  auto* box = new QLineEdit(owner);
  box->setStyleSheet(QStringLiteral("background-color: rgb(255, 0, 0); color: white;"));
  box->hide();
  // editingFinished comes for Enter as well as for the loss of focus, so one edit can call the
  // handler twice; ApplyTypedLimits is written to bear that.
  connect(box, &QLineEdit::editingFinished, this, finished);
  return box;
}

void GraphSetupControls::SetSwatchColor(std::int32_t colour) {
  // The number is kept beside the palette because the colour dialog starts from it and the chart
  // is given it.
  swatchColor_ = colour;
  QPalette pal = lblColor_Border->palette();
  pal.setColor(QPalette::Window, ToQColor(colour));
  lblColor_Border->setPalette(pal);
}

void GraphSetupControls::LoadMargins() { settings_.LoadPrintMargin(*sprdMargin); }

void GraphSetupControls::NoteFailure(bool written, const QString& path, const QString& error) {
  // note is a callback the window may leave unset, so it is tested before each call.
  if (!written && note) note(SettingsNotSaved(path, error));
}

void GraphSetupControls::NoteChange(const SettingChange& change) {
  if (!change.notSaved.isEmpty() && note) note(change.notSaved);
}

void GraphSetupControls::PlaceRangeBoxes(QWidget* window, int top, int bottom) {
  boxesTop_ = top;
  boxesBottom_ = bottom;
  for (QLineEdit* box : {txtYMax, txtYMin, txtY2Max, txtY2Min}) {
    box->setParent(window);
    // A widget given a new parent has to be shown again in any case; the boxes stay hidden until
    // "Edit" is ticked.
    box->hide();
  }
  // No move and no growth: the boxes go to their starting places.
  FollowChart(0, QSize(0, 0));
}

// The starting places are the same on every call, so down and grow are totals since the first
// layout, not steps since the last call. With down 10 and a growth of 100 x 50, the upper left box
// moves by (0, 10), the lower left by (0, 60), the upper right by (100, 10) and the lower right by
// (100, 60).
void GraphSetupControls::FollowChart(int down, QSize grow) {
  const struct {
    QLineEdit* box;
    int left, top;
    QPoint move;
  } places[] = {{txtYMax, 120, boxesTop_, QPoint(0, down)},
                {txtYMin, 120, boxesBottom_, QPoint(0, down + grow.height())},
                {txtY2Max, 14280, boxesTop_, QPoint(grow.width(), down)},
                {txtY2Min, 14280, boxesBottom_, QPoint(grow.width(), down + grow.height())}};
  for (const auto& p : places) PlaceStretched(p.box, p.left, p.top, 855, 375, p.move, QSize(0, 0));
}

void GraphSetupControls::chb3D_Click() { chart_->SetChart3D(chb3D->isChecked()); }

// Turns over the state the chart has instead of reading the tick, so the box and the chart have to
// start out alike.
void GraphSetupControls::chbScroll_Click() { chart_->SetScrollBar(!chart_->GetScrollBar()); }

void GraphSetupControls::chbZoom_Click() { chart_->SetZoom(chbZoom->isChecked()); }

void GraphSetupControls::chbBorder_Click() {
  chart_->SetBorder(chbBorder->isChecked());
  lblColor_Border->SetClickable(chbBorder->isChecked());
}

void GraphSetupControls::lblColor_Border_Click() {
  if (!chbBorder->isChecked()) return;
  const std::optional<std::int32_t> chosen = PickColor(owner_, swatchColor_);
  // Cancelling the colour dialog leaves both the swatch and the chart's border as they were.
  if (!chosen) return;
  SetSwatchColor(*chosen);
  chart_->SetBorderColor(JoinColor(SplitColor(swatchColor_)));
}

void GraphSetupControls::cmbThick_Click() {
  // The box calls this only for a choice made in its list, so the text is one of the entries and
  // not something half typed.
  chart_->SetLineWidth(RoundHalfEvenInt16(ParseLeadingNumber(cmbThick->currentText().toStdString())));
}

// Typed text that chose nothing gives way to the width the lines have.
void GraphSetupControls::ShowWidthInForce() {
  const QString inForce = QString::number(chart_->GetLineWidth());
  if (cmbThick->currentText() == inForce) return;
  // The lines may have a width that is not in the list. Such a width is shown as plain text, with
  // no entry chosen for it.
  const int entry = cmbThick->findText(inForce);
  // Neither setCurrentIndex nor setEditText emits activated, so putting the text back does not set
  // the width a second time.
  if (entry >= 0) cmbThick->setCurrentIndex(entry);
  else cmbThick->setEditText(inForce);
}

// textChanged also comes from setText, so a title filled in by the program reaches the chart just
// as a typed one does.
void GraphSetupControls::txtG_Title_Change(const QString& text) { chart_->SetTitle(TitlePos::Top, text); }

void GraphSetupControls::FillRangeBoxes() {
  QLineEdit* boxes[] = {txtYMax, txtYMin, txtY2Max, txtY2Min};
  // In the same order as boxes: maximum before minimum, axis 0 before axis 1. The loop pairs them
  // by index, so a change to one array needs the same change in the other.
  const double values[] = {chart_->GetAxisMax(0), chart_->GetAxisMin(0), chart_->GetAxisMax(1),
                           chart_->GetAxisMin(1)};
  for (int i = 0; i < 4; ++i) boxes[i]->setText(QString::fromStdString(FormatNumber(values[i])));
}

void GraphSetupControls::chbYaxis_Click() {
  QLineEdit* boxes[] = {txtYMax, txtYMin, txtY2Max, txtY2Min};
  if (!chbYaxis->isChecked()) {
    for (QLineEdit* box : boxes) box->hide();
  } else {
    // The limits in force, written without setting them again: only limits
    // the user types stay put while a followed log grows.
    ShowLimitsInForce();
    for (QLineEdit* box : boxes) {
      box->show();
      // The boxes lie over the chart in the same window and would be hidden behind it if they were
      // not brought to the front.
      box->raise();
    }
  }
  chart_->Refresh();  // the legend moves clear of the boxes, or back
}

// While "Edit" is ticked the boxes always show the limits in force: after a
// load or a re-plot re-scaled the axes. A box's own typing is left alone, and
// the texts written here are the limits already set, so they are not applied
// again.
void GraphSetupControls::ShowLimitsInForce() {
  if (!chbYaxis->isChecked() || settingLimit_) return;
  const QSignalBlocker blocks[] = {QSignalBlocker(txtYMax), QSignalBlocker(txtYMin), QSignalBlocker(txtY2Max),
                                   QSignalBlocker(txtY2Min)};
  FillRangeBoxes();
}

// Leaving a box (or Enter in it) applies what both boxes of its axis hold:
// text that is no number reads as 0, and limits whose minimum is not below
// their maximum are refused with a note. Either way both boxes end showing
// the limits the axis has.
void GraphSetupControls::ApplyTypedLimits(int axis) {
  QLineEdit* const max = axis == 0 ? txtYMax : txtY2Max;
  QLineEdit* const min = axis == 0 ? txtYMin : txtY2Min;
  if (!max->isModified() && !min->isModified()) return;  // left untouched: the limits stay free
  // Picked now, because the setText calls below clear the modified marks. When both boxes were
  // changed, the tip goes to the maximum.
  QLineEdit* const typed = max->isModified() ? max : min;
  const double lower = ParseLeadingNumber(min->text().toStdString());
  const double upper = ParseLeadingNumber(max->text().toStdString());
  // "abc" and "50" read as 0 and 50 and are accepted; 60 and 50, or 50 and 50, are refused.
  // Written as a negated "<", the test would also refuse a limit that is not a number.
  const bool refused = !(lower < upper);
  if (!refused) {
    // Between the two calls the chart has the new minimum with the old maximum. The flag keeps
    // ShowLimitsInForce from writing that half-set range into the boxes when YRangeChanged
    // arrives.
    settingLimit_ = true;
    chart_->SetAxisMin(axis, lower);
    chart_->SetAxisMax(axis, upper);
    settingLimit_ = false;
  }
  // Read back from the chart in both cases, so the boxes show what it really uses and a refused
  // entry disappears.
  const auto [inForceLower, inForceUpper] = chart_->ShownAxisRange(axis);
  {
    const QSignalBlocker blockMax(max), blockMin(min);
    // setText also clears the modified mark. The loss of focus that follows an Enter therefore
    // finds both boxes untouched, and the limits are not applied again.
    max->setText(QString::fromStdString(FormatNumber(inForceUpper)));
    min->setText(QString::fromStdString(FormatNumber(inForceLower)));
  }
  if (!refused) return;
  // The boxes already hold the limits in force here, so the message quotes those and not the
  // refused text.
  const QString why =
      QStringLiteral("The minimum must lie below the maximum: the limits stay %1 to %2.").arg(min->text(), max->text());
  if (note) note(why);  // the status bar keeps it after the key that left the box hides the tip
  // The tip is placed just under the box, so it is left out when the box has been hidden in the
  // meantime.
  if (typed->isVisible()) QToolTip::showText(typed->mapToGlobal(QPoint(0, typed->height())), why, typed);
}

void GraphSetupControls::txtYMax_LostFocus() { ApplyTypedLimits(0); }
void GraphSetupControls::txtYMin_LostFocus() { ApplyTypedLimits(0); }
void GraphSetupControls::txtY2Max_LostFocus() { ApplyTypedLimits(1); }
void GraphSetupControls::txtY2Min_LostFocus() { ApplyTypedLimits(1); }

void GraphSetupControls::sprdMargin_LostFocus() {
  QString error;
  // NoteFailure takes error by reference, so it sees what SavePrintMargin wrote into it whatever
  // order the arguments are evaluated in. Passed by value, it could be copied while still empty.
  NoteFailure(settings_.SavePrintMargin(*sprdMargin, &error), settings_.PrintMargin(), error);
}

void GraphSetupControls::btnPrint_Click() {
  // Without a printJob callback, a default PrintJob is printed.
  PrintChartWithMargins(owner_, *chart_, *sprdMargin, printJob ? printJob() : PrintJob{});
}

void GraphSetupControls::ChartFX1_Event() { chart_->SendCommand(kEventCommand, 0); }

void GraphSetupControls::ShowToleranceSettings() {
  chart_->SetBandTolerances(shared_.Tolerances().band);
  chart_->SetToleranceBand(shared_.ToleranceBand());
}

// The switch goes to the shared settings and not straight to the chart; ToleranceBandChanged then
// brings it to each chart that follows them.
void GraphSetupControls::ChartFX1_ToleranceBand(bool on) { NoteChange(shared_.SetToleranceBand(on)); }

// New tolerances from a dialog: set, and every chart's band follows them.
void GraphSetupControls::SaveTolerances(const StepTolerances& tolerances) {
  NoteChange(shared_.SetTolerances(tolerances));
}

// The report's fields from "Tolerances...": set beside the tolerances.
void GraphSetupControls::SaveReportFields(const ReportFields& fields) { NoteChange(shared_.SetFields(fields)); }

NotesRead GraphSetupControls::ShownNotes() const {
  // A window that sets no callback has no notes, and nothing is excused.
  if (!shownNotes) return {};
  NotesRead read = shownNotes();
  // A problem is told but does not stop the work: the notes that came with it are still returned
  // and used.
  if (!read.problem.isEmpty() && note) note(read.problem);
  return read;
}

// data must not be null. The excused records are worked out once, here, and copied into the
// compute function, so notes changed later count only when the parts are built again. Both
// functions hold the shared pointer, which keeps the set alive even after the chart has moved on
// to another.
GraphSetupControls::StatisticsParts GraphSetupControls::StatisticsOf(const std::shared_ptr<const TrendDataSet>& data,
                                                                     StatisticsRange range) {
  const std::vector<RecordRun> excused = ExcusedRecords(ShownNotes().notes, *data);
  return {range,
          [data, first = range.first, last = range.last, excused](std::array<double, 2> tolerances) {
            return ComputeViewStats(*data, first, last, tolerances, excused);
          },
          [data](std::size_t i) { return DecodeText(data->Labels[i]); }};
}

void GraphSetupControls::ChartFX1_Statistics() {
  const std::shared_ptr<const TrendDataSet> data = chart_->Data();
  const auto view = chart_->RecordsInView();
  // Nothing opens when the chart has no data set or no records in view.
  if (!data || !view) return;
  StatisticsParts parts = StatisticsOf(data, StatisticsRange{view->first, view->second, data->Count()});
  StatisticsDialog dialog(owner_, parts.range, std::move(parts.compute), std::move(parts.label),
                          shared_.Tolerances());
  dialog.SetReportFields(shared_.Fields());
  connect(&dialog, &StatisticsDialog::TolerancesChanged, this, &GraphSetupControls::SaveTolerances);
  connect(&dialog, &StatisticsDialog::ReportFieldsChanged, this, &GraphSetupControls::SaveReportFields);
  // Names the set the open dialog shows. ShownSetChanged can run from the event loop inside exec
  // and may replace or clear it, so it is set before exec and dropped after.
  dialogData_ = data;
  statistics_ = &dialog;
  dialog.exec();
  dialogData_.reset();
}

// The steps are asked of the whole set and then narrowed to first..last by SelectSteps, so the
// range can cut the list without changing what was analysed. The cache pointer, the excused
// records and the answer of Followed() are copied in when the source is built; a later change
// shows only after StepsOf is called again, as ShownSetChanged does.
StepsSource GraphSetupControls::StepsOf(const std::shared_ptr<const TrendDataSet>& data, StatisticsRange range) {
  const std::vector<RecordRun> excused = ExcusedRecords(ShownNotes().notes, *data);
  return {range,
          [data, first = range.first, last = range.last, cache = steps_, followed = Followed(),
           excused](const StepTolerances& tolerances) {
            return SelectSteps(*cache->Of(data, tolerances, excused), *data, first, last, followed);
          },
          [data](std::size_t i) { return DecodeText(data->Labels[i]); },
          {data->Decimals[std::size_t(SvSeries(Loop::Temperature))],
           data->Decimals[std::size_t(SvSeries(Loop::Humidity))]},
          ComparedSteps(range.first, range.last)};
}

void GraphSetupControls::ChartFX1_Steps() {
  const std::shared_ptr<const TrendDataSet> data = chart_->Data();
  const auto view = chart_->RecordsInView();
  if (!data || !view) return;
  StepsDialog dialog(owner_, StepsOf(data, StatisticsRange{view->first, view->second, data->Count()}),
                     shared_.Tolerances());
  // Records of a log replaced by another are no records of the chart's.
  const auto ofTheChart = [this] { return dialogData_ == chart_->Data(); };
  // The dialog's record numbers mean something only in the set it was built from, so a choice made
  // after the log was replaced moves nothing.
  connect(&dialog, &StepsDialog::StepChosen, this, [this, ofTheChart](std::size_t from, std::size_t to) {
    if (ofTheChart()) chart_->ShowRecords(from, to);
  });
  dialog.SetReportFields(shared_.Fields());
  connect(&dialog, &StepsDialog::TolerancesChanged, this, &GraphSetupControls::SaveTolerances);
  connect(&dialog, &StepsDialog::ReportFieldsChanged, this, &GraphSetupControls::SaveReportFields);
  connect(&dialog, &StepsDialog::TestReportRequested, this, [this, &dialog, ofTheChart] {
    // Asks the dialog for its range at this moment, since a growing log may have changed it after
    // the dialog opened.
    if (ofTheChart()) RequestTestReport(dialog.Range().first, dialog.Range().last);
  });
  dialogData_ = data;
  stepsDialog_ = &dialog;
  dialog.exec();
  dialogData_.reset();
}

void GraphSetupControls::ShownSetChanged(bool sameRun) {
  // dialogData_ is empty when no dialog is open, and also after a dialog has been cut off below.
  // Records later added to the new log therefore never reach a dialog that shows the old one.
  if (!dialogData_ || (!statistics_ && !stepsDialog_)) return;
  const std::shared_ptr<const TrendDataSet> data = chart_->Data();
  if (!sameRun || !data || data->Empty()) {
    // The chart still has the very set the dialog shows, so nothing was replaced and no notice is
    // due.
    if (dialogData_ == data) return;
    // This local note hides the callback of the same name inside the block; the text goes to the
    // dialogs and not to the status bar.
    const QString note = data && !data->Empty()
                             ? QStringLiteral("Another log is shown now; these are the records of the one before.")
                             : QStringLiteral("The log holds no records now; these are the records it held.");
    if (statistics_) statistics_->ShowReplaced(note);
    if (stepsDialog_) stepsDialog_->ShowReplaced(note);
    dialogData_.reset();  // what it shows stays; nothing of the chart's any more
    return;
  }
  // Moved on together with the chart's set; otherwise the Steps dialog would take the grown log
  // for another one and refuse to show its records.
  dialogData_ = data;
  if (statistics_) {
    // Building the parts again also reads the notes again, so the excused records fit the grown
    // set. The range is carried over from the one the dialog shows now.
    StatisticsParts parts = StatisticsOf(data, RangeOfGrownSet(statistics_->Range(), data->Count()));
    statistics_->TakeRecords(parts.range, std::move(parts.compute), std::move(parts.label));
  }
  if (stepsDialog_) stepsDialog_->TakeSource(StepsOf(data, RangeOfGrownSet(stepsDialog_->Range(), data->Count())));
}

// The compared run's steps over its records that line up with shown records
// first..last (none when none does: its analysis is then empty).
std::optional<StepsSource::Compared> GraphSetupControls::ComparedSteps(std::size_t first, std::size_t last) const {
  const std::shared_ptr<const ComparedRun> run = chart_->Comparison();
  // No value means that nothing is compared. A comparison in which no record lines up is still
  // returned, with its name and an empty analysis, so the two cases stay distinct.
  if (!run || !run->data) return std::nullopt;
  const std::shared_ptr<const TrendDataSet> theirs = run->data;
  const auto stretch = ComparedStretch(run->alignment, first, last);
  // The lined-up stretch is fixed when this is built, while the tolerances come with each call. No
  // excused records are passed for the compared run, because the notes at hand are those of the
  // shown log.
  StepsSource::Compared compared{run->name,
                                 [theirs, stretch, cache = comparedSteps_](const StepTolerances& tolerances) {
                                   return stretch ? SelectSteps(*cache->Of(theirs, tolerances), *theirs,
                                                                stretch->first, stretch->second)
                                                  : StepAnalysis{};
                                 },
                                 {theirs->Decimals[std::size_t(SvSeries(Loop::Temperature))],
                                  theirs->Decimals[std::size_t(SvSeries(Loop::Humidity))]}};
  return compared;
}

void GraphSetupControls::ChartFX1_TestReport() {
  if (const auto view = chart_->RecordsInView()) RequestTestReport(view->first, view->second);
}

void GraphSetupControls::RequestTestReport(std::size_t first, std::size_t last) {
  const std::shared_ptr<const TrendDataSet> data = chart_->Data();
  // Both ends are inclusive: with 100 records 0..99 passes and 0..100 does not. An empty set fails
  // for any last, so no report is made without records.
  if (!data || first > last || last >= data->Count()) return;
  const TestReportJob job = reportJob ? reportJob() : TestReportJob{};
  TestReportRequest request;
  request.subject = MakeReportSubject(job.source, data, first, last, shared_.Tolerances(),
                                      QStringLiteral("Tolerance.CFG"), shared_.Fields());
  NotesRead notes = ShownNotes();
  // Must come before the notes are moved into the request, since the excused records are worked
  // out from them. The cache is asked with the set, tolerances and excused records in the same way
  // as for the Steps dialog.
  request.subject.steps = steps_->Of(data, request.subject.tolerances, ExcusedRecords(notes.notes, *data));
  request.subject.followed = Followed();
  request.subject.notes = std::move(notes.notes);
  // The move above emptied only the list of notes; the file names are a separate member and still
  // whole.
  request.subject.notesFrom = notes.from;
  request.look = chart_;
  SaveTestReport(owner_, request, job);
}

}  // namespace qx770
