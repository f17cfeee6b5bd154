#include "shell/window_placement.h"

#include <algorithm>

QRect FirstWindowGeometry(const QSize& wanted, const QRect& available, const QMargins& frame) {
  const QRect room = available.marginsRemoved(frame);
  const QSize size(std::max(1, std::min(wanted.width(), room.width())),
                   std::max(1, std::min(wanted.height(), room.height())));
  QRect window(QPoint(0, 0), size);
  window.moveCenter(room.center());
  // Centring rounds; a frame larger than the screen would push it out.
  window.moveTopLeft(QPoint(std::max(window.left(), room.left()), std::max(window.top(), room.top())));
  return window;
}
