#pragma once
// Small pieces the windows are built from: designed places in twips, the
// caption font, and the coloured push buttons.
#include <QColor>
#include <QFont>
#include <QGroupBox>
#include <initializer_list>
#include <QPushButton>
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

// Places w at a designed rectangle given in twips.
inline void Place(QWidget* w, int left, int top, int width, int height) {
  w->setGeometry(TwipsRect(left, top, width, height, w));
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

// A push button with a designed face, the hand pointer, and no
// default-button behaviour (Enter never presses it by surprise).
inline QPushButton* MakeButton(QWidget* parent, const QString& caption, QRgb face) {
  auto* button = new QPushButton(caption, parent);
  button->setStyleSheet(ButtonStyle(face));
  button->setCursor(Qt::PointingHandCursor);
  button->setAutoDefault(false);
  return button;
}

}  // namespace qx770
