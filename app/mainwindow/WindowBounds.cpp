#include "app/mainwindow/WindowBounds.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace app {

QRect CentredBounds(const QWidget& window) {
  QRect bounds(QPoint(0, 0), window.size());
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    bounds.setSize(bounds.size().boundedTo(area.size()));
    bounds.moveCenter(area.center());
  }
  return bounds;
}

void RestoreBounds(QWidget& window, const QRect& stored) {
  QRect bounds = stored;
  bounds.setSize(bounds.size().expandedTo(window.minimumSize()));
  // Bounds from another screen layout (a monitor removed) must not put the window out of
  // reach: it is kept within the screen it lies on, or the primary screen.
  QScreen* screen = QGuiApplication::screenAt(bounds.center());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (screen) {
    const QRect area = screen->availableGeometry();
    bounds.setSize(bounds.size().boundedTo(area.size()));
    bounds.moveLeft(std::clamp(bounds.left(), area.left(), area.right() - bounds.width() + 1));
    bounds.moveTop(std::clamp(bounds.top(), area.top(), area.bottom() - bounds.height() + 1));
  }
  window.resize(bounds.size());
  window.move(bounds.topLeft());
}

void KeepFrameOnScreen(QWidget& window) {
  if (window.isMaximized() || window.isMinimized() || window.isFullScreen()) return;
  QScreen* s = window.screen();
  if (!s) return;
  const QRect area = s->availableGeometry();
  QRect frame = window.frameGeometry();
  if (area.contains(frame)) return;
  // The frame's own width and height beside the inside, as the desktop draws it.
  const QSize margins = frame.size() - window.size();
  const QSize inside =
      window.size().boundedTo(area.size() - margins).expandedTo(window.minimumSize());
  if (inside != window.size()) window.resize(inside);
  frame.setSize(inside + margins);
  frame.moveLeft(std::clamp(frame.left(), area.left(), area.right() - frame.width() + 1));
  frame.moveTop(std::clamp(frame.top(), area.top(), area.bottom() - frame.height() + 1));
  window.move(frame.topLeft());
}

}  // namespace app
