#pragma once
// Small pieces the windows are built from: designed places in twips, the
// caption font, and the coloured push buttons.
#include <QFont>
#include <QGroupBox>
#include <initializer_list>
#include <QPushButton>
#include <QString>

#include "components/Twips.h"

namespace qx770 {

// The designed caption font, "굴림" bold; Qt falls back to a font that has the
// glyphs where it is not installed.
inline QFont CaptionFont(int points = 9) {
  QFont font(QStringLiteral("굴림"));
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

inline constexpr const char* kLightBlue = "background-color: rgb(192, 192, 255);";
inline constexpr const char* kLightRed = "background-color: rgb(255, 192, 192);";
inline constexpr const char* kLightMagenta = "background-color: rgb(255, 192, 255);";

// A push button with a designed background, the hand pointer, and no
// default-button behaviour (Enter never presses it by surprise).
inline QPushButton* MakeButton(QWidget* parent, const QString& caption, const char* style) {
  auto* button = new QPushButton(caption, parent);
  button->setStyleSheet(QString::fromLatin1(style));
  button->setCursor(Qt::PointingHandCursor);
  button->setAutoDefault(false);
  return button;
}

}  // namespace qx770
