#pragma once
// Where the graph windows go on the screen: centred on the
// screen's available area (the part not taken by panels and task bars). When
// that area is smaller than a window, the window's client is shown inside a
// scroll area, so every control can still be reached.
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <QScrollArea>  // callers hand the returned area on as a QWidget*
class QWidget;

namespace qx770 {

// The frame the window manager puts around a top-level window: measured once
// the window system reports it, estimated (title bar and borders) before.
QMargins WindowFrame(const QWidget* window);
// Whether the window system has reported the window's frame.
bool FrameKnown(const QWidget* window);
// The available area of the screen the window is on.
QRect AvailableArea(const QWidget* window);
// Whether a window of this size, inside frame, fits into available.
bool FitsInArea(QSize windowSize, QMargins frame, QRect available);
// The window size to use in available: windowSize when it fits, else as much
// of it as the area holds, with room for the scroll bars that then appear.
QSize SizeInArea(QSize windowSize, QMargins frame, QRect available, int scrollBarExtent);
// Top-left of the frame that centres it on available; a frame larger than the
// area keeps its top-left corner (the title bar) inside.
QPoint CentredFramePos(QSize frameSize, QRect available);
// Moves the window so that its frame is centred on available. Called before
// the window is first shown, the window manager places the frame there; once
// shown, only a known frame gives a true centre.
void CentreWindow(QWidget* window, QRect available);
// A frameless scroll area that takes client; it never takes the focus.
QScrollArea* MakeClientScrollArea(QWidget* client);

}  // namespace qx770
