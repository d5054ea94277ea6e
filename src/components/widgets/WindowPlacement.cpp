/*
 * Computes the size and position of a window on its screen, counting the frame around it as well
 * as the client. The frame is measured when the window reports one and estimated otherwise; the
 * fitting and centring functions are plain arithmetic on the sizes and areas passed in.
 * CentreWindow joins the two, and MakeClientScrollArea wraps a client that has to scroll.
 */
#include "components/widgets/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace qx770 {

namespace {
QMargins MeasuredFrame(const QWidget* window) {
  const QRect frame = window->frameGeometry(), client = window->geometry();
  // QRect's right() and bottom() lie one pixel inside the edge, but on both rectangles, so the
  // differences are true widths.
  return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                  frame.bottom() - client.bottom());
}
}  // namespace

// All four margins zero counts as not yet reported.
bool FrameKnown(const QWidget* window) { return !MeasuredFrame(window).isNull(); }

QMargins WindowFrame(const QWidget* window) {
  if (FrameKnown(window)) return MeasuredFrame(window);
  const int border = 4;
  const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
  return QMargins(border, title + border, border, border);
}

QRect AvailableArea(const QWidget* window) {
  const QScreen* screen = window->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

bool FitsInArea(QSize windowSize, QMargins frame, QRect available) {
  return windowSize.width() + frame.left() + frame.right() <= available.width() &&
         windowSize.height() + frame.top() + frame.bottom() <= available.height();
}

QSize SizeInArea(QSize windowSize, QMargins frame, QRect available, int scrollBarExtent) {
  const int roomW = available.width() - frame.left() - frame.right();
  const int roomH = available.height() - frame.top() - frame.bottom();
  const bool cutW = windowSize.width() > roomW, cutH = windowSize.height() > roomH;
  // A bar for one direction takes room from the other. With room 992 x 672, a 900 x 800 window and
  // a bar of 16, the height is cut to 672 and the width grows to 916.
  return QSize(std::min(roomW, windowSize.width() + (cutH ? scrollBarExtent : 0)),
               std::min(roomH, windowSize.height() + (cutW ? scrollBarExtent : 0)));
}

QPoint CentredFramePos(QSize frameSize, QRect available) {
  const int x = available.left() + (available.width() - frameSize.width()) / 2;
  const int y = available.top() + (available.height() - frameSize.height()) / 2;
  // A frame 1200 wide on an area 1000 wide from 0 would start at -100; it is held at 0.
  return QPoint(std::max(available.left(), x), std::max(available.top(), y));
}

void CentreWindow(QWidget* window, QRect available) {
  const QMargins frame = WindowFrame(window);
  const QSize frameSize = window->size().grownBy(frame);
  // move() places the frame's top-left corner.
  window->move(CentredFramePos(frameSize, available));
}

QScrollArea* MakeClientScrollArea(QWidget* client) {
  auto* area = new QScrollArea;
  area->setFrameShape(QFrame::NoFrame);
  area->setFocusPolicy(Qt::NoFocus);
  area->setWidgetResizable(true);  // the client grows with the view, never below its minimum
  // The area takes ownership of client; the area itself has no parent yet, so the caller must give
  // it an owner.
  area->setWidget(client);
  return area;
}

}  // namespace qx770
