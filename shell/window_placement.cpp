#include "shell/window_placement.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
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

QRect CascadedWindowGeometry(const QRect& first, int slot, const QRect& available, const QMargins& frame) {
  const int step = std::max(1, frame.top());
  const QRect framed = first.marginsAdded(frame);
  const int stepsRight = (available.right() - framed.right()) / step;
  const int stepsDown = (available.bottom() - framed.bottom()) / step;
  const int places = std::max(0, std::min(stepsRight, stepsDown)) + 1;
  const int steps = std::max(0, slot) % places;
  return first.translated(steps * step, steps * step);
}

CWindowSlot::CWindowSlot() : CWindowSlot(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)) {}

CWindowSlot::CWindowSlot(const QString& folder) {
  if (folder.isEmpty()) return;
  const QDir dir(folder);
  for (int slot = 0; slot < kMaxSlots; ++slot) {
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("quipster-window-%1.lock").arg(slot)));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;  // the folder cannot be used
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      m_nIndex = slot;
      m_fd = fd;
      return;
    }
    const bool held = errno == EWOULDBLOCK;  // by another window
    ::close(fd);
    if (!held) return;  // no locks on this file system
  }
}

CWindowSlot::~CWindowSlot() {
  if (m_fd >= 0) ::close(m_fd);
}
