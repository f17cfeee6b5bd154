#ifndef QUIPSTER_SHELL_WINDOW_PLACEMENT_H_
#define QUIPSTER_SHELL_WINDOW_PLACEMENT_H_

#include <QMargins>
#include <QRect>
#include <QSize>

// What a window manager is likely to put around a window (title bar and
// borders), before it has said.
inline constexpr QMargins kLikelyWindowFrame(8, 32, 8, 8);

// Where a new main window goes: its client area `wanted` large, or smaller
// so that with `frame` around it the whole window fits the screen's
// `available` area, and centred there; never with its title bar above or left
// of that area. The client area's rectangle, as QWidget::setGeometry takes it.
QRect FirstWindowGeometry(const QSize& wanted, const QRect& available, const QMargins& frame = kLikelyWindowFrame);

#endif  // QUIPSTER_SHELL_WINDOW_PLACEMENT_H_
