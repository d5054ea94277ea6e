/*
 * Every conversion divides by one ratio, taken from horizontal DPI even for tops and heights.
 */
#include "components/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "data/Rounding.h"

namespace qx770 {

double TwipsPerPixel(const QWidget* w) {
  double dpi = 0;
  if (w) dpi = w->logicalDpiX();
  else if (const QScreen* screen = QGuiApplication::primaryScreen()) dpi = screen->logicalDotsPerInchX();
  // With no widget or screen, 96 DPI gives 15 twips per pixel.
  return 1440.0 / (dpi > 0 ? dpi : 96.0);
}

int TwipsToPixels(int twips, const QWidget* w) {
  return int(RoundHalfEven(twips / TwipsPerPixel(w)));
}

QRect TwipsRect(int left, int top, int width, int height, const QWidget* w) {
  // Sizes are rounded separately from positions, so edges that meet in twips can differ by a
  // pixel.
  return QRect(TwipsToPixels(left, w), TwipsToPixels(top, w), TwipsToPixels(width, w), TwipsToPixels(height, w));
}

}  // namespace qx770
