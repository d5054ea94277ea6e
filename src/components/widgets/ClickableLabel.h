#pragma once
// A label that reports clicks and shows the hand pointer while clickable.
#include <QLabel>
#include <QMouseEvent>

namespace qx770 {

class ClickableLabel : public QLabel {
  Q_OBJECT
 public:
  explicit ClickableLabel(QWidget* parent = nullptr) : QLabel(parent) { SetClickable(true); }
  void SetClickable(bool on) { setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor); }

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
    QLabel::mouseReleaseEvent(e);
  }
};

}  // namespace qx770
