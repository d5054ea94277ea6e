#include "components/widgets/StatusNoteBar.h"

#include <QPainter>
#include <QSizeGrip>
#include <QStyle>
#include <QStyleOption>

namespace qx770 {

ElidingLabel::ElidingLabel(Qt::TextElideMode mode, QWidget* parent) : QLabel(parent), mode_(mode) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QString ElidingLabel::ShownText() const { return fontMetrics().elidedText(text(), mode_, contentsRect().width()); }

QSize ElidingLabel::minimumSizeHint() const { return QSize(0, QLabel::minimumSizeHint().height()); }

void ElidingLabel::paintEvent(QPaintEvent*) {
  const QString shown = ShownText();
  const QString tip = shown == text() ? QString() : text();
  if (toolTip() != tip) setToolTip(tip);
  QPainter painter(this);
  style()->drawItemText(&painter, contentsRect(), int(alignment()) | Qt::TextSingleLine, palette(), isEnabled(), shown,
                        foregroundRole());
}

StatusNoteBar::StatusNoteBar(QWidget* parent)
    : QStatusBar(parent),
      note_(new ElidingLabel(Qt::ElideMiddle, this)),
      standing_(new ElidingLabel(Qt::ElideRight, this)) {
  // Both stay on the bar while a message shows: the note carries it, and
  // takes what the standing text does not need.
  addPermanentWidget(note_, 1);
  addPermanentWidget(standing_);
  standing_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  connect(this, &QStatusBar::messageChanged, this, [this](const QString& text) {
    note_->setText(text);
    Arrange();
  });
}

// The note's least width: all its text needs, up to what the bar holds
// beside the other widgets; the standing label shrinks instead.
void StatusNoteBar::Arrange() {
  int others = 0;
  for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (w != note_ && w != standing_ && !w->isHidden() && !qobject_cast<QSizeGrip*>(w))
      others += w->sizeHint().width() + 8;
  const int needed = note_->text().isEmpty() ? 0 : note_->fontMetrics().horizontalAdvance(note_->text()) + 4;
  const int room = std::max(0, width() - others - 32);
  note_->setMinimumWidth(std::min(needed, room));
  update();
}

void StatusNoteBar::resizeEvent(QResizeEvent* e) {
  QStatusBar::resizeEvent(e);
  Arrange();
}

// As the bar draws its items, without the message text of its own: the note
// shows it.
void StatusNoteBar::paintEvent(QPaintEvent* e) {
  if (currentMessage().isEmpty()) {
    QStatusBar::paintEvent(e);
    return;
  }
  QPainter painter(this);
  QStyleOption opt;
  opt.initFrom(this);
  for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (w->isHidden() || qobject_cast<QSizeGrip*>(w)) continue;
    opt.rect = w->geometry().adjusted(-1, -1, 1, 1);
    style()->drawPrimitive(QStyle::PE_FrameStatusBarItem, &opt, &painter, w);
  }
}

}  // namespace qx770
