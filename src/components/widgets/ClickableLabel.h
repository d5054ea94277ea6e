#pragma once
// A label that reports clicks and shows the hand pointer while clickable.
// While clickable it is also a stop of the Tab chain: Enter, Return or Space
// click it, and a dotted frame shows that it has the focus.
// With SetElideMiddle a text too long for the label (a deep folder path) is
// shown with its middle left out, and its tool tip shows the whole text;
// text() always holds the whole text.
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace qx770 {

class ClickableLabel : public QLabel {
  Q_OBJECT
 public:
  explicit ClickableLabel(QWidget* parent = nullptr) : QLabel(parent) { SetClickable(true); }
  void SetClickable(bool on) {
    setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
  }
  void SetElideMiddle(bool on) {
    elide_ = on;
    update();
  }
  // The text as the label shows it.
  QString ShownText() const {
    return elide_ ? fontMetrics().elidedText(text(), Qt::ElideMiddle, TextRect().width()) : text();
  }

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
    QLabel::mouseReleaseEvent(e);
  }
  void keyPressEvent(QKeyEvent* e) override {
    const int key = e->key();
    if (e->modifiers() == Qt::NoModifier || e->modifiers() == Qt::KeypadModifier) {
      if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        emit clicked();
        return;
      }
    }
    QLabel::keyPressEvent(e);
  }
  bool event(QEvent* e) override {
    if (elide_ && e->type() == QEvent::ToolTip && toolTip().isEmpty()) {
      QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), text(), this);
      return true;
    }
    return QLabel::event(e);
  }
  void paintEvent(QPaintEvent* e) override {
    if (elide_) {
      QPainter painter(this);
      drawFrame(&painter);
      style()->drawItemText(&painter, TextRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                            palette(), isEnabled(), ShownText(), foregroundRole());
    } else {
      QLabel::paintEvent(e);
    }
    if (!hasFocus()) return;
    QPainter painter(this);
    painter.setPen(QPen(palette().color(foregroundRole()), 1, Qt::DotLine));
    painter.drawRect(rect().adjusted(2, 2, -3, -3));
  }

 private:
  QRect TextRect() const {
    const int m = margin();
    return contentsRect().adjusted(m, m, -m, -m);
  }
  bool elide_ = false;
};

}  // namespace qx770
