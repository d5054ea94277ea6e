// The overlays every chart has, and the chart's calls that reach one of them.
#include <QWidget>

#include <qcustomplot.h>

#include "components/chart/ChartComponent.h"
#include "components/chart/ChartPartMarks.h"
#include "components/chart/ChartReadout.h"
#include "components/chart/CompareOverlay.h"
#include "components/chart/MissingReadings.h"
#include "components/chart/NotesOverlay.h"
#include "components/chart/ToleranceBand.h"

namespace qx770 {

std::vector<QRect> WidgetsOverPlot(const QWidget* plot) {
  std::vector<QRect> rects;
  for (QWidget* holder = plot->parentWidget(); holder; holder = holder->parentWidget()) {
    for (QObject* child : holder->children()) {
      auto* w = qobject_cast<QWidget*>(child);
      if (!w || !w->isVisible() || w->isWindow() || w->isAncestorOf(plot)) continue;
      const QRect r(plot->mapFrom(holder, w->geometry().topLeft()), w->size());
      if (r.intersects(plot->rect())) rects.push_back(r);
    }
    if (holder->isWindow()) break;
  }
  return rects;
}

// In drawing order (the list owns them; each takes its plot as its QObject
// parent as well, and leaves it when deleted): the compared series over the shown ones, the band under
// them and its strip over both, the joined-log marks, the marks of missing
// readings, the read-out (a widget over the plot) and the notes.
std::vector<std::unique_ptr<ChartOverlay>> ChartComponent::MakeOverlays(const ChartOverlayHost& host) {
  std::vector<std::unique_ptr<ChartOverlay>> list;
  auto compare = std::make_unique<CompareOverlay>(host.plot, host.series);
  compare->requested = [this] { emit CompareRequested(); };
  compare->remove = [this] { RemoveComparison(); };
  compare->realignAll = [] {
    for (ChartComponent* chart : LiveCharts()) chart->RealignComparison();
  };
  compare->dropped = [this] { emit ComparisonChanged(); };
  CompareOverlay* compared = compare.get();
  list.push_back(std::move(compare));

  auto band = std::make_unique<ToleranceBand>(host.plot, host.series);
  band->replot = host.replot;
  band->toggled = [this](bool on) { emit ToleranceBandToggled(on); };
  list.push_back(std::move(band));

  list.push_back(std::unique_ptr<ChartOverlay>(new ChartPartMarks(host.plot)));
  list.push_back(std::make_unique<MissingReadings>(host));
  auto* readout = new ChartReadout(host.plot, host.setXRange);
  readout->comparedAt = [compared](std::size_t point) -> std::optional<ChartReadout::ComparedValues> {
    if (!compared->Run()) return std::nullopt;
    return compared->ValuesAt(point);
  };
  list.push_back(std::unique_ptr<ChartOverlay>(readout));
  list.push_back(std::make_unique<NotesOverlay>(host));
  return list;
}

// ---- Tolerance band ---------------------------------------------------------

void ChartComponent::SetToleranceBand(bool on) {
  ToleranceBand* band = Overlay<ToleranceBand>();
  if (band->On() == on) return;
  band->SetOn(on);
  Refresh();
}

bool ChartComponent::GetToleranceBand() const { return Overlay<ToleranceBand>()->On(); }

void ChartComponent::SetBandTolerances(const std::array<double, 2>& tolerances) {
  ToleranceBand* band = Overlay<ToleranceBand>();
  if (band->Tolerances() == tolerances) return;
  band->SetTolerances(tolerances);
  if (band->On()) Refresh();
}

std::array<double, 2> ChartComponent::GetBandTolerances() const { return Overlay<ToleranceBand>()->Tolerances(); }

// ---- Comparison -----------------------------------------------------------

void ChartComponent::SetComparison(std::shared_ptr<const ComparedRun> run) {
  Overlay<CompareOverlay>()->Compare(std::move(run));
  RescaleValueAxes();
  emit ComparisonChanged();
}

void ChartComponent::RemoveComparison() {
  CompareOverlay* compare = Overlay<CompareOverlay>();
  if (!compare->Run()) return;
  compare->Clear();
  RescaleValueAxes();
  emit ComparisonChanged();
}

std::shared_ptr<const ComparedRun> ChartComponent::Comparison() const { return Overlay<CompareOverlay>()->Run(); }

void ChartComponent::RealignComparison() {
  CompareOverlay* compare = Overlay<CompareOverlay>();
  if (!compare->Run() || compare->Run()->requested == SessionAlignMode()) return;
  compare->Realign();
  RescaleValueAxes();
  emit ComparisonChanged();
}

}  // namespace qx770
