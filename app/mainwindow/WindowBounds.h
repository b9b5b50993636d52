#pragma once
// Where a top-level window stands: in the middle of the primary screen, at stored bounds kept
// within a screen, and with all of its frame on its screen once the desktop has framed it.
#include <QRect>

class QWidget;

namespace app {

// The window's size in the middle of the primary screen.
QRect CentredBounds(const QWidget& window);
// Stored bounds: left and top are those of the window's frame, title bar included, so that a
// window at the top of the screen keeps its title bar on it; width and height are those of its
// inside. Bounds from another screen layout are kept within the screen they lie on.
void RestoreBounds(QWidget& window, const QRect& stored);
// Moves (and if need be shrinks) the window so that all of its frame is on its screen.
void KeepFrameOnScreen(QWidget& window);

}  // namespace app
