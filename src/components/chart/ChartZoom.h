#pragma once
// ChartZoom: the mouse on a chart's X range. Dragging with the left button
// draws a band and zooms to it; dragging with the right or middle button (or
// the left one with Ctrl held) pans; the wheel zooms around the pointer; a
// double-click returns to the full view. Y is never touched. A press and
// release without moving is reported as a click whether zoom is on or not.
#include <QObject>
#include <QPoint>
#include <functional>

#include <qcustomplot.h>

class QRubberBand;

namespace qx770 {

class ChartZoom : public QObject {
  Q_OBJECT
 public:
  using SetRange = std::function<void(double lower, double upper)>;
  ChartZoom(QCustomPlot* plot, SetRange setRange, std::function<void()> fullView);

  void SetEnabled(bool on);
  bool Enabled() const { return enabled_; }
  // Asked first of a double-click (at the plot's pixels): true when something
  // else took it, and the view stays.
  std::function<bool(const QPoint& at)> takeDoubleClick;

 signals:
  void Clicked(int button, int x, int y);

 private:
  enum class Drag { None, Band, Pan };
  void Press(QMouseEvent* event);
  void Move(QMouseEvent* event);
  void Release(QMouseEvent* event);
  void Wheel(QWheelEvent* event);
  void DoubleClick(QMouseEvent* event);

  QCustomPlot* plot_;
  SetRange setRange_;
  std::function<void()> fullView_;
  QRubberBand* band_;
  bool enabled_ = false;
  Drag drag_ = Drag::None;
  QPoint start_;
  QCPRange startRange_;
};

}  // namespace qx770
