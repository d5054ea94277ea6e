#pragma once
// Designed places are in twips (1/1440 inch); the screen's real DPI turns them
// into pixels.
#include <QRect>

class QWidget;

namespace qx770 {
double TwipsPerPixel(const QWidget* w = nullptr);
int TwipsToPixels(int twips, const QWidget* w = nullptr);
QRect TwipsRect(int left, int top, int width, int height, const QWidget* w = nullptr);
}  // namespace qx770
