/*
 * Works out where a main window goes on screen, keeps that place in the profile, and numbers the
 * windows open at once. A kept record is fitted to the present screens by choosing the one that
 * shows most of it, with a centred first placement to fall back on. The slot number feeds the
 * cascade, which shifts later windows off the first. Rectangles are client areas throughout, so
 * the frame is added or taken off wherever a window is held against a screen.
 */
#include "shell/window_placement.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <algorithm>
#include <utility>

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

QRect CascadedWindowGeometry(const QRect& first, int slot, const QRect& available, const QMargins& frame) {
  // At least 1, as a frame without a top would make the divisions below divide by zero.
  const int step = std::max(1, frame.top());
  const QRect framed = first.marginsAdded(frame);
  const int stepsRight = (available.right() - framed.right()) / step;
  const int stepsDown = (available.bottom() - framed.bottom()) / step;
  // With a step of 32, 554 pixels free to the right and 100 below give 17 and 3 steps, so 4
  // places; slot 5 then lands on place 1, 32 pixels right and down. A first window already past an
  // edge leaves one place, which all slots share.
  const int places = std::max(0, std::min(stepsRight, stepsDown)) + 1;
  const int steps = std::max(0, slot) % places;
  return first.translated(steps * step, steps * step);
}

int ScreenShowing(const QRect& window, const std::vector<QRect>& screens, const QMargins& frame) {
  const QRect framed = window.marginsAdded(frame);
  int showing = -1;
  qint64 mostShown = 0;
  for (std::size_t i = 0; i < screens.size(); ++i) {
    const QRect shown = framed.intersected(screens[i]);
    const qint64 area = static_cast<qint64>(shown.width()) * shown.height();
    // Strictly more, so a tie keeps the earlier screen and an empty intersection, of area 0, is
    // never chosen.
    if (area > mostShown) {
      mostShown = area;
      showing = static_cast<int>(i);
    }
  }
  return showing;
}

QRect RestoredWindowGeometry(const QRect& kept, const std::vector<QRect>& screens, const QMargins& frame) {
  if (screens.empty()) return kept;
  const int screen = ScreenShowing(kept, screens, frame);
  if (screen < 0) return FirstWindowGeometry(kept.size(), screens.front(), frame);
  const QRect room = screens[static_cast<std::size_t>(screen)].marginsRemoved(frame);
  const QSize size(std::max(1, std::min(kept.width(), room.width())),
                   std::max(1, std::min(kept.height(), room.height())));
  // Right and down first, so that a room smaller than the window keeps its
  // top left corner, and its title bar, on screen.
  const int left = std::max(std::min(kept.left(), room.right() - size.width() + 1), room.left());
  // QRect's bottom() is top + height - 1, hence the + 1: with room down to row 1071 and a height
  // of 600, the lowest top is 472.
  const int top = std::max(std::min(kept.top(), room.bottom() - size.height() + 1), room.top());
  return QRect(QPoint(left, top), size);
}

std::optional<CWindowRecord> ReadWindowRecord(CSettingsStore& profile) {
  using namespace profile_keys;
  const std::optional<int> x = profile.FindInt(kWindow, kWindowX);
  const std::optional<int> y = profile.FindInt(kWindow, kWindowY);
  const std::optional<int> width = profile.FindInt(kWindow, kWindowWidth);
  const std::optional<int> height = profile.FindInt(kWindow, kWindowHeight);
  const std::optional<int> maximized = profile.FindInt(kWindow, kWindowMaximized);
  // Negative x and y are let through, since a screen left of or above the primary has such
  // coordinates.
  if (!x || !y || !width || !height || !maximized || *width < 1 || *height < 1) return std::nullopt;
  return CWindowRecord{QRect(*x, *y, *width, *height), *maximized != 0};
}

void WriteWindowRecord(CSettingsStore& profile, const CWindowRecord& record) {
  using namespace profile_keys;
  const QRect& geometry = record.geometry;
  const std::pair<const char*, int> values[] = {
      {kWindowX, geometry.x()},
      {kWindowY, geometry.y()},
      {kWindowWidth, geometry.width()},
      {kWindowHeight, geometry.height()},
      {kWindowMaximized, record.maximized ? 1 : 0},
  };
  for (const auto& [name, value] : values) {
    // An absent value compares unequal to any number, so it is written too.
    if (profile.FindInt(kWindow, name) != value) profile.WriteInt(kWindow, name, value);
  }
}

CWindowSlot::CWindowSlot() : CWindowSlot(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)) {}

CWindowSlot::CWindowSlot(const QString& folder) {
  if (folder.isEmpty()) return;
  const QDir dir(folder);
  for (int slot = 0; slot < kMaxSlots; ++slot) {
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("quipster-window-%1.lock").arg(slot)));
    // Close-on-exec, or a program started from here would inherit the descriptor and keep the slot
    // locked after this object is gone.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;  // the folder cannot be used
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      m_nIndex = slot;
      m_fd = fd;
      return;
    }
    // Read before close, which may overwrite errno.
    const bool held = errno == EWOULDBLOCK;  // by another window
    ::close(fd);
    if (!held) return;  // no locks on this file system
  }
}

CWindowSlot::~CWindowSlot() {
  // Closing drops the lock.
  if (m_fd >= 0) ::close(m_fd);
}
