#pragma once
// Small pieces the windows are built from: designed places in twips, the
// caption font, and the coloured push buttons.
#include <QAbstractItemView>
#include <QApplication>
#include <QColor>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <initializer_list>
#include <vector>
#include <QPushButton>
#include <QRadioButton>
#include <QString>

#include "components/Twips.h"

namespace qx770 {

// The designed caption font, "굴림" bold; Qt falls back to a font that has the
// glyphs where it is not installed. Qt on Windows knows the font by its
// Korean name only on a Korean system; elsewhere it is "Gulim".
inline QFont CaptionFont(int points = 9) {
  QFont font;
  font.setFamilies({QStringLiteral("굴림"), QStringLiteral("Gulim")});
  font.setPointSize(points);
  font.setBold(true);
  return font;
}

// The keys of a dialog: Tab visits the controls in order and comes round
// again after the last; a table in it is one stop, its cells taken by the
// arrows (Tab never stays inside it).
inline void TabThrough(std::initializer_list<QWidget*> order) {
  for (QWidget* w : order)
    if (auto* view = qobject_cast<QAbstractItemView*>(w)) view->setTabKeyNavigation(false);
  QWidget* before = nullptr;
  for (QWidget* w : order) {
    if (before) QWidget::setTabOrder(before, w);
    before = w;
  }
}

// A dialog's row of buttons, at its right in the order given (Tab visits
// them in that order).
inline QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  for (QPushButton* button : buttons) row->addWidget(button);
  return row;
}

// Places w at a designed rectangle given in twips.
inline void Place(QWidget* w, int left, int top, int width, int height) {
  w->setGeometry(TwipsRect(left, top, width, height, w));
}

// Places w at a designed rectangle given in twips, moved by move and grown by
// grow pixels: a window larger than designed hands its extra room on this way.
inline void PlaceStretched(QWidget* w, int left, int top, int width, int height, QPoint move, QSize grow) {
  w->setGeometry(TwipsRect(left, top, width, height, w).translated(move).adjusted(0, 0, grow.width(), grow.height()));
}

// A widget and its designed place inside a group, in twips.
struct Placed {
  QWidget* widget;
  int left, top, width, height;
};

// A captioned group at a designed place, holding the given widgets.
inline QGroupBox* MakeGroup(QWidget* parent, const QString& caption, int left, int top, int width, int height,
                            std::initializer_list<Placed> children) {
  auto* group = new QGroupBox(caption, parent);
  Place(group, left, top, width, height);
  for (const Placed& child : children) {
    child.widget->setParent(group);
    Place(child.widget, child.left, child.top, child.width, child.height);
  }
  return group;
}

// The order in which Tab walks a window's controls, first to last and round
// again; Shift+Tab walks it back. A control that cannot take the focus now
// (hidden, disabled, a swatch that is not clickable, an option not chosen)
// is passed over. The
// window answers focusNextPrevChild with Move.
class TabChain {
 public:
  void Set(std::initializer_list<QWidget*> controls) { controls_.assign(controls); }
  // Moves the focus from the control that holds it to the next (or previous)
  // one; false when the focus is on none of them.
  bool Move(bool next) const {
    QWidget* focus = QApplication::focusWidget();
    const int n = int(controls_.size());
    int at = -1;
    for (int i = 0; i < n && at < 0; ++i)
      if (focus && (controls_[i] == focus || controls_[i]->isAncestorOf(focus))) at = i;
    if (at < 0) return false;
    for (int step = 1; step <= n; ++step) {
      QWidget* w = controls_[((at + (next ? step : -step)) % n + n) % n];
      QWidget* taker = w;
      while (taker->focusProxy()) taker = taker->focusProxy();
      if (!w->isVisible() || !w->isEnabled() || !(taker->focusPolicy() & Qt::TabFocus)) continue;
      // Of a group of options only the chosen one is a stop; the arrow keys move within it.
      if (auto* option = qobject_cast<QRadioButton*>(w); option && option->autoExclusive() && !option->isChecked())
        continue;
      w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return true;
    }
    return false;
  }

 private:
  std::vector<QWidget*> controls_;
};

// Designed button faces, as RGB.
inline constexpr QRgb kLightBlue = 0xC0C0FF;
inline constexpr QRgb kLightRed = 0xFFC0C0;
inline constexpr QRgb kLightMagenta = 0xFFC0FF;

// A solid face in the designed colour. A background colour alone lets the
// style paint its own gradient over it; with a border of its own the button
// is painted flat. Pressed shows a darker face, focus a darker frame.
inline QString ButtonStyle(QRgb face) {
  const QColor colour(face);
  return QStringLiteral("QPushButton { background-color: %1; border: 1px solid #707070; border-radius: 2px; "
                        "padding: 0px 4px; }"
                        "QPushButton:focus { border: 2px solid #303030; }"
                        "QPushButton:pressed { background-color: %2; border-style: inset; }"
                        "QPushButton:disabled { color: #808080; }")
      .arg(colour.name(), colour.darker(125).name());
}

// A list or drop-down list whose focus the style shows too faintly to see
// (a closed drop-down list, a list whose highlighted entry looks the same
// with or without the focus) gets the buttons' darker frame while it has it.
inline QString FocusFrameStyle(const char* type) {
  return QStringLiteral("%1:focus { border: 2px solid #303030; }").arg(QLatin1String(type));
}

// Enter or Return on a focused button presses it, as Space does.
class PressOnEnter : public QObject {
 public:
  explicit PressOnEnter(QPushButton* button) : QObject(button) { button->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    static_cast<QPushButton*>(watched)->click();
    return true;
  }
};

// A push button with a designed face and the hand pointer. Enter presses it
// while it has the focus; it is no default button (Enter elsewhere never
// presses it by surprise).
inline QPushButton* MakeButton(QWidget* parent, const QString& caption, QRgb face) {
  auto* button = new QPushButton(caption, parent);
  button->setStyleSheet(ButtonStyle(face));
  button->setCursor(Qt::PointingHandCursor);
  button->setAutoDefault(false);
  // A button with a style sheet takes its font when it is polished, here,
  // and would lose the weight of its window's captions when it moves into a
  // group later: it keeps the font of the control it is made in.
  button->setFont(parent->font());
  new PressOnEnter(button);
  return button;
}

}  // namespace qx770
