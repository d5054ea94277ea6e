/*
 * Turns the plot's mouse signals into new X bounds and hands them to setRange_, leaving the axis
 * itself alone. Press notes where and over which range a drag began and chooses its kind; Move
 * draws the band or pans from those notes; Release zooms to a band, ends the drag and reports a
 * click. Wheel and DoubleClick stand apart from that sequence and keep no state.
 */
#include "components/chart/ChartZoom.h"

#include <QRubberBand>
#include <cmath>

namespace qx770 {
namespace {
constexpr int kClickSlack = 4;        // pixels a click may move
constexpr double kWheelFactor = 0.85;  // visible width kept per wheel notch
}  // namespace

ChartZoom::ChartZoom(QCustomPlot* plot, SetRange setRange, std::function<void()> fullView)
    : QObject(plot), plot_(plot), setRange_(std::move(setRange)), fullView_(std::move(fullView)),
      band_(new QRubberBand(QRubberBand::Rectangle, plot)) {
  connect(plot, &QCustomPlot::mousePress, this, &ChartZoom::Press);
  connect(plot, &QCustomPlot::mouseMove, this, &ChartZoom::Move);
  connect(plot, &QCustomPlot::mouseRelease, this, &ChartZoom::Release);
  connect(plot, &QCustomPlot::mouseWheel, this, &ChartZoom::Wheel);
  connect(plot, &QCustomPlot::mouseDoubleClick, this, &ChartZoom::DoubleClick);
}

void ChartZoom::SetEnabled(bool on) {
  enabled_ = on;
  drag_ = Drag::None;
  band_->hide();
}

void ChartZoom::Press(QMouseEvent* event) {
  // Noted even with zoom off, because Release measures from start_ whether the press was a click.
  start_ = event->position().toPoint();
  startRange_ = plot_->xAxis->range();
  drag_ = Drag::None;
  if (!enabled_ || !plot_->axisRect()->rect().contains(start_)) return;
  const bool left = event->button() == Qt::LeftButton;
  drag_ = left && !(event->modifiers() & Qt::ControlModifier) ? Drag::Band : Drag::Pan;
}

void ChartZoom::Move(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const QRect area = plot_->axisRect()->rect();
  if (drag_ == Drag::Band) {
    band_->setGeometry(QRect(QPoint(std::min(start_.x(), at.x()), area.top()),
                             QPoint(std::max(start_.x(), at.x()), area.bottom())));
    band_->show();
  } else if (drag_ == Drag::Pan) {
    // The shift is taken from the range at the press, so moves don't add up: with 1000 units over
    // 500 pixels, a drag 50 pixels to the right lowers both bounds by 100.
    const double perPixel = startRange_.size() / std::max(1, area.width());
    const double shift = (at.x() - start_.x()) * perPixel;
    setRange_(startRange_.lower - shift, startRange_.upper - shift);
  }
}

void ChartZoom::Release(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const bool moved = std::abs(at.x() - start_.x()) > kClickSlack || std::abs(at.y() - start_.y()) > kClickSlack;
  if (drag_ == Drag::Band && std::abs(at.x() - start_.x()) > kClickSlack) {
    const double a = plot_->xAxis->pixelToCoord(start_.x()), b = plot_->xAxis->pixelToCoord(at.x());
    setRange_(std::min(a, b), std::max(a, b));
  }
  band_->hide();
  drag_ = Drag::None;
  if (!moved) emit Clicked(int(event->button()), at.x(), at.y());
}

void ChartZoom::Wheel(QWheelEvent* event) {
  if (!enabled_) return;
  const double notches = event->angleDelta().y() / 120.0;
  if (notches == 0) return;
  // The value under the pointer keeps its place: with 0 to 100 in view and the pointer at 40, one
  // notch forward gives 6 to 91; a notch back divides by 0.85 instead.
  const double factor = std::pow(kWheelFactor, notches);
  const double centre = plot_->xAxis->pixelToCoord(event->position().x());
  const QCPRange r = plot_->xAxis->range();
  setRange_(centre + (r.lower - centre) * factor, centre + (r.upper - centre) * factor);
}

void ChartZoom::DoubleClick(QMouseEvent* event) {
  if (takeDoubleClick && takeDoubleClick(event->position().toPoint())) return;
  if (enabled_) fullView_();
}

}  // namespace qx770
