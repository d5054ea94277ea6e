/*
 * Paints a caption on a horizontal gradient; the two setters store state and schedule a repaint,
 * and paintEvent draws from it.
 */
#include "components/widgets/GradientLabel.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>

#include "components/widgets/WindowParts.h"

namespace qx770 {

namespace {
const QColor kLeft(0xFF, 0xFF, 0xC0);
const QColor kRight(0xFF, 0x00, 0xFF);
const QColor kText(0x00, 0x00, 0xFF);
constexpr int kBarHeight = 4;
}  // namespace

GradientLabel::GradientLabel(QWidget* parent) : QWidget(parent) {
  setFont(CaptionFont());
  // paintEvent fills the full rectangle, so Qt can skip erasing the background; pixels left
  // unpainted would show stale content.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void GradientLabel::setText(const QString& text) {
  text_ = text;
  update();
}

void GradientLabel::SetProgress(int percent) {
  // -7 is stored as -1 and 130 as 100, so a value that clamps to the current one costs no repaint.
  const int clamped = percent < 0 ? -1 : std::min(percent, 100);
  if (clamped == progress_) return;
  progress_ = clamped;
  update();
}

void GradientLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QLinearGradient gradient(0, 0, width(), 0);
  gradient.setColorAt(0, kLeft);
  gradient.setColorAt(1, kRight);
  p.fillRect(rect(), gradient);
  p.setPen(kText);
  p.drawText(rect(), Qt::AlignCenter, text_);
  if (progress_ >= 0) {
    // Rounds down: 250 px at 33 percent gives 82.
    const int w = width() * progress_ / 100;
    p.fillRect(QRect(0, height() - kBarHeight, w, kBarHeight), kText);
  }
}

}  // namespace qx770
