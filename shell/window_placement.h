#ifndef QUIPSTER_SHELL_WINDOW_PLACEMENT_H_
#define QUIPSTER_SHELL_WINDOW_PLACEMENT_H_

#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>
#include <vector>

#include "document/settings_store.h"

// What a window manager is likely to put around a window (title bar and
// borders), before it has said.
inline constexpr QMargins kLikelyWindowFrame(8, 32, 8, 8);

// Where a new main window goes: its client area `wanted` large, or smaller
// so that with `frame` around it the whole window fits the screen's
// `available` area, and centred there; never with its title bar above or left
// of that area. The client area's rectangle, as QWidget::setGeometry takes it.
QRect FirstWindowGeometry(const QSize& wanted, const QRect& available, const QMargins& frame = kLikelyWindowFrame);

// Where the window in `slot` (0 for the first) goes when the first goes to
// `first`: `slot` steps of `frame`'s top (a title bar) right and down from
// it, so that each shows the title bar of the one before. The places are
// counted again from `first` where a step would take the window, with its
// frame, past the right or the bottom of `available`.
QRect CascadedWindowGeometry(const QRect& first, int slot, const QRect& available,
                             const QMargins& frame = kLikelyWindowFrame);

// Which of `screens`, their available areas, shows most of `window` with
// `frame` around it; -1 when none shows any of it.
int ScreenShowing(const QRect& window, const std::vector<QRect>& screens, const QMargins& frame = kLikelyWindowFrame);

// Where a window kept at `kept` (its client area, as FirstWindowGeometry
// gives one) goes on the screens there are now, `screens` their available
// areas, the primary's first: on the one that shows most of it, shrunk to
// fit there with `frame` around it and moved in whole; where none shows any
// of it (a monitor unplugged), on the primary screen, shrunk to fit and
// centred. With no screens, where it was.
QRect RestoredWindowGeometry(const QRect& kept, const std::vector<QRect>& screens,
                             const QMargins& frame = kLikelyWindowFrame);

// The main window as the profile keeps it, in the section "Window": its
// client area when neither maximised nor minimised, and whether it is
// maximised.
struct CWindowRecord {
  QRect geometry;
  bool maximized = false;

  bool operator==(const CWindowRecord&) const = default;
};
// Nothing unless every value is there and the size is at least 1 by 1.
std::optional<CWindowRecord> ReadWindowRecord(CSettingsStore& profile);
// Writes each value that the profile does not hold already: the window
// closed last sets them all, whatever another viewer on the same profile
// wrote meanwhile, and one that has not moved writes nothing. Read what
// others wrote first (Sync), and Sync after.
void WriteWindowRecord(CSettingsStore& profile, const CWindowRecord& record);

// The place of a main window among the viewer's windows open at the same
// time: the lowest slot that no other window of the user holds. A slot is
// held by an exclusive lock on a file of its own, "quipster-window-N.lock" in
// `folder`, which the system lets go when the process ends, however it ends;
// the files themselves stay, empty. Where no lock can be had (the folder
// missing or not writable, every slot taken), the window takes slot 0 and
// holds nothing.
class CWindowSlot {
 public:
  static constexpr int kMaxSlots = 64;

  // In the user's runtime folder (QStandardPaths::RuntimeLocation,
  // $XDG_RUNTIME_DIR), which is the user's own and ends with the session.
  CWindowSlot();
  explicit CWindowSlot(const QString& folder);
  // Lets the slot go.
  ~CWindowSlot();
  CWindowSlot(const CWindowSlot&) = delete;
  CWindowSlot& operator=(const CWindowSlot&) = delete;

  int Index() const { return m_nIndex; }

 private:
  int m_nIndex = 0;
  int m_fd = -1;  // the open, locked file of the slot
};

#endif  // QUIPSTER_SHELL_WINDOW_PLACEMENT_H_
