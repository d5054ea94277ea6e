#pragma once
// A layerable of the plot that paints through a function, on one of the
// plot's layers and in its axis rect: how an overlay draws into the plot, so
// that prints and pictures, which paint the plot, hold it too.
#include <qcustomplot.h>

#include <functional>
#include <utility>

namespace qx770 {

class PaintedLayer : public QCPLayerable {
 public:
  PaintedLayer(QCustomPlot* plot, const QString& layer, std::function<void(QPainter&)> paint)
      : QCPLayerable(plot, QString(), plot->axisRect()), paint_(std::move(paint)) {
    setLayer(layer);
  }

 protected:
  void applyDefaultAntialiasingHint(QCPPainter* painter) const override { painter->setAntialiasing(false); }
  void draw(QCPPainter* painter) override { paint_(*painter); }

 private:
  std::function<void(QPainter&)> paint_;
};

}  // namespace qx770
